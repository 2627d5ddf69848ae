// Wavefront OBJ streamed straight from the faces: millimetres, z up, corners at full double
// precision (so a drawing far from the origin keeps its shape), every corner with its face's
// own normal (nine significant digits: it reads back as the same float), the drawing's winding
// kept, a group per run of one layer. A corner or normal met again within a few hundred faces
// in the same group refers to the line already written.
#pragma once

#include <string>

#include "app/formats/faces.h"

namespace app {

// false with a reason naming the file; nothing is left behind then.
bool writeObj(const std::string& path, const FaceSource& faces, std::string& error);

}  // namespace app
