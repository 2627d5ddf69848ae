// Extents, explosion of curves and text, and the explode-to-points walk the macro makes.
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "host_fixture.h"

namespace {

// Checks the host's geometry calls against shapes whose answers can be worked out by hand. The
// explosion tests add a curve or text, explode it onto a temporary layer and walk the pieces with
// a mode. That layer must be current before ent_explode runs, and the old one is set again before
// the temporary one is cleared and ended. explodeToPoints wraps this sequence where a test needs
// just the points, and bernstein gives the reference curve. The extent test needs no layer:
// extentCases builds entities that are never added to the drawing, each with its expected corners.
class EntityGeometry : public HostTest {};

constexpr double pi = std::numbers::pi;

// The macro's reading of exploded curve pieces: entries 3 and 4 of the first, 4 of the rest.
std::vector<point> explodeToPoints(entity curve) {
    lgl_addr home = getlyrcurr(), tmp;
    lyr_init(tmp);
    lyr_set(tmp);
    std::vector<point> pts;
    if (ent_explode(curve, 1)) {
        mode_type m;
        mode_init(m);
        mode_lyr(m, 0);
        lgl_addr a;
        for (bool ok = ent_first(m, a); ok; ok = ent_next(m, a)) {
            entity piece;
            if (!ent_get(piece, a)) break;
            // Neighbouring pieces share a corner, so n pieces give n + 1 points: four pieces yield
            // five. If the explosion fails, the list stays empty.
            if (pts.empty()) pts.push_back(piece.polygon.plypnt[3]);
            pts.push_back(piece.polygon.plypnt[4]);
        }
    }
    lyr_set(home);
    lyr_clear(tmp);
    lyr_term(tmp);
    return pts;
}

point bernstein(const point c[4], double t) {
    // The weights sum to 1 for any t. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8, which puts the
    // first test's curve at (250, 225). z stays 0, so callers compare x and y only.
    double s = 1 - t;
    double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    point p{0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        p.x += b[i] * c[i].x;
        p.y += b[i] * c[i].y;
    }
    return p;
}

TEST_F(EntityGeometry, BezierExplodesIntoPiecesOnTheCurve) {
    const point c[4] = {{0, 0, 0}, {100, 300, 0}, {400, 300, 0}, {500, 0, 0}};
    entity bez;
    ent_init(bez, entBez);
    bez.bezier.beznpnt = 4;
    for (int i = 0; i < 4; ++i) bez.bezier.bezpnt[i + 1] = c[i];
    bez.bezier.bezbase = 24;
    bez.bezier.bezhite = 96;
    ent_add(bez);
    size_t before = h.added.size();
    std::vector<point> pts = explodeToPoints(bez);
    EXPECT_EQ(h.added.size(), before) << "pieces are the host's, not the macro's";
    ASSERT_GE(pts.size(), 5u);
    EXPECT_EQ(pts.front().x, 0);
    EXPECT_EQ(pts.back().x, 500);
    // Every point lies on the curve at increasing parameter: find t by bisection on x
    // (x is monotonic for these control points) and compare y.
    double lastX = -1;
    for (const point& p : pts) {
        double lo = 0, hi = 1;
        // Sixty halvings shrink the interval to 2^-60, finer than a double near 1 resolves. lo
        // rises only while the curve is still short of p.x, so for p.x = 0 it stays exactly 0.
        for (int k = 0; k < 60; ++k) {
            double mid = (lo + hi) / 2;
            (bernstein(c, mid).x < p.x ? lo : hi) = mid;
        }
        EXPECT_NEAR(bernstein(c, lo).y, p.y, 1e-6);
        EXPECT_EQ(p.z, 24);
        EXPECT_GT(p.x, lastX);
        lastX = p.x;
    }
    EXPECT_EQ(h.drawing().count(), 1u) << "the temporary layer went away with its pieces";
}

TEST_F(EntityGeometry, BezierPiecesJoinEndToEnd) {
    entity bez;
    ent_init(bez, entBez);
    bez.bezier.beznpnt = 7;  // two cubic spans through point 4
    // Points 3, 4 and 5 lie on one straight line through (60, 0), so the two spans meet there
    // without a corner.
    const point c[7] = {{0, 0, 0}, {10, 40, 0}, {50, 40, 0}, {60, 0, 0}, {70, -40, 0}, {110, -40, 0}, {120, 0, 0}};
    for (int i = 0; i < 7; ++i) bez.bezier.bezpnt[i + 1] = c[i];
    ent_add(bez);
    lgl_addr home = getlyrcurr(), tmp;
    lyr_init(tmp);
    lyr_set(tmp);
    ASSERT_TRUE(ent_explode(bez, 1));
    mode_type m;
    mode_init(m);
    lgl_addr a;
    point prevEnd{};
    int n = 0;
    bool throughJoin = false;
    for (bool ok = ent_first(m, a); ok; ok = ent_next(m, a), ++n) {
        entity piece;
        ASSERT_TRUE(ent_get(piece, a));
        ASSERT_EQ(piece.enttype, entPly);
        // The first piece has no predecessor, and prevEnd is still the zero point. Later joins are
        // compared without tolerance.
        if (n > 0) {
            EXPECT_EQ(piece.polygon.plypnt[3].x, prevEnd.x);
            EXPECT_EQ(piece.polygon.plypnt[3].y, prevEnd.y);
        }
        prevEnd = piece.polygon.plypnt[4];
        throughJoin = throughJoin || (prevEnd.x == 60 && prevEnd.y == 0);
    }
    EXPECT_TRUE(throughJoin) << "the curve passes through every third control point";
    lyr_set(home);
    lyr_clear(tmp);
    lyr_term(tmp);
}

TEST_F(EntityGeometry, BsplineOfOrderTwoFollowsItsControlPolygon) {
    entity b;
    ent_init(b, entBsp);
    const point c[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    b.bspline.bspnpnt = 4;
    // Order 2 means straight runs between control points, here three sides of a square. The side x
    // = 0 is open, so a point like (0, 50) fails.
    b.bspline.bsporder = 2;
    for (int i = 0; i < 4; ++i) b.bspline.bsppnt[i + 1] = c[i];
    ent_add(b);
    std::vector<point> pts = explodeToPoints(b);
    ASSERT_GE(pts.size(), 4u);
    for (const point& p : pts) {
        bool onEdge = (p.y == 0 && p.x >= 0 && p.x <= 100) || (std::fabs(p.x - 100) < 1e-9) ||
                      (std::fabs(p.y - 100) < 1e-9);
        EXPECT_TRUE(onEdge) << p.x << "," << p.y;
    }
    // A cubic B-spline starts and ends at its end control points and stays in their hull.
    b.bspline.bsporder = 4;
    ent_update(b);
    pts = explodeToPoints(b);
    ASSERT_GE(pts.size(), 2u);
    EXPECT_EQ(pts.front().x, 0);
    EXPECT_EQ(pts.back().y, 100);
    for (const point& p : pts) {
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 100 + 1e-9);
        EXPECT_GE(p.y, -1e-9);
    }
}

TEST_F(EntityGeometry, TextExplodesIntoLinesAtItsBase) {
    entity t;
    ent_init(t, entTxt);
    t.text.txtpnt = {10, 20, 5};
    t.text.txtpnt2 = {0, 0, 50};
    std::strcpy(t.text.txtstr, "AB");
    ent_add(t);
    lgl_addr home = getlyrcurr(), tmp;
    lyr_init(tmp);
    lyr_set(tmp);
    ASSERT_TRUE(ent_explode(t, 0));
    mode_type m;
    mode_init(m);
    lgl_addr a;
    int n = 0;
    for (bool ok = ent_first(m, a); ok; ok = ent_next(m, a), ++n) {
        entity piece;
        ASSERT_TRUE(ent_get(piece, a));
        // Both ends keep the z of txtpnt; the 50 in txtpnt2 must not leak into it.
        EXPECT_EQ(piece.line.linpt1.z, 5);
        EXPECT_EQ(piece.line.linpt2.z, 5);
    }
    // Without this check, an explosion that returned true but made no pieces would pass, as the
    // loop body would never run.
    EXPECT_GT(n, 0);
    lyr_set(home);
    lyr_clear(tmp);
    lyr_term(tmp);
    entity line;
    ent_init(line, entLin);
    EXPECT_FALSE(ent_explode(line, 0));
}

struct ExtentCase {
    const char* what;
    entity ent;
    point lo, hi;
};

std::vector<ExtentCase> extentCases() {
    std::vector<ExtentCase> out;
    entity e;
    std::memset(static_cast<void*>(&e), 0, sizeof e);
    // A zero Matrix would collapse points to the origin, so the template that the shapes are
    // copied from carries the identity.
    setident(e.Matrix);
    entity arc = e;
    arc.enttype = entArc;
    // The end angle is 7π/4, so the sweep also crosses 3π/2, giving y = 5. Angle 0 is left out: x
    // stops at the arc's ends, about 13.54, instead of 15.
    arc.arc = {{10, 10, 0}, 5, pi / 4, 3 * pi / 4 + pi, 0, 30};  // passes π/2 and π
    out.push_back({"arc", arc, {5, 5, 0}, {10 + 5 * std::cos(pi / 4), 15, 30}});
    entity crc = e;
    crc.enttype = entCrc;
    crc.circle = {{0, 0, 0}, 3, 0, 0, -2, 4};
    out.push_back({"circle", crc, {-3, -3, -2}, {3, 3, 4}});
    entity cyl = e;
    cyl.enttype = entCyl;
    cyl.cylinder.cylrad = 2;
    cyl.cylinder.cyllen = 10;
    cyl.cylinder.cylbang = 0;
    cyl.cylinder.cyleang = 2 * pi;
    // The radius of 2 and length of 10 give -2 to 2 and 0 to 10 before the move; adding (100, 0,
    // 5) gives the corners below.
    settrans(cyl.Matrix, 100, 0, 5);
    out.push_back({"cylinder through Matrix", cyl, {98, -2, 5}, {102, 2, 15}});
    entity blk = e;
    blk.enttype = entBlk;
    blk.block.blkpnt[1] = {0, 0, 0};
    blk.block.blkpnt[2] = {4, 0, 0};
    blk.block.blkpnt[3] = {0, 6, 0};
    blk.block.blkpnt[4] = {0, 0, 8};
    out.push_back({"block", blk, {0, 0, 0}, {4, 6, 8}});
    return out;
}

TEST_F(EntityGeometry, ExtentsOfEachKind) {
    for (const ExtentCase& c : extentCases()) {
        point lo, hi;
        ent_extent(c.ent, lo, hi);
        // x and y may be off by 0.01 where round shapes are measured, while z must match to 1e-9.
        EXPECT_NEAR(lo.x, c.lo.x, 1e-2) << c.what;
        EXPECT_NEAR(lo.y, c.lo.y, 1e-2) << c.what;
        EXPECT_NEAR(lo.z, c.lo.z, 1e-9) << c.what;
        EXPECT_NEAR(hi.x, c.hi.x, 1e-2) << c.what;
        EXPECT_NEAR(hi.y, c.hi.y, 1e-2) << c.what;
        EXPECT_NEAR(hi.z, c.hi.z, 1e-9) << c.what;
    }
}

}  // namespace
