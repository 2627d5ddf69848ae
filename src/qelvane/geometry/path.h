// Path records of plan curves whose ends meet chained into longer paths; closed flags settled.
#pragma once

#include <vector>

#include "geometry/common_types.h"

// Joins end-to-end records in place and sets every record's closed flag from its ends.
void JoinPathArrays(std::vector<EntPntArr>& paths);

// Reverses the stations in place, each moving with its twist.
void ReversePathStations(std::vector<PointRec>& stations);

// Drops every station equal in plan (the host's point tolerance) to the one before it: the
// segment between them has no length and no direction. The segment after a dropped station
// keeps its visibility; a closed record keeps its last station on its first. withZ: only
// stations equal in height as well (a vertical segment of a path swept in 3D stays).
void DropRepeatedStations(EntPntArr& rec, bool withZ = false);
