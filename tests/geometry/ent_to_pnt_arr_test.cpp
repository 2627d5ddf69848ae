// Entities turned into path records, and the curve divisions.
#include "geometry/ent_to_pnt_arr.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "geometry/util.h"
#include "geometry_fixture.h"
#include "host/settings_records.h"

using namespace geometry_test;

namespace {

// Turns single entities into path records and checks stations, visibility, base and top, and for
// tilted or solid kinds the matrix and the second rail. Simple kinds are filled in by hand and
// converted from their fields; polylines, curves and text are added to the drawing first, as their
// content is read from there. Settings in state steer the conversion and stay set until changed,
// so a test that tries several must set or reset them before each call.
class EntToPntArr : public GeometryWorld {
protected:
    std::vector<EntPntArr> convert(const entity& e) {
        std::vector<EntPntArr> paths;
        // One entity can give several records, as text does with its strokes, or none when it has
        // no usable shape.
        EntityToPointArrays(e, paths);
        return paths;
    }
};

double Deg(double d) { return d * kPi / 180; }

TEST_F(EntToPntArr, ArcDivisions) {
    struct Case {
        double start, end;  // degrees
        bool equal;
        std::vector<double> angles;  // expected station angles, degrees from the start
    };
    // With 36 divisions the step is 10 degrees. Unequal division walks in full steps and ends with
    // the remainder, 90 to 95. Equal division takes 10 pieces, as 95 / 10 rounds up, of 9.5 each.
    // From 350 to 15 the end gains a full turn, which leaves a sweep of 25.
    const Case cases[] = {
        {0, 95, false, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 95}},
        {0, 95, true, {0, 9.5, 19, 28.5, 38, 47.5, 57, 66.5, 76, 85.5, 95}},
        {20, 110, false, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {20, 110, true, {0, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {40, 40, false, {0}},
        {350, 15, false, {0, 10, 20, 25}},  // runs counter-clockwise through 0
        {30, 30.001, false, {0, 0.001}},
    };
    const point centre{100, -50, 12};
    for (const Case& c : cases) {
        std::vector<point> pts;
        ArcToPoints(centre, 36, c.equal, 64, Deg(c.start), Deg(c.end), pts);
        ASSERT_EQ(pts.size(), c.angles.size()) << c.start << ".." << c.end;
        for (size_t k = 0; k < pts.size(); ++k) {
            // The listed angles count from the start of the arc, so the start is added back before
            // comparing.
            const double a = Deg(c.start + c.angles[k]);
            EXPECT_NEAR(pts[k].x, centre.x + 64 * std::cos(a), 1e-9);
            EXPECT_NEAR(pts[k].y, centre.y + 64 * std::sin(a), 1e-9);
            EXPECT_EQ(pts[k].z, centre.z);
        }
    }
}

TEST_F(EntToPntArr, PlanKindsBecomeRecords) {
    struct Case {
        const char* name;
        entity ent;
        size_t stations;
        bool closed;
        double zb, zh;
    };
    std::vector<Case> cases;
    // These entities are filled in but not added to the drawing, which shows that their own fields
    // are enough for the conversion.
    auto make = [&](int kind, auto fill) {
        entity e{};
        ent_init(e, kind);
        fill(e);
        return e;
    };
    // The higher end comes first on purpose: the base must be the lower z and the top the higher
    // one, whichever way the line was drawn.
    cases.push_back({"line", make(entLin, [](entity& e) {
                         e.line.linpt1 = {0, 0, 10};
                         e.line.linpt2 = {50, 20, 3};
                     }),
                     2, false, 3, 10});
    // Thirty-six pieces need 37 stations, because a closed path repeats its first station at the
    // end.
    cases.push_back({"circle", make(entCrc, [](entity& e) {
                         e.circle = {{5, 5, 0}, 20, 0, 2 * kPi, 1, 9};
                     }),
                     37, true, 1, 9});
    // A quarter turn in steps of 10 degrees is 9 pieces, so 10 stations, and the path stays open.
    cases.push_back({"arc", make(entArc, [](entity& e) {
                         e.arc = {{0, 0, 0}, 20, 0, kPi / 2, 0, 8};
                     }),
                     10, false, 0, 8});
    // Equal start and end angles do not become a full circle: one station remains, and the record
    // counts as closed.
    cases.push_back({"zero arc", make(entArc, [](entity& e) {
                         e.arc = {{0, 0, 0}, 20, 1, 1, 0, 8};
                     }),
                     1, true, 0, 8});
    for (const Case& c : cases) {
        const std::vector<EntPntArr> paths = convert(c.ent);
        ASSERT_EQ(paths.size(), 1u) << c.name;
        const EntPntArr& r = paths[0];
        EXPECT_EQ(r.enttyp, c.ent.enttype) << c.name;
        EXPECT_EQ(r.Pnts.size(), c.stations) << c.name;
        EXPECT_EQ(r.visible.size(), c.stations) << c.name;
        EXPECT_EQ(r.closed, c.closed) << c.name;
        EXPECT_EQ(r.zb, c.zb) << c.name;
        EXPECT_EQ(r.zh, c.zh) << c.name;
        for (const PointRec& s : r.Pnts) EXPECT_EQ(s.twist, 0);
        for (bool v : r.visible) EXPECT_TRUE(v) << c.name;
    }
    entity unknown{};
    ent_init(unknown, 5);
    // A kind without a conversion yields an empty list and no half-filled record.
    EXPECT_TRUE(convert(unknown).empty());
}

TEST_F(EntToPntArr, EllipseStationsLieOnTheEllipse) {
    entity e{};
    ent_init(e, entEll);
    e.ellipse.ellcent = {30, 40, 0};
    e.ellipse.ellrad = {50, 20, 0};
    e.ellipse.ellbang = 0;
    e.ellipse.elleang = 2 * kPi;
    e.ellipse.ellang = 0.6;
    const auto paths = convert(e);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_TRUE(paths[0].closed);
    EXPECT_EQ(paths[0].Pnts.size(), 37u);
    for (const PointRec& s : paths[0].Pnts) {
        const double dx = s.p.x - 30, dy = s.p.y - 40;
        // Turning the offset back by the ellipse's own angle gives coordinates along its axes;
        // 2500 and 400 are the squared radii.
        const double u = dx * std::cos(0.6) + dy * std::sin(0.6), v = -dx * std::sin(0.6) + dy * std::cos(0.6);
        EXPECT_NEAR(u * u / 2500 + v * v / 400, 1, 1e-9);
    }
}

TEST_F(EntToPntArr, ZOptionsMoveTheBase) {
    struct Case {
        uint8_t flags;
        double plus, zb;
    };
    // The line spans z from 0 to 10, so the middle is 5. When both options are set the middle
    // wins: 5, not 2 and not 5 + 2.
    for (const Case& c : {Case{0, 0, 0}, Case{zMid, 0, 5}, Case{zBasePlus, 2, 2}, Case{zMid | zBasePlus, 2, 5}}) {
        state->zFlags = c.flags;
        state->zBasePlusDis = c.plus;
        const auto paths = convert(addLine({0, 0, 0}, {10, 0, 10}));
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0].zb, c.zb) << int(c.flags);
        // The options move the base alone; the top stays where it was.
        EXPECT_EQ(paths[0].zh, 10);
    }
}

TEST_F(EntToPntArr, Line3DIsLaidFlatAndPlacedBack) {
    // The ends cover a level line, a vertical one, where the plan direction vanishes, and slanted
    // ones that climb or fall.
    const std::pair<point, point> lines[] = {{{0, 0, 5}, {10, 10, 5}},  {{0, 0, 0}, {0, 0, 50}},
                                             {{1, 2, 3}, {-20, 7, 40}}, {{5, 5, 5}, {30, 5, -9}},
                                             {{3, 4, 0}, {3, -40, 12}}};
    for (const auto& [a, b] : lines) {
        entity e{};
        ent_init(e, entLn3);
        e.line3d.ln3pt1 = a;
        e.line3d.ln3pt2 = b;
        const auto paths = convert(e);
        ASSERT_EQ(paths.size(), 1u);
        const EntPntArr& r = paths[0];
        ASSERT_EQ(r.Pnts.size(), 2u);
        // Level along local x, and the matrix takes the stations back onto the line's ends.
        EXPECT_NEAR(r.Pnts[0].p.z, r.Pnts[1].p.z, 1e-9);
        EXPECT_NEAR(r.zb, r.zh, 1e-9);
        EXPECT_TRUE(PointsNear(Transformed(r.Pnts[0].p, r.Matrix), a, true, 1e-9));
        EXPECT_TRUE(PointsNear(Transformed(r.Pnts[1].p, r.Matrix), b, true, 1e-9));
        // A level line is held to equal heights alone, while one that climbs or falls must also
        // keep the same local y.
        if (a.z != b.z) {
            EXPECT_NEAR(r.Pnts[1].p.y, r.Pnts[0].p.y, 1e-9);
        }
    }
    entity same{};
    ent_init(same, entLn3);
    // Two equal ends give no direction to build a matrix from, so nothing is added.
    same.line3d.ln3pt1 = same.line3d.ln3pt2 = {1, 1, 1};
    EXPECT_TRUE(convert(same).empty());
}

TEST_F(EntToPntArr, PolygonsSlabsAndBlocksAreLevelledAndPlacedBack) {
    // A quadrilateral in a tilted plane, moved away from the origin.
    std::vector<point> flat{{0, 0, 0}, {40, 0, 0}, {40, 25, 0}, {0, 25, 0}};
    modmat tilt{};
    // Two turns about different axes and a shift leave the shape parallel to no plane of the
    // drawing, so a conversion that skipped the matrix would fail the checks.
    setrotate(tilt, 0.5, 0);
    catrotate(tilt, 0.8, 2);
    cattrans(tilt, 100, 50, 20);
    for (int kind : {entPly, entSlb}) {
        entity e{};
        ent_init(e, kind);
        point* pts = kind == entPly ? e.polygon.plypnt : e.slab.slbpnt;
        bool* isln = kind == entPly ? e.polygon.plyisln : e.slab.slbisln;
        (kind == entPly ? e.polygon.plynpnt : e.slab.slbnpnt) = 4;
        // The entity's arrays count from 1, the flat list from 0. The third edge is hidden so that
        // a flag shifted by one place would be noticed.
        for (int i = 1; i <= 4; ++i) pts[i] = Transformed(flat[i - 1], tilt), isln[i] = i != 3;
        // The thickness is stored as a point above the first corner, not as a bare offset, so it
        // goes through the whole transform including the shift.
        if (kind == entSlb) e.slab.slbthick = Transformed(point{0, 0, 6}, tilt);
        const auto paths = convert(e);
        ASSERT_EQ(paths.size(), 1u);
        const EntPntArr& r = paths[0];
        ASSERT_EQ(r.Pnts.size(), 5u);
        // There are five stations with the closing copy, but one flag for each of the four edges.
        ASSERT_EQ(r.visible.size(), 4u);
        EXPECT_TRUE(r.closed);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r.Pnts[i].p.z, r.zb, 1e-6);
            EXPECT_TRUE(PointsNear(Transformed(r.Pnts[i].p, r.Matrix), pts[i + 1], true, 1e-6));
            EXPECT_EQ(r.visible[i], i != 2);
        }
        EXPECT_TRUE(PointsEqual(r.Pnts[4].p, r.Pnts[0].p, true));
        // The local z axis may point to either side of the plane, so the distance is compared
        // without its sign. A polygon has no thickness and gives 0.
        EXPECT_NEAR(std::fabs(r.zh - r.zb), kind == entSlb ? 6 : 0, 1e-6);
    }
    entity b{};
    ent_init(b, entBlk);
    // A block is given by one corner and the ends of the three edges that leave it, again counted
    // from 1.
    b.block.blkpnt[1] = Transformed(point{0, 0, 0}, tilt);
    b.block.blkpnt[2] = Transformed(point{30, 0, 0}, tilt);
    b.block.blkpnt[3] = Transformed(point{0, 20, 0}, tilt);
    b.block.blkpnt[4] = Transformed(point{0, 0, 9}, tilt);
    const auto paths = convert(b);
    ASSERT_EQ(paths.size(), 1u);
    const EntPntArr& r = paths[0];
    ASSERT_EQ(r.Pnts.size(), 5u);
    ASSERT_EQ(r.Pnts2.size(), 5u);
    EXPECT_TRUE(r.closed);
    // This corner is not stored in the block; the conversion has to add up the two base edges to
    // find it.
    const point far = Transformed(point{30, 20, 0}, tilt);  // the fourth base corner
    EXPECT_TRUE(PointsNear(Transformed(r.Pnts[2].p, r.Matrix), far, true, 1e-6));
    EXPECT_NEAR(std::fabs(r.zh - r.zb), 9, 1e-6);
    // The block's edges are square to each other, so each rail runs straight across to the
    // opposite face and is as long as the height.
    for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(Dist(r.Pnts[i].p, r.Pnts2[i]), 9, 1e-6);
}

TEST_F(EntToPntArr, CylindersAndConesHaveRails) {
    // This setting overrules the 24 divisions stored in the entities below.
    state->pth3DDivs = 12;
    entity cyl{};
    ent_init(cyl, entCyl);
    cyl.cylinder = {24, 10, 40, 0, kPi, true};
    auto paths = convert(cyl);
    ASSERT_EQ(paths.size(), 1u);
    // Half a turn in twelfths: 7 stations, then the closing copy.
    ASSERT_EQ(paths[0].Pnts.size(), 8u);
    ASSERT_EQ(paths[0].Pnts2.size(), 8u);
    EXPECT_TRUE(paths[0].closed);
    EXPECT_EQ(paths[0].zh, 40);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(std::hypot(paths[0].Pnts[i].p.x, paths[0].Pnts[i].p.y), 10, 1e-9);
        // The second rail holds the top point that belongs to each station, at the cylinder's full
        // height.
        EXPECT_EQ(paths[0].Pnts2[i].z, 40);
    }

    entity cone{};
    ent_init(cone, entCon);
    cone.cone = {24, 10, {0, 0, 30}, 0, 2 * kPi, false};
    state->zFlags = zMid;
    paths = convert(cone);
    ASSERT_EQ(paths.size(), 1u);
    // Twelve pieces of a full turn make 13 stations, the last one on the first.
    EXPECT_EQ(paths[0].Pnts.size(), 13u);
    EXPECT_TRUE(paths[0].closed);
    EXPECT_EQ(paths[0].zb, 15);
    // Moving the base up a cone also narrows it. At 15 of 30 the radius is 10 * (1 - 15 / 30) = 5.
    for (const PointRec& s : paths[0].Pnts) EXPECT_NEAR(std::hypot(s.p.x, s.p.y), 5, 1e-9);

    // The same height, this time given as a distance above the base, must lead to the same
    // narrowed ring.
    state->zFlags = zBasePlus;
    state->zBasePlusDis = 15;
    paths = convert(cone);
    EXPECT_EQ(paths[0].zb, 15);
    for (const PointRec& s : paths[0].Pnts) EXPECT_NEAR(std::hypot(s.p.x, s.p.y), 5, 1e-9);

    entity trn{};
    ent_init(trn, entTrn);
    trn.trncone = {24, {2, 3, 20}, 10, 4, 0, kPi / 2, true};
    // Without this reset the raised base from the cone would carry over to the truncated cone.
    state->zFlags = 0;
    paths = convert(trn);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].Pnts.size(), 5u);  // a quarter in twelfths, plus the closing copy
    for (size_t i = 0; i < paths[0].Pnts.size(); ++i) {
        const point& q = paths[0].Pnts2[i];
        // The upper ring has its own radius of 4 and its own centre at (2, 3), off the axis of the
        // lower one.
        EXPECT_NEAR(std::hypot(q.x - 2, q.y - 3), 4, 1e-9);
        EXPECT_EQ(q.z, 20);
    }
}

TEST_F(EntToPntArr, CurveStepFollowsTheSettings) {
    // The end angle is a variable because CurveStep3D takes it by reference and may change it.
    double end = kPi / 2;
    state->pth3DDivs = 8;
    EXPECT_NEAR(CurveStep3D(0, end, 24), 2 * kPi / 8, 1e-12);
    state->pthEqualDivs = true;
    end = 1.0;
    EXPECT_NEAR(CurveStep3D(0, end, 24), 1.0 / 2, 1e-12);  // ceil(1/2π*8) = 2 pieces
    state->pth3DDivs = 0;
    PGSv()[pgsv::useThreeDDivs] = 0;
    // With the setting at 0 the entity's own 24 counts. Equal division is still switched on but
    // has no effect here: it would give 4 pieces of 0.25 instead of 2π / 24.
    EXPECT_NEAR(CurveStep3D(0, end, 24), 2 * kPi / 24, 1e-12);
    PGSv()[pgsv::useThreeDDivs] = 1;
    recordSet<int32_t>(PGSv(), pgsv::threeDDivs, 16);
    // The host's count of 16 now replaces the entity's 24, again as a plain share of the full
    // turn.
    EXPECT_NEAR(CurveStep3D(0, end, 24), 2 * kPi / 16, 1e-12);
    end = -1;
    CurveStep3D(1, end, 24);
    // An end that lies before the start is moved on by one turn and handed back, so a caller can
    // step upwards from start to end.
    EXPECT_NEAR(end, 2 * kPi - 1, 1e-12);
    // A broken division count still gives a step that reaches the end.
    PGSv()[pgsv::useThreeDDivs] = 0;
    end = 1;
    // Callers walk by this step, so a step of 0 would never bring them to the end.
    EXPECT_GT(CurveStep3D(0, end, 0), 0);
}

TEST_F(EntToPntArr, PolylinesFollowVerticesAndBulges) {
    struct Case {
        const char* name;
        std::vector<Vertex> vs;
        bool closed;
        uint8_t zFlags;
        std::vector<bool> visible;
        bool closedRecord;
    };
    // A closing copy takes the flag of the first vertex, hence false at both ends of the hidden
    // case. A bulge is the tangent of a quarter of the arc's angle, so tan(π/8) is a quarter turn:
    // 9 pieces, 10 stations. With verticals alone the bulge's stations are hidden up to its end
    // vertex, so no posts stand along the curve.
    const Case cases[] = {
        {"open", {{0, 0}, {10, 0}, {10, 10}}, false, 0, {true, true, true}, false},
        {"closed", {{0, 0}, {10, 0}, {10, 10}}, true, 0, {true, true, true, true}, true},
        {"hidden first, closed", {{0, 0, 0, 0, true}, {10, 0}, {10, 10}}, true, 0, {false, true, true, false}, true},
        {"vertex given twice", {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, false, 0, {true, true, true}, false},
        {"closed, last vertex on the first", {{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true, 0, {true, true, true, true},
         true},
        // A quarter bulge at 36 divisions: 8 points inside the arc.
        {"bulge", {{0, 0, 0, std::tan(kPi / 8)}, {10, 10}}, false, 0, std::vector<bool>(10, true), false},
        {"bulge, verticals only", {{0, 0, 0, std::tan(kPi / 8)}, {10, 10}}, false, zVerticals,
         [] { std::vector<bool> v(10, false); v.back() = true; return v; }(), false},
        {"bulge, verticals and more", {{0, 0, 0, std::tan(kPi / 8)}, {10, 10}}, false, zVerticals | zAtBase,
         std::vector<bool>(10, true), false},
    };
    for (const Case& c : cases) {
        // Set for each case, since the flags decide whether the points of a bulge stay visible.
        state->zFlags = c.zFlags;
        const auto paths = convert(addPolyline(c.vs, c.closed, 2, 8));
        ASSERT_EQ(paths.size(), 1u) << c.name;
        const EntPntArr& r = paths[0];
        EXPECT_EQ(r.visible, c.visible) << c.name;
        EXPECT_EQ(r.Pnts.size(), c.visible.size()) << c.name;
        EXPECT_EQ(r.closed, c.closedRecord) << c.name;
        EXPECT_EQ(r.zh, 8);
    }
    // The bulge points lie on the arc through both vertices.
    state->zFlags = 0;
    const auto paths = convert(addPolyline({{0, 0, 0, std::tan(kPi / 8)}, {10, 10}}));
    const point centre{0, 10, 0};  // left of the chord: the bulge turns counter-clockwise
    // The height is flattened first, because the distance to the centre is meant in plan.
    for (const PointRec& s : paths[0].Pnts) EXPECT_NEAR(Dist(PointAtZ(s.p, 0), centre), 10, 1e-9);
}

TEST_F(EntToPntArr, BulgeBetweenVerticesAtTwoHeightsClimbsEvenlyAlongTheArc) {
    // A quarter turn from (0, 0, 0) to (10, 10, 90), then a straight step; open and closed
    // (the closing bulge runs from the last vertex back down to the first).
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        const double b = std::tan(kPi / 8);
        const auto paths = convert(addPolyline({{0, 0, 0, b}, {10, 10, 90, closed ? b : 0}}, closed));
        ASSERT_EQ(paths.size(), 1u);
        const point centre{0, 10, 0};
        const auto& st = paths[0].Pnts;
        // The loop below reads ten stations without checking, so there must be at least that many.
        ASSERT_GE(st.size(), 10u);
        for (size_t k = 0; k < 10; ++k) {
            // The height is the share of the quarter turn swept so far.
            const double turned = std::atan2(st[k].p.x - centre.x, centre.y - st[k].p.y);
            // The angle is 0 at the first vertex and π/2 at the second, so a third of the turn, 30
            // degrees, must stand at a height of 30.
            EXPECT_NEAR(st[k].p.z, 90 * turned / (kPi / 2), 1e-9) << k;
        }
        if (closed) {
            // The way back may not rise above the upper vertex, and it ends at the height where
            // the path began.
            for (size_t k = 10; k < st.size(); ++k) EXPECT_LE(st[k].p.z, 90 + 1e-9);
            EXPECT_NEAR(st.back().p.z, 0, 1e-9);
        }
    }
}

TEST_F(EntToPntArr, CurvesAndTextAreExplodedOnAPassingLayer) {
    const entity bez = add(entBez, [](entity& e) {
        e.bezier.beznpnt = 4;
        const point c[] = {{0, 0, 0}, {10, 40, 0}, {50, 40, 0}, {60, 0, 0}};
        for (int i = 1; i <= 4; ++i) e.bezier.bezpnt[i] = c[i - 1];
        e.bezier.bezbase = 2;
        e.bezier.bezhite = 30;
    });
    const size_t entities = host.drawing().count();
    const size_t layers = host.drawing().layers().size();
    const lgl_addr layer = getlyrcurr();
    // Exploding works with temporary entities on a layer of its own. Both must be gone afterwards
    // and the user's current layer must be active again.
    auto unchanged = [&] {
        EXPECT_EQ(host.drawing().count(), entities);
        EXPECT_EQ(host.drawing().layers().size(), layers);
        EXPECT_TRUE(SameAddress(getlyrcurr(), layer));
    };
    const auto all = convert(bez);
    unchanged();
    ASSERT_EQ(all.size(), 1u);
    // The full set of points serves as the yardstick for the thinned sets below.
    const std::vector<PointRec>& full = all[0].Pnts;
    ASSERT_GE(full.size(), 5u);
    EXPECT_TRUE(PointsEqual2D(full.front().p, {0, 0, 0}));  // a Bezier runs from its first control
    EXPECT_TRUE(PointsEqual2D(full.back().p, {60, 0, 0}));  // point to its last
    EXPECT_FALSE(all[0].closed);
    EXPECT_EQ(all[0].zb, 2);
    EXPECT_EQ(all[0].zh, 30);
    for (int index : {1, 2, 5}) {
        state->pthBezDivs = index;
        const size_t d = size_t(CurveDivisor(index));
        const auto thin = convert(bez);
        std::vector<point> want;
        for (size_t i = 0; i < full.size(); i += d) want.push_back(full[i].p);
        // The end is added when the step misses it. Of 11 points with a step of 3, 0, 3, 6 and 9
        // are kept and 10 is added; of 10 points, 9 is already the last.
        if ((full.size() - 1) % d != 0) want.push_back(full.back().p);
        ASSERT_EQ(thin[0].Pnts.size(), want.size()) << index;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(PointsEqual(thin[0].Pnts[i].p, want[i], true));
    }

    const entity text = add(entTxt, [](entity& e) {
        e.text.txtpnt = {0, 0, 4};
        e.text.txtpnt2 = {0, 0, 20};
        std::snprintf(e.text.txtstr, sizeof e.text.txtstr, "%s", "LT");
    });
    // Counted again, because the text itself is now part of the drawing.
    const size_t withText = host.drawing().count();
    const auto lines = convert(text);
    EXPECT_EQ(host.drawing().count(), withText);
    EXPECT_TRUE(SameAddress(getlyrcurr(), layer));
    ASSERT_FALSE(lines.empty());
    for (const EntPntArr& r : lines) {
        EXPECT_EQ(r.enttyp, entLin);
        // Base and top come from the z of the text's two points, not from the exploded strokes.
        EXPECT_EQ(r.zb, 4);
        EXPECT_EQ(r.zh, 20);
        EXPECT_EQ(r.Pnts.size(), 2u);
    }
    entity missing = text;
    // The address leads to no entity, so exploding fails; even then the current layer has to be
    // put back.
    missing.addr = lgl_addr{1, 99999};
    EXPECT_TRUE(convert(missing).empty());
    EXPECT_TRUE(SameAddress(getlyrcurr(), layer));
}

TEST_F(EntToPntArr, DegenerateEntitiesAddNothing) {
    struct Case {
        const char* name;
        entity ent;
    };
    // What counts for a line is its length in plan: the one at (3, 3) rises from 0 to 96 and still
    // gives no path. The unreadable entities have an address that is not in the drawing, so their
    // vertices or curve cannot be fetched.
    const Case cases[] = {
        {"zero circle", add(entCrc, [](entity& e) { e.circle = {{5, 5, 0}, 0, 0, 2 * kPi, 0, 10}; })},
        {"zero arc", add(entArc, [](entity& e) { e.arc = {{5, 5, 0}, 0, 0, 1, 0, 10}; })},
        {"flat ellipse", add(entEll, [](entity& e) { e.ellipse.ellrad = {10, 0, 0}, e.ellipse.elleang = 2 * kPi; })},
        {"line without length", addLine({3, 3, 0}, {3, 3, 96})},
        {"one-vertex polyline", addPolyline({{1, 2}})},
        {"empty polyline", addPolyline({})},
        {"polygon without points", add(entPly, [](entity&) {})},
        {"unreadable polyline", [] { entity e{}; ent_init(e, entPln); e.addr = {1, 4242}; return e; }()},
        {"unreadable curve", [] { entity e{}; ent_init(e, entBsp); e.addr = {1, 4242}; return e; }()},
    };
    for (const Case& c : cases) EXPECT_TRUE(convert(c.ent).empty()) << c.name;
}

// The setting is an index into a list of steps, not the step itself. An index outside the list
// gives 1, which keeps all points and is still a valid loop step.
TEST_F(EntToPntArr, CurveDivisorKeepsEveryNthAndTheLast) {
    EXPECT_EQ(CurveDivisor(0), 1);
    EXPECT_EQ(CurveDivisor(2), 3);
    EXPECT_EQ(CurveDivisor(4), 6);
    EXPECT_EQ(CurveDivisor(5), 8);
    EXPECT_EQ(CurveDivisor(9), 1);
}

}  // namespace
