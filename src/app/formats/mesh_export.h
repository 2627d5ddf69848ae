// Mesh files written straight from the drawing's faces, by the file's extension: OBJ and STL
// in millimetres (z up), glB in metres (y up, as glTF has it). Each states its unit.
#pragma once

#include <optional>
#include <string>

#include "app/formats/faces.h"

namespace app {

struct MeshExportOptions {
    std::optional<point> stlOrigin;  // STL only: the drawing point written as 0,0,0
};

// true for .obj, .stl and .glb (any case).
bool isMeshFile(const std::string& path);
// false with a reason naming the file; nothing is left behind then.
bool exportMesh(const std::string& path, const FaceSource& faces, std::string& error,
                const MeshExportOptions& options = {});
bool exportStl(const std::string& path, const FaceSource& faces, std::string& error,
               const MeshExportOptions& options = {});

}  // namespace app
