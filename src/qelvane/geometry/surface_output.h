// The faces stage of a sweep: the faces swept between two placed stations for every
// profile edge, the vertical corner posts and the end caps, each given as it is made to a
// sink: the drawing itself, or a record of faces.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "geometry/placed_sections.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "host/records.h"

// Where the faces stage puts each polygon as soon as it is made.
class FaceSink {
public:
    virtual ~FaceSink() = default;
    // One polygon of `count` corners in drawing coordinates; edges: a flag per corner (the
    // edge onwards is drawn), or null for none drawn.
    virtual void polygon(const point* corners, const uint8_t* edges, int count) = 0;
    // A polygon of three or four corners, no edge drawn.
    virtual void triangle(const point& a, const point& b, const point& c);
    virtual void quad(const point& a, const point& b, const point& c, const point& d);
    std::vector<point> scratch;   // working corners of the face being made
    std::vector<uint8_t> flags;  // and their edge flags
};

// Polygons in drawing coordinates, one after another: the faces kept where they are looked
// at again before they go on.
struct SweepFaces final : FaceSink {
    std::vector<point> corners;
    std::vector<uint8_t> edges;  // entry per corner: the edge onwards is drawn
    std::vector<int> ends;       // polygon j's corners end before ends[j]
    void polygon(const point* corners, const uint8_t* edges, int count) override;
    void clear() {
        corners.clear();
        edges.clear();
        ends.clear();
    }
    int count() const { return static_cast<int>(ends.size()); }
};

// Adds each polygon to the drawing and draws it as soon as it is made, written straight
// into the one working polygon record: the plain sweep keeps no faces of its own.
class DrawingFaces final : public FaceSink {
public:
    DrawingFaces();
    void polygon(const point* corners, const uint8_t* edges, int count) override;
    void triangle(const point& a, const point& b, const point& c) override;
    void quad(const point& a, const point& b, const point& c, const point& d) override;

private:
    void add(int count);
    void hideEdges();  // no edge of work_ drawn
    entity work_;
    bool drawnEdges_ = false;  // some edge flag of work_ is set
};

// Which way each kind of face runs so the surface faces outward, for one outline: decided
// once on the first segment, as a section never turns over along the path.
struct FaceSides {
    bool rail = false, upper = false, slope = false, startPost = false, endPost = false;
};
FaceSides FaceSidesOf(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                      const PreparedOutline& outline);

// The faces of segment i (stations a and b, placed) of one outline, with its posts and
// caps, given to out. seamApart: the closed path's end sections differ. Gives whether the
// segment's first kind of section stands wholly apart from its other end along the segment
// (so its section points cannot run backwards there).
bool SegmentFaces(const SweepPath& path, const SweepStations& st, const PreparedOutline& outline,
                  const FaceSides& sides, const PlacedStation& a, const PlacedStation& b, int i, bool seamApart,
                  FaceSink& out);

// Appends the face c1 c2 c3 c4 (run c1 c4 c3 c2 when reversed), as AppendRing does.
void AppendFace(FaceSink& out, const point& c1, const point& c2, const point& c3, const point& c4, bool reversed);
// Appends the face through the corners in order (ring is used as working space). Corners
// that coincide count once; a face without area is left out; a face whose corners are not in
// one plane goes in as triangles: a quad split along its shorter diagonal, anything else
// (and a quad whose diagonals are equal) as a fan about its centre point.
void AppendRing(FaceSink& out, std::vector<point>& ring);

// Appends a cap facing `outward` (both in drawing coordinates); edges: one flag per point,
// or null for none drawn. A cap of fewer than three points or without area is left out.
void AppendCap(FaceSink& out, const std::vector<point>& pts, const std::vector<bool>* edges, const point& outward);

// Gives every polygon of the record to out, in order.
void SendFaces(const SweepFaces& faces, FaceSink& out);

// Sweeps one prepared outline along the path: its stations placed one after another and
// the faces of each segment added as soon as they are made. Gives the first corner where
// the section is too wide and the sweep overlaps itself, if any.
std::optional<point> SweepOutline(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                                  const PreparedOutline& outline, bool seamApart);

// Reverses a polygon's point order; every edge keeps its visibility flag.
void ReversePolygon(entity& ent);
