// A path's own heights for the Follow Z and 3D Path modes: which kinds carry them, how they
// go into the stations, and the error line that says why a path was not swept.
#pragma once

#include <cstdint>
#include <string>

#include "geometry/common_types.h"
#include "geometry/sweep_path.h"

// Whether the kind gives every station a height of its own (polylines, 3D lines, traced
// paths).
bool CarriesOwnHeights(uint8_t kind);

// Puts every station's own height into its z, the height above the record's base level zb:
// a polyline's stations keep their z (a vertex's z, bulge arcs climbing evenly between their
// vertices), a traced path's points the heights they were typed with; a 3D line is taken
// back into the drawing (its Matrix becomes the identity) and keeps its absolute heights;
// every other kind lies on its base level. The record stays closed only when its first and
// last stations also meet in height.
void TakeOwnHeights(EntPntArr& rec);

// The effective Z options of a path swept with a path mode: Verticals-only with Follow Z,
// the base rail otherwise. False (with the reason on the error line) when the mode cannot
// sweep the kind with these options.
bool PathModeFlags(uint8_t kind, uint8_t userFlags, uint8_t mode, uint8_t& flags);

// Whether any point's own height differs from the first's (a path with none is swept
// exactly as at Z-Base).
bool HasHeightChange(const SweepPath& path);
// The same for a record's stations.
bool RecordClimbs(const EntPntArr& rec);

// Why Follow Z sweeps nothing along a path that only rises (a riser, a vertical line).
inline constexpr char kNoPlanLength[] =
    "Follow Z: a path that only rises, with no length in plan, is not swept; try 3D Path";
// Why Follow Z sweeps nothing along a path that turns back on itself in plan.
inline constexpr char kDoublesBackInPlan[] =
    "Follow Z: a path that doubles back on itself in plan is not swept; try 3D Path";

// The level a section stands on at a station: the base level plus the station's own height
// under Follow Z, the base level otherwise.
double StationLevel(const SweepPath& path, const point& station);

// Sum of the 3D distances between the points.
double SpaceLength(const std::vector<point>& pts);

// Says on the error line why a path was not swept.
void PathNotSwept(const std::string& why);
