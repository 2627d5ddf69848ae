// Faces, caps and posts: polygon reversal, edge flags of caps, invisible path segments,
// corner posts sharing corners with the rails, upper rails and open profiles.
#include <cmath>

#include "engine_world.h"
#include "geometry/do_extrusion.h"
#include "geometry/surface_output.h"

namespace engine_test {
namespace {

using mesh::Polygon;

class Surfaces : public EngineWorld {};

TEST_F(Surfaces, ReversePolygonKeepsEachEdgeFlag) {
    for (int n : {3, 4, 5}) {
        SCOPED_TRACE(n);
        entity e;
        ent_init(e, entPly);
        e.polygon.plynpnt = n;
        for (int k = 1; k <= n; ++k) {
            e.polygon.plypnt[k] = point{double(k), double(k * k), 0};
            e.polygon.plyisln[k] = k % 2 == 0;
        }
        const entity before = e;
        ReversePolygon(e);
        // Every edge of the old polygon is an edge of the new one, run backwards, with its flag.
        for (int k = 1; k <= n; ++k) {
            const point& a = before.polygon.plypnt[k];
            const point& b = before.polygon.plypnt[k % n + 1];
            int found = 0;
            for (int j = 1; j <= n; ++j) {
                const point& c = e.polygon.plypnt[j];
                const point& d = e.polygon.plypnt[j % n + 1];
                if (c.x == b.x && c.y == b.y && d.x == a.x && d.y == a.y) {
                    ++found;
                    EXPECT_EQ(e.polygon.plyisln[j], before.polygon.plyisln[k]) << "edge " << k;
                }
            }
            EXPECT_EQ(found, 1) << "edge " << k;
        }
    }
    entity empty;
    ent_init(empty, entPly);
    ReversePolygon(empty);
    EXPECT_EQ(empty.polygon.plynpnt, 0);
}

TEST_F(Surfaces, InvisibleProfileEdgeMakesNoFaceButKeepsCapWhole) {
    tProfileArray o = Rectangle(4, 2);
    o.points[1].visible = false;  // the right side, from (2, -1) to (2, 1)
    outlines = {o};
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {30, 0, 0}}));
    const auto polys = Output();
    ASSERT_EQ(polys.size(), 3u + 2);
    // Profile point (px, py) lies at (x, -px, py) on a path along x.
    auto isHiddenEdge = [](const point& a, const point& b) {
        return std::fabs(a.y + 2) < 1e-9 && std::fabs(b.y + 2) < 1e-9;
    };
    for (size_t i = 0; i < 3; ++i) {
        bool allOnHiddenSide = true;
        for (const point& q : polys[i].pts) allOnHiddenSide = allOnHiddenSide && std::fabs(q.y + 2) < 1e-9;
        EXPECT_FALSE(allOnHiddenSide) << "face " << i;
    }
    for (const Polygon& cap : {polys[3], polys[4]}) {
        ASSERT_EQ(cap.pts.size(), 4u);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(cap.edges[k], !isHiddenEdge(cap.pts[k], cap.pts[(k + 1) % 4])) << "cap edge " << k;
    }
    // The caps face away from each other.
    EXPECT_LT(mesh::AreaVector(polys[3]).x, 0);
    EXPECT_GT(mesh::AreaVector(polys[4]).x, 0);
}

TEST_F(Surfaces, InvisiblePathSegmentSplitsTheSweepIntoCappedRuns) {
    outlines = {Rectangle(6, 4)};
    S().zFlags = zAtBase;
    const std::vector<point> square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    for (int hidden : {2, 3}) {  // an inner edge, and the closing one
        SCOPED_TRACE(hidden);
        EntPntArr rec = PathRecord(entPly, square, true, 5, 5);
        rec.visible = {true, true, true, true};
        rec.visible[hidden] = false;
        Fresh();
        QelvanePath(rec);
        const auto polys = Output();
        EXPECT_EQ(polys.size(), 3u * 4 + 2);
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        // Mitred ends keep the volume of the three swept sides.
        EXPECT_NEAR(mesh::Volume(polys), 24 * 300, 1e-7);
    }
}

TEST_F(Surfaces, PathMatrixPlacesEveryCornerOnce) {
    outlines = {Rectangle(6, 4)};
    EntPntArr rec = PathRecord(entPly, {{0, 0, 0}, {50, 0, 0}, {50, 40, 0}, {0, 0, 0}}, true, 0, 0);
    EntPntArr turned = rec;
    setrotate(turned.Matrix, kPi / 2, 0);  // the local plane stood up about X
    cattrans(turned.Matrix, 10, 20, 30);
    QelvanePath(rec);
    const auto flat = Output();
    Fresh();
    QelvanePath(turned);
    const auto placed = Output();
    ASSERT_EQ(placed.size(), flat.size());
    for (size_t i = 0; i < flat.size(); ++i)
        for (size_t k = 0; k < flat[i].pts.size(); ++k) {
            point expected;
            xformpt(flat[i].pts[k], turned.Matrix, expected);
            EXPECT_NEAR(mesh::Length(mesh::Sub(placed[i].pts[k], expected)), 0, 1e-9);
        }
    EXPECT_TRUE(mesh::CheckEdges(placed).oriented());
}

TEST_F(Surfaces, BaseAndHeightRailsWithPostsCloseIntoAFrame) {
    outlines = {Rectangle(6, 4)};
    S().zFlags = zAtBase | zAtHeight | zVerticals;
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}, false, 0, 60));
    const auto polys = Output();
    // Two rails and two posts of four faces; every end meets a post, so no caps.
    EXPECT_EQ(polys.size(), 16u);
    EXPECT_TRUE(mesh::CheckEdges(polys).closed());
    const mesh::Box b = mesh::Bounds(polys);
    EXPECT_NEAR(b.min.z, -2, 1e-9);
    EXPECT_NEAR(b.max.z, 62, 1e-9);
}

TEST_F(Surfaces, PostsWithHeightOnlyAreCappedAtTheBottom) {
    outlines = {Rectangle(6, 4)};
    S().zFlags = zAtHeight | zVerticals;
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}, false, 0, 60));
    const auto polys = Output();
    EXPECT_EQ(polys.size(), 12u + 2);  // rail and two posts, a bottom cap under each post
    EXPECT_TRUE(mesh::CheckEdges(polys).closed());
    for (size_t i = polys.size() - 2; i < polys.size(); ++i) {
        const mesh::Box b = mesh::Bounds(polys[i].pts);
        EXPECT_NEAR(b.max.z - b.min.z, 0, 1e-9);
        EXPECT_NEAR(b.min.z, 0, 1e-9);
    }
}

TEST_F(Surfaces, HeightSweepFollowsUpperRailAndSkipsCones) {
    outlines = {Rectangle(4, 2)};
    S().zFlags = zAtHeight;
    // A cylinder-like record: the upper rail stands 40 above a quarter arc.
    std::vector<point> base, rail;
    for (int k = 0; k <= 6; ++k) {
        const double a = kPi / 2 * k / 6;
        base.push_back({50 * std::cos(a), 50 * std::sin(a), 0});
        rail.push_back({30 * std::cos(a), 30 * std::sin(a), 40});
    }
    EntPntArr cyl = PathRecord(entCyl, base, false, 0, 40);
    cyl.Pnts2 = rail;
    QelvanePath(cyl);
    for (const Polygon& p : Output())
        for (const point& q : p.pts) {
            EXPECT_NEAR(std::hypot(q.x, q.y), 30, 2 * 1.01);  // half width, mitred
            EXPECT_NEAR(q.z, 40, 1 + 1e-9);
        }
    EXPECT_EQ(Output().size(), 6u * 4 + 2);
    // Twist stations inserted along the path keep their place on the upper rail.
    S().twistType = 1;
    S().numTwists = 1;
    S().twistClockwise = true;
    S().twistDivs = 48;
    Fresh();
    QelvanePath(cyl);
    EXPECT_GT(Output().size(), 6u * 4 * 4);
    for (const Polygon& p : Output())
        for (const point& q : p.pts) {
            // The turned section's half diagonal, plus the sag of the rail's chords.
            EXPECT_NEAR(std::hypot(q.x, q.y), 30, 2.6);
            EXPECT_NEAR(q.z, 40, 2.6);
        }
    S().twistType = 0;
    Fresh();
    EntPntArr cone = cyl;
    cone.enttyp = entCon;
    QelvanePath(cone);
    EXPECT_TRUE(Output().empty());
}

TEST_F(Surfaces, OpenProfileMakesOneFaceFewerAndWholeCaps) {
    outlines = {Outline({{-3, 0, 0}, {0, 3, 0}, {3, 0, 0}}, false)};
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {40, 0, 0}}));
    const auto polys = Output();
    ASSERT_EQ(polys.size(), 2u + 2);
    EXPECT_EQ(polys[2].pts.size(), 3u);
    EXPECT_EQ(polys[3].pts.size(), 3u);
    // Only the border of the open side is used once: the caps' closing edges and the two
    // lengthwise edges of the outline's ends.
    const mesh::EdgeReport r = mesh::CheckEdges(polys);
    EXPECT_EQ(r.open, 4);
    EXPECT_EQ(r.misoriented, 0);
}

}  // namespace
}  // namespace engine_test
