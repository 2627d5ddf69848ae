// Mesh checks for the engine tests.
#include "mesh_checks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace mesh {

namespace {

// Welds points closer than tol into one index, looking through neighbouring grid cells.
class Welder {
public:
    // Cells are four times tol wide, so points within tol of each other lie in the same or
    // adjacent cells on each axis, and id() needs no more than the 27 cells around a point. tol
    // must be above zero, since cellOf divides by the cell size.
    explicit Welder(double tol) : tol_(tol), cell_(tol * 4) {}
    // A match returns the stored point's index, and that point never moves, so the order of calls
    // matters. With tol 1, x values 0, 0.9, 1.8 get indices 0, 0, 1: 1.8 is compared with 0, not
    // with 0.9.
    int id(const point& p) {
        const std::array<int64_t, 3> c = cellOf(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    auto it = grid_.find(key({c[0] + dx, c[1] + dy, c[2] + dz}));
                    if (it == grid_.end()) continue;
                    for (int i : it->second) {
                        const point& q = pts_[i];
                        if (std::fabs(p.x - q.x) < tol_ && std::fabs(p.y - q.y) < tol_ && std::fabs(p.z - q.z) < tol_)
                            return i;
                    }
                }
        pts_.push_back(p);
        int i = static_cast<int>(pts_.size()) - 1;
        grid_[key(c)].push_back(i);
        return i;
    }

private:
    std::array<int64_t, 3> cellOf(const point& p) const {
        return {static_cast<int64_t>(std::floor(p.x / cell_)), static_cast<int64_t>(std::floor(p.y / cell_)),
                static_cast<int64_t>(std::floor(p.z / cell_))};
    }
    // Different cells may hash to one key. That does no harm, because id() compares coordinates
    // before it welds. Negative cell numbers wrap around in the unsigned cast, which is well
    // defined.
    static uint64_t key(const std::array<int64_t, 3>& c) {
        return static_cast<uint64_t>(c[0]) * 73856093u ^ static_cast<uint64_t>(c[1]) * 19349663u ^
               static_cast<uint64_t>(c[2]) * 83492791u;
    }
    double tol_, cell_;
    std::vector<point> pts_;
    std::unordered_map<uint64_t, std::vector<int>> grid_;
};

}  // namespace

std::vector<Polygon> PolygonsOf(const host::AddedEntities& added, size_t from) {
    std::vector<Polygon> out;
    for (size_t i = from; i < added.size(); ++i) {
        const entity e = added[i];
        if (e.enttype != entPly) continue;
        Polygon p;
        // The entity's corner arrays are read from index 1, while pts and edges start at 0;
        // pushing both together keeps flag k with the edge leaving point k.
        for (int k = 1; k <= e.polygon.plynpnt; ++k) {
            p.pts.push_back(e.polygon.plypnt[k]);
            p.edges.push_back(e.polygon.plyisln[k]);
        }
        out.push_back(std::move(p));
    }
    return out;
}

EdgeReport CheckEdges(const std::vector<Polygon>& polys, double tol) {
    Welder w(tol);
    std::map<std::pair<int, int>, std::pair<int, int>> uses;  // edge -> (count, direction sum)
    for (const Polygon& p : polys) {
        const size_t n = p.pts.size();
        std::vector<int> ids(n);
        for (size_t k = 0; k < n; ++k) ids[k] = w.id(p.pts[k]);
        for (size_t k = 0; k < n; ++k) {
            int a = ids[k], b = ids[(k + 1) % n];
            // An edge welded to a single point has no partner to pair with and would count as
            // open.
            if (a == b) continue;
            // The smaller index goes first, so both directions of an edge reach the same entry,
            // which starts at (0, 0).
            auto& u = uses[{std::min(a, b), std::max(a, b)}];
            u.first += 1;
            // Two faces running the edge in opposite ways sum to 0; two running it the same way
            // give 2 or -2, which is reported as misoriented.
            u.second += a < b ? 1 : -1;
        }
    }
    EdgeReport r;
    for (const auto& [edge, u] : uses) {
        ++r.edges;
        if (u.first == 1) ++r.open;
        else if (u.first > 2) {
            ++r.overused;
            // Two solids touching along an edge use it four times, twice each way: count 4, sum 0.
            // It still counts as overused, so closed() stays false.
            if (u.first % 2 == 0 && u.second == 0) ++r.pinched;
        }
        else if (u.second != 0) ++r.misoriented;
    }
    return r;
}

// Each fan triangle adds six times the signed volume of its tetrahedron with the origin, hence the
// division by 6. Corners (1,0,0), (0,1,0), (0,0,1) add 1, a volume of 1/6. The sum is independent
// of the origin's place only for a closed surface.
double Volume(const std::vector<Polygon>& polys) {
    double v = 0;
    for (const Polygon& p : polys)
        for (size_t k = 1; k + 1 < p.pts.size(); ++k) v += Dot(p.pts[0], Cross(p.pts[k], p.pts[k + 1]));
    return v / 6;
}

// Summing over edges needs no flat or convex polygon. The unit square (0,0), (1,0), (1,1), (0,1)
// collects a.z = 2, halved to 1: counterclockwise seen from above points up.
point AreaVector(const Polygon& poly) {
    point a{0, 0, 0};
    const size_t n = poly.pts.size();
    for (size_t k = 0; k < n; ++k) {
        const point& p = poly.pts[k];
        const point& q = poly.pts[(k + 1) % n];
        a.x += (p.y - q.y) * (p.z + q.z);
        a.y += (p.z - q.z) * (p.x + q.x);
        a.z += (p.x - q.x) * (p.y + q.y);
    }
    return point{a.x / 2, a.y / 2, a.z / 2};
}

Box Bounds(const std::vector<point>& pts) {
    // Starts inside out so that the first point sets both ends; with no points the box stays that
    // way, min above max.
    Box b{{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
    for (const point& p : pts) {
        b.min = point{std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
        b.max = point{std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
    }
    return b;
}

Box Bounds(const std::vector<Polygon>& polys) {
    std::vector<point> all;
    for (const Polygon& p : polys) all.insert(all.end(), p.pts.begin(), p.pts.end());
    return Bounds(all);
}

point Sub(const point& a, const point& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point Cross(const point& a, const point& b) {
    return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(const point& a) { return std::sqrt(Dot(a, a)); }
point Mean(const std::vector<point>& pts) {
    point m{0, 0, 0};
    for (const point& p : pts) m = point{m.x + p.x, m.y + p.y, m.z + p.z};
    // Dividing by 1 for an empty list gives the origin instead of NaN.
    const double n = pts.empty() ? 1.0 : static_cast<double>(pts.size());
    return point{m.x / n, m.y / n, m.z / n};
}

double OutOfPlane(const Polygon& p) {
    const point n = AreaVector(p);
    const double len = Length(n);
    if (len == 0) return 0;
    const point c = Mean(p.pts);
    double worst = 0;
    // n is not normalised, so dividing by its length turns the dot product into a distance.
    for (const point& q : p.pts) worst = std::max(worst, std::fabs(Dot(Sub(q, c), n)) / len);
    return worst;
}

// Compares every pair, not just neighbours, so a loop that returns to an earlier corner is found
// too.
bool RepeatedCorner(const Polygon& poly, double tol) {
    for (size_t i = 0; i < poly.pts.size(); ++i)
        for (size_t j = i + 1; j < poly.pts.size(); ++j)
            if (Length(Sub(poly.pts[i], poly.pts[j])) <= tol) return true;
    return false;
}

// Corner order is kept, so mirroring reverses each face's winding and Volume changes sign.
std::vector<Polygon> MirroredInY(const std::vector<Polygon>& polys) {
    std::vector<Polygon> out = polys;
    for (Polygon& p : out)
        for (point& q : p.pts) q.y = -q.y;
    return out;
}

// Only the plan part of along counts, and it must not be zero because it is divided by. Along (1,
// 0) through the origin gives normal (0, 1), the same mirror as MirroredInY.
std::vector<Polygon> MirroredAcross(const std::vector<Polygon>& polys, const point& at, const point& along) {
    const double len = std::hypot(along.x, along.y);
    const point n{-along.y / len, along.x / len, 0};  // the plane's normal, level
    std::vector<Polygon> out = polys;
    for (Polygon& p : out)
        for (point& q : p.pts) {
            const double d = Dot(Sub(q, at), n);
            q = point{q.x - 2 * d * n.x, q.y - 2 * d * n.y, q.z};
        }
    return out;
}

bool SamePolygons(const std::vector<Polygon>& a, const std::vector<Polygon>& b, double tol) {
    if (a.size() != b.size()) return false;
    // b's polygons in order of their centroids' x, so each of a's is looked for nearby.
    std::vector<std::pair<double, size_t>> order;
    for (size_t j = 0; j < b.size(); ++j) order.push_back({Mean(b[j].pts).x, j});
    std::sort(order.begin(), order.end());
    // Corners are matched in any order; the edge flags are not compared.
    auto corners = [&](const Polygon& p, const Polygon& q) {
        if (p.pts.size() != q.pts.size()) return false;
        for (const point& u : p.pts) {
            bool found = false;
            for (const point& v : q.pts) found = found || Length(Sub(u, v)) <= tol;
            if (!found) return false;
        }
        return true;
    };
    std::vector<bool> used(b.size(), false);
    for (const Polygon& p : a) {
        const double x = Mean(p.pts).x;
        // Index 0 is the lowest second member, so entries whose x equals x - tol exactly are
        // included.
        auto it = std::lower_bound(order.begin(), order.end(), std::make_pair(x - tol, size_t{0}));
        bool found = false;
        // Each polygon of b is used up by one match, so a polygon held twice in a must also be
        // there twice in b.
        for (; it != order.end() && it->first <= x + tol && !found; ++it)
            if (!used[it->second] && corners(p, b[it->second])) used[it->second] = found = true;
        if (!found) return false;
    }
    return true;
}

namespace {

struct Triangle {
    std::array<point, 3> c;
    std::array<int, 3> id;  // welded corners
    int polygon;
    Box box;
};

// Whether segment p..q passes through the inside of triangle t (Möller–Trumbore), keeping
// clear of its edges and of the segment's ends by `margin` (barycentric and along).
bool segmentThrough(const point& p, const point& q, const Triangle& t, double margin) {
    // Solves p + w*d = c0 + u*e1 + v*e2: u and v place the hit in the triangle, w along the
    // segment.
    const point d = Sub(q, p);
    const point e1 = Sub(t.c[1], t.c[0]), e2 = Sub(t.c[2], t.c[0]);
    const point h = Cross(d, e2);
    const double a = Dot(e1, h);
    const double scale = Length(d) * Length(e1) * Length(e2);
    // Scaling by the lengths makes the test independent of model size. A zero-length segment or
    // side gives 0 <= 0 and leaves here, before the divisions by a.
    if (std::fabs(a) <= 1e-12 * scale) return false;  // parallel to the plane
    const point s = Sub(p, t.c[0]);
    const double u = Dot(s, h) / a;
    const point k = Cross(s, e1);
    const double v = Dot(d, k) / a;
    const double w = Dot(e2, k) / a;
    // The margin is a fraction, not a distance: 1e-7 of a segment 1000 long is 0.0001.
    return u > margin && v > margin && u + v < 1 - margin && w > margin && w < 1 - margin;
}

// Touching counts as meeting, so the zero-thickness box of an axis-aligned triangle is not
// rejected.
bool boxesMeet(const Box& a, const Box& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// Tests a's edges against b only. The caller also swaps them, since b's edge may pierce a while
// none of a's pierces b.
bool edgesThrough(const Triangle& a, const Triangle& b) {
    constexpr double kMargin = 1e-7;
    for (int k = 0; k < 3; ++k)
        if (segmentThrough(a.c[k], a.c[(k + 1) % 3], b, kMargin)) return true;
    return false;
}

}  // namespace

Crossing FirstCrossing(const std::vector<Polygon>& polys, double tol) {
    Welder weld(tol);
    std::vector<Triangle> tris;
    for (size_t j = 0; j < polys.size(); ++j) {
        const auto& p = polys[j].pts;
        for (size_t k = 1; k + 1 < p.size(); ++k) {
            // Corners are welded across all polygons, so equal ids mean a shared corner even when
            // coordinates differ slightly.
            Triangle t{{p[0], p[k], p[k + 1]}, {weld.id(p[0]), weld.id(p[k]), weld.id(p[k + 1])}, static_cast<int>(j), {}};
            t.box = Bounds(std::vector<point>{t.c[0], t.c[1], t.c[2]});
            tris.push_back(t);
        }
    }
    auto share = [](const Triangle& a, const Triangle& b) {
        for (int x : a.id)
            for (int y : b.id)
                if (x == y) return true;
        return false;
    };
    for (size_t i = 0; i < tris.size(); ++i)
        for (size_t j = i + 1; j < tris.size(); ++j) {
            const Triangle &a = tris[i], &b = tris[j];
            // Faces meeting at a corner are meant to touch there, so such triangles are skipped.
            // Sharing is judged per triangle, so other fan triangles of the same two polygons are
            // still compared.
            if (a.polygon == b.polygon || !boxesMeet(a.box, b.box) || share(a, b)) continue;
            // Triangles are stored in polygon order, so first is always the lower index.
            if (edgesThrough(a, b) || edgesThrough(b, a)) return Crossing{a.polygon, b.polygon};
        }
    return Crossing{};
}

}  // namespace mesh
