// The working copy of one path record while it is swept: stations with their twist and
// factor, the effective Z options, levels and lengths, and the visibility queries that
// decide where faces, caps and posts go.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/common_types.h"
#include "host/records.h"

// One station of the sweep. factor is the enlargement-profile factor (1 without one).
struct SweepStation {
    point p;
    double twist = 0;  // radians about the direction of travel
    double factor = 1;
};

struct SweepPath {
    uint8_t enttyp = 0;
    bool closed = false;
    double zb = 0, zh = 0;
    modmat Matrix{};
    std::vector<SweepStation> stations;
    std::vector<bool> visible;  // entry k: the segment from station k; one per station
    std::vector<point> Pnts2;   // upper rail or apex; kept station-aligned when it was
    point Cntr2{};

    uint8_t flags = 0;          // effective Z options of this path
    uint8_t pathMode = 0;       // zpFollowZ, zp3DPath: station z is its own rise above zb
    double zStart = 0, zEnd = 0;
    double slopeAngle = 0;
    double pathLength = 0;
    bool closedFlat = false;    // closed, at one level: mitred across the closing vertex
    bool seamApart = false;     // closed, but the end sections differ: the seam is capped
    bool twisting = false;
    bool enlProfile = false;    // an enlargement profile gives the station factors
    std::vector<double> along;  // cumulative length at each station
};

// Copies the record into a working path (visibility padded to one entry per station,
// missing entries true).
SweepPath MakeSweepPath(const EntPntArr& path);

// The first stage of a sweep: the record's repeated stations dropped, then the working path
// with its effective Z options, levels, closed-flat flag, plan length and slope. False when
// the path is not swept (a kind or option combination that makes nothing, no length).
// With a path mode the stations carry their own heights; a path without any height change
// is then prepared exactly as at Z-Base.
bool PreparePath(EntPntArr record, uint8_t userFlags, SweepPath& path, uint8_t pathMode = 0);

// Kinds whose finished faces are mapped back with the path's Matrix.
bool IsMappedKind(uint8_t kind);
// Kinds whose segments carry their own visibility (polygon, slab, polyline).
bool HasEdgeVisibility(uint8_t kind);

// Effective Z options for a path kind; false when the kind is not swept with these options.
bool EffectiveZFlags(uint8_t kind, uint8_t userFlags, uint8_t& flags);

bool HasSlope(uint8_t flags);
bool InBaseGroup(uint8_t flags);  // Z-Base, Mid Z or Base PLUS

// Sum of the plan distances between stations (the sweep runs in plan; levels come from the
// Z options), of the 3D distances for a path swept in 3D; fills path.along as well.
double MeasurePath(SweepPath& path);

// Visibility queries for segment i (stations i, i+1).
bool SegmentVisible(const SweepPath& path, int i);
bool JoinsPrevious(const SweepPath& path, int i);
bool JoinsNext(const SweepPath& path, int i);
bool PostAtStart(const SweepPath& path, int i);
bool PostAtEnd(const SweepPath& path, int i);

// Whether mapping with the path's Matrix turns faces inside out (a mirroring Matrix).
bool MirroredPlacement(const SweepPath& path);

// p mapped with the path's Matrix when its kind is a mapped kind.
point MapToDrawing(const SweepPath& path, const point& p);
