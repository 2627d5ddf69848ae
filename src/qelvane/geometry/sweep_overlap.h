// Where a sweep overlaps itself: the section wider than the inner side of a corner or a
// curve allows. The sweep is still made; the run warns, naming the corner.
#pragma once

#include <optional>
#include <string>

#include "geometry/placed_sections.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "host/records.h"

// Whether segment i (stations a and b, placed) turns at either end: only there can its
// sections cross. Cheap, so straight runs pay nothing more.
bool SegmentAtCorner(const SweepStations& st, const SweepFrames& frames, int i);

// The corner, in drawing coordinates, where the sections of segment i meet the sweep
// beyond them: a section point that runs backwards along the segment (the inner side of a
// mitred corner shortened past the segment's length), or, at a bevelled corner, a section
// that reaches across into the outgoing segment. Nothing when they do not.
std::optional<point> SegmentOverlap(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                                    const PlacedStation& a, const PlacedStation& b, int i);

// The warning for an overlap at `at`.
std::string OverlapWarning(const point& at);
