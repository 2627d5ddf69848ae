// Binary STL streamed straight from the faces: each face triangulated as it comes, each
// triangle written with its own outward normal; nothing but the file's buffer is held.
// STL holds single precision only: a drawing whose corners it cannot hold to within
// kStlTolerance is refused (nothing written, the reason says what would be lost) unless
// the caller names an origin for the file.
#pragma once

#include <optional>
#include <string>

#include "app/formats/faces.h"

namespace app {

// The largest move single precision may make to a corner, in millimetres.
constexpr double kStlTolerance = 0.01;

// Millimetres, z up; corners are kept in the order the drawing gives them, so a surface the
// drawing faces outward stays so. With origin (drawing coordinates), that point is the file's
// 0,0,0, and the header says so. Triangles that come out without area in the file's single
// precision are left out. false with a reason naming the file; nothing is left behind then.
bool writeStl(const std::string& path, const FaceSource& faces, std::string& error,
              const std::optional<point>& origin = std::nullopt);

}  // namespace app
