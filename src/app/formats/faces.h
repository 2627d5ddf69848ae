// The 3D faces of a drawing that exports and pictures show: the polygons the macro added
// (still in the drawing, placed by their Matrix), and the triangulation of one face.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/records.h"

namespace app {

struct Face {
    std::vector<point> pts;    // the corners in drawing coordinates, not repeated at the end
    std::vector<bool> edges;   // edge k from pts[k] to the next is drawn
    int32_t color = 0;
    int32_t group = 0;
    std::string layer;
};

// Faces handed out one at a time: a source calls the visitor for each face in order. The
// face given is valid only during the call.
using FaceVisitor = std::function<void(const Face&)>;
using FaceSource = std::function<void(const FaceVisitor&)>;

// The polygons (and slab outlines) the macro added in this session, as the drawing holds
// them now; degenerate ones (fewer than 3 distinct corners) are left out.
std::vector<Face> madeFaces(host::Host& h);
// The same faces read straight from the drawing's store as they are visited, none kept; with
// keepFlat also those without area (DXF holds them), their corners as stored.
FaceSource madeFaceSource(host::Host& h, bool keepFlat = false);
size_t countMadeFaces(host::Host& h);
// The polygons the macro added that have no area (a mesh file cannot hold them).
size_t countFlatMadeFaces(host::Host& h);
// The layer names of the faces the macro added, those without area included (DXF holds them).
std::set<std::string> madeFaceLayers(host::Host& h);
// The faces the macro added read one address at a time, as madeFaceSource gives them.
class MadeFaceReader {
public:
    explicit MadeFaceReader(host::Host& h);
    ~MadeFaceReader();
    MadeFaceReader(const MadeFaceReader&) = delete;
    MadeFaceReader& operator=(const MadeFaceReader&) = delete;
    // The face at addr into f (reused from call to call); false when there is none: not a
    // polygon or slab, erased, or without area (kept with keepFlat, corners as stored).
    bool read(const lgl_addr& addr, Face& f, bool keepFlat = false);

private:
    struct State;
    std::unique_ptr<State> s_;
};
// The faces of a list.
FaceSource listedFaces(const std::vector<Face>& faces);
// Every 3D polygon in the drawing (loaded ones as well).
std::vector<Face> drawingFaces(host::Host& h);
// The face of one polygon or slab outline; none when it is of another kind, or degenerate
// unless keepFlat is set (DXF holds a face without area; mesh files cannot).
std::vector<Face> entityFaces(host::Host& h, const entity& e, bool keepFlat = false);

// The face's normal by Newell's method (not normalised; zero for a degenerate face).
point newellNormal(const std::vector<point>& pts);
// Triangles (indices into pts) covering the face, wound as pts is: ear clipping in the
// face's plane, so non-convex faces are covered exactly; every triangle has area (straight
// corners are passed over). Empty for a degenerate face.
std::vector<std::array<int, 3>> triangulate(const std::vector<point>& pts);
// The same into tris (cleared first), with idx as working room; nothing is allocated once
// both have grown to the face's size.
void triangulate(const std::vector<point>& pts, std::vector<std::array<int, 3>>& tris, std::vector<int>& idx);

point transformPoint(const modmat& m, const point& p);

}  // namespace app
