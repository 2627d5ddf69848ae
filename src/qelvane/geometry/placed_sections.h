// The placed-sections stage of a sweep: one outline's sections placed at one station by
// that station's frames, rails and posts sharing the corners where they meet, in drawing
// coordinates.
#pragma once

#include <vector>

#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "host/records.h"

struct PlacedStation {
    int station = -1;
    std::vector<point> rail;     // Z-Base group, at zb
    std::vector<point> upper;    // Z-Height, at zh or on the upper rail
    std::vector<point> slope;    // at the slope's level
    bool railFlat = false, upperFlat = false, slopeFlat = false;  // collapsed onto a line
    bool railApart = false, upperApart = false, slopeApart = false;  // every two neighbours lie apart
    bool post = false;           // a corner post stands here
    std::vector<point> postLow, postHigh;  // its section at zb and at zh
};

// Which sections a sweep places (and so which faces it makes), from the path's options.
struct SectionKinds {
    bool base = false, height = false, slope = false, verticals = false;
};
SectionKinds SectionKindsOf(const SweepPath& path);

// Whether a closed section has collapsed onto a line (an enlargement of nothing on one
// axis): it encloses no area although its points lie apart.
bool SectionOnALine(const std::vector<point>& section);

// Whether every two neighbouring points of a placed section (the last and the first too)
// lie apart by the point tolerance: the faces it bounds keep all their corners.
bool NeighboursApart(const std::vector<point>& section);

// Places the outline at station i into out (its buffers reused).
void PlaceStation(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                  const PreparedOutline& outline, int i, PlacedStation& out);
