// Profile outlines: parametric shapes and their halves, shells, entity outlines joined and
// shelled, mirrors, quarter turns and the start rotation.
#include "geometry/process_profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "geometry/ent_to_pnt_arr.h"
#include "geometry/util.h"
#include "geometry_fixture.h"

using namespace geometry_test;

namespace {

class ProcessProfile : public GeometryWorld {
protected:
    // Runs the builder on one item. It sets the thickness on every call, so a value left by an
    // earlier build does not carry over. The returned reference is to the shared outlines, which
    // the next build overwrites; tests that need an older result copy it.
    const std::vector<tProfileArray>& build(const tProfile& item, double thickness = 0, bool run = false) {
        profiles = {item};
        state->shellThickness = thickness;
        BuildProfileOutlines(run);
        return outlines;
    }
};

// The shapes are zero-filled first, and each kind keeps its portion in a field of its own:
// cportion, pportion or rportion.
tProfile Circle(double r, tPortion p) {
    tProfile t{};
    t.ProfileType = p_circle, t.radius = r, t.cportion = p;
    return t;
}
tProfile Polygon(int n, double r, tPortion p) {
    tProfile t{};
    t.ProfileType = p_polygon, t.numsides = n, t.plyradius = r, t.pportion = p;
    return t;
}
tProfile Rectangle(double w, double h, tPortion p) {
    tProfile t{};
    t.ProfileType = p_rectangle, t.width = w, t.height = h, t.rportion = p;
    return t;
}

std::vector<point> Points(const tProfileArray& a) {
    std::vector<point> out;
    for (const tProfileArrayItem& it : a.points) out.push_back(it.p);
    return out;
}

// Area of a regular n-gon of corner radius r.
double NGon(int n, double r) { return n / 2.0 * r * r * std::sin(2 * kPi / n); }

TEST_F(ProcessProfile, ParametricOutlinesEncloseTheirAreas) {
    // Walls are t thick measured square to the sides, so a corner moves inwards by t / cos(π/n).
    // With t = 2 the hexagon's inner corner radius is 10 - 2.309 = 7.691 and the square's is 10 -
    // 2.828 = 7.172.
    const double t = 2, ri6 = 10 - t / std::cos(kPi / 6), ri4 = 10 - t / std::cos(kPi / 4);
    struct Case {
        const char* name;
        tProfile item;
        double thickness, area;
        bool closed;
    };
    // Circles are measured as 36-gons because pflDivs is 36. A half is open without thickness and
    // closed with it. A half ring has no wall along the cut: the top half of the 40 by 20
    // rectangle is 40 by 10 with a 36 by 8 hollow, so 400 - 288 = 112 remains.
    const Case cases[] = {
        {"circle", Circle(10, complete), 0, NGon(36, 10), true},
        {"circle top", Circle(10, tophalf), 0, NGon(36, 10) / 2, false},
        {"circle bottom", Circle(10, bottomhalf), 0, NGon(36, 10) / 2, false},
        {"circle left", Circle(10, lefthalf), 0, NGon(36, 10) / 2, false},
        {"circle right", Circle(10, righthalf), 0, NGon(36, 10) / 2, false},
        {"circle ring", Circle(10, complete), t, NGon(36, 10) - NGon(36, 10 - t), true},
        {"circle half ring", Circle(10, tophalf), t, (NGon(36, 10) - NGon(36, 10 - t)) / 2, true},
        {"hexagon", Polygon(6, 10, complete), 0, NGon(6, 10), true},
        {"hexagon top", Polygon(6, 10, tophalf), 0, NGon(6, 10) / 2, false},
        {"hexagon bottom", Polygon(6, 10, bottomhalf), 0, NGon(6, 10) / 2, false},
        {"hexagon left", Polygon(6, 10, lefthalf), 0, NGon(6, 10) / 2, false},
        {"hexagon right", Polygon(6, 10, righthalf), 0, NGon(6, 10) / 2, false},
        {"hexagon ring", Polygon(6, 10, complete), t, NGon(6, 10) - NGon(6, ri6), true},
        {"square half ring", Polygon(4, 10, bottomhalf), t, (NGon(4, 10) - NGon(4, ri4)) / 2, true},
        {"rectangle", Rectangle(40, 20, complete), 0, 800, true},
        {"rectangle top", Rectangle(40, 20, tophalf), 0, 400, false},
        {"rectangle bottom", Rectangle(40, 20, bottomhalf), 0, 400, false},
        {"rectangle left", Rectangle(40, 20, lefthalf), 0, 400, false},
        {"rectangle right", Rectangle(40, 20, righthalf), 0, 400, false},
        {"rectangle ring", Rectangle(40, 20, complete), t, 800 - 36 * 16, true},
        {"rectangle top ring", Rectangle(40, 20, tophalf), t, 400 - 36 * 8, true},
        {"rectangle right ring", Rectangle(40, 20, righthalf), t, 400 - 18 * 16, true},
    };
    for (const Case& c : cases) {
        const auto& out = build(c.item, c.thickness);
        ASSERT_EQ(out.size(), 1u) << c.name;
        // A ring is one point list with the inner loop wound against the outer, so the signed sum
        // subtracts the hollow and the edges joining the loops cancel. The sign also requires the
        // outer loop to run counter-clockwise.
        EXPECT_NEAR(Area(Points(out[0])), c.area, 1e-6) << c.name;
        EXPECT_EQ(out[0].closed, c.closed) << c.name;
        EXPECT_EQ(out[0].enttyp, 0) << c.name;
        // The same outline moved out of the way by a start rotation keeps its area.
        state->startRotation = 1.1;
        // Calls the builder directly, since item and thickness are still in place from build.
        BuildProfileOutlines(false);
        EXPECT_NEAR(Area(Points(outlines[0])), c.area, 1e-6) << c.name;
        // build does not touch startRotation, so it must be cleared before the next case.
        state->startRotation = 0;
    }
}

TEST_F(ProcessProfile, CircleCountsAndJoiningEdges) {
    auto out = build(Circle(10, complete));
    // 36 steps and the start point repeated at the end.
    EXPECT_EQ(out[0].points.size(), 37u);
    for (const auto& it : out[0].points) EXPECT_TRUE(it.visible && !it.thicknessLine);
    out = build(Circle(10, complete), 2);
    ASSERT_EQ(out[0].points.size(), 74u);
    for (size_t i = 0; i < 74; ++i) {
        // A point's flags describe the edge that leaves it. Point 36 leads from the outer loop to
        // the inner one and point 73 leads back, so both edges are hidden; the inner loop occupies
        // 37 to 73.
        EXPECT_EQ(out[0].points[i].visible, i != 36 && i != 73) << i;
        EXPECT_EQ(out[0].points[i].thicknessLine, i >= 37) << i;
        EXPECT_NEAR(std::hypot(out[0].points[i].p.x, out[0].points[i].p.y), i < 37 ? 10 : 8, 1e-9);
    }
    out = build(Circle(10, tophalf));
    // Half a turn is 18 steps of 10°, hence 19 points, running counter-clockwise from +x to -x.
    ASSERT_EQ(out[0].points.size(), 19u);
    EXPECT_NEAR(out[0].points.front().p.x, 10, 1e-9);
    EXPECT_NEAR(out[0].points.back().p.x, -10, 1e-9);
    out = build(Circle(10, righthalf));
    EXPECT_NEAR(out[0].points.front().p.y, -10, 1e-9);
    // The right half starts at -90°, so nine steps of 10° reach angle 0. This proves the arc
    // passes through the +x side and not the long way round.
    EXPECT_NEAR(out[0].points[9].p.x, 10, 1e-9);  // through angle 0
    EXPECT_NEAR(out[0].points.back().p.y, 10, 1e-9);
}

TEST_F(ProcessProfile, PolygonShellSidesLieTheThicknessInside) {
    for (int n : {4, 5, 6, 8}) {
        const double r = 30, t = 3;
        const auto& out = build(Polygon(n, r, complete), t);
        const auto& pts = out[0].points;
        // Two loops of n corners, each with its first corner repeated.
        ASSERT_EQ(pts.size(), size_t(2 * (n + 1)));
        // Corner 0 sits at π/n - π/2: the bottom side, from the last corner to it, is level.
        EXPECT_NEAR(pts[size_t(n - 1)].p.y, pts[0].p.y, 1e-9);
        EXPECT_LT(pts[0].p.y, 0);
        // The distance from the centre to a side. For n = 4 it is 30 · cos(45°) = 21.21, so the
        // inner sides must lie at 18.21.
        const double apothem = r * std::cos(kPi / n);
        // The inner loop starts at n + 1, after the repeated outer corner; the bound stops at its
        // last complete side.
        for (size_t i = n + 1; i + 1 < pts.size(); ++i) {
            EXPECT_TRUE(pts[i].thicknessLine);
            const double d = std::fabs(SideDistance(pts[i].p, pts[i + 1].p, {0, 0, 0}));
            EXPECT_NEAR(d, apothem - t, 1e-9) << n << " side " << i;
        }
    }
}

TEST_F(ProcessProfile, RectanglePointsAndFlags) {
    struct Case {
        tPortion portion;
        double t;
        std::vector<tProfileArrayItem> want;
    };
    // A full rectangle without thickness lists four corners, none repeated. The open top half ends
    // with a hidden flag, because the edge along the cut is not part of the outline. With
    // thickness, the two cut ends become real edges and all eight flags are visible. A full ring
    // repeats the first corner of each loop, and those two points carry the hidden edges that
    // bridge the loops.
    const Case cases[] = {
        {complete, 0, {{{-2, 1, 0}, true, false}, {{-2, -1, 0}, true, false}, {{2, -1, 0}, true, false}, {{2, 1, 0}, true, false}}},
        {tophalf, 0, {{{2, 0, 0}, true, false}, {{2, 1, 0}, true, false}, {{-2, 1, 0}, true, false}, {{-2, 0, 0}, false, false}}},
        {tophalf, 0.5, {{{2, 0, 0}, true, false}, {{2, 1, 0}, true, false}, {{-2, 1, 0}, true, false}, {{-2, 0, 0}, true, false},
                        {{-1.5, 0, 0}, true, true}, {{-1.5, 0.5, 0}, true, true}, {{1.5, 0.5, 0}, true, true}, {{1.5, 0, 0}, true, true}}},
        {complete, 0.5, {{{-2, 1, 0}, true, false}, {{-2, -1, 0}, true, false}, {{2, -1, 0}, true, false}, {{2, 1, 0}, true, false},
                         {{-2, 1, 0}, false, true}, {{-1.5, 0.5, 0}, true, true}, {{1.5, 0.5, 0}, true, true},
                         {{1.5, -0.5, 0}, true, true}, {{-1.5, -0.5, 0}, true, true}, {{-1.5, 0.5, 0}, false, true}}},
    };
    for (const Case& c : cases) {
        const auto& pts = build(Rectangle(4, 2, c.portion), c.t)[0].points;
        ASSERT_EQ(pts.size(), c.want.size()) << int(c.portion) << " " << c.t;
        for (size_t i = 0; i < pts.size(); ++i) {
            EXPECT_TRUE(PointsEqual(pts[i].p, c.want[i].p, true)) << i;
            EXPECT_EQ(pts[i].visible, c.want[i].visible) << i;
            EXPECT_EQ(pts[i].thicknessLine, c.want[i].thicknessLine) << i;
        }
    }
}

TEST_F(ProcessProfile, HalfClipsOfASquare) {
    // The corners of a square of radius 10 lie on the diagonals, at 10 / √2 = 7.07 from each axis.
    const double a = 10 / std::sqrt(2.0);
    struct Case {
        void (*clip)(std::vector<point>&);
        std::vector<Point2D> want;
    };
    // Each half starts and ends on the cutting axis, in counter-clockwise order. The square's list
    // both begins and ends at (a, -a); the right half runs across that seam and holds the corner
    // twice, while the bottom half has it once.
    const Case cases[] = {
        {ClipTopHalf, {{a, 0}, {a, a}, {-a, a}, {-a, 0}}},
        {ClipBottomHalf, {{-a, 0}, {-a, -a}, {a, -a}, {a, 0}}},
        {ClipLeftHalf, {{0, a}, {-a, a}, {-a, -a}, {0, -a}}},
        {ClipRightHalf, {{0, -a}, {a, -a}, {a, -a}, {a, a}, {0, a}}},
    };
    for (const Case& c : cases) {
        std::vector<point> sq;
        ArcToPoints({0, 0, 0}, 4, true, 10, -kPi / 4, 7 * kPi / 4, sq);
        c.clip(sq);
        ASSERT_EQ(sq.size(), c.want.size());
        for (size_t i = 0; i < sq.size(); ++i) EXPECT_TRUE(Point2DEqual(c.want[i], sq[i])) << i;
    }
}

TEST_F(ProcessProfile, EntityPiecesOfOneColourJoin) {
    state->profile.refPoint = {100, 100, 0};
    // An entity item stores just the address; the entity itself is looked up while the outlines
    // are built.
    auto itemOf = [](const entity& e) {
        tProfile t{};
        t.ProfileType = p_entity, t.adr = e.addr;
        return t;
    };
    // Four lines of a square, in a scrambled order and direction.
    const entity l1 = addLine({100, 100, 0}, {110, 100, 0});
    const entity l2 = addLine({110, 110, 0}, {100, 110, 0});
    const entity l3 = addLine({110, 110, 0}, {110, 100, 0});
    const entity l4 = addLine({100, 100, 0}, {100, 110, 0});
    profiles = {itemOf(l1), itemOf(l2), itemOf(l3), itemOf(l4)};
    BuildProfileOutlines(false);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_TRUE(outlines[0].closed);
    EXPECT_EQ(outlines[0].enttyp, 1);
    // The joined chain has five stations, and the last, which repeats the first, is left out of
    // the closed outline.
    EXPECT_EQ(outlines[0].points.size(), 4u);
    // The absolute value is taken because the winding follows from the order in which the lines
    // were joined.
    EXPECT_NEAR(std::fabs(Area(Points(outlines[0]))), 100, 1e-9);  // relative to the reference point
    for (const auto& it : outlines[0].points) EXPECT_TRUE(it.p.x >= 0 && it.p.x <= 10 && it.p.y >= 0 && it.p.y <= 10);

    // This line touches the end of l1, so its different colour alone keeps the two apart.
    const entity other = addLine({110, 100, 0}, {120, 100, 0}, 3);
    profiles = {itemOf(l1), itemOf(other)};
    BuildProfileOutlines(false);
    EXPECT_EQ(outlines.size(), 2u);
    const entity same = addLine({110, 100, 0}, {120, 105, 0});
    profiles = {itemOf(l1), itemOf(same)};
    BuildProfileOutlines(false);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_FALSE(outlines[0].closed);
    // Two lines of the same colour share one corner, giving three points and an open outline.
    EXPECT_EQ(outlines[0].points.size(), 3u);
    // A missing entity adds nothing.
    tProfile missing{};
    missing.ProfileType = p_entity, missing.adr = {1, 9999};
    profiles = {missing};
    BuildProfileOutlines(false);
    EXPECT_TRUE(outlines.empty());
}

TEST_F(ProcessProfile, EntityOutlinesAreRelativeToTheReferencePoint) {
    state->profile.refPoint = {50, 60, 5};
    auto itemOf = [](const entity& e) {
        tProfile t{};
        t.ProfileType = p_entity, t.adr = e.addr;
        return t;
    };
    struct Case {
        const char* name;
        entity ent;
        size_t count;
        bool closed;
    };
    // At 36 divisions the half circle arc has 18 steps and 19 points. The circle keeps its
    // repeated last point and has 37. For the polyline, three vertices and the eight points inside
    // the quarter arc make 11.
    const Case cases[] = {
        {"arc", add(entArc, [](entity& e) { e.arc = {{50, 60, 5}, 10, 0, kPi, 0, 0}; }), 19, false},
        {"circle", add(entCrc, [](entity& e) { e.circle = {{50, 60, 5}, 10, 0, 2 * kPi, 0, 0}; }), 37, true},
        {"polyline", addPolyline({{40, 60, 5, std::tan(kPi / 8)}, {60, 60, 5}, {60, 70, 5}}, true), 11, true},  // a quarter bulge: 8 inner points
    };
    for (const Case& c : cases) {
        profiles = {itemOf(c.ent)};
        BuildProfileOutlines(false);
        ASSERT_EQ(outlines.size(), 1u) << c.name;
        EXPECT_EQ(outlines[0].points.size(), c.count) << c.name;
        EXPECT_EQ(outlines[0].closed, c.closed) << c.name;
        EXPECT_EQ(outlines[0].enttyp, c.ent.enttype) << c.name;
        // The entities lie at z = 5, which is also the reference point's height, so the outline
        // must come out at 0.
        for (const auto& it : outlines[0].points) EXPECT_NEAR(it.p.z, 0, 1e-12) << c.name;
        if (c.ent.enttype != entPln) {
            for (const auto& it : outlines[0].points) EXPECT_NEAR(std::hypot(it.p.x, it.p.y), 10, 1e-9) << c.name;
        }
    }
    // A closed curve drops its repeated last point unless a shell needs it.
    const entity loop = add(entBez, [](entity& e) {
        // The first and last control points coincide, which makes the curve closed. bezpnt is
        // filled from index 1.
        e.bezier.beznpnt = 4;
        const point c[] = {{50, 60, 5}, {90, 100, 5}, {10, 100, 5}, {50, 60, 5}};
        for (int i = 1; i <= 4; ++i) e.bezier.bezpnt[i] = c[i - 1];
    });
    profiles = {itemOf(loop)};
    BuildProfileOutlines(false);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_TRUE(outlines[0].closed);
    EXPECT_FALSE(PointsEqual2D(outlines[0].points.front().p, outlines[0].points.back().p));
    const size_t without = outlines[0].points.size();
    std::vector<point> exploded;
    ASSERT_TRUE(ExplodeToPoints(loop, exploded));
    // Exploding the entity directly gives the curve with its repeated end, so the outline must be
    // exactly one point shorter.
    EXPECT_EQ(without, exploded.size() - 1);
}

TEST_F(ProcessProfile, EntityShellWallsLieAtTheThickness) {
    const entity sq = add(entPly, [](entity& e) {
        e.polygon.plynpnt = 4;
        const point c[] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
        for (int i = 1; i <= 4; ++i) e.polygon.plypnt[i] = c[i - 1], e.polygon.plyisln[i] = true;
    });
    tProfile item{};
    item.ProfileType = p_entity, item.adr = sq.addr;
    // The sign chooses the side of the wall. For this counter-clockwise square, 2 puts it inside,
    // leaving 16 by 16, and -3 puts it outside, making 26 by 26; both follow from 20 - 2t.
    for (double t : {2.0, -3.0}) {
        build(item, t);
        ASSERT_EQ(outlines.size(), 1u);
        const auto& pts = outlines[0].points;
        ASSERT_EQ(pts.size(), 10u);  // 4 + closing copy + wall start + 4
        EXPECT_TRUE(outlines[0].closed);
        std::vector<point> inner;
        // Points 0 to 3 are the square, 4 its closing copy and 5 the start of the wall, so 6 to 9
        // are the wall's four corners without a repeat.
        for (size_t i = 6; i < 10; ++i) inner.push_back(pts[i].p);
        EXPECT_NEAR(std::fabs(Area(inner)), (20 - 2 * t) * (20 - 2 * t), 1e-9) << t;
        const point outer[] = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
        for (const point& p : inner) {
            double nearest = 1e9;
            // Distances are to the sides' endless lines, so a corner outside the square, such as
            // (-3, -3), also measures 3.
            for (int k = 0; k < 4; ++k) nearest = std::min(nearest, std::fabs(SideDistance(outer[k], outer[(k + 1) % 4], p)));
            EXPECT_NEAR(nearest, std::fabs(t), 1e-9);
        }
        EXPECT_FALSE(pts[4].visible);  // closing copy: joins the rings unseen
        EXPECT_FALSE(pts[9].visible);
        for (size_t i = 4; i < 10; ++i) EXPECT_TRUE(pts[i].thicknessLine);
    }
    // An open line becomes a closed strip of the thickness.
    const entity ln = addLine({0, 0, 0}, {10, 0, 0});
    item.adr = ln.addr;
    build(item, 1);
    // The line supplies two points and its offset copy two more, forming a 10 by 1 strip.
    ASSERT_EQ(outlines[0].points.size(), 4u);
    EXPECT_TRUE(outlines[0].closed);
    EXPECT_NEAR(std::fabs(Area(Points(outlines[0]))), 10, 1e-9);
    for (const auto& it : outlines[0].points) EXPECT_TRUE(it.visible);
}

TEST_F(ProcessProfile, ModsApplyOnlyToRunsAndRotationAlways) {
    tProfile r = Rectangle(4, 2, righthalf);  // first point (0, -1)
    state->profile.mods = modHorizMirror | modRotate90;
    // Without run the mods are ignored, so the point stays at (2, -1).
    EXPECT_TRUE(PointsEqual(build(r, 0, false)[0].points[1].p, {2, -1, 0}, true));
    // (2, -1) mirrored to (-2, -1), then turned a quarter to (1, -2).
    EXPECT_TRUE(PointsEqual(build(r, 0, true)[0].points[1].p, {1, -2, 0}, true));
    state->profile.mods = modVertMirror | modRotate180;  // together: a mirror across y
    // The vertical mirror turns (2, -1) into (2, 1), and the half turn then gives (-2, -1).
    EXPECT_TRUE(PointsEqual(build(r, 0, true)[0].points[1].p, {-2, -1, 0}, true));
    state->profile.mods = 0;
    state->startRotation = kPi / 2;
    // startRotation is applied although run is false: a quarter turn takes (2, -1) to (1, 2).
    EXPECT_TRUE(PointsNear(build(r, 0, false)[0].points[1].p, {1, 2, 0}, true, 1e-9));
}

TEST_F(ProcessProfile, ReverseOutlineKeepsEdgeFlagsWithTheirEdges) {
    std::vector<tProfileArrayItem> pts;
    // The points lie on a parabola and are all distinct, so an edge can be found by its two ends.
    // Visibility alternates, and only the edge from 3 to 4 is a thickness line, so a flag shifted
    // by one place shows up.
    for (int i = 0; i < 5; ++i) pts.push_back({{double(i), double(i * i), 0}, i % 2 == 0, i == 3});
    // Finds the edge between a and b in either direction, the closing one included, and returns
    // the flags of the point it leaves in this list.
    auto flagsOf = [](const std::vector<tProfileArrayItem>& v, const point& a, const point& b) {
        for (size_t i = 0; i < v.size(); ++i) {
            const tProfileArrayItem& it = v[i];
            const point& next = v[(i + 1) % v.size()].p;
            if ((PointsEqual(it.p, a, true) && PointsEqual(next, b, true)) ||
                (PointsEqual(it.p, b, true) && PointsEqual(next, a, true)))
                return std::make_pair(it.visible, it.thicknessLine);
        }
        return std::make_pair(false, false);
    };
    std::vector<tProfileArrayItem> rev = pts;
    ReverseOutline(rev);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(PointsEqual(rev[i].p, pts[4 - i].p, true));
        const point &a = pts[i].p, &b = pts[(i + 1) % 5].p;
        // Reversing the points alone would leave each flag one edge off. The edge from 3 to 4 has
        // its flags on point 3 before and on point 4 after, which is now at index 0; the closing
        // edge wraps to index 4.
        EXPECT_EQ(flagsOf(rev, a, b), std::make_pair(pts[i].visible, pts[i].thicknessLine)) << i;
    }
    // A second reversal must bring back the original flags.
    ReverseOutline(rev);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(rev[i].visible, pts[i].visible);
}

TEST_F(ProcessProfile, SymbolsBringTheirEntitiesAndShellThickness) {
    const std::string file = ::testing::TempDir() + "qelvane_geometry_profile_symbol";
    addLine({0, 0, 0}, {20, 0, 0});
    addLine({20, 0, 0}, {20, 10, 0});
    mode_type mode{};
    mode_init(mode);
    sym_type sym{};
    ASSERT_TRUE(sym_create(sym, mode, {0, 0, 0}, "ell", 0, 0));
    attrib atr{};
    atr_init(atr, atr_dis);
    std::snprintf(atr.name, sizeof atr.name, "%s", "vqQelShelTk");
    // The symbol's own thickness. The build below starts with 0 and must end with 1.5 in the
    // shared state.
    atr.rl = 1.5;
    atr_add2sym(sym, atr);
    ASSERT_EQ(sym_write(sym, (file + ".dsf").c_str()), 0);

    tProfile item{};
    item.ProfileType = p_symbol;
    // The item holds the path without the .dsf extension under which the symbol was written.
    std::snprintf(item.name, sizeof item.name, "%s", file.c_str());
    build(item, 0);
    EXPECT_EQ(state->shellThickness, 1.5);
    ASSERT_EQ(outlines.size(), 1u);  // the two lines joined, then walled
    EXPECT_TRUE(outlines[0].closed);
    // The two lines join into an open path of three points, and the wall adds one point for each.
    EXPECT_EQ(outlines[0].points.size(), 6u);  // 3 outer points, 3 at the thickness

    // Read back, the symbol gives the outlines its entities give.
    const std::vector<tProfileArray> fromSymbol = outlines;
    tProfile l1{}, l2{};
    l1.ProfileType = l2.ProfileType = p_entity;
    l1.adr = host.drawing().addresses()[0], l2.adr = host.drawing().addresses()[1];
    profiles = {l1, l2};
    // Called directly and not through build, because the thickness of 1.5 that the symbol left in
    // the state is needed here and build would replace it.
    BuildProfileOutlines(false);
    ASSERT_EQ(outlines.size(), fromSymbol.size());
    ASSERT_EQ(outlines[0].points.size(), fromSymbol[0].points.size());
    for (size_t i = 0; i < outlines[0].points.size(); ++i) {
        EXPECT_TRUE(PointsEqual(outlines[0].points[i].p, fromSymbol[0].points[i].p, true)) << i;
        EXPECT_EQ(outlines[0].points[i].visible, fromSymbol[0].points[i].visible) << i;
        EXPECT_EQ(outlines[0].points[i].thicknessLine, fromSymbol[0].points[i].thicknessLine) << i;
    }

    // A missing or malformed file adds nothing.
    std::snprintf(item.name, sizeof item.name, "%s", (file + "_missing").c_str());
    build(item, 0);
    EXPECT_TRUE(outlines.empty());
    // build set the thickness to 0 again, and a symbol that cannot be read must leave it there.
    EXPECT_EQ(state->shellThickness, 0);
    // The file has to exist, so that reading its content fails and not merely opening it.
    if (std::FILE* f = std::fopen((file + "_bad.dsf").c_str(), "wb")) {
        std::fputs("not a symbol {\x01", f);
        std::fclose(f);
    }
    std::snprintf(item.name, sizeof item.name, "%s", (file + "_bad").c_str());
    build(item, 0);
    EXPECT_TRUE(outlines.empty());
    std::remove((file + ".dsf").c_str());
    std::remove((file + "_bad.dsf").c_str());
}

TEST_F(ProcessProfile, DegenerateEntitiesAddNoOutline) {
    auto itemOf = [](const entity& e) {
        tProfile t{};
        t.ProfileType = p_entity, t.adr = e.addr;
        return t;
    };
    // A circle of radius 0, a line of no length, a polyline with one vertex and a polygon with one
    // point: none has an extent, so each must give no outline at all, not an empty one.
    const entity cases[] = {
        add(entCrc, [](entity& e) { e.circle = {{5, 5, 0}, 0, 0, 2 * kPi, 0, 0}; }),
        addLine({3, 3, 0}, {3, 3, 0}),
        addPolyline({{1, 2}}),
        add(entPly, [](entity& e) { e.polygon.plynpnt = 1; }),
    };
    for (const entity& e : cases) {
        profiles = {itemOf(e)};
        BuildProfileOutlines(false);
        EXPECT_TRUE(outlines.empty()) << int(e.enttype);
    }
}

TEST_F(ProcessProfile, MiddleReferencePoint) {
    // With no profiles the result is the origin, and so it is for a parametric circle, which is
    // already centred there.
    EXPECT_TRUE(PointsEqual(MiddleReferencePoint(state->profile), {0, 0, 0}, true));
    profiles = {Circle(10, complete)};
    EXPECT_TRUE(PointsEqual(MiddleReferencePoint(state->profile), {0, 0, 0}, true));
    const entity a = addLine({0, 0, 0}, {10, 4, 0});
    const entity b = addLine({-6, 20, 0}, {2, 8, 0});
    tProfile ia{}, ib{};
    ia.ProfileType = ib.ProfileType = p_entity;
    ia.adr = a.addr, ib.adr = b.addr;
    profiles = {ia, ib};
    // The middle is that of the common extents, not the mean of the points: x runs from -6 to 10
    // and y from 0 to 20, giving (2, 10), while the mean of the four ends would be (1.5, 8).
    EXPECT_TRUE(PointsEqual2D(MiddleReferencePoint(state->profile), {2, 10, 0}));
}

}  // namespace
