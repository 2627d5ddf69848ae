// Verticals-only posts: where they stand, how they turn, lean and grow, and their caps.
#include <algorithm>
#include <cmath>

#include "engine_world.h"
#include "geometry/do_extrusion.h"
#include "geometry/verticals.h"

namespace engine_test {
namespace {

using mesh::Polygon;

// Runs QelvanePath with posts as the one kind of output and measures the polygons. Each test sets
// outlines and settings, runs one or more paths, and lets PostsOf cut the output into posts. A
// plain post is six polygons: four sides, then the bottom cap at index 4 and the top cap at index
// 5. The tests lean on that order when they measure how a post is turned or how it grows.
class Posts : public EngineWorld {
protected:
    void SetUp() override {
        // The base set-up runs first, so the flag set after it is the one that stands.
        EngineWorld::SetUp();
        S().zFlags = zVerticals;
    }
    // The output cut into posts of `per` polygons each.
    std::vector<std::vector<Polygon>> PostsOf(size_t per) const {
        // This relies on posts being written one after another with the same number of polygons.
        // An incomplete group at the end is dropped, so a test that cares also checks the whole
        // count. The group size is the loop step and must be above 0.
        const auto polys = Output();
        std::vector<std::vector<Polygon>> posts;
        for (size_t i = 0; i + per <= polys.size(); i += per)
            posts.emplace_back(polys.begin() + long(i), polys.begin() + long(i + per));
        return posts;
    }
};

// Plan centre of a post's polygons.
point PlanCentre(const std::vector<Polygon>& post) {
    // The middle of the bounding box is the post's axis here, because the profiles are centred and
    // symmetric.
    const mesh::Box b = mesh::Bounds(post);
    return point{(b.min.x + b.max.x) / 2, (b.min.y + b.max.y) / 2, 0};
}

TEST_F(Posts, StandOnQualifyingStationsFromBaseToHeight) {
    const struct {
        const char* name;
        uint8_t kind;
        std::vector<point> stations;
        bool closed;
        // Expected positions in station order. The closed rectangle has five stations but four
        // posts, as its last station repeats the first.
        std::vector<point> at;
    } cases[] = {
        {"open line: both ends", entLin, {{0, 0, 0}, {100, 0, 0}}, false, {{0, 0, 0}, {100, 0, 0}}},
        {"closed rectangle: each corner once",
         entPln,
         {{0, 0, 0}, {80, 0, 0}, {80, 50, 0}, {0, 50, 0}, {0, 0, 0}},
         true,
         {{0, 0, 0}, {80, 0, 0}, {80, 50, 0}, {0, 50, 0}}},
    };
    outlines = {Rectangle(6, 6)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        QelvanePath(PathRecord(c.kind, c.stations, c.closed, 10, 70));
        const auto posts = PostsOf(6);
        ASSERT_EQ(posts.size(), c.at.size());
        // This catches stray polygons, which PostsOf would drop, and any left in the output by the
        // previous case.
        ASSERT_EQ(Output().size(), 6 * c.at.size());
        for (size_t i = 0; i < posts.size(); ++i) {
            EXPECT_TRUE(mesh::CheckEdges(posts[i]).closed());
            const point centre = PlanCentre(posts[i]);
            EXPECT_NEAR(centre.x, c.at[i].x, 1e-9);
            EXPECT_NEAR(centre.y, c.at[i].y, 1e-9);
            const mesh::Box b = mesh::Bounds(posts[i]);
            // The last two arguments of PathRecord are the base and the top, and a post fills
            // exactly that range.
            EXPECT_NEAR(b.min.z, 10, 1e-9);
            EXPECT_NEAR(b.max.z, 70, 1e-9);
        }
    }
    Fresh();
    // Base and top are both 20 here.
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}, false, 20, 20));
    EXPECT_TRUE(Output().empty());  // no height to stand in
}

TEST_F(Posts, TurnAlongOpenEndsAndAcrossCorners) {
    outlines = {Rectangle(20, 4)};  // long along the profile's X
    const struct {
        const char* name;
        std::vector<point> stations;
        // An edge may run either way along the same line, so directions half a turn apart count as
        // equal.
        double longDir;  // plan direction of the posts' long side (mod π)
    } cases[] = {
        {"along x", {{0, 0, 0}, {100, 0, 0}}, 0},
        {"along y", {{0, 0, 0}, {0, 100, 0}}, kPi / 2},
        {"diagonal", {{0, 0, 0}, {60, 60, 0}}, kPi / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        QelvanePath(PathRecord(entLin, c.stations, false, 0, 30));
        for (const auto& post : PostsOf(6)) {
            const Polygon& bottom = post[4];
            // The cap keeps the outline's point order, so its first edge is the 20 long side
            // whichever way the post is turned.
            const point side = mesh::Sub(bottom.pts[1], bottom.pts[0]);  // profile edge along X
            EXPECT_NEAR(mesh::Length(side), 20, 1e-9);
            // This is the cross product with the unit vector of the wanted direction, which is 0
            // when the two are parallel. Along y it reduces to side.x being 0.
            EXPECT_NEAR(std::fabs(side.x * std::sin(c.longDir) - side.y * std::cos(c.longDir)), 0, 1e-9);
        }
    }
    // At a right-angled corner the post lies across the corner, on the mean direction.
    Fresh();
    QelvanePath(PathRecord(entPln, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, false, 0, 30));
    const auto posts = PostsOf(6);
    ASSERT_EQ(posts.size(), 3u);
    const point side = mesh::Sub(posts[1][4].pts[1], posts[1][4].pts[0]);
    // The two path directions are x and y, so their mean lies at 45 degrees, where both components
    // have the same size.
    EXPECT_NEAR(std::fabs(side.x), std::fabs(side.y), 1e-9);
}

TEST_F(Posts, RoundPathsGetTangentialPosts) {
    outlines = {Rectangle(20, 4)};
    const point centre{50, 50, 0};
    std::vector<point> ring;
    for (int k = 0; k <= 24; ++k)
        ring.push_back({centre.x + 100 * std::cos(2 * kPi * k / 24), centre.y + 100 * std::sin(2 * kPi * k / 24), 0});
    // The sine of a full turn is not exactly 0 in floating point, so the closing station is copied
    // to match the first bit for bit.
    ring.back() = ring.front();
    EntPntArr rec = PathRecord(entCrc, ring, true, 0, 30);
    rec.Cntr2 = centre;
    QelvanePath(rec);
    const auto posts = PostsOf(6);
    // Of the 25 stations the last closes the ring and gets no post of its own.
    ASSERT_EQ(posts.size(), 24u);
    for (size_t i = 0; i < posts.size(); ++i) {
        const point radial = mesh::Sub(ring[i], centre);
        const point side = mesh::Sub(posts[i][4].pts[1], posts[i][4].pts[0]);
        // This is the cosine of the angle between the long side and the radius; 0 means the side
        // is tangential.
        EXPECT_NEAR(mesh::Dot(side, radial) / (mesh::Length(side) * mesh::Length(radial)), 0, 1e-9) << i;
    }
}

TEST_F(Posts, ConePostsLeanToTheApexWithTheirThicknessKept) {
    outlines = {Rectangle(6, 6)};
    const point apex{0, 0, 100};
    std::vector<point> ring;
    for (int k = 0; k <= 8; ++k) ring.push_back({50 * std::cos(2 * kPi * k / 8), 50 * std::sin(2 * kPi * k / 8), 0});
    ring.back() = ring.front();
    EntPntArr rec = PathRecord(entCon, ring, true, 0, 100);
    // Each station needs its own upper end, so the apex is repeated to keep Pnts2 as long as the
    // station list.
    rec.Pnts2.assign(ring.size(), apex);
    rec.Cntr2 = apex;
    // With the identity matrix local and drawing coordinates agree, so the results can be compared
    // with ring and apex directly.
    setident(rec.Matrix);
    QelvanePath(rec);
    const auto posts = PostsOf(6);
    ASSERT_EQ(posts.size(), 8u);
    // The angle of the post's axis above the horizontal, about 63.4 degrees for a rise of 100 over
    // a radius of 50.
    const double lean = std::atan2(100, 50);
    for (size_t i = 0; i < posts.size(); ++i) {
        const mesh::Box top = mesh::Bounds(posts[i][5].pts);
        EXPECT_NEAR((top.min.x + top.max.x) / 2, 0, 1e-9);
        EXPECT_NEAR((top.min.y + top.max.y) / 2, 0, 1e-9);
        // The top is cut level. Were it cut square to the leaning axis, its lowest corner would
        // lie below the apex.
        EXPECT_NEAR(top.min.z, 100, 1e-9);
        // The bottom section is stretched radially by 1/sin of the lean, so the post's
        // thickness square to its axis is the profile's.
        const point radial = mesh::Sub(ring[i], point{0, 0, 0});
        const point ur{radial.x / 50, radial.y / 50, 0};
        // The starting range is inside out, so the first corner replaces both ends.
        double lo = 1e9, hi = -1e9;
        for (const point& q : posts[i][4].pts) {
            const double d = mesh::Dot(mesh::Sub(q, ring[i]), ur);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // The sine is about 0.894, so a radial extent of about 6.71 at the bottom comes back to
        // the profile's 6.
        EXPECT_NEAR((hi - lo) * std::sin(lean), 6, 1e-9);
    }
}

TEST_F(Posts, StartAndEndFactorsGrowThePostUpwards) {
    outlines = {Rectangle(6, 4)};
    S().enlStart = 1;
    S().enlEnd = 2;
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}, false, 0, 30));
    // Groups of six still fit, since growing from one factor to the other needs no joint between
    // base and top.
    for (const auto& post : PostsOf(6)) {
        const mesh::Box bottom = mesh::Bounds(post[4].pts), top = mesh::Bounds(post[5].pts);
        // Bounding boxes are enough here because the path runs along x, which keeps the profile's
        // sides parallel to the axes.
        EXPECT_NEAR(top.max.x - top.min.x, 2 * (bottom.max.x - bottom.min.x), 1e-9);
        EXPECT_NEAR(top.max.y - top.min.y, 2 * (bottom.max.y - bottom.min.y), 1e-9);
        EXPECT_TRUE(mesh::CheckEdges(post).closed());
    }
}

// Enlargement of one axis grows the profile along its own axis, however the post is turned.
TEST_F(Posts, OneAxisEnlargementFollowsTheTurnedProfile) {
    outlines = {Rectangle(6, 4)};
    S().enlStart = 1;
    S().enlEnd = 2;
    const struct {
        // Value 1 doubles the profile's X side alone, 6 by 4 becoming 12 by 4; value 2 doubles Y
        // alone, giving 6 by 8.
        uint8_t axes;
        double x, y;  // the top's sides along the profile's X and Y
    } cases[] = {{1, 12, 4}, {2, 6, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.axes));
        S().enlAxes = c.axes;
        Fresh();
        // A slanted path keeps the posts off the drawing's axes. Scaling along those axes instead
        // of the profile's own would skew the section and change its sides.
        QelvanePath(PathRecord(entLin, {{0, 0, 0}, {60, 35, 0}}, false, 0, 30));
        const auto posts = PostsOf(6);
        ASSERT_EQ(posts.size(), 2u);
        for (const auto& post : posts) {
            const Polygon& top = post[5];
            ASSERT_EQ(top.pts.size(), 4u);
            std::vector<double> sides;
            for (size_t k = 0; k < 4; ++k) sides.push_back(mesh::Length(mesh::Sub(top.pts[(k + 1) % 4], top.pts[k])));
            // Sorting frees the check from the corner the cap starts at: the two short sides come
            // first, then the two long ones.
            std::sort(sides.begin(), sides.end());
            EXPECT_NEAR(sides[0], std::min(c.x, c.y), 1e-9);
            EXPECT_NEAR(sides[1], std::min(c.x, c.y), 1e-9);
            EXPECT_NEAR(sides[2], std::max(c.x, c.y), 1e-9);
            EXPECT_NEAR(sides[3], std::max(c.x, c.y), 1e-9);
            EXPECT_TRUE(mesh::CheckEdges(post).oriented());
        }
    }
}

TEST_F(Posts, EnlargementProfileMakesOneBandPerProfileSegment) {
    entity e;
    ent_init(e, entPln);
    ent_add(e);
    // Over the reference of 10 these heights are the factors 1, 2 and 1, and x runs up the post
    // instead of along the path.
    for (const point& p : {point{0, 10, 0}, point{4, 20, 0}, point{10, 10, 0}}) {
        polyvert pv;
        polyvert_init(pv);
        pv.pnt = p;
        polyvert_add(pv, e);
    }
    attrib a;
    atr_init(a, atr_rl);
    std::snprintf(a.name, sizeof a.name, "%s", "vqQelEnlProf");
    a.rl = 10;
    atr_add2ent(e, a);
    S().enlProfileAdr = e.addr;
    S().enlAxes = 0;
    outlines = {Rectangle(6, 6)};
    Fresh();
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}, false, 0, 50));
    // Two profile segments make two bands of four sides, plus the two caps: ten polygons.
    const auto posts = PostsOf(2 * 4 + 2);
    ASSERT_EQ(posts.size(), 2u);
    for (const auto& post : posts) {
        // Joint at 4/10 of the height, where the section has doubled.
        std::vector<point> joint;
        for (const Polygon& p : post)
            for (const point& q : p.pts)
                if (std::fabs(q.z - 20) < 1e-9) joint.push_back(q);
        ASSERT_FALSE(joint.empty());
        const mesh::Box j = mesh::Bounds(joint);
        EXPECT_NEAR(j.max.x - j.min.x, 12, 1e-9);
        EXPECT_TRUE(mesh::CheckEdges(post).closed());
    }
}

TEST_F(Posts, DoubleBackMakesNoPosts) {
    outlines = {Rectangle(6, 6)};
    // The answer is set before the run, because the run itself puts up the message box.
    AnswerOK();
    // At the turning point the directions (1, 0) and (-1, 0) cancel, which leaves no mean
    // direction to turn a post by. The posts at the two ends are given up as well.
    QelvanePath(PathRecord(entPln, {{0, 0, 0}, {50, 0, 0}, {0, 0, 0}}, false, 0, 30));
    EXPECT_TRUE(Output().empty());
    EXPECT_EQ(log.boxes.size(), 1u);
}

}  // namespace
}  // namespace engine_test
