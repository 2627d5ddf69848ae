// The path stage of a sweep: the path record made ready to sweep (repeated stations
// dropped) with what holds for the whole path: its effective Z options, levels, slope and
// plan length. The stages after it: stations, frames, placed sections, faces.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/common_types.h"
#include "host/records.h"

struct SweepPath {
    uint8_t enttyp = 0;
    bool closed = false;
    double zb = 0, zh = 0;
    modmat Matrix{};
    std::vector<point> points;  // the record's stations; a closed path repeats its first last
    std::vector<bool> visible;  // entry k: the segment from point k; one per point
    std::vector<point> Pnts2;   // upper rail or apex, as the record has it
    point Cntr2{};

    uint8_t flags = 0;          // effective Z options of this path
    uint8_t pathMode = 0;       // zpFollowZ, zp3DPath: a point's z is its own height above zb
    double zStart = 0, zEnd = 0;
    double slopeAngle = 0;
    double pathLength = 0;      // plan length (3D length for a path swept in 3D)
    bool closedFlat = false;    // closed, at one level: mitred across the closing vertex
};

// Copies the record into a path (visibility padded to one entry per station, missing
// entries true); no options are worked out.
SweepPath MakeSweepPath(const EntPntArr& path);

// The path stage: the record's repeated stations dropped, then the path with its effective
// Z options, levels, closed-flat flag, plan length and slope. False when the path is not
// swept (a kind or option combination that makes nothing, no length).
// With a path mode the points carry their own heights; a path without any height change is
// then prepared exactly as at Z-Base.
bool PreparePath(EntPntArr record, uint8_t userFlags, SweepPath& path, uint8_t pathMode = 0);

// Kinds whose finished faces are mapped back with the path's Matrix.
bool IsMappedKind(uint8_t kind);
// Kinds whose segments carry their own visibility (polygon, slab, polyline).
bool HasEdgeVisibility(uint8_t kind);

// Effective Z options for a path kind; false when the kind is not swept with these options.
bool EffectiveZFlags(uint8_t kind, uint8_t userFlags, uint8_t& flags);

bool HasSlope(uint8_t flags);
bool InBaseGroup(uint8_t flags);  // Z-Base, Mid Z or Base PLUS

// Sum of the plan distances between the points (the sweep runs in plan; levels come from
// the Z options).
double PlanLength(const std::vector<point>& pts);

// Whether mapping with the path's Matrix turns faces inside out (a mirroring Matrix).
bool MirroredPlacement(const SweepPath& path);

// p mapped with the path's Matrix when its kind is a mapped kind.
point MapToDrawing(const SweepPath& path, const point& p);
// A direction mapped the same way (the Matrix's translation left out).
point MapDirection(const SweepPath& path, const point& d);
