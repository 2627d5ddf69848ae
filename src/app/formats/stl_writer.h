// Binary STL streamed straight from the faces: each face triangulated as it comes, each
// triangle written with its own outward normal; nothing but the file's buffer is held.
#pragma once

#include <string>

#include "app/formats/faces.h"

namespace app {

// Corners are scaled by `scale` (drawing units to the file's units) and kept in the order
// the drawing gives them, so a surface the drawing faces outward stays so. Triangles that
// come out without area in the file's single precision are left out. false with a reason
// naming the file; nothing is left behind then.
bool writeStl(const std::string& path, const FaceSource& faces, double scale, std::string& error);

}  // namespace app
