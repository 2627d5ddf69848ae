// Comparisons, list reversal, plane levelling, extents and highlighting.
#include "geometry/util.h"

#include <gtest/gtest.h>

#include "geometry/extents.h"
#include "geometry_fixture.h"
#include "host/settings_records.h"

using namespace geometry_test;

namespace {

class Util : public GeometryWorld {};

// Each pair of values brackets a limit. A gap of 0.000009 counts as equal and 0.00002 does not, so
// the shared tolerance must lie between those two.
TEST_F(Util, ComparisonsUseTheSystemTolerance) {
    EXPECT_TRUE(RealEqual(1, 1.000009));
    EXPECT_FALSE(RealEqual(1, 1.00002));
    // RealNear takes its tolerance as the first argument: 1 and 1.09 are 0.09 apart, inside 0.1,
    // while 1.11 is 0.11 away.
    EXPECT_TRUE(RealNear(0.1, 1, 1.09));
    EXPECT_FALSE(RealNear(0.1, 1, 1.11));
    const point p{0, 0, 0}, q{0, 0, 5};
    EXPECT_TRUE(PointsEqual2D(p, q));
    // p and q differ in z alone, so the third argument decides whether height counts in the
    // comparison.
    EXPECT_TRUE(PointsEqual(p, q, false));
    EXPECT_FALSE(PointsEqual(p, q, true));
    EXPECT_FALSE(PointsEqual2D(p, point{0.00002, 0, 0}));
    EXPECT_TRUE(Point2DEqual(Point2D{1, 2}, point{1.000001, 2, 9}));
    EXPECT_TRUE(SameAddress(lgl_addr{1, 7}, lgl_addr{1, 7}));
    EXPECT_FALSE(SameAddress(lgl_addr{1, 7}, lgl_addr{2, 7}));
}

TEST_F(Util, ReversePointsReversesAnyLength) {
    // Lengths 0 and 1 leave nothing to swap, and the rest cover both odd and even counts. Point i
    // starts with x = i, so for n = 4 the result must read 3, 2, 1, 0.
    for (size_t n = 0; n <= 5; ++n) {
        std::vector<point> pts;
        for (size_t i = 0; i < n; ++i) pts.push_back(point{double(i), 0, 0});
        ReversePoints(pts);
        ASSERT_EQ(pts.size(), n);
        for (size_t i = 0; i < n; ++i) EXPECT_EQ(pts[i].x, double(n - 1 - i)) << n;
    }
}

// Points of a rectangle of the given size in a plane turned by rx about x, then rz about z,
// then moved by off.
std::vector<point> TiltedRectangle(double rx, double rz, point off) {
    // The fifth point lies inside the rectangle, so levelling is also checked on a point that is
    // not a corner.
    std::vector<point> flat{{0, 0, 0}, {40, 0, 0}, {40, 25, 0}, {0, 25, 0}, {13, 7, 0}};
    modmat m{};
    setrotate(m, rx, 0);
    catrotate(m, rz, 2);
    cattrans(m, off.x, off.y, off.z);
    for (point& p : flat) p = Transformed(p, m);
    return flat;
}

TEST_F(Util, LevelPlaneMakesCoplanarPointsLevelAndKeepsDistances) {
    struct Case {
        double rx, rz;
        point off;
    };
    // The cases mix turns with and without an offset, negative angles, angles past a quarter turn,
    // a plane stood upright by kPi / 2 and one that is nearly level at 0.01.
    const Case cases[] = {{0.3, 0.2, {0, 0, 0}},   {0.3, 0.2, {100, -50, 7}}, {-1.1, 2.5, {3, 4, 5}},
                          {kPi / 2, 0.4, {0, 0, 0}}, {0.7, kPi / 2, {9, 9, 9}}, {2.0, -0.9, {-20, 5, 1}},
                          {0.01, 1.0, {0, 0, 0}}};
    for (const Case& c : cases) {
        const std::vector<point> pts = TiltedRectangle(c.rx, c.rz, c.off);
        const modmat m = LevelPlane(pts);
        std::vector<point> mapped;
        for (const point& p : pts) mapped.push_back(Transformed(p, m));
        for (size_t i = 0; i < pts.size(); ++i) {
            // Heights are compared with the first mapped point, because the test does not fix the
            // level at which a tilted plane ends up.
            EXPECT_NEAR(mapped[i].z, mapped[0].z, 1e-6) << c.rx << " " << c.rz << " point " << i;
            // Simply dropping z would pass the height check. Comparing the distance of every pair
            // before and after shows that the matrix neither flattens nor scales the shape.
            for (size_t j = 0; j < i; ++j) EXPECT_NEAR(Dist(mapped[i], mapped[j]), Dist(pts[i], pts[j]), 1e-6);
        }
    }
}

TEST_F(Util, LevelPlaneOfAxisPlanes) {
    const std::vector<point> planeX{{3, 0, 0}, {3, 10, 0}, {3, 10, 5}, {3, 0, 5}};
    const std::vector<point> planeY{{0, 2, 0}, {10, 2, 0}, {10, 2, 5}, {0, 2, 5}};
    const std::vector<point> level{{0, 0, 7}, {10, 0, 7}, {10, 5, 7}};
    // The signs matter here: the plane x = 3 must land at z = 3, but y = 2 must land at z = -2. A
    // matrix that turned a plane to face the other way would still level it, yet fail these
    // checks.
    for (const point& p : planeX) EXPECT_NEAR(Transformed(p, LevelPlane(planeX)).z, 3, 1e-9);
    for (const point& p : planeY) EXPECT_NEAR(Transformed(p, LevelPlane(planeY)).z, -2, 1e-9);
    // Points that are already level, here at z = 7, must give the exact identity, hence EXPECT_EQ
    // without a tolerance.
    const modmat id = LevelPlane(level);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(id.m[r][c], r == c ? 1.0 : 0.0);
    }
    // The host's 1-based layout reads entries 1..n.
    point host[5] = {{999, 999, 999}, planeX[0], planeX[1], planeX[2], planeX[3]};
    // Entry 0 holds 999s, far off the plane x = 3, so reading it as one of the four points would
    // spoil the result.
    EXPECT_NEAR(Transformed(planeX[2], LevelPlane(host, 4)).z, 3, 1e-9);
}

TEST_F(Util, ExtentsIncludeBulgeArcs) {
    // A half circle from (-1, 0) to (1, 0) over (0, 1): the bulge runs clockwise from (-1, 0).
    entity e = addPolyline({{-32, 0, 0, -1}, {32, 0}});
    point lo{}, hi{};
    EntityExtents(e, lo, hi);
    // The chord is 64 long, so the half circle has radius 32 and peaks at y = 32. Both vertices
    // have y = 0, so a box built from vertices alone would fail here.
    EXPECT_NEAR(hi.y, 32, 1e-9);
    EXPECT_NEAR(lo.x, -32, 1e-9);
    EXPECT_NEAR(hi.x, 32, 1e-9);
    EXPECT_LE(lo.y, 0);
    // Turned the other way it dips to y = -32 instead.
    entity f = addPolyline({{-32, 0, 0, 1}, {32, 0}});
    EntityExtents(f, lo, hi);
    EXPECT_NEAR(lo.y, -32, 1e-9);
}

TEST_F(Util, HighlightDrawsACopyAndRestoresTheHostByte) {
    entity e = addLine({0, 0, 0}, {10, 0, 0});
    // A distinctive value is set first, so that the later check can tell a restored byte from one
    // that was merely reset.
    PGSavevar()[pgsavevar::highlightDraw] = 7;
    host.recordDisplay = true;
    // The log is emptied after the line is added, so the two records counted below come from
    // HighlightEntity alone.
    host.displayLog.clear();
    HighlightEntity(e, 4, 2);
    ASSERT_EQ(host.displayLog.size(), 2u);
    EXPECT_EQ(host.displayLog[0].mode, 0);
    EXPECT_EQ(host.displayLog[0].ent.Width, e.Width + 1);
    EXPECT_EQ(host.displayLog[1].mode, 1);
    EXPECT_EQ(host.displayLog[1].ent.color, 4);
    EXPECT_EQ(host.displayLog[1].ent.ltype, 2);
    EXPECT_EQ(PGSavevar()[pgsavevar::highlightDraw], 7);
    // The entity is read back by address to show that the changed colour and width went only into
    // the drawn copies, not into the drawing.
    entity stored{};
    ASSERT_TRUE(ent_get(stored, e.addr));
    EXPECT_EQ(stored.color, e.color);
    EXPECT_EQ(stored.Width, e.Width);

    host.displayLog.clear();
    HighlightEntity(e, 0, 0);  // redraw: back to its own width
    ASSERT_EQ(host.displayLog.size(), 2u);
    EXPECT_EQ(host.displayLog[1].ent.Width, e.Width);
    EXPECT_EQ(host.displayLog[1].ent.color, e.color);

    host.displayLog.clear();
    // This entity was never added to the drawing, and highlighting it must draw nothing.
    entity loose{};
    HighlightEntity(loose, 4, 0);
    EXPECT_TRUE(host.displayLog.empty());
}

}  // namespace
