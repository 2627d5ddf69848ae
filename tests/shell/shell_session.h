// Shared steps of the shell tests: drawing set-up and the way to the path menu.
#pragma once

#include <string>

#include "host/records.h"
#include "support/macro_driver.h"

// A closed square polygon of side 2 * half centred on (cx, cy) at z 0, added to the drawing.
lgl_addr addSquare(MacroDriver& d, double cx, double cy, double half);
// An open polyline through the given points (straight segments).
lgl_addr addPolyline(MacroDriver& d, const std::vector<point>& pts, bool closed = false);
// Starts the macro, picks a square of side 32 at (1000, 1000) as an entity profile with its
// centre as reference point, and leaves the macro in the path menu with the confirm dialog off.
void startAtPathMenu(MacroDriver& d);
// The drawing-wide attribute of a saved variable, if it exists.
bool savedVar(const std::string& name, attrib& atr);

inline bool SameAddr(const lgl_addr& a, const lgl_addr& b) { return a.page == b.page && a.ofs == b.ofs; }
// The host's text for a distance.
std::string disText(double d);
