// A point typed by a person: x,y or x,y,z, each a length in the host's unit notation, or
// relative to the last point given: @dx,dy[,dz] or @distance<angle (degrees counter-
// clockwise from the X axis, at the last point's Z). The terminal shell and the browser
// host's entry line read the same text the same way.
#pragma once

#include <string>

#include "host/records.h"

namespace app {

// The largest coordinate a typed or picked point may have, in drawing units.
constexpr double kLargestPointCoordinate = 1e15;

// Reads the text with the current host's notation; false with a reason when it is not a
// point or a coordinate is beyond kLargestPointCoordinate.
// last is the last point given at a point request (none yet: relative input is refused).
bool parseTypedPoint(const std::string& text, point& p, std::string& error, const point* last = nullptr);

}  // namespace app
