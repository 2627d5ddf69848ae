// Mesh files through Assimp: OBJ and STL in millimetres (z up), glTF binary in metres
// (y up, as glTF requires).
#pragma once

#include <string>

#include "app/mesh.h"

namespace app {

// The format by the file's extension: .obj, .stl or .glb. false with a reason naming the file.
// Binary STL is written directly (the same bytes Assimp writes), the others through Assimp.
bool exportMesh(const std::string& path, const Mesh& mesh, std::string& error);
// Every format through Assimp, STL included.
bool exportMeshWithAssimp(const std::string& path, const Mesh& mesh, std::string& error);

}  // namespace app
