// Entity geometry as plan segments and arcs; the host's Bezier and B-spline evaluation.
//
// Curves: a Bezier curve (kind 3) is a chain of cubic spans sharing their end points
// (control points 1-4, 4-7, ...; a last span of 2 or 3 points is linear or quadratic), so
// it passes through every third control point. A B-spline (kind 9) is a clamped uniform
// B-spline of its order (bsporder, 2..number of points; default 3) through its first and
// last control points. Each span is divided into circleDivs / 4 pieces (at least 2) of the
// host's circle divisions (PGSv).
#include "host/entity_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "host/dcal.h"
#include "host/host.h"
#include "host/settings_records.h"

namespace host {

namespace {

// A whole turn in radians, the sweep that sweepOf and the circle case give to a closed arc.
constexpr double twoPi = 2 * std::numbers::pi;

// Reads the setting on each call, so a change shows at the next evaluation. Integer division: 36
// divisions give 9 pieces, 7 give 1, raised to 2. The floor of 2 also covers zero or negative
// settings, so callers can divide by the result.
int piecesPerSpan() {
    int32_t divs = recordGet<int32_t>(current().globalSettings(), pgsv::circleDivs);
    return std::max(2, divs / 4);
}

point lerp(const point& a, const point& b, double t) {
    return point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// Takes its points by value because each pass overwrites them: p[i] is replaced by the blend of
// p[i] and p[i + 1], and one point fewer counts in the next pass. Four points take 3 + 2 + 1
// blends, leaving the result in p[0]. The list must not be empty.
point deCasteljau(std::vector<point> p, double t) {
    for (size_t n = p.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i) p[i] = lerp(p[i], p[i + 1], t);
    return p.front();
}

std::vector<point> bezierPoints(const bezierFields& b) {
    // The clamp keeps a damaged count from reading past the control point array, which is used
    // from index 1.
    int n = std::clamp(b.beznpnt, 0, maxcurve);
    std::vector<point> out;
    if (n < 2) return out;
    int d = piecesPerSpan();
    out.push_back(b.bezpnt[1]);
    // s is the first control point of a span and also the last of the one before. With n = 6 the
    // spans are 1-4 and 4-6, the second quadratic; with n = 4 the loop ends after one span. Each
    // span has at least two points because s < n.
    for (int s = 1; s < n; s += 3) {
        std::vector<point> ctrl(b.bezpnt + s, b.bezpnt + std::min(s + 3, n) + 1);
        for (int k = 1; k <= d; ++k) out.push_back(deCasteljau(ctrl, double(k) / d));
        // At t = 1 the blends can miss the control point by a rounding error; storing the point
        // itself keeps neighbouring spans joined exactly.
        out.back() = ctrl.back();  // exact span ends
    }
    return out;
}

// de Boor evaluation of a clamped uniform B-spline of order k at u in [0, n - k + 1].
point deBoor(const std::vector<point>& ctrl, int k, double u) {
    int n = static_cast<int>(ctrl.size());
    int spans = n - k + 1;
    // Knots are computed, not stored: the clamp repeats the first and last value k times, which
    // ties the curve to its end points. For n = 5, k = 3 they are 0 0 0 1 2 3 3 3.
    auto knot = [&](int i) { return static_cast<double>(std::clamp(i - k + 1, 0, spans)); };
    // Without the upper clamp, u at the very end would select a span past the last one. For n = 5,
    // k = 3, u = 3 the floor 3 becomes 2, so the knot index is 4 and control points 2 to 4 are
    // used.
    int span = std::clamp(static_cast<int>(std::floor(u)), 0, spans - 1) + k - 1;  // knot index
    std::vector<point> d(ctrl.begin() + (span - k + 1), ctrl.begin() + span + 1);
    for (int r = 1; r < k; ++r)
        for (int j = k - 1; j >= r; --j) {
            // i is the control point index that d[j] began as. j runs downwards so that d[j - 1]
            // still holds the previous round's value. With n = 5, k = 3, u = 1.5, the first step
            // has i = 3, den = 3 - 1 = 2 and a = 0.25.
            int i = span - k + 1 + j;
            double den = knot(i + k - r) - knot(i);
            double a = den == 0 ? 0 : (u - knot(i)) / den;
            d[j] = lerp(d[j - 1], d[j], a);
        }
    return d[k - 1];
}

std::vector<point> bsplinePoints(const bsplineFields& b) {
    int n = std::clamp(b.bspnpnt, 0, maxcurve);
    std::vector<point> out;
    if (n < 2) return out;
    // An unset order becomes 3, or 2 when there are only two points. An order above the point
    // count is cut to it, so at least one span remains; k = n gives a single span over all points.
    int k = b.bsporder < 2 ? std::min(3, n) : std::min(b.bsporder, n);
    std::vector<point> ctrl(b.bsppnt + 1, b.bsppnt + n + 1);
    int spans = n - k + 1, d = piecesPerSpan();
    // One parameter unit is one span, so spans * d + 1 points result, both ends included: 3 spans
    // of 9 pieces give 28 points.
    for (int i = 0; i <= spans * d; ++i) out.push_back(deBoor(ctrl, k, double(i) / d));
    out.front() = ctrl.front();
    out.back() = ctrl.back();
    return out;
}

// The counter-clockwise angle from one direction to the other. Equal angles mean a full circle,
// not an empty arc, so a difference of 0 becomes a whole turn.
double sweepOf(double from, double to) {
    double s = to - from;
    angnormalize(s);
    return s == 0 ? twoPi : s;
}

ShapePiece segment(const point& a, const point& b) {
    ShapePiece p;
    p.a = a;
    p.b = b;
    return p;
}

// The end points are worked out here because planDistance falls back on them for points outside
// the sweep, and ent_extent widens by them. Both take the centre's z.
ShapePiece planArc(const point& c, double r, double start, double sweep) {
    ShapePiece p;
    p.arc = true;
    p.centre = c;
    p.radius = r;
    p.startAngle = start;
    p.sweep = sweep;
    p.a = point{c.x + r * std::cos(start), c.y + r * std::sin(start), c.z};
    p.b = point{c.x + r * std::cos(start + sweep), c.y + r * std::sin(start + sweep), c.z};
    return p;
}

// Joins neighbouring points by segments. Two points are never closed, as that would repeat their
// only segment back to front. A single point yields no piece, which is why callers wanting one
// pass the point twice.
void chain(EntityShape& s, const std::vector<point>& pts, bool closed) {
    for (size_t i = 0; i + 1 < pts.size(); ++i) s.pieces.push_back(segment(pts[i], pts[i + 1]));
    if (closed && pts.size() > 2) s.pieces.push_back(segment(pts.back(), pts.front()));
}

// Works on its own copy, so callers such as the cone and slab cases can go on using their local
// points afterwards.
std::vector<point> transformed(std::vector<point> pts, const modmat& m) {
    for (point& p : pts) xformpt(p, m, p);
    return pts;
}

// Points of a circular arc about the local origin at level z, 64 pieces a turn.
std::vector<point> localArc(const point& c, double r, double start, double sweep) {
    // Rounds up, so a piece never covers more than 1/64 turn: a quarter turn gives 16 pieces and
    // 17 points. Small arcs still get 2 pieces, and both end points are included.
    int n = std::max(2, static_cast<int>(std::ceil(64 * sweep / twoPi)));
    std::vector<point> pts;
    for (int i = 0; i <= n; ++i) {
        double a = start + sweep * i / n;
        pts.push_back(point{c.x + r * std::cos(a), c.y + r * std::sin(a), c.z});
    }
    return pts;
}

// An exact comparison: a matrix that differs from the identity only by rounding counts as a real
// transformation, and polylineShape then breaks its arcs into segments.
bool identityMatrix(const modmat& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0 : 0.0)) return false;
    return true;
}

// Base and height may come in either order; sorting them here keeps zLow <= zHigh. Once planLevels
// is set, ent_extent takes its z range from these and ignores the z of the pieces.
void levels(EntityShape& s, double a, double b) {
    s.planLevels = true;
    s.zLow = std::min(a, b);
    s.zHigh = std::max(a, b);
}

void polylineShape(const entity& e, EntityShape& s) {
    // The vertices are not in the entity but are fetched from the current drawing by address, so
    // e.addr must be that of the stored polyline.
    std::vector<StoredVertex> v = current().drawing().vertices(e.addr);
    bool plain = identityMatrix(e.Matrix);
    size_t n = v.size();
    // A closed polyline has one more segment, from the last vertex back to the first, reached by
    // the modulo below. The test for n == 0 matters because n - 1 is unsigned and would wrap to a
    // huge count.
    size_t segs = e.polyline.plnclose ? n : (n == 0 ? 0 : n - 1);
    for (size_t i = 0; i < segs; ++i) {
        point a = v[i].pnt, b = v[(i + 1) % n].pnt;
        if (v[i].bulge == 0) {
            std::vector<point> pts{a, b};
            chain(s, transformed(pts, e.Matrix), false);
            continue;
        }
        point c;
        double r, a1, a2;
        bool ccw;
        bulge_to_arc(a, b, v[i].bulge, c, r, a1, a2, ccw);
        // Pieces run counter-clockwise only, so a clockwise arc is described from its other end:
        // from 90 down to 0 degrees becomes start 0, sweep 90.
        double start = ccw ? a1 : a2, sweep = ccw ? sweepOf(a1, a2) : sweepOf(a2, a1);
        // An arc piece can only describe a circle lying in plan. Under any other matrix it may be
        // tilted or stretched, so it is divided into segments first and those are transformed.
        if (plain) s.pieces.push_back(planArc(c, r, start, sweep));
        else chain(s, transformed(localArc(c, r, start, sweep), e.Matrix), false);
    }
    // A lone vertex becomes a segment of no length, so that it still has an extent and a plan
    // distance.
    if (n == 1) chain(s, transformed({v[0].pnt, v[0].pnt}, e.Matrix), false);
    // With a matrix, base and height no longer give drawing levels, so the z range is left to the
    // transformed points.
    if (plain) levels(s, e.polyline.plbase, e.polyline.plnhite);
}

void textShape(const entity& e, EntityShape& s) {
    const textFields& t = e.text;
    // The length is bounded by the array, so text filling it without a terminator is still
    // measured. Empty text leaves no pieces, and entityShape then returns false.
    size_t len = strnlen(t.txtstr, sizeof t.txtstr);
    if (len == 0) return;
    // An estimate without font widths: every character counts as size times aspect. Five
    // characters of size 2 and aspect 0.5 make a box 5 wide; an aspect of zero or less counts as
    // 1.
    double w = static_cast<double>(len) * t.txtsize * (t.txtaspect > 0 ? t.txtaspect : 1);
    double h = t.txtsize;
    double c = std::cos(t.txtang), sn = std::sin(t.txtang);
    // Turns box coordinates by the text angle about the insertion point, then moves them there.
    auto at = [&](double x, double y) {
        return point{t.txtpnt.x + x * c - y * sn, t.txtpnt.y + x * sn + y * c, t.txtpnt.z};
    };
    chain(s, {at(0, 0), at(w, 0), at(w, h), at(0, h)}, true);
    levels(s, t.txtpnt.z, t.txtpnt2.z);
}

}  // namespace

std::vector<point> curvePoints(const entity& ent) {
    if (ent.enttype == entBez) return bezierPoints(ent.bezier);
    if (ent.enttype == entBsp) return bsplinePoints(ent.bspline);
    return {};
}

bool entityShape(const entity& e, EntityShape& s) {
    // Clears whatever the caller's shape held, so one object can be reused in a loop.
    s = EntityShape{};
    // Only the cases that call transformed, and polylineShape, apply the matrix. The others use
    // the entity's coordinates as they are.
    const modmat& m = e.Matrix;
    switch (e.enttype) {
        case entLin:
            s.pieces.push_back(segment(e.line.linpt1, e.line.linpt2));
            levels(s, e.line.linpt1.z, e.line.linpt2.z);
            break;
        case entCrc:
            s.pieces.push_back(planArc(e.circle.crccent, e.circle.crcrad, 0, twoPi));
            levels(s, e.circle.crcbase, e.circle.crchite);
            break;
        case entArc:
            s.pieces.push_back(planArc(e.arc.arccent, e.arc.arcrad, e.arc.arcbang,
                                       sweepOf(e.arc.arcbang, e.arc.arceang)));
            levels(s, e.arc.arcbase, e.arc.archite);
            break;
        case entEll: {
            const ellipseFields& el = e.ellipse;
            double sweep = sweepOf(el.ellbang, el.elleang);
            // One segment per degree of sweep, at least 8: an ellipse has no constant radius, so
            // an arc piece cannot hold it.
            int n = std::max(8, static_cast<int>(std::ceil(360 * sweep / twoPi)));
            double c = std::cos(el.ellang), sn = std::sin(el.ellang);
            std::vector<point> pts;
            for (int i = 0; i <= n; ++i) {
                // t is the ellipse's parameter, not the direction from the centre. With radii 2
                // and 1, t = 45 degrees gives (1.41, 0.71), which lies at about 27 degrees. The
                // axes are turned by ellang afterwards.
                double t = el.ellbang + sweep * i / n;
                double x = el.ellrad.x * std::cos(t), y = el.ellrad.y * std::sin(t);
                pts.push_back(point{el.ellcent.x + x * c - y * sn, el.ellcent.y + x * sn + y * c, el.ellcent.z});
            }
            chain(s, pts, false);
            levels(s, el.ellBase, el.ellHite);
            break;
        }
        case entTxt: textShape(e, s); break;
        // No levels are set, so the end points' own z values count.
        case entLn3: s.pieces.push_back(segment(e.line3d.ln3pt1, e.line3d.ln3pt2)); break;
        case entBez:
            chain(s, bezierPoints(e.bezier), false);
            levels(s, e.bezier.bezbase, e.bezier.bezhite);
            break;
        case entBsp:
            chain(s, bsplinePoints(e.bspline), false);
            levels(s, e.bspline.bspbase, e.bspline.bsphite);
            break;
        case entAr3: {
            const arc3dFields& a = e.arc3d;
            chain(s, transformed(localArc({0, 0, 0}, a.ar3rad, a.ar3bang, sweepOf(a.ar3bang, a.ar3eang)), m), false);
            break;
        }
        case entPly: {
            int n = std::clamp(e.polygon.plynpnt, 0, maxpoly);
            chain(s, transformed(std::vector<point>(e.polygon.plypnt + 1, e.polygon.plypnt + n + 1), m), true);
            // chain makes nothing of a single point; this segment of no length keeps a one-point
            // polygon measurable.
            if (n == 1) chain(s, transformed({e.polygon.plypnt[1], e.polygon.plypnt[1]}, m), false);
            break;
        }
        case entCyl: {
            const cylinderFields& c = e.cylinder;
            double sweep = sweepOf(c.cylbang, c.cyleang);
            std::vector<point> low = localArc({0, 0, 0}, c.cylrad, c.cylbang, sweep);
            std::vector<point> high = localArc({0, 0, c.cyllen}, c.cylrad, c.cylbang, sweep);
            chain(s, transformed(low, m), false);
            chain(s, transformed(high, m), false);
            chain(s, transformed({low.front(), high.front()}, m), false);
            chain(s, transformed({low.back(), high.back()}, m), false);
            break;
        }
        case entCon: {
            const coneFields& c = e.cone;
            std::vector<point> low = localArc({0, 0, 0}, c.conrad, c.conbang, sweepOf(c.conbang, c.coneang));
            chain(s, transformed(low, m), false);
            // A line to the apex from every eighth base point, 45 degrees apart on a full cone.
            for (size_t i = 0; i < low.size(); i += 8) chain(s, transformed({low[i], c.concent}, m), false);
            // Needed when the piece count is no multiple of 8: with 20 pieces the loop stops at
            // point 16 and the edge at point 20 would be absent. Otherwise it repeats a line,
            // which changes neither extents nor distances.
            chain(s, transformed({low.back(), c.concent}, m), false);
            break;
        }
        case entTrn: {
            const trnconeFields& c = e.trncone;
            double sweep = sweepOf(c.trnbang, c.trneang);
            std::vector<point> low = localArc({0, 0, 0}, c.trnrad1, c.trnbang, sweep);
            // Uses the same sweep as the lower arc and so has equally many points; the loop below
            // pairs them by index.
            std::vector<point> high = localArc(c.trncent, c.trnrad2, c.trnbang, sweep);
            chain(s, transformed(low, m), false);
            chain(s, transformed(high, m), false);
            for (size_t i = 0; i < low.size(); i += 8) chain(s, transformed({low[i], high[i]}, m), false);
            chain(s, transformed({low.back(), high.back()}, m), false);
            break;
        }
        case entBlk: {
            // Corner 1 and the three edges from it to corners 2, 3 and 4.
            const point* p = e.block.blkpnt;
            point u{p[2].x - p[1].x, p[2].y - p[1].y, p[2].z - p[1].z};
            point v{p[3].x - p[1].x, p[3].y - p[1].y, p[3].z - p[1].z};
            point w{p[4].x - p[1].x, p[4].y - p[1].y, p[4].z - p[1].z};
            // Each index is 0 or 1 and switches one edge vector on, so corner(1, 1, 0) is the
            // corner opposite corner 1 on the base. The faces list corners in order round the
            // outline, not crosswise.
            auto corner = [&](int i, int j, int k) {
                return point{p[1].x + i * u.x + j * v.x + k * w.x, p[1].y + i * u.y + j * v.y + k * w.y,
                             p[1].z + i * u.z + j * v.z + k * w.z};
            };
            for (int k = 0; k < 2; ++k)
                chain(s, transformed({corner(0, 0, k), corner(1, 0, k), corner(1, 1, k), corner(0, 1, k)}, m), true);
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) chain(s, transformed({corner(i, j, 0), corner(i, j, 1)}, m), false);
            break;
        }
        case entSlb: {
            int n = std::clamp(e.slab.slbnpnt, 0, maxpoly);
            // Must come before low[0] is read below.
            if (n == 0) break;
            std::vector<point> low(e.slab.slbpnt + 1, e.slab.slbpnt + n + 1), high = low;
            // slbthick is a position, not a vector: the offset is its difference from the first
            // point. A first point (1, 1, 0) with slbthick (1, 1, 5) moves the second face by (0,
            // 0, 5).
            point d{e.slab.slbthick.x - low[0].x, e.slab.slbthick.y - low[0].y, e.slab.slbthick.z - low[0].z};
            for (point& p : high) p = point{p.x + d.x, p.y + d.y, p.z + d.z};
            chain(s, transformed(low, m), true);
            chain(s, transformed(high, m), true);
            for (int i = 0; i < n; ++i) chain(s, transformed({low[i], high[i]}, m), false);
            break;
        }
        case entPln: polylineShape(e, s); break;
        default: return false;
    }
    // A known kind can still have nothing to measure, such as a curve with fewer than two points.
    return !s.pieces.empty();
}

double planDistance(const ShapePiece& piece, const point& p) {
    if (piece.arc) {
        double dx = p.x - piece.centre.x, dy = p.y - piece.centre.y;
        double a = std::atan2(dy, dx) - piece.startAngle;
        angnormalize(a);
        // Inside the sweep the nearest point lies on the same ray from the centre; outside it, one
        // of the ends is nearest. For a quarter arc of radius 5 from angle 0 about the origin, (6,
        // 8) is 10 - 5 = 5 away, while (-3, 0) measures 5.83 to the end (0, 5).
        if (a <= piece.sweep) return std::fabs(std::hypot(dx, dy) - piece.radius);
        return std::min(std::hypot(p.x - piece.a.x, p.y - piece.a.y), std::hypot(p.x - piece.b.x, p.y - piece.b.y));
    }
    double dx = piece.b.x - piece.a.x, dy = piece.b.y - piece.a.y;
    double len2 = dx * dx + dy * dy;
    // The foot of the perpendicular, held within the segment: from (0, 0) to (10, 0), the point
    // (13, 4) gives 1.3, cut to 1, and a distance of 5. A vertical edge has no plan length and is
    // measured as a point.
    double t = len2 == 0 ? 0 : std::clamp(((p.x - piece.a.x) * dx + (p.y - piece.a.y) * dy) / len2, 0.0, 1.0);
    return std::hypot(p.x - (piece.a.x + t * dx), p.y - (piece.a.y + t * dy));
}

}  // namespace host
