// The stations stage of a sweep: the path's stations with the enlargement and twist
// stations added, each with its twist and factor, the lengths along the path, and the
// visibility queries that decide where faces, caps and posts go.
#pragma once

#include <vector>

#include "geometry/sweep_path.h"
#include "host/records.h"

// One station of the sweep. factor is the enlargement-profile factor (1 without one).
struct SweepStation {
    point p;
    double twist = 0;  // radians about the direction of travel
    double factor = 1;
    bool bevel = false;  // a corner past the mitre limit: this station and the next are one point
};

struct SweepStations {
    std::vector<SweepStation> stations;
    std::vector<bool> visible;  // entry k: the segment from station k; one per station
    std::vector<point> rail;    // the path's Pnts2 kept one per station, or empty
    std::vector<double> along;  // plan length along the path at each station
    bool twisting = false;
    bool enlProfile = false;    // an enlargement profile gives the station factors
    bool inSpace = false;       // along is measured in 3D (a path swept in 3D)

    int count() const { return static_cast<int>(stations.size()); }
};

// The path's own stations, untwisted, factor 1, measured.
SweepStations StationsOf(const SweepPath& path);

// The stations stage: the path's stations with the enlargement profile's stations merged in
// and the twist stations and angles, from the current MacroState's settings, and every
// corner past the mitre limit bevelled (a plan sweep's rails; not Verticals-only).
SweepStations MakeStations(const SweepPath& path);

// Fills st.along from the station positions; returns the whole length.
double MeasureStations(SweepStations& st);

// Visibility queries for segment i (stations i, i+1). seamApart: a closed path whose end
// sections differ, so its seam is treated as an open path's ends.
bool SegmentVisible(const SweepPath& path, const SweepStations& st, int i);
bool JoinsPrevious(const SweepPath& path, const SweepStations& st, int i, bool seamApart = false);
bool JoinsNext(const SweepPath& path, const SweepStations& st, int i, bool seamApart = false);
bool PostAtStart(const SweepPath& path, const SweepStations& st, int i);
bool PostAtEnd(const SweepPath& path, const SweepStations& st, int i);
