// The sweep through QelvanePath: closed surfaces and volumes, mitres, Z options, twist,
// start/end enlargement, refused paths and the double-back notice.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine_world.h"
#include "geometry/do_extrusion.h"

namespace engine_test {
namespace {

using mesh::Polygon;

// Sweeps small hand-made outlines along short paths and compares the polygons made with counts,
// volumes and positions worked out from plain geometry. A test fills the outlines and options of
// the shared macro state, runs QelvanePath on a path record, and reads the result back through
// Output. The host keeps the polygons of earlier sweeps, so loops call Fresh before a sweep to
// hide them. Options also stay set from one case to the next, so a loop must assign each option it
// varies before sweeping. The helpers rebuild expected shapes independently: rotated points, path
// lengths, corner volumes and distances from the path.
class Sweep : public EngineWorld {};

// Turns p about the Z axis through the origin, counter-clockwise for positive a, and leaves z
// alone: (1, 0, 0) with a = π/2 becomes (0, 1, 0).
point Rotated(const point& p, double a) {
    return point{p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
}

// Adds the segments between neighbouring points only. A closed path must therefore repeat its
// first point at the end, or its last side is not counted; fewer than two points give 0.
double PathLength(const std::vector<point>& pts) {
    double l = 0;
    for (size_t k = 1; k < pts.size(); ++k) l += mesh::Length(mesh::Sub(pts[k], pts[k - 1]));
    return l;
}

// Polygons whose points all satisfy pred.
template <typename Pred>
std::vector<Polygon> Where(const std::vector<Polygon>& polys, Pred pred) {
    std::vector<Polygon> out;
    for (const Polygon& p : polys) {
        // Starts true, so a polygon without points would be kept as well.
        bool all = true;
        for (const point& q : p.pts) all = all && pred(q);
        if (all) out.push_back(p);
    }
    return out;
}

// Order does not matter here: a section corner is looked up by position, because a turned section
// may list its corners from a different start.
bool Contains(const std::vector<point>& pts, const point& q, double tol = 1e-6) {
    for (const point& p : pts)
        if (mesh::Length(mesh::Sub(p, q)) < tol) return true;
    return false;
}

struct SolidCase {
    std::string name;
    tProfileArray profile;
    uint8_t kind;
    std::vector<point> stations;
};

TEST_F(Sweep, CappedStraightSweepIsClosedSurfaceOfAreaTimesLength) {
    // In the fourth case the path heads at -10° (350°) and then at +10°. The headings wrap past
    // zero although the real turn is only 20°, so a plain difference of 350° and 10° would give a
    // wrong mitre.
    const std::vector<SolidCase> cases = {
        {"square on a line", Rectangle(10, 10), entLin, {{0, 0, 0}, {100, 0, 0}}},
        {"hexagon on a diagonal line", RegularPolygon(6, 5), entLin, {{10, 20, 0}, {70, 100, 0}}},
        {"24-gon on a polyline", RegularPolygon(24, 3), entPln, {{0, 0, 0}, {50, 0, 0}, {120, 0, 0}}},
        {"350° then 10° turn", RegularPolygon(8, 4), entPln,
         {{0, 0, 0}, {100 * std::cos(-kPi / 18), 100 * std::sin(-kPi / 18), 0},
          {100 * std::cos(-kPi / 18) + 100 * std::cos(kPi / 18), 0, 0}}},
        {"off-centre rectangle", Outline({{2, 1, 0}, {6, 1, 0}, {6, 3, 0}, {2, 3, 0}}), entLin,
         {{0, 0, 0}, {0, -40, 0}}},
    };
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The macro state points at this vector, so replacing its contents is enough to change the
        // profile for the next sweep.
        outlines = {c.profile};
        Fresh();
        QelvanePath(PathRecord(c.kind, c.stations));
        const auto polys = Output();
        const size_t m = c.profile.points.size();
        // One face per profile edge and segment, plus two caps: the square gives 4·1 + 2 = 6. The
        // 24-gon gives 24·2 + 2 = 50, so the middle station on a straight run still divides the
        // faces.
        EXPECT_EQ(polys.size(), m * (c.stations.size() - 1) + 2);
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        // Area times length holds at the 20° corner too, because that profile is centred on the
        // path: what the mitre adds on the outer side it takes off the inner side.
        const double expected = OutlineArea(c.profile) * PathLength(c.stations);
        EXPECT_NEAR(mesh::Volume(polys), expected, 1e-9 * expected);
    }
}

TEST_F(Sweep, MovedAndTurnedPathGivesMovedAndTurnedSweep) {
    // No symmetry in this outline, so a section that came out mirrored or turned would not match
    // the reference.
    outlines = {Outline({{0, 0, 0}, {6, 0, 0}, {6, 2, 0}, {1, 5, 0}})};
    const std::vector<point> base = {{0, 0, 0}, {100, 0, 0}, {160, 50, 0}};
    S().zFlags = zAtBase;
    // Base and height are both 12 while the stations lie at z = 0, so the record's level, not the
    // station z, sets the height of the sweep.
    QelvanePath(PathRecord(entPln, base, false, 12, 12));
    const auto reference = Output();
    ASSERT_FALSE(reference.empty());
    const struct {
        double turn, dx, dy;
    } moves[] = {{kPi / 6, 5, 7}, {kPi, -20, 3}, {-kPi / 2, 0, 0}, {2.5, 1000, -400}};
    for (const auto& mv : moves) {
        SCOPED_TRACE(mv.turn);
        std::vector<point> moved;
        for (const point& p : base) {
            // Rotate first, then shift. The expected points below are built in the same order;
            // swapping the steps in one place only would move the two apart.
            const point r = Rotated(p, mv.turn);
            moved.push_back({r.x + mv.dx, r.y + mv.dy, 0});
        }
        Fresh();
        QelvanePath(PathRecord(entPln, moved, false, 12, 12));
        const auto out = Output();
        // Polygons and their points are compared index by index, so the sweep must also emit them
        // in the same order whatever the heading of the path.
        ASSERT_EQ(out.size(), reference.size());
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i].pts.size(), reference[i].pts.size());
            for (size_t k = 0; k < out[i].pts.size(); ++k) {
                const point r = Rotated(reference[i].pts[k], mv.turn);
                EXPECT_NEAR(out[i].pts[k].x, r.x + mv.dx, 1e-9);
                EXPECT_NEAR(out[i].pts[k].y, r.y + mv.dy, 1e-9);
                EXPECT_NEAR(out[i].pts[k].z, r.z, 1e-9);
            }
        }
    }
}

TEST_F(Sweep, ClosedSquarePathMitresMeetWithoutGaps) {
    outlines = {Rectangle(10, 6)};
    // The first station is repeated as the last, which gives four segments for the four sides.
    const std::vector<point> square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    QelvanePath(PathRecord(entPln, square, true));
    const auto polys = Output();
    EXPECT_EQ(polys.size(), 16u);  // four sides of four faces, no caps on a closed path
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    // Section area 10·6 = 60 times the perimeter 4·100. The centred section makes the mitre gains
    // and losses cancel.
    EXPECT_NEAR(mesh::Volume(polys), 60 * 400, 1e-7);
    // Every section point lies in the mitre plane of a corner.
    const point corners[] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    for (const Polygon& p : polys)
        for (const point& q : p.pts) {
            bool onMitre = false;
            for (const point& c : corners) {
                const point d = mesh::Sub(q, c);
                // At a right-angled corner the mitre plane runs at 45°, so the plan offsets from
                // the corner are equal in size. The section reaches 5 to each side, hence neither
                // offset can pass 5.
                onMitre = onMitre || (std::fabs(std::fabs(d.x) - std::fabs(d.y)) < 1e-9 && std::fabs(d.x) <= 5 + 1e-9);
            }
            EXPECT_TRUE(onMitre) << q.x << "," << q.y;
        }
}

TEST_F(Sweep, CirclePathFollowsPappus) {
    outlines = {Rectangle(10, 6)};
    std::vector<point> ring;
    for (int k = 0; k <= 36; ++k) ring.push_back({100 * std::cos(2 * kPi * k / 36), 100 * std::sin(2 * kPi * k / 36), 0});
    // The sine of a full turn is not exactly 0 in floating point, so the last station is copied
    // from the first to close the ring exactly.
    ring.back() = ring.front();
    EntPntArr rec = PathRecord(entCrc, ring, true, 0, 0);
    QelvanePath(rec);
    const auto polys = Output();
    EXPECT_EQ(polys.size(), 36u * 4);
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    // The section's centroid lies on the path: volume = area × the length it travels.
    const double expected = 60 * PathLength(ring);
    EXPECT_NEAR(mesh::Volume(polys), expected, 1e-9 * expected);
}

TEST_F(Sweep, LShapedPathMeetsInMitre) {
    outlines = {RegularPolygon(8, 4)};
    const std::vector<point> ell = {{0, 0, 0}, {100, 0, 0}, {100, 80, 0}};
    QelvanePath(PathRecord(entPln, ell));
    const auto polys = Output();
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    const double area = OutlineArea(outlines[0]);
    EXPECT_NEAR(mesh::Volume(polys), area * 180, 1e-9 * area * 180);
    for (const Polygon& p : polys)
        for (const point& q : p.pts) {
            // Only three planes may hold points: the start at x = 0, the end at y = 80 and the
            // mitre. A point elsewhere would mean an extra section or a badly placed one.
            const bool start = std::fabs(q.x) < 1e-9;
            const bool end = std::fabs(q.y - 80) < 1e-9;
            const bool mitre = std::fabs((q.x - 100) + q.y) < 1e-9;  // plane through the corner at 45°
            EXPECT_TRUE(start || end || mitre) << q.x << "," << q.y << "," << q.z;
        }
}

// One choice of Z options, the base and height of its record, and the levels at which complete
// sweeps must appear.
struct LevelCase {
    std::string name;
    uint8_t flags;
    uint8_t kind;
    double zb, zh;
    size_t polygons;
    std::vector<double> levels;  // the section (height 10) is centred on each level
};

TEST_F(Sweep, ZOptionsPutFacesAtTheirLevels) {
    // Two options give two separate sweeps of 6 polygons, but when base and height are both 20
    // only one is expected, so that no duplicate solid lies on top of the first.
    const std::vector<LevelCase> cases = {
        {"base", zAtBase, entLin, 20, 50, 6, {20}},
        {"height", zAtHeight, entLin, 20, 50, 6, {50}},
        {"base and height", zAtBase | zAtHeight, entLin, 20, 50, 12, {20, 50}},
        {"base and height at one level", zAtBase | zAtHeight, entLin, 20, 20, 6, {20}},
        {"mid z swept at the moved base", zMid, entLin, 35, 50, 6, {35}},
        {"traced path at its level", zAtBase, 0, 30, 30, 6, {30}},
        {"3D polygon at its base", zAtHeight, entPly, 7, 7, 6, {7}},
    };
    outlines = {Rectangle(10, 10)};
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.name);
        S().zFlags = c.flags;
        Fresh();
        QelvanePath(PathRecord(c.kind, {{0, 0, 0}, {100, 0, 0}}, false, c.zb, c.zh));
        const auto polys = Output();
        EXPECT_EQ(polys.size(), c.polygons);
        // Counts polygons per level, since a total of 12 alone would also be reached with all of
        // them at one level.
        std::vector<int> used(c.levels.size(), 0);
        for (const Polygon& p : polys) {
            const mesh::Box b = mesh::Bounds(p.pts);
            bool found = false;
            // A section 10 high centred on level 20 fills 15 to 25, and on level 50 fills 45 to
            // 55. The bands do not overlap, so a polygon counts for one level only.
            for (size_t l = 0; l < c.levels.size(); ++l)
                if (b.min.z >= c.levels[l] - 5 - 1e-9 && b.max.z <= c.levels[l] + 5 + 1e-9) {
                    found = true;
                    ++used[l];
                }
            EXPECT_TRUE(found) << b.min.z << ".." << b.max.z;
        }
        for (size_t l = 0; l < c.levels.size(); ++l) EXPECT_EQ(used[l], 6) << "level " << c.levels[l];
    }
}

TEST_F(Sweep, SlopeRunsBetweenLevelsWithSquareOrVerticalEnds) {
    // The path rises 100 over a run of 100, so it slopes at 45°. A square start cap faces back
    // down the slope, (-1, 0, -1) when rising; a vertical one faces straight back along X.
    const struct {
        const char* name;
        uint8_t flags;
        bool verticalEnds;
        double startZ, endZ;
        point startNormal;  // direction of the start cap's outward normal
    } cases[] = {
        {"base to height", zSlopeBaseToHeight, false, 0, 100, {-1, 0, -1}},
        {"height to base", zSlopeHeightToBase, false, 100, 0, {-1, 0, 1}},
        {"base to height, vertical ends", zSlopeBaseToHeight, true, 0, 100, {-1, 0, 0}},
        {"height to base, vertical ends", zSlopeHeightToBase, true, 100, 0, {-1, 0, 0}},
    };
    outlines = {Rectangle(8, 6)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S().zFlags = c.flags;
        S().verticalEnds = c.verticalEnds;
        Fresh();
        QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}, false, 0, 100));
        const auto polys = Output();
        ASSERT_EQ(polys.size(), 6u);
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        // Square ends make a right prism along the slope; vertical ends a sheared prism of
        // taller section: the same volume.
        EXPECT_NEAR(mesh::Volume(polys), 48 * 100 * std::sqrt(2.0), 1e-7);
        // Relies on the output order: the four side faces come first, then the start cap and the
        // end cap.
        const Polygon& startCap = polys[4];
        const Polygon& endCap = polys[5];
        // The section is centred on the path, so the mean of a cap's corners is the path's own end
        // point, whichever way the cap is tilted.
        EXPECT_NEAR(mesh::Mean(startCap.pts).z, c.startZ, 1e-9);
        EXPECT_NEAR(mesh::Mean(endCap.pts).z, c.endZ, 1e-9);
        const point n = mesh::AreaVector(startCap);
        // A cosine of 1 fixes the sense as well as the line of the normal; a cap wound the wrong
        // way round would give -1.
        const double cosine = mesh::Dot(n, c.startNormal) / (mesh::Length(n) * mesh::Length(c.startNormal));
        EXPECT_NEAR(cosine, 1, 1e-9);
    }
}

TEST_F(Sweep, TwistTurnsEndSectionByTheTwistAngle) {
    // Type 1 takes the number of turns directly; type 2 takes the length of one turn, so 480 on a
    // path of 120 is 120/480 = 0.25 turn. With 12 divisions to a full turn, a quarter needs 3
    // segments and a whole turn 12.
    const struct {
        const char* name;
        uint8_t type;
        double turns, dis;
        bool clockwise;
        double angle;  // about the direction of travel
        size_t segments;
    } cases[] = {
        {"quarter turn clockwise", 1, 0.25, 0, true, kPi / 2, 3},
        {"quarter turn counter-clockwise", 1, 0.25, 0, false, -kPi / 2, 3},
        {"by distance", 2, 0, 480, true, kPi / 2, 3},
        {"one full turn", 1, 1, 0, true, 0, 12},
    };
    outlines = {Rectangle(4, 2)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S().twistType = c.type;
        S().numTwists = c.turns;
        S().twistDis = c.dis;
        S().twistClockwise = c.clockwise;
        S().twistDivs = 12;
        Fresh();
        QelvanePath(PathRecord(entLin, {{0, 0, 0}, {120, 0, 0}}));
        const auto polys = Output();
        // A twisting side cannot be flat: each is two triangles.
        EXPECT_EQ(polys.size(), 2 * 4 * c.segments + 2);
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        // A side triangle always touches two stations, so only the cap has all its points at x =
        // 0.
        const auto starts = Where(polys, [](const point& q) { return std::fabs(q.x) < 1e-9; });
        const auto ends = Where(polys, [](const point& q) { return std::fabs(q.x - 120) < 1e-9; });
        ASSERT_EQ(starts.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        for (const point& p : starts[0].pts) {
            // Rotation about the X axis, from Y towards Z for a positive angle. With a quarter
            // turn the corner (2, 1) goes to (-1, 2), so the 4 by 2 section ends up standing on
            // its short side.
            const point turned{120, p.y * std::cos(c.angle) - p.z * std::sin(c.angle),
                               p.y * std::sin(c.angle) + p.z * std::cos(c.angle)};
            EXPECT_TRUE(Contains(ends[0].pts, turned, 1e-9)) << p.y << "," << p.z;
        }
    }
}

TEST_F(Sweep, StartAndEndFactorsScaleEndSections) {
    // Axes 0 enlarges both directions, 1 only across the path, 2 only upwards, and 3 neither,
    // which leaves the end factor without effect.
    const struct {
        uint8_t axes;
        double across, up;
    } cases[] = {{0, 2, 2}, {1, 2, 1}, {2, 1, 2}, {3, 1, 1}};
    outlines = {Rectangle(4, 2)};
    S().enlStart = 1;
    S().enlEnd = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.axes));
        S().enlAxes = c.axes;
        Fresh();
        QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}));
        const auto polys = Output();
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        const auto starts = Where(polys, [](const point& q) { return std::fabs(q.x) < 1e-9; });
        const auto ends = Where(polys, [](const point& q) { return std::fabs(q.x - 100) < 1e-9; });
        ASSERT_EQ(starts.size(), 1u);
        ASSERT_EQ(ends.size(), 1u);
        const mesh::Box s = mesh::Bounds(starts[0].pts), e = mesh::Bounds(ends[0].pts);
        // The start factor is 1, so this end keeps its 4 by 2 size in all four cases.
        EXPECT_NEAR(s.max.y - s.min.y, 4, 1e-9);
        EXPECT_NEAR(s.max.z - s.min.z, 2, 1e-9);
        EXPECT_NEAR(e.max.y - e.min.y, 4 * c.across, 1e-9);
        EXPECT_NEAR(e.max.z - e.min.z, 2 * c.up, 1e-9);
        // Side faces are planar trapezoids: a frustum when both axes grow.
        if (c.axes == 0) {
            // The scale f runs evenly from 1 to 2 and the area grows with f², whose mean is (1 + 2
            // + 4)/3. So 8·100·7/3 is about 1866.7.
            EXPECT_NEAR(mesh::Volume(polys), 8 * 100 * (1 + 2 + 4) / 3.0, 1e-7);
        }
    }
}

TEST_F(Sweep, RefusedPathsAddNothing) {
    outlines = {Rectangle(4, 4)};
    const struct {
        const char* name;
        uint8_t kind, flags;
        std::vector<point> stations;
    } cases[] = {
        {"single station", entArc, zAtBase, {{5, 5, 0}}},
        {"zero length", entLin, zAtBase, {{5, 5, 0}, {5, 5, 0}}},
        {"kind not swept", 5, zAtBase, {{0, 0, 0}, {10, 0, 0}}},
        {"3D line with verticals only", entLn3, zVerticals, {{0, 0, 0}, {10, 0, 0}}},
        {"3D polygon with verticals only", entPly, zVerticals, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}},
        {"only the Z profile option", entLin, zProfile, {{0, 0, 0}, {10, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        S().zFlags = c.flags;
        Fresh();
        QelvanePath(PathRecord(c.kind, c.stations, false, 0, 10));
        EXPECT_TRUE(Output().empty());
    }
    // These refusals are silent, unlike a path that doubles back, which shows a message box.
    EXPECT_TRUE(log.boxes.empty());
    // A traced path is swept at its level whatever the options say.
    S().zFlags = zProfile;
    // No Fresh is needed before this sweep, as the refused cases above added nothing after the
    // last mark.
    QelvanePath(PathRecord(0, {{0, 0, 0}, {10, 0, 0}}, false, 3, 3));
    EXPECT_EQ(Output().size(), 6u);
}

// Volume of a rectangle profile swept along a level polyline whose centroid lies yRight to
// the right of the path, worked out corner by corner: a mitred corner lengthens the outer
// side by 2·y·tan(turn/2); a bevelled one (stretch past 4) adds the wedge between the two
// square sections, y·sin(turn), whose ruled sides are flat for a rectangle.
double CornerVolume(const std::vector<point>& pts, bool closed, double area, double yRight) {
    const size_t n = pts.size();
    double length = PathLength(pts), extra = 0;
    auto heading = [&](size_t a, size_t b) { return std::atan2(pts[b].y - pts[a].y, pts[b].x - pts[a].x); };
    auto corner = [&](size_t prev, size_t at, size_t next) {
        // Brings the difference into -π to π: going from a heading of 170° to -170° is a left turn
        // of 20°, not a right turn of 340°.
        const double turn = std::remainder(heading(at, next) - heading(prev, at), 2 * kPi);
        const double out = turn > 0 ? yRight : -yRight;  // the outer side of a left turn is the right
        const double t = std::fabs(turn);
        extra += 1 / std::cos(t / 2) <= 4 ? 2 * out * std::tan(t / 2) : out * std::sin(t);
    };
    for (size_t i = 1; i + 1 < n; ++i) corner(i - 1, i, i + 1);
    // The last station repeats the first, so the segment arriving at the seam starts at station n
    // - 2.
    if (closed) corner(n - 2, 0, 1);
    return area * (length + extra);
}

// Distance in plan from q to the polyline.
double PlanDistance(const point& q, const std::vector<point>& pts) {
    double best = 1e300;
    for (size_t k = 1; k < pts.size(); ++k) {
        const point a = pts[k - 1], d = mesh::Sub(pts[k], a);
        const double len2 = d.x * d.x + d.y * d.y;
        // Clamping keeps the nearest point on the segment; without it a spike running on past a
        // corner would measure as close to the extended line.
        const double t = std::clamp(((q.x - a.x) * d.x + (q.y - a.y) * d.y) / len2, 0.0, 1.0);
        best = std::min(best, std::hypot(q.x - a.x - t * d.x, q.y - a.y - t * d.y));
    }
    return best;
}

TEST_F(Sweep, SharpCornersAreMitredUpToAStretchOfFourThenBevelled) {
    // Off-centre rectangle: 4 wide, 4 high, centroid 4 to the right of the path, reaching
    // sqrt(6² + 4²) from it.
    const tProfileArray profile = Outline({{2, 0, 0}, {6, 0, 0}, {6, 4, 0}, {2, 4, 0}});
    // About 7.21, so no point may lie more than about 28.8 from the path.
    const double reach = std::hypot(6, 4);
    // A first leg of 100 along X and a second of 80, turned left for positive degrees. 150° gives
    // a stretch of 3.86 and 152° one of 4.13, just either side of the limit.
    auto leg = [](double turnDeg) {
        const double t = turnDeg * kPi / 180;
        return std::vector<point>{{0, 0, 0}, {100, 0, 0}, {100 + 80 * std::cos(t), 80 * std::sin(t), 0}};
    };
    // (A stretch of 4 is reached at a turn of 151.04°.)
    const struct {
        std::string name;
        std::vector<point> stations;
        bool closed;
    } cases[] = {
        {"120° left, mitred", leg(120), false},
        {"150° right, mitred", leg(-150), false},
        {"152° left, bevelled", leg(152), false},
        {"170° right, bevelled", leg(-170), false},
        {"179.99° left, bevelled", leg(179.99), false},
        {"179.99° right, bevelled", leg(-179.99), false},
        {"two sharp corners", {{0, 0, 0}, {100, 0, 0}, {10, 5, 0}, {120, 12, 0}}, false},
        {"closed, sharp at the seam", {{0, 0, 0}, {200, 10, 0}, {200, -10, 0}, {0, 0, 0}}, true},
        {"closed, sharp inside", {{0, 0, 0}, {200, 0, 0}, {20, 10, 0}, {0, 60, 0}, {0, 0, 0}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outlines = {profile};
        Fresh();
        QelvanePath(PathRecord(entPln, c.stations, c.closed));
        const auto polys = Output();
        ASSERT_FALSE(polys.empty());
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        const double expected = CornerVolume(c.stations, c.closed, OutlineArea(profile), 4);
        // The small absolute part keeps a usable margin should the expected volume come near zero.
        EXPECT_NEAR(mesh::Volume(polys), expected, 1e-9 * std::fabs(expected) + 1e-9);
        // No spike: nothing lies further from the path than the limit's stretch of the section.
        for (const Polygon& p : polys)
            for (const point& q : p.pts) EXPECT_LE(PlanDistance(q, c.stations), 4 * reach + 1e-9);
    }
}

TEST_F(Sweep, ProfileWiderThanACornerAllowsIsSweptWithAWarningNamingTheCorner) {
    auto turn = [](double deg) {
        const double t = deg * kPi / 180;
        return std::vector<point>{{0, 0, 0}, {100, 0, 0}, {100 + 80 * std::cos(t), 80 * std::sin(t), 0}};
    };
    const struct {
        std::string name;
        tProfileArray profile;
        // A mitre shortens the inner side by half-width times tan(turn/2). At 150° a half-width of
        // 5 loses 18.7 of an 80 long leg, which fits. At 140° a half-width of 30 loses 82.4 of a
        // 60 long one, which does not.
        std::vector<point> stations;
        std::string corner;  // empty: no warning
    } cases[] = {
        {"narrow, square corner", Rectangle(10, 4), turn(90), ""},
        {"narrow, mitred 150°", Rectangle(10, 4), turn(150), ""},
        // Inner side 20 wide: each end of the 10-long middle segment loses 20·tan 45°.
        {"U-turn narrower than the section", Rectangle(40, 4), {{0, 0, 0}, {100, 0, 0}, {100, 10, 0}, {0, 10, 0}}, "100,0"},
        // A jog turns one way then the other: the middle segment is sheared, not shortened.
        {"jog shorter than the section", Rectangle(40, 4), {{0, 0, 0}, {100, 0, 0}, {100, 10, 0}, {200, 10, 0}}, ""},
        {"mitred 140°, inner side past the next segment", Rectangle(60, 4), {{0, 0, 0}, {100, 0, 0}, {100 + 60 * std::cos(140 * kPi / 180), 60 * std::sin(140 * kPi / 180), 0}}, "100,0"},
        // A bevelled corner overlaps as soon as the section reaches to its inner side ...
        {"bevelled, centred section", Rectangle(10, 4), turn(170), "100,0"},
        // ... and not while it keeps to the outer side (right of a left turn: profile X > 0).
        {"bevelled, section on the outer side", Outline({{1, 0, 0}, {5, 0, 0}, {5, 4, 0}, {1, 4, 0}}), turn(170), ""},
        {"bevelled the other way, outer side", Outline({{-5, 0, 0}, {-1, 0, 0}, {-1, 4, 0}, {-5, 4, 0}}), turn(-170), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outlines = {c.profile};
        warnings.texts.clear();
        // Must be emptied for each case, because a new warning does not replace text already on
        // the error line.
        host.menu().error.clear();
        Fresh();
        QelvanePath(PathRecord(entPln, c.stations));
        const auto polys = Output();
        EXPECT_FALSE(polys.empty());  // made all the same
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        if (c.corner.empty()) {
            EXPECT_TRUE(warnings.texts.empty()) << warnings.texts.front();
            EXPECT_EQ(host.menu().error, "");
            continue;
        }
        // The U-turn is too tight at both of its corners, yet one warning is expected, and it
        // names the first.
        ASSERT_EQ(warnings.texts.size(), 1u);
        const std::string text =
            "the profile is wider than the corner at " + c.corner + " allows; the sweep overlaps itself there";
        EXPECT_EQ(warnings.texts[0], text);
        EXPECT_EQ(host.menu().error, text);
    }
    // The error line keeps what is already there.
    outlines = {Rectangle(10, 4)};
    host.menu().error = "Earlier message";
    QelvanePath(PathRecord(entPln, turn(170)));
    EXPECT_EQ(host.menu().error, "Earlier message");
}

TEST_F(Sweep, DoubleBackWarnsOncePerRunAndAddsNothing) {
    outlines = {Rectangle(4, 4)};
    // An exact reversal of 180° is refused, whereas the 179.99° turns tested above are still swept
    // with a bevel.
    const EntPntArr back = PathRecord(entPln, {{0, 0, 0}, {100, 0, 0}, {0, 0, 0}});
    AnswerOK();
    QelvanePath(back);
    // The second call finds the notice already given, so it adds neither a box nor polygons.
    QelvanePath(back);
    EXPECT_TRUE(Output().empty());
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].text, "Paths that double back on themselves will not be processed");
    EXPECT_EQ(log.boxes[0].type, platform::MsgType::Warning);
    // A good path of the same run is still swept; the next run warns again.
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}));
    EXPECT_EQ(Output().size(), 6u);
    // Clearing the flag puts the state back as at the start of a run. The log is not cleared, so
    // the total then rises to two.
    S().doubleBackNoticed = false;
    AnswerOK();
    QelvanePath(back);
    EXPECT_EQ(log.boxes.size(), 2u);
}

TEST_F(Sweep, CapsOnlyUpTo256Points) {
    // Tests both sides of the limit: at 257 points the sides are still made but the ends stay
    // open.
    for (int m : {256, 257}) {
        SCOPED_TRACE(m);
        outlines = {RegularPolygon(m, 50)};
        Fresh();
        QelvanePath(PathRecord(entLin, {{0, 0, 0}, {100, 0, 0}}));
        const auto polys = Output();
        size_t caps = 0;
        // A cap is recognised by having as many points as the profile, which no side face comes
        // near.
        for (const Polygon& p : polys) caps += p.pts.size() == size_t(m);
        EXPECT_EQ(caps, m <= 256 ? 2u : 0u);
        EXPECT_EQ(polys.size() - caps, size_t(m));
        // An uncapped sweep has free edges at both ends, so the closed-surface check applies only
        // to the capped one.
        if (m <= 256) {
            EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        }
    }
}

TEST_F(Sweep, ProfileWithRepeatedLastPointIsSweptClosed) {
    tProfileArray o = Rectangle(6, 6);
    // Five points now, with the fifth on top of the first and the closed flag off. The sweep must
    // treat this as a closed square: 4 sides and 2 caps, with no zero-width fifth side.
    o.points.push_back(o.points.front());
    o.closed = false;
    outlines = {o};
    QelvanePath(PathRecord(entLin, {{0, 0, 0}, {50, 0, 0}}));
    const auto polys = Output();
    EXPECT_EQ(polys.size(), 6u);
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    EXPECT_NEAR(mesh::Volume(polys), 36 * 50, 1e-9);
}

}  // namespace
}  // namespace engine_test
