// Small shared helpers: comparisons, point constructors, list reversal, plane levelling.
#include "geometry/util.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/dcal.h"

// Supplies the comparisons, point conversions and host wrappers that the geometry code shares,
// along with two larger calculations. LevelPlane builds a matrix that turns a plane horizontal, by
// handling upright and level planes directly and otherwise composing turns about z, y and x.
// AreaVector sums over a polygon's edges to get its area and facing together. The comparisons are
// strict, so values exactly one tolerance apart count as different.
bool RealNear(double tol, double a, double b) { return std::fabs(b - a) < tol; }
bool RealEqual(double a, double b) { return RealNear(kTolerance, a, b); }
bool SameAddress(const lgl_addr& a, const lgl_addr& b) { return a.page == b.page && a.ofs == b.ofs; }

bool PointsNear(const point& p, const point& q, bool withZ, double tol) {
    return RealNear(tol, p.x, q.x) && RealNear(tol, p.y, q.y) && (!withZ || RealNear(tol, p.z, q.z));
}
bool PointsEqual(const point& p, const point& q, bool withZ) { return PointsNear(p, q, withZ, kTolerance); }
bool PointsEqual2D(const point& p, const point& q) { return PointsNear(p, q, false, kTolerance); }
bool Point2DEqual(const Point2D& a, const point& p) { return RealEqual(a.x, p.x) && RealEqual(a.y, p.y); }

point MakePoint(double x, double y, double z) { return point{x, y, z}; }
point PointAtZ(const point& p, double z) { return point{p.x, p.y, z}; }
point Point2DToPoint(const Point2D& a) { return point{a.x, a.y, 0}; }
Point2D PointToPoint2D(const point& p) { return Point2D{p.x, p.y}; }
point AddPoints(const point& p, const point& q) {
    point r{};
    addpnt(p, q, r);
    return r;
}

void ReversePoints(std::vector<point>& pts) {
    const size_t n = pts.size();
    // The middle point of an odd-sized list stays where it is.
    for (size_t k = 0; k < n / 2; ++k) SwapPnt(pts[k], pts[n - 1 - k]);
}

modmat IdentityMatrix() {
    modmat m{};
    setident(m);
    return m;
}

point Transformed(const point& p, const modmat& m) {
    point r{};
    xformpt(p, m, r);
    return r;
}

namespace {

constexpr double kFlat = 0.01;  // a coordinate range below this counts as flat

// Index of the first entry with the smallest / largest value of coordinate c.
template <typename Get>
size_t FirstExtreme(const std::vector<point>& pts, Get get, bool largest) {
    size_t best = 0;
    for (size_t i = 1; i < pts.size(); ++i) {
        // The strict comparison keeps the first of several equal extremes.
        if (largest ? get(pts[i]) > get(pts[best]) : get(pts[i]) < get(pts[best])) best = i;
    }
    return best;
}

double Range(const std::vector<point>& pts, double point::*c) {
    // The list must hold at least one point; LevelPlane returns early on an empty one.
    double lo = pts[0].*c, hi = pts[0].*c;
    for (const point& p : pts) {
        lo = std::min(lo, p.*c);
        hi = std::max(hi, p.*c);
    }
    return hi - lo;
}

std::vector<point> MapAll(const std::vector<point>& pts, const modmat& m) {
    std::vector<point> out;
    out.reserve(pts.size());
    for (const point& p : pts) out.push_back(Transformed(p, m));
    return out;
}

}  // namespace

modmat LevelPlane(const std::vector<point>& pts) {
    constexpr double halfPi = std::numbers::pi / 2;
    modmat m = IdentityMatrix();
    if (pts.empty()) return m;
    // Points sharing one x get their z from that x after a quarter turn about y. Passing this test
    // also means that A and B below differ in x by at least kFlat, so the slope has a nonzero
    // divisor.
    if (Range(pts, &point::x) < kFlat) {  // a vertical plane facing x
        setrotate(m, -halfPi, 1);
        return m;
    }
    if (Range(pts, &point::y) < kFlat) {  // a vertical plane facing y
        setrotate(m, -halfPi, 0);
        return m;
    }
    if (Range(pts, &point::z) < kFlat) return m;  // already level

    auto getX = [](const point& p) { return p.x; };
    auto getY = [](const point& p) { return p.y; };
    point a = pts[FirstExtreme(pts, getX, false)];
    point b = pts[FirstExtreme(pts, getX, true)];
    // Turn the line A-B parallel to x; if that leaves the plane vertical, stand it up.
    const double alpha = std::atan((b.y - a.y) / (b.x - a.x));
    // The turn is about A, which therefore stays in place. With A at 0,0 and B at 10,10 the line
    // is turned back by 45 degrees.
    setrotrel(m, -alpha, 2, a);
    // An upright plane oblique to both axes has collapsed onto one y by now, and a quarter turn
    // about x lays it flat.
    if (Range(MapAll(pts, m), &point::y) < kFlat) {
        catrotate(m, -halfPi, 0);
        return m;
    }
    // The next slope is measured in the turned position, so both points have to be mapped first.
    a = Transformed(a, m);
    b = Transformed(b, m);
    const double beta = std::atan((b.z - a.z) / (b.x - a.x));
    // In a right-handed system a positive turn about y lowers points further along x, hence the
    // sign opposite to the other two turns.
    catrotrel(m, beta, 1, a);
    // A-B now runs level along x; a turn about x levels the plane.
    const std::vector<point> mapped = MapAll(pts, m);
    const point c = mapped[FirstExtreme(mapped, getY, false)];
    const point d = mapped[FirstExtreme(mapped, getY, true)];
    // The turn about y left the y values alone, so their range is still at least kFlat and the
    // divisor is not zero.
    const double gamma = std::atan((d.z - c.z) / (d.y - c.y));
    // A turn about x does not tilt the line A-B, which already runs along x.
    catrotate(m, -gamma, 0);
    return m;
}

modmat LevelPlane(const point* pts, int n) {
    std::vector<point> v;
    // A null pointer or a count below 1 leaves the list empty, and the result is the identity.
    if (pts != nullptr && n > 0) v.assign(pts + 1, pts + 1 + n);
    return LevelPlane(v);
}

std::string DistanceText(double d) {
    char buf[256] = {};
    cvdisst(d, buf);
    // The last byte is forced to zero so that the string built from buf ends inside it.
    buf[255] = '\0';
    return std::string(buf);
}

void InitSearchMode(mode_type& mode) { mode_init(mode); }

int32_t CurrentStateValue() {
    const int32_t* s = CurrentState();
    return s != nullptr ? *s : 0;
}

point AreaVector(const point* pts, int n) {
    point a{0, 0, 0};
    for (int k = 0; k < n; ++k) {
        const point& p = pts[k];
        // The last point pairs with the first, so the polygon need not repeat its start.
        const point& q = pts[k + 1 < n ? k + 1 : 0];
        a.x += (p.y - q.y) * (p.z + q.z);
        a.y += (p.z - q.z) * (p.x + q.x);
        // For the square 0,0 1,0 1,1 0,1 only the third edge adds to z: (1 - 0) * (1 + 1) = 2,
        // halved to area 1. The positive sign shows the counter-clockwise order. With no points
        // the result is the zero vector.
        a.z += (p.x - q.x) * (p.y + q.y);
    }
    return point{a.x / 2, a.y / 2, a.z / 2};
}

point AreaVector(const std::vector<point>& pts) { return AreaVector(pts.data(), static_cast<int>(pts.size())); }
