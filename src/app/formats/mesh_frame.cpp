// Mesh file frames and the triangles of faces.
#include "app/formats/mesh_frame.h"

#include <cmath>

namespace app {

// The origin comes off before scaling, in drawing units: x 42 with origin 10 gives 25.4 at the
// default scale.
point MeshFrame::place(const point& p) const {
    return turn({(p.x - origin.x) * scale, (p.y - origin.y) * scale, (p.z - origin.z) * scale});
}

point MeshFrame::turn(const point& v) const { return yUp ? point{v.x, v.z, -v.y} : v; }

point faceNormal(const Face& f, const MeshFrame& frame) {
    const point n = newellNormal(f.pts);
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Negated so that a NaN length also gives the zero normal.
    if (!(l > 0)) return {0, 0, 0};
    return frame.turn({n.x / l, n.y / l, n.z / l});
}

const std::vector<std::array<int, 3>>& FaceTriangles::of(const Face& f) {
    if (f.pts.size() == 3) tris_.assign(1, {0, 1, 2});
    else triangulate(f.pts, tris_, idx_);
    // Valid only until the next call, which refills the same vector.
    return tris_;
}

}  // namespace app
