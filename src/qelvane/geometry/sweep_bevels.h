// Sharp corners of a sweep: where the mitre would stretch the section past the mitre limit,
// the corner is bevelled instead. Its station is given twice, the incoming segment's square
// section and then the outgoing segment's, and the faces swept between the two (a segment
// of no length) close the corner.
#pragma once

#include <utility>
#include <vector>

#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"

// The largest stretch of a mitred section, 1/cos(turn/2): 4 is reached at a turn of about
// 151 degrees. Sharper corners would reach out in a spike four and more times the
// section's width beyond the corner; they are bevelled.
constexpr double kMitreLimit = 4;

// Whether a turn between directions a and b (not necessarily unit; plan directions have z 0)
// stretches the mitre past the limit. A turn of 180 degrees (no mitre at all) is not bevelled here: the
// frames stage refuses it.
bool PastMitreLimit(const point& a, const point& b);

// Every corner of st past the mitre limit (turning in plan, or in space for the 3D Path)
// given twice, the first copy marked `bevel` (with its visibility: the bevel is made where
// both segments are). A closed path bevelled at its seam gains the first station once more
// at its end. Returns whether any corner was bevelled.
bool BevelSharpCorners(const SweepPath& path, SweepStations& st);

// At a bevelled corner both square sections pass through the vertical line of the station,
// the pivot the bevel turns about. A profile edge that crosses it would give a bevel face
// crossing itself there, so the outline gets a point where it crosses. The pivot of each
// bevelled station as a line a·y + b·z = 0 in the outline's re-laid (0, y, z) coordinates
// (it turns with the twist there); empty without bevels.
std::vector<std::pair<double, double>> BevelPivots(const SweepStations& st, const SweepFrames& frames);
// Every edge of the outline that crosses one of the pivots split there (both halves keep the
// edge's visibility).
void SplitAtPivots(PreparedOutline& outline, const std::vector<std::pair<double, double>>& pivots);
