// Section frames of a sweep: the direction and mitre at every station, the five frames
// (tMatArray) that place a profile point there, and the preparation of the outlines.
// Local frame: X is the direction of travel, Y across the path, Z up.
#pragma once

#include <array>
#include <vector>

#include "geometry/common_types.h"
#include "geometry/sweep_path.h"
#include "host/records.h"

enum FrameKind { frRail = 0, frUpperRail = 1, frStartPost = 2, frEndPost = 3, frSlope = 4 };
using tMatArray = std::array<modmat, 5>;

struct StationDirection {
    double dir = 0;     // plan angle of the section's local X
    double mitre = 1;   // stretch across the path so neighbouring faces share the section
};

// Directions and mitre factors of every station; false when the path doubles back on
// itself at a mitred station (a turn of 180 degrees).
bool StationDirections(const SweepPath& path, std::vector<StationDirection>& out);

// The five frames of every station (the post and slope frames only where they apply).
void BuildFrames(const SweepPath& path, const std::vector<StationDirection>& dirs,
                 std::vector<tMatArray>& frames);

// (station.x, station.y, z) + F(q).
point PlaceSectionPoint(const point& station, double z, const point& q, const modmat& F);

// One outline ready to sweep: a repeated last point dropped (then closed), and, unless
// relay is off, every point re-laid from (px, py, pz) to (0, -px, py).
struct PreparedOutline {
    std::vector<point> points;
    std::vector<bool> visible;  // entry k: the profile edge from point k
    bool closed = false;
};
PreparedOutline PrepareOutline(const tProfileArray& outline, bool relay);

// Shows the double-back notice unless this run has shown it already.
void NoticeDoubleBack();
