// Offset copies of chains of straight segments with mitred corners: the shared trimming step,
// the inner wall of profile outlines and the offset traced path.
#pragma once

#include <vector>

#include "geometry/common_types.h"
#include "host/records.h"

struct LineTyp {
    point pt1, pt2;
    bool visible;
};

// The vector that moves the segment a -> b by offset: positive to its left (90° counter-
// clockwise from its direction), negative to its right.
point OffsetVector(const point& a, const point& b, double offset);

// Trims or extends consecutive lines to their common points, in place; lines that run back
// along the one before are merged into it. False when it stopped at two lines without a
// common point (those from there on keep their ends).
bool JoinOffsetLines(std::vector<LineTyp>& lines, bool closed);

// The offset copy of the first count items (see OffsetVector for the side).
void OffsetOutline(const std::vector<tProfileArrayItem>& items, int count, double offset, bool closed,
                   std::vector<tProfileArrayItem>& result);

// Recomputes ms().tracePnts from ms().tracePicks and ms().traceClosed; may set traceClosed
// to 1 when the last pick returns to the first.
void OffsetTracedPath();

// After a pick was appended to an open trace: extends ms().tracePnts to what OffsetTracedPath
// would give, from its last two points and the new segment alone, so tracing stays linear in
// the number of picks. False, changing nothing, when the path must be rebuilt whole (a closed
// trace, the first offset, a trimming that stopped short).
bool ExtendTracedPath();
