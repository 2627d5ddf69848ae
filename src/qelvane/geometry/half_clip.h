// Clipping of a closed point list (first point repeated at the end) to a half plane through
// the origin, in place.
#pragma once

#include <vector>

#include "host/records.h"

void ClipTopHalf(std::vector<point>& pts);     // keeps y >= 0
void ClipBottomHalf(std::vector<point>& pts);  // keeps y <= 0
void ClipLeftHalf(std::vector<point>& pts);    // keeps x <= 0
void ClipRightHalf(std::vector<point>& pts);   // keeps x >= 0
