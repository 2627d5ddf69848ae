// Enlargement profile fitting and merging, twist divisions and angles, and the
// enlargement profile read from a tagged polyline in the drawing.
#include <cmath>
#include <cstdio>

#include "engine_world.h"
#include "geometry/do_extrusion.h"
#include "geometry/twist_enlarge.h"

namespace engine_test {
namespace {

// Tests enlargement and twist at two levels. The station functions are called directly on short
// hand-made station lists, where each position, factor, angle and visibility flag can be worked
// out by hand. Whole runs of QelvanePath then measure the polygons that Output returns. Settings
// go in through S() and the section through outlines, both before the run. A profile in the
// drawing reaches the run by its address alone.
class TwistEnlarge : public EngineWorld {
protected:
    // A polyline through the points tagged as the enlargement profile with reference ref.
    lgl_addr AddEnlargementProfile(const std::vector<point>& pts, double ref) {
        // The polyline joins the drawing before its vertices and attribute, because both are
        // attached to an entity that is already there.
        entity e;
        ent_init(e, entPln);
        ent_add(e);
        for (const point& p : pts) {
            polyvert pv;
            polyvert_init(pv);
            pv.pnt = p;
            polyvert_add(pv, e);
        }
        attrib a;
        atr_init(a, atr_rl);
        std::snprintf(a.name, sizeof a.name, "%s", "vqQelEnlProf");
        // The reference is the profile height that means factor 1: with 10, a vertex at y = 10
        // gives 1 and one at y = 20 gives 2.
        a.rl = ref;
        atr_add2ent(e, a);
        Fresh();
        return e.addr;
    }
};

struct Expected {
    double pos, factor;
};

void ExpectStations(const std::vector<EnlStation>& got, const std::vector<Expected>& want) {
    // A failed size check returns from this helper, so the loop below never indexes past the
    // shorter list.
    ASSERT_EQ(got.size(), want.size());
    for (size_t j = 0; j < want.size(); ++j) {
        EXPECT_NEAR(got[j].pos, want[j].pos, 1e-9) << "station " << j;
        EXPECT_NEAR(got[j].factor, want[j].factor, 1e-9) << "station " << j;
    }
}

TEST_F(TwistEnlarge, ProfileIsStretchedOrRepeatedAndCutAtTheLength) {
    const std::vector<EnlStation> peak = {{0, 1}, {5, 2}, {10, 1}};
    // A period of 6 squeezes the 10 long peak to stations 0, 3 and 6, and neighbouring copies
    // share their joint. The fourth copy rises from 18 to 21, so the cut at 20 falls two thirds of
    // the way up, at 1 + 2/3.
    const struct {
        const char* name;
        bool repeat;
        double period;
        std::vector<Expected> want;
    } cases[] = {
        {"stretched", false, 0, {{0, 1}, {10, 2}, {20, 1}}},
        {"repeated every 10", true, 10, {{0, 1}, {5, 2}, {10, 1}, {15, 2}, {20, 1}}},
        {"repeated every 6, cut", true, 6, {{0, 1}, {3, 2}, {6, 1}, {9, 2}, {12, 1}, {15, 2}, {18, 1}, {20, 1 + 2.0 / 3}}},
        {"own length when no period", true, 0, {{0, 1}, {5, 2}, {10, 1}, {15, 2}, {20, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fitting rewrites the list in place, so each case starts from its own copy.
        std::vector<EnlStation> enl = peak;
        FitEnlargementProfile(enl, 20, c.repeat, c.period);
        ExpectStations(enl, c.want);
    }
    // A profile longer than the path is cut inside its first copy.
    std::vector<EnlStation> enl = peak;
    // The copy keeps its length of 10 and is cut at 2.5, half way up the rise from 0 to 5, hence
    // 1.5.
    FitEnlargementProfile(enl, 2.5, true, 10);
    ExpectStations(enl, {{0, 1}, {2.5, 1.5}});
}

TEST_F(TwistEnlarge, MergeInsertsStationsWhereTheFactorChanges) {
    const std::vector<EnlStation> enl = {{0, 1}, {10, 2}, {20, 1}};
    // One straight segment: a station is inserted half way.
    SweepStations one = StationsOf(MakeSweepPath(PathRecord(entLin, {{0, 0, 0}, {20, 0, 0}})));
    MergeEnlargementStations(one, enl);
    ASSERT_EQ(one.stations.size(), 3u);
    EXPECT_NEAR(one.stations[1].p.x, 10, 1e-12);
    EXPECT_NEAR(one.stations[1].factor, 2, 1e-12);
    EXPECT_NEAR(one.stations[2].factor, 1, 1e-12);
    // A vertex at the enlargement position takes its factor; no station is added.
    SweepStations two = StationsOf(MakeSweepPath(PathRecord(entPln, {{0, 0, 0}, {10.000001, 0, 0}, {10, 10, 0}})));
    // The hidden middle flag would show up in the wrong place if a station were inserted next to
    // the vertex.
    two.visible = {true, false, true};
    MergeEnlargementStations(two, enl);
    ASSERT_EQ(two.stations.size(), 3u);
    // The vertex lies 0.000001 past the profile's peak. Interpolating there would give about 2 -
    // 1e-7, which this tolerance rejects, so the vertex must take the peak's factor itself.
    EXPECT_NEAR(two.stations[1].factor, 2, 1e-12);
    EXPECT_EQ(two.visible, (std::vector<bool>{true, false, true}));
    // Inserted stations carry the visibility of the segment they split.
    SweepStations hidden = StationsOf(MakeSweepPath(PathRecord(entPln, {{0, 0, 0}, {20, 0, 0}})));
    // A flag belongs to the segment that starts at its station; the new station at 10 therefore
    // copies false, and the end keeps true.
    hidden.visible = {false, true};
    MergeEnlargementStations(hidden, enl);
    EXPECT_EQ(hidden.visible, (std::vector<bool>{false, false, true}));
}

TEST_F(TwistEnlarge, SegmentsAreCutByTheNearIntegerRule) {
    const struct {
        double d;
        long pieces;
    } cases[] = {{3.005, 3}, {3.02, 4}, {0.9995, 1}, {2.5, 3}, {4.008, 4}, {4.01, 5}, {4.0, 4}, {0.2, 1}};
    for (const auto& c : cases) EXPECT_EQ(TwistPieces(c.d), c.pieces) << c.d;
    // Through the stations: lengths 30.05 and 30.2 with division length 10.
    SweepStations p =
        StationsOf(MakeSweepPath(PathRecord(entPln, {{0, 0, 0}, {30.05, 0, 0}, {30.05, 30.2, 0}, {30.05, 40.195, 0}})));
    InsertTwistStations(p, 10);
    // The start station, then 3 for 3.005, 4 for 3.02 and 1 for the last side, which is 9.995
    // long.
    EXPECT_EQ(p.stations.size(), 1u + 3 + 4 + 1);
    EXPECT_EQ(p.visible.size(), p.stations.size());
}

TEST_F(TwistEnlarge, TwistAnglesByNumberAndByDistance) {
    S().twistDivs = 12;
    const struct {
        const char* name;
        // Type 1 spreads a number of turns over the path; type 2 completes a turn each time the
        // given distance is covered.
        uint8_t type;
        double turns, dis;
        bool clockwise;
    } cases[] = {
        {"one turn", 1, 1, 0, true},
        {"one turn counter-clockwise", 1, 1, 0, false},
        {"every 60", 2, 0, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S().twistType = c.type;
        S().numTwists = c.turns;
        S().twistDis = c.dis;
        S().twistClockwise = c.clockwise;
        SweepStations p = StationsOf(MakeSweepPath(PathRecord(entLin, {{0, 0, 0}, {120, 0, 0}})));
        // Twelve divisions per turn make steps of 10 for one turn over 120 and of 5 for a turn
        // every 60. Stations go in before the angles are set, so that the new ones get an angle
        // too.
        InsertTwistStations(p, c.type == 1 ? 120.0 / 12 : 60.0 / 12);
        SetTwistAngles(p, 120);
        const double sign = c.clockwise ? 1 : -1;
        const double period = c.type == 1 ? 120 : 60;
        for (size_t k = 0; k < p.stations.size(); ++k) {
            const double s = p.along[k];
            // By distance the angle starts again at each full turn: 45 along gives 1.5π, and 60
            // gives 0 again.
            double expected = std::fmod(s, period) / period * 2 * kPi;
            // By number it keeps growing, so the end at 120 holds the full 2π where the remainder
            // would give 0.
            if (c.type == 1) expected = s / 120 * 2 * kPi;
            EXPECT_NEAR(p.stations[k].twist, sign * expected, 1e-9) << "at " << s;
        }
    }
}

TEST_F(TwistEnlarge, EnlargementProfileScalesSectionsAlongThePath) {
    // Positions count from the profile's first vertex, so x from 50 to 60 is a profile 10 long,
    // here stretched over the path of 20.
    S().enlProfileAdr = AddEnlargementProfile({{50, 10, 0}, {55, 20, 0}, {60, 10, 0}}, 10);
    S().enlAxes = 0;
    outlines = {Rectangle(4, 2)};
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {20, 0, 0}}));
    const auto polys = Output();
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    // The section doubles at the middle and is back to its size at the end.
    std::vector<point> midPts, endPts;
    for (const mesh::Polygon& p : polys)
        for (const point& q : p.pts) {
            // No rounding is needed to find the joint: the stretched peak puts a station at
            // exactly half the path.
            if (std::fabs(q.x - 10) < 1e-9) midPts.push_back(q);
            if (std::fabs(q.x - 20) < 1e-9) endPts.push_back(q);
        }
    const mesh::Box mid = mesh::Bounds(midPts), end = mesh::Bounds(endPts);
    EXPECT_NEAR(mid.max.y - mid.min.y, 8, 1e-9);
    EXPECT_NEAR(mid.max.z - mid.min.z, 4, 1e-9);
    EXPECT_NEAR(end.max.y - end.min.y, 4, 1e-9);
    EXPECT_NEAR(end.max.z - end.min.z, 2, 1e-9);
    // Two frusta of section 8 growing to 32 over 10 each.
    EXPECT_NEAR(mesh::Volume(polys), 2 * 10 / 3.0 * (8 + 32 + 16), 1e-7);
}

// Without a usable reference or width there is no ratio or position to work from, so the sweep
// must come out as if no profile were set.
TEST_F(TwistEnlarge, UnusableEnlargementProfileLeavesFactorOne) {
    const struct {
        const char* name;
        std::vector<point> pts;
        double ref;
    } cases[] = {
        {"reference value 0", {{0, 10, 0}, {10, 20, 0}}, 0},
        {"zero width", {{5, 10, 0}, {5, 20, 0}}, 10},
    };
    outlines = {Rectangle(4, 2)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S().enlProfileAdr = AddEnlargementProfile(c.pts, c.ref);
        QelvanePath(PathRecord(entLin, {{0, 0, 0}, {20, 0, 0}}));
        const auto polys = Output();
        // Four sides and two caps: the rejected profile adds no joint along the path.
        EXPECT_EQ(polys.size(), 6u);
        EXPECT_NEAR(mesh::Volume(polys), 8 * 20, 1e-9);
    }
}

}  // namespace
}  // namespace engine_test
