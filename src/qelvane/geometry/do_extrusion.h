// The sweep engine's entry: one path record swept with every outline of the current
// profile and the options of the current MacroState, the 3D polygons added to the drawing.
#pragma once

#include "geometry/common_types.h"

// Sweeps every outline of ms().profileArrays along the path (a copy; the caller's record
// is not changed). Adds nothing for a kind or option combination that is not swept, for a
// record of fewer than two stations or of zero length, and for a path that doubles back on
// itself (which raises the run's one double-back notice).
void QelvanePath(EntPntArr path);
