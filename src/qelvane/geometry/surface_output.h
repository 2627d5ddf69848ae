// The faces stage of a sweep: the faces swept between two placed stations for every
// profile edge, the vertical corner posts and the end caps, collected segment by segment in
// the order they are added; and their adding to the drawing.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/placed_sections.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "host/records.h"

// Polygons in drawing coordinates, one after another.
struct SweepFaces {
    std::vector<point> corners;
    std::vector<uint8_t> edges;  // entry per corner: the edge onwards is drawn
    std::vector<int> ends;       // polygon j's corners end before ends[j]
    std::vector<point> scratch;  // working corners of the face being made
    void clear() {
        corners.clear();
        edges.clear();
        ends.clear();
    }
    int count() const { return static_cast<int>(ends.size()); }
};

// Which way each kind of face runs so the surface faces outward, for one outline: decided
// once on the first segment, as a section never turns over along the path.
struct FaceSides {
    bool rail = false, upper = false, slope = false, startPost = false, endPost = false;
};
FaceSides FaceSidesOf(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                      const PreparedOutline& outline);

// The faces of segment i (stations a and b, placed) of one outline, with its posts and
// caps, appended to out. seamApart: the closed path's end sections differ.
void SegmentFaces(const SweepPath& path, const SweepStations& st, const PreparedOutline& outline,
                  const FaceSides& sides, const PlacedStation& a, const PlacedStation& b, int i, bool seamApart,
                  SweepFaces& out);

// Appends the face c1 c2 c3 c4 (run c1 c4 c3 c2 when reversed), as AppendRing does.
void AppendFace(SweepFaces& out, const point& c1, const point& c2, const point& c3, const point& c4, bool reversed);
// Appends the face through the corners in order (ring is used as working space). Corners
// that coincide count once; a face without area is left out; a face whose corners are not in
// one plane goes in as triangles: a quad split along its shorter diagonal, anything else
// (and a quad whose diagonals are equal) as a fan about its centre point.
void AppendRing(SweepFaces& out, std::vector<point>& ring);

// Appends a cap facing `outward` (both in drawing coordinates); edges: one flag per point,
// or null for none drawn. A cap of fewer than three points or without area is left out.
void AppendCap(SweepFaces& out, const std::vector<point>& pts, const std::vector<bool>* edges, const point& outward);

// Adds every polygon to the drawing and draws it, through the one working record.
void AddFaces(const SweepFaces& faces, entity& work);

// Sweeps one prepared outline along the path: its stations placed one after another and
// the faces of each segment added as soon as they are made. Gives the first corner where
// the section is too wide and the sweep overlaps itself, if any.
std::optional<point> SweepOutline(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                                  const PreparedOutline& outline, bool seamApart);

// Reverses a polygon's point order; every edge keeps its visibility flag.
void ReversePolygon(entity& ent);
