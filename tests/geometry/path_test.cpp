// Joining path records end to end and settling their closed flags.
#include "geometry/path.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "geometry/util.h"
#include "geometry_fixture.h"

using namespace geometry_test;

namespace {

// Stations and visibility flags are pushed in pairs, so both lists have one length. The default
// base 0 and height 10 make any two records agree on them unless a test says otherwise.
EntPntArr Rec(uint8_t kind, std::vector<point> pts, double zb = 0, double zh = 10) {
    EntPntArr r;
    r.enttyp = kind;
    r.zb = zb, r.zh = zh;
    for (const point& p : pts) r.Pnts.push_back({p, 0}), r.visible.push_back(true);
    return r;
}
EntPntArr Line(point a, point b, double zb = 0, double zh = 10) { return Rec(entLin, {a, b}, zb, zh); }

// Every piece's stations appear in the joined record as consecutive stations, in one order or
// the other; each shared end appears once.
void ExpectChainOf(const EntPntArr& joined, const std::vector<EntPntArr>& pieces) {
    // Each piece after the first shares one station with the chain, so n stations add n - 1. Two
    // lines give 1 + 1 + 1 = 3, and a closed triangle gives 4 because its first corner is repeated
    // at the end.
    size_t total = 1;
    for (const EntPntArr& p : pieces) total += p.Pnts.size() - 1;
    ASSERT_EQ(joined.Pnts.size(), total);
    ASSERT_EQ(joined.visible.size(), total);
    for (const EntPntArr& p : pieces) {
        bool found = false;
        // Slides the piece along the joined record, stopping at the last start where it still
        // fits. Both directions are tested at every start, because joining may have reversed the
        // piece.
        for (size_t s = 0; s + p.Pnts.size() <= joined.Pnts.size() && !found; ++s) {
            bool fwd = true, back = true;
            for (size_t k = 0; k < p.Pnts.size(); ++k) {
                fwd = fwd && PointsNear(joined.Pnts[s + k].p, p.Pnts[k].p, false, 0.01);
                back = back && PointsNear(joined.Pnts[s + k].p, p.Pnts[p.Pnts.size() - 1 - k].p, false, 0.01);
            }
            found = fwd || back;
        }
        EXPECT_TRUE(found);
    }
}

TEST(Path, TwoLinesJoinInEveryOrientation) {
    const point a{0, 0, 0}, b{10, 0, 0}, c{10, 10, 0};
    // The pairs meet end to start, end to end, start to start and start to end, so three of the
    // four have at least one end that is not in the natural order.
    const std::pair<EntPntArr, EntPntArr> pairs[] = {
        {Line(a, b), Line(b, c)}, {Line(a, b), Line(c, b)}, {Line(b, a), Line(b, c)}, {Line(b, a), Line(c, b)}};
    for (const auto& [first, second] : pairs) {
        std::vector<EntPntArr> list{first, second};
        JoinPathArrays(list);
        ASSERT_EQ(list.size(), 1u);
        ExpectChainOf(list[0], {first, second});
        // The outer ends a and c are far apart, so the chain must stay open.
        EXPECT_FALSE(list[0].closed);
    }
    // Start to start: the first line's end, the common start, the second line's end.
    std::vector<EntPntArr> list{Line(b, a), Line(b, c)};
    JoinPathArrays(list);
    // Checks the exact order, which ExpectChainOf leaves free: the first line is turned round to
    // run from a to b, and the second keeps its direction.
    EXPECT_TRUE(PointsEqual(list[0].Pnts[0].p, a, true));
    EXPECT_TRUE(PointsEqual(list[0].Pnts[1].p, b, true));
    EXPECT_TRUE(PointsEqual(list[0].Pnts[2].p, c, true));
}

TEST(Path, WhatMayJoin) {
    struct Case {
        const char* name;
        EntPntArr second;
        size_t records;
    };
    // The first record is the same in every case, with base 0 and height 10. Each second record
    // starts at or near b, so only the property named in the case can decide whether they join.
    const point a{0, 0, 0}, b{10, 0, 0};
    // A gap of 0.005 joins and one of 0.02 does not, while a height gap of 50 between the ends is
    // ignored. Base and height must agree so closely that a difference of 1e-9 keeps records
    // apart. Lines, arcs and beziers may join; polylines, circles, 3D lines and polygons stay
    // separate even when their ends touch.
    const Case cases[] = {
        {"gap 0.005", Line({10.005, 0, 0}, {20, 5, 0}), 1},
        {"gap 0.02", Line({10.02, 0, 0}, {20, 5, 0}), 2},
        {"z ignored", Line({10, 0, 50}, {20, 5, 0}), 1},
        {"base differs", Line(b, {20, 5, 0}, 1e-9, 10), 2},
        {"height differs", Line(b, {20, 5, 0}, 0, 10 + 1e-9), 2},
        {"arc", Rec(entArc, {b, {15, 5, 0}, {20, 0, 0}}), 1},
        {"bezier", Rec(entBez, {b, {15, 5, 0}, {20, 0, 0}}), 1},
        {"polyline", Rec(entPln, {b, {20, 5, 0}}), 2},
        {"circle", Rec(entCrc, {b, {20, 5, 0}}), 2},
        {"3D line", Rec(entLn3, {b, {20, 5, 0}}), 2},
        {"polygon", Rec(entPly, {b, {20, 5, 0}}), 2},
    };
    for (const Case& c : cases) {
        std::vector<EntPntArr> list{Line(a, b), c.second};
        JoinPathArrays(list);
        EXPECT_EQ(list.size(), c.records) << c.name;
    }
}

TEST(Path, TrianglesCloseWhateverTheOrder) {
    const point p[3] = {{0, 0, 0}, {30, 0, 0}, {10, 20, 0}};
    std::vector<EntPntArr> sides;
    for (int k = 0; k < 3; ++k) sides.push_back(Line(p[k], p[(k + 1) % 3]));
    // Must start sorted, because next_permutation stops after the last ordering and would skip the
    // earlier ones. Six orders times eight flip patterns give 48 lists.
    std::vector<int> order{0, 1, 2};
    do {
        for (int flips = 0; flips < 8; ++flips) {
            std::vector<EntPntArr> list;
            for (int k : order) {
                EntPntArr s = sides[size_t(k)];
                // Bit k of flips turns side k round. Only the stations are reversed, which is
                // enough because every visibility flag is true.
                if (flips & (1 << k)) std::reverse(s.Pnts.begin(), s.Pnts.end());
                list.push_back(s);
            }
            // JoinPathArrays rewrites the list in place, so the pieces are copied for the check
            // afterwards.
            const std::vector<EntPntArr> pieces = list;
            JoinPathArrays(list);
            ASSERT_EQ(list.size(), 1u);
            EXPECT_TRUE(list[0].closed);
            ExpectChainOf(list[0], pieces);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(Path, ALaterPassReachesPiecesThatOnlyMeetAfterAJoin) {
    // The first record ends at x = 10 and the second starts at 20, so they do not meet until the
    // third fills 10 to 20. Looking at each later record just once would pass over the second
    // before it becomes reachable.
    const EntPntArr first = Line({0, 0, 0}, {10, 0, 0});
    const EntPntArr second = Line({20, 0, 0}, {30, 0, 0});
    const EntPntArr third = Line({10, 0, 0}, {20, 0, 0});
    std::vector<EntPntArr> list{first, second, third};
    JoinPathArrays(list);
    ASSERT_EQ(list.size(), 1u);
    ExpectChainOf(list[0], {first, third, second});
}

TEST(Path, ClosedFlagsAreSettledForEveryRecord) {
    struct Case {
        const char* name;
        EntPntArr rec;
        bool closed;
    };
    // The flag follows from the first and last stations alone. Gaps of 0.005 and 0.009 count as
    // meeting, a single station meets itself, and a flag set beforehand is cleared when the ends
    // lie 5 apart.
    const Case cases[] = {
        {"arc nearly round", Rec(entArc, {{0, 0, 0}, {5, 5, 0}, {0.005, 0, 0}}), true},
        {"single station", Rec(entArc, {{3, 3, 0}}), true},
        {"open polyline meeting", Rec(entPln, {{0, 0, 0}, {5, 5, 0}, {0, 0.009, 0}}), true},
        {"closed flag without meeting", [] { EntPntArr r = Line({0, 0, 0}, {5, 0, 0}); r.closed = true; return r; }(), false},
    };
    for (const Case& c : cases) {
        std::vector<EntPntArr> list{c.rec};
        JoinPathArrays(list);
        EXPECT_EQ(list[0].closed, c.closed) << c.name;
    }
}

TEST(Path, JoinTakesTheFieldsOfTheRecordItStartsWith) {
    EntPntArr arc = Rec(entArc, {{-10, 0, 0}, {-5, 5, 0}, {0, 0, 0}});
    // Marks the arc record, so the test can tell whose fields the joined record kept.
    arc.Cntr2 = {-5, 0, 0};
    // The line comes first in the list, but the arc ends where the line starts. The chain
    // therefore begins with the arc, and its kind and Cntr2 are the ones that survive.
    std::vector<EntPntArr> list{Line({0, 0, 0}, {10, 0, 0}), arc};
    JoinPathArrays(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].enttyp, entArc);
    EXPECT_TRUE(PointsEqual(list[0].Cntr2, {-5, 0, 0}, true));
    EXPECT_TRUE(PointsEqual(list[0].Pnts.front().p, {-10, 0, 0}, true));
    EXPECT_TRUE(PointsEqual(list[0].Pnts.back().p, {10, 0, 0}, true));
}

// A station given twice in a row has no segment after it to sweep along: the record keeps
// one of them, the later segment's visibility, and a closed record its closing station.
TEST(PathRecords, RepeatedStationsAreDropped) {
    // In the first case stations 1 and 2 coincide with flags true and false, and the false one
    // remains, as it belongs to the segment that really leads on. The second pair differs by
    // 0.000004 in x and by 3 in z, so height does not save a station. In the last case five
    // stations become four, and the final one still repeats the first.
    const struct {
        const char* name;
        std::vector<point> pts;
        std::vector<bool> visible;
        std::vector<point> expected;
        std::vector<bool> expectedVisible;
    } cases[] = {
        {"vertex twice", {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 5, 0}}, {true, true, false, true},
         {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, {true, false, true}},
        {"within the point tolerance", {{0, 0, 0}, {10, 0, 0}, {10.000004, 0, 3}, {10, 5, 0}}, {true, true, true, true},
         {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, {true, true, true}},
        {"closing point twice", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 0, 0}, {0, 0, 0}}, {false, true, true, true, true},
         {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 0, 0}}, {false, true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EntPntArr r = Rec(entPln, c.pts);
        r.visible = c.visible;
        std::vector<EntPntArr> list{r};
        // A list of one record has nothing to join, yet the repeated stations are still dropped.
        JoinPathArrays(list);
        ASSERT_EQ(list.size(), 1u);
        ASSERT_EQ(list[0].Pnts.size(), c.expected.size());
        // Compared in plan only, so either station of the near pair, at height 0 or 3, is
        // accepted.
        for (size_t k = 0; k < c.expected.size(); ++k) EXPECT_TRUE(PointsEqual2D(list[0].Pnts[k].p, c.expected[k])) << k;
        EXPECT_EQ(list[0].visible, c.expectedVisible);
    }
}

}  // namespace
