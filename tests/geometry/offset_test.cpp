// Offsets of traced paths and outlines: mitred corners, sides, merging of reversals.
#include "geometry/offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/util.h"
#include "geometry_fixture.h"

using namespace geometry_test;

namespace {

class Offset : public GeometryWorld {
protected:
    void trace(const std::vector<TracePntsTyp>& p, uint8_t closed = 0) {
        picks = p;
        state->traceClosed = closed;
        OffsetTracedPath();
    }
};

TEST_F(Offset, TracedPathCases) {
    struct Case {
        const char* name;
        std::vector<TracePntsTyp> picks;
        std::vector<Point2D> expected;
        uint8_t closedAfter;
    };
    const Case cases[] = {
        {"one segment", {{{0, 0}, 2}, {{10, 0}, 0}}, {{0, 2}, {10, 2}}, 0},
        {"mitred left", {{{0, 0}, 1}, {{10, 0}, 1}, {{10, 10}, 0}}, {{0, 1}, {9, 1}, {9, 10}}, 0},
        {"mitred right", {{{0, 0}, -1}, {{10, 0}, -1}, {{10, 10}, 0}}, {{0, -1}, {11, -1}, {11, 10}}, 0},
        {"collinear", {{{0, 0}, 1}, {{5, 0}, 3}, {{10, 0}, 0}}, {{0, 1}, {5, 2}, {10, 3}}, 0},
        {"no offsets", {{{0, 0}, 0}, {{5, 0}, 0}, {{0, 0}, 0}}, {{0, 0}, {5, 0}, {0, 0}}, 0},
        {"double click", {{{0, 0}, 0}, {{5, 0}, 0}, {{5, 0}, 0}, {{5, 7}, 0}}, {{0, 0}, {5, 0}, {5, 7}}, 0},
        {"double click with offsets", {{{0, 0}, 1}, {{10, 0}, 1}, {{10, 0}, 1}, {{10, 10}, 0}},
         {{0, 1}, {9, 1}, {9, 10}}, 0},
        {"returns to start", {{{0, 0}, 1}, {{10, 0}, 1}, {{0, 10}, 1}, {{0, 0}, 1}}, {}, 1},
        {"single pick", {{{3, 4}, 5}}, {{3, 4}}, 0},
        {"all picks equal", {{{3, 4}, 5}, {{3, 4}, 5}}, {}, 1},
    };
    for (const Case& c : cases) {
        trace(c.picks);
        EXPECT_EQ(state->traceClosed, c.closedAfter) << c.name;
        if (std::string(c.name) == "returns to start") {
            // The corners of the triangle moved one unit inwards: each lies 1 from two sides.
            ASSERT_EQ(tracePnts.size(), 3u);
            const point tri[3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
            for (const point& q : tracePnts) {
                int onSides = 0;
                for (int k = 0; k < 3; ++k) onSides += std::fabs(SideDistance(tri[k], tri[(k + 1) % 3], q) - 1) < 1e-9;
                EXPECT_EQ(onSides, 2);
            }
            continue;
        }
        ASSERT_EQ(tracePnts.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < tracePnts.size(); ++i) {
            EXPECT_NEAR(tracePnts[i].x, c.expected[i].x, 1e-9) << c.name << " " << i;
            EXPECT_NEAR(tracePnts[i].y, c.expected[i].y, 1e-9) << c.name << " " << i;
        }
    }
    trace({});
    EXPECT_TRUE(tracePnts.empty());
}

// Every segment of the offset path is parallel to its traced segment at the segment's offset,
// on the left for a positive offset; checked on the same trace moved and turned.
// Extending the offset path pick by pick gives exactly what rebuilding it from all the picks
// gives: random walks with offsets that change now and then, turns back, runs straight on and
// corners so flat that lines barely meet.
TEST_F(Offset, ExtendingPickByPickEqualsRebuilding) {
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    auto pickNear = [&](const Point2D& last, const Point2D& before) {
        switch (next() % 5) {
            case 0: return Point2D{last.x + (last.x - before.x), last.y + (last.y - before.y)};  // straight on
            case 1: return Point2D{before.x + (next() % 2 ? 0.5 : 0), before.y};                 // back along
            case 2: return Point2D{last.x + 100, last.y + 1e-9};                                   // nearly flat
            default: return Point2D{last.x + double(next() % 200) - 100, last.y + double(next() % 200) - 100};
        }
    };
    std::vector<point> extended;
    int compared = 0;
    for (int walk = 0; walk < 40; ++walk) {
        SCOPED_TRACE("walk " + std::to_string(walk));
        const double offsets[] = {0, 0, 2.5, -1, 7};
        picks.clear();
        state->traceClosed = 0;
        OffsetTracedPath();
        double ofs = offsets[next() % 5];
        for (int k = 0; k < 60; ++k) {
            if (next() % 10 == 0) ofs = offsets[next() % 5];
            Point2D p{double(next() % 100), double(next() % 100)};
            if (picks.size() >= 2) p = pickNear(picks.back().pnt, picks[picks.size() - 2].pnt);
            if (!picks.empty() && (std::fabs(p.x - picks.back().pnt.x) < 1e-5 && std::fabs(p.y - picks.back().pnt.y) < 1e-5))
                continue;
            picks.push_back(TracePntsTyp{p, ofs, double(next() % 3) * 40});  // heights typed with some picks
            const bool extendedOk = ExtendTracedPath();
            extended = tracePnts;
            const uint8_t closed = state->traceClosed;
            OffsetTracedPath();
            if (!extendedOk) continue;  // rebuilt whole: nothing to compare
            ++compared;
            ASSERT_EQ(closed, state->traceClosed);
            ASSERT_EQ(extended.size(), tracePnts.size()) << "pick " << k;
            for (size_t i = 0; i < extended.size(); ++i) {
                ASSERT_EQ(extended[i].x, tracePnts[i].x) << "pick " << k << " point " << i;
                ASSERT_EQ(extended[i].y, tracePnts[i].y) << "pick " << k << " point " << i;
                ASSERT_EQ(extended[i].z, tracePnts[i].z) << "pick " << k << " point " << i;
            }
        }
    }
    EXPECT_GT(compared, 1000);  // most picks were extended, not rebuilt
}

// Picks typed x,y,z: the offset is made in plan and every corner of the offset path keeps the
// height of the pick it stands beside (offsets of 1 against picks 10 and more apart, so the
// nearest pick in plan is the corner's own).
TEST_F(Offset, TracedHeightsFollowTheirPicksThroughTheOffset) {
    struct Case {
        const char* name;
        std::vector<TracePntsTyp> picks;
        size_t points;
        uint8_t closedAfter;
    };
    const Case cases[] = {
        {"climbing corner", {{{0, 0}, 1, 0}, {{10, 0}, 1, 100}, {{10, 10}, 0, 250}}, 3, 0},
        {"collinear climb", {{{0, 0}, 1, 0}, {{10, 0}, -1, 40}, {{20, 0}, 0, 90}}, 3, 0},
        {"no offsets", {{{0, 0}, 0, 5}, {{10, 0}, 0, 15}, {{10, 10}, 0, 35}}, 3, 0},
        {"level loop", {{{0, 0}, 1, 30}, {{20, 0}, 1, 30}, {{0, 20}, 1, 30}, {{0, 0}, 1, 30}}, 3, 1},
        {"ends above its start", {{{0, 0}, 1, 0}, {{20, 0}, 1, 50}, {{0, 20}, 1, 90}, {{0, 0}, 1, 120}}, 4, 0},
        {"winding right", {{{0, 0}, -1, 0}, {{30, 0}, -1, 10}, {{30, 30}, -1, 20}, {{0, 30}, -1, 30}, {{0, 60}, 0, 40}},
         5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace(c.picks);
        EXPECT_EQ(state->traceClosed, c.closedAfter);
        ASSERT_EQ(tracePnts.size(), c.points);
        for (size_t i = 0; i < tracePnts.size(); ++i) {
            const point& q = tracePnts[i];
            const TracePntsTyp* nearest = nullptr;
            double best = 1e300;
            // Picks given twice (the loop's start, the helix's end) are told apart by order.
            const size_t from = i < c.picks.size() ? i : 0;
            for (size_t k = from; k < c.picks.size(); ++k) {
                const double d = std::hypot(q.x - c.picks[k].pnt.x, q.y - c.picks[k].pnt.y);
                if (d < best - 1e-9) best = d, nearest = &c.picks[k];
            }
            ASSERT_NE(nearest, nullptr);
            EXPECT_EQ(q.z, nearest->z) << i;
        }
    }
}

TEST_F(Offset, OffsetSegmentsAreParallelAtTheirOffset) {
    const std::vector<TracePntsTyp> base{{{0, 0}, 3}, {{40, 5}, -2}, {{55, 40}, 4}, {{20, 60}, 1}, {{-10, 35}, 0}};
    for (double turn : {0.0, 0.7, 2.9, -1.3}) {
        std::vector<TracePntsTyp> p = base;
        for (TracePntsTyp& t : p) {
            const double x = t.pnt.x, y = t.pnt.y;
            t.pnt = {x * std::cos(turn) - y * std::sin(turn) + 500, x * std::sin(turn) + y * std::cos(turn) - 70};
        }
        trace(p);
        ASSERT_EQ(tracePnts.size(), p.size());
        for (size_t k = 0; k + 1 < p.size(); ++k) {
            const point a = Point2DToPoint(p[k].pnt), b = Point2DToPoint(p[k + 1].pnt);
            EXPECT_NEAR(SideDistance(a, b, tracePnts[k]), p[k].ofs, 1e-9) << turn << " " << k;
            EXPECT_NEAR(SideDistance(a, b, tracePnts[k + 1]), p[k].ofs, 1e-9) << turn << " " << k;
        }
    }
}

// The offset taken from a point beside the last segment (its distance and the sign of the
// host's crossz) puts the offset path through that point.
TEST_F(Offset, PickedOffsetPassesThroughThePickedPoint) {
    const point a{0, 0, 0}, b{30, 10, 0};
    for (const point& at : {point{10, 15, 0}, point{20, -4, 0}, point{-5, 30, 0}}) {
        const double s = crossz(a, b, at);
        const double d = std::sqrt(dis_from_line(a, b, at));
        const double ofs = s < 0 ? -d : d;
        trace({{{a.x, a.y}, ofs}, {{b.x, b.y}, ofs}});
        ASSERT_EQ(tracePnts.size(), 2u);
        EXPECT_NEAR(SideDistance(tracePnts[0], tracePnts[1], at), 0, 1e-9);
    }
}

TEST_F(Offset, OutlineOfASquareIsMitredInsideWithItsEdgeFlags) {
    const std::vector<tProfileArrayItem> square{
        {{0, 0, 0}, true, false}, {{10, 0, 0}, false, false}, {{10, 10, 0}, true, false}, {{0, 10, 0}, false, false}};
    std::vector<tProfileArrayItem> out;
    OffsetOutline(square, 4, 1, true, out);
    const point want[] = {{1, 1, 0}, {9, 1, 0}, {9, 9, 0}, {1, 9, 0}};
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(PointsNear(out[i].p, want[i], true, 1e-9)) << i;
        EXPECT_EQ(out[i].visible, square[i].visible);
        EXPECT_FALSE(out[i].thicknessLine);
    }
    // Open: the same edges without the closing one; the end is visible.
    OffsetOutline(square, 4, 1, false, out);
    const point open[] = {{0, 1, 0}, {9, 1, 0}, {9, 9, 0}, {0, 9, 0}};
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(PointsNear(out[i].p, open[i], true, 1e-9)) << i;
    EXPECT_TRUE(out[3].visible);
    // A count larger than the list is cut to the list.
    OffsetOutline(square, 99, 1, true, out);
    EXPECT_EQ(out.size(), 4u);
}

TEST_F(Offset, OutlineEdgeCases) {
    std::vector<tProfileArrayItem> out;
    OffsetOutline({{{0, 0, 0}, false, false}, {{10, 0, 0}, false, false}}, 2, -3, false, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(PointsNear(out[0].p, {0, -3, 0}, true, 1e-9));
    EXPECT_TRUE(PointsNear(out[1].p, {10, -3, 0}, true, 1e-9));
    EXPECT_TRUE(out[0].visible && out[1].visible);
    OffsetOutline({{{5, 5, 0}, true, false}, {{5, 5, 0}, true, false}}, 2, 1, true, out);
    EXPECT_TRUE(out.empty());
    OffsetOutline({}, 0, 1, true, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(Offset, ReversedSegmentIsMergedIntoTheOneBefore) {
    std::vector<LineTyp> lines{{{0, 0, 0}, {10, 0, 0}, false}, {{10, 0, 0}, {4, 0, 0}, true}, {{4, 0, 0}, {4, 8, 0}, false}};
    JoinOffsetLines(lines, false);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].visible);
    EXPECT_TRUE(PointsNear(lines[0].pt2, {4, 0, 0}, true, 1e-9));
    EXPECT_TRUE(PointsNear(lines[1].pt1, {4, 0, 0}, true, 1e-9));
    EXPECT_TRUE(PointsNear(lines[1].pt2, {4, 8, 0}, true, 1e-9));
    std::vector<LineTyp> none;
    JoinOffsetLines(none, true);
    EXPECT_TRUE(none.empty());
}

}  // namespace
