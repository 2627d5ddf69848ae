// The size of a run's sweep before it is made: the faces its paths and outlines will add,
// counted from the path records, the built outlines and the twist and enlargement settings,
// so that a run too large for the face budget is refused before it takes any memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/common_types.h"

// Counts in doubles: a tiny twist distance gives counts no integer holds.
struct SweepSize {
    double faces = 0;          // at most this many (a face that may bend counts as two triangles)
    double pathSegments = 0;   // segments the paths bring themselves
    double twistSegments = 0;  // segments twist divisions add
    double enlSegments = 0;    // segments the enlargement profile adds
    double profileSides = 0;   // faces around the sections, summed over outlines and sweep kinds
};

// The faces the run driver's sweep of these paths with these outlines will add, with the
// current MacroState's options.
SweepSize CountSweep(const std::vector<EntPntArr>& paths, const std::vector<tProfileArray>& outlines);

// The error line for a sweep past the budget, naming the counts and what to lower; empty
// when it stays within.
std::string SweepBudgetRefusal(const SweepSize& size, int64_t budget);
