// Mesh files through Assimp: OBJ and STL in millimetres (z up), glTF binary in metres
// (y up, as glTF requires).
#pragma once

#include <string>

#include "app/formats/mesh.h"

namespace app {

// Binary STL in millimetres, streamed from the faces as the drawing holds them (no mesh).
bool exportStl(const std::string& path, const FaceSource& faces, std::string& error);
// The format by the file's extension: .obj, .stl or .glb, through Assimp. false with a reason
// naming the file.
bool exportMesh(const std::string& path, const Mesh& mesh, std::string& error);

}  // namespace app
