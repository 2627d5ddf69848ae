// The 3D polygons of a sweep: the faces swept between stations for every profile edge,
// the vertical corner posts, and the end caps, each added and drawn the moment it is made.
#pragma once

#include <array>
#include <vector>

#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "host/records.h"

// The working polygon records of one sweep, reused for every edge and segment.
struct SurfaceWork {
    SurfaceWork();  // the face and post records start as ent_init makes them
    entity face;
    entity post;
    std::array<entity, 4> caps;  // base start, height start, base end, height end
    std::array<bool, 4> capFilled{};  // a face or post gave the cap its points
    std::array<point, 4> capOutward{};  // the side each cap faces: away from its sweep
    // Per-point section positions of the current segment (reused buffers).
    std::vector<point> base0, base1, height0, height1, slope0, slope1;
    std::vector<point> postStartLow, postStartHigh, postEndLow, postEndHigh;
};

// Sweeps one prepared outline along the path with the station frames.
void SweepOutline(const SweepPath& path, const StationFrames& frames,
                  const PreparedOutline& outline, SurfaceWork& work);

// Adds the face c1 c2 c3 c4 (run c1 c4 c3 c2 when reversed) and draws it. A face without
// area is not added; one whose corners are not in one plane is added as two triangles that
// share an invisible diagonal.
void AddFace(entity& face, const point& c1, const point& c2, const point& c3, const point& c4, bool reversed);

// Maps a cap's points into the drawing, turns it to face `outward` (in the path's own
// coordinates), adds and draws it, and closes it (point count 0). A cap without points or
// without area is left out.
void EmitCap(entity& cap, const SweepPath& path, const point& outward);

// Reverses a polygon's point order; every edge keeps its visibility flag.
void ReversePolygon(entity& ent);
