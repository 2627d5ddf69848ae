// The shape of the sweep measured from the polygons it adds: the section at every corner of
// a twisted path, repeated stations, plan length, sloped and closed paths, shells of round
// profiles, outward faces and the seam of a closed path whose end sections differ.
#include <cmath>
#include <string>

#include "engine_world.h"
#include "geometry/do_extrusion.h"
#include "geometry/process_profile.h"

namespace engine_test {
namespace {

using mesh::Polygon;

class SweepGeometry : public EngineWorld {};

point Unit(double a) { return point{std::cos(a), std::sin(a), 0}; }
point LeftOf(const point& d) { return point{-d.y, d.x, 0}; }
double PlanDir(const point& a, const point& b) { return std::atan2(b.y - a.y, b.x - a.x); }

// Distinct polygon corners lying on the vertical plane through `at` with plan normal n,
// within `reach` of `at`.
std::vector<point> CornersOnPlane(const std::vector<Polygon>& polys, const point& at, const point& n,
                                  double reach) {
    std::vector<point> out;
    for (const Polygon& p : polys)
        for (const point& q : p.pts) {
            const point d = mesh::Sub(q, at);
            if (std::fabs(d.x * n.x + d.y * n.y) > 1e-7 || std::hypot(d.x, d.y) > reach) continue;
            bool seen = false;
            for (const point& o : out) seen = seen || mesh::Length(mesh::Sub(o, q)) < 1e-7;
            if (!seen) out.push_back(q);
        }
    return out;
}

double Size(const Polygon& p) {
    const mesh::Box b = mesh::Bounds(p.pts);
    return mesh::Length(mesh::Sub(b.max, b.min));
}

struct TwistCase {
    std::string name;
    std::vector<point> stations;
    bool closed;
};

// Seen square to the segment that arrives at a corner, the section of a twisted sweep is the
// profile turned by the twist reached there: not sheared by the corner's mitre, and never
// turned half round where the heading crosses east.
TEST_F(SweepGeometry, TwistedSectionKeepsItsShapeAndTurnAtEveryCorner) {
    const std::vector<TwistCase> cases = {
        {"L corner", {{0, 0, 0}, {120, 0, 0}, {120, 90, 0}}, false},
        {"up-left then down-right", {{0, 0, 0}, {-40, 60, 0}, {60, 50, 0}}, false},
        {"closed polygon", {{0, 0, 0}, {100, 0, 0}, {130, 70, 0}, {0, 80, 0}, {0, 0, 0}}, true},
    };
    const std::vector<point> profile = {{1, -1, 0}, {5, -1, 0}, {5, 1, 0}, {2, 3, 0}};
    outlines = {Outline(profile)};
    S().twistType = 1;
    S().numTwists = 1;
    S().twistDivs = 16;
    S().twistClockwise = true;
    for (const TwistCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        QelvanePath(PathRecord(entPln, c.stations, c.closed));
        const auto polys = Output();
        ASSERT_FALSE(polys.empty());
        double total = 0;
        for (size_t i = 1; i < c.stations.size(); ++i) total += std::hypot(c.stations[i].x - c.stations[i - 1].x, c.stations[i].y - c.stations[i - 1].y);
        const size_t n = c.stations.size();
        double along = 0;
        for (size_t i = 0; i < n; ++i) {
            if (i > 0) along += std::hypot(c.stations[i].x - c.stations[i - 1].x, c.stations[i].y - c.stations[i - 1].y);
            if (c.closed && i == n - 1) continue;  // the repeated closing station
            const point& at = c.stations[i];
            const bool first = i == 0 && !c.closed, last = i == n - 1;
            const point& prev = i > 0 ? c.stations[i - 1] : c.stations[n - 2];
            const double in = PlanDir(prev, at);
            const double out = last ? in : PlanDir(at, c.stations[i + 1]);
            const double ref = first ? out : in;  // the segment the section is measured against
            double turn = std::remainder(out - in, 2 * kPi);
            const point normal = Unit(first || last ? ref : in + turn / 2);
            const double t = 2 * kPi * along / total;
            const auto section = CornersOnPlane(polys, at, normal, 20);
            EXPECT_EQ(section.size(), profile.size()) << "station " << i;
            for (const point& p : profile) {
                const double y = -p.x, z = p.y;  // the profile stands across the path
                const double ey = y * std::cos(t) - z * std::sin(t), ez = y * std::sin(t) + z * std::cos(t);
                bool found = false;
                for (const point& q : section) {
                    const point d = mesh::Sub(q, at);
                    const double my = mesh::Dot(d, LeftOf(Unit(ref))), mz = d.z;
                    found = found || (std::fabs(my - ey) < 1e-6 && std::fabs(mz - ez) < 1e-6);
                }
                EXPECT_TRUE(found) << "station " << i << " profile point " << p.x << "," << p.y;
            }
        }
    }
}

// A station given twice (a polyline vertex entered twice, a double click while tracing, a
// closing point clicked again) changes nothing: the sweep is the one without the repeat.
TEST_F(SweepGeometry, RepeatedStationsSweepAsIfGivenOnce) {
    const struct {
        const char* name;
        uint8_t kind;
        std::vector<point> repeated, clean;
        bool closed;
    } cases[] = {
        {"polyline vertex twice", entPln, {{0, 0, 0}, {80, 0, 0}, {80, 0, 0}, {80, 60, 0}},
         {{0, 0, 0}, {80, 0, 0}, {80, 60, 0}}, false},
        {"first point twice", entPln, {{0, 0, 0}, {0, 0, 0}, {80, 0, 0}, {80, 60, 0}},
         {{0, 0, 0}, {80, 0, 0}, {80, 60, 0}}, false},
        {"within the point tolerance", 0, {{0, 0, 0}, {80, 0, 0}, {80.000004, 0.000003, 0}, {80, 60, 0}},
         {{0, 0, 0}, {80, 0, 0}, {80, 60, 0}}, false},
        {"closing point clicked again", 0, {{0, 0, 0}, {80, 0, 0}, {80, 60, 0}, {0, 0, 0}, {0, 0, 0}},
         {{0, 0, 0}, {80, 0, 0}, {80, 60, 0}, {0, 0, 0}}, true},
    };
    outlines = {Rectangle(6, 4)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        QelvanePath(PathRecord(c.kind, c.clean, c.closed, 5, 5));
        const auto expected = Output();
        Fresh();
        QelvanePath(PathRecord(c.kind, c.repeated, c.closed, 5, 5));
        const auto got = Output();
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].pts.size(), expected[i].pts.size()) << i;
            for (size_t k = 0; k < got[i].pts.size(); ++k)
                EXPECT_LT(mesh::Length(mesh::Sub(got[i].pts[k], expected[i].pts[k])), 1e-5) << i << "/" << k;
        }
    }
    EXPECT_TRUE(log.boxes.empty());  // no double-back notice
}

// A line keeps its base and height in its two z values; its length along the path is the
// plan length, so a twist of one turn per 100 ends square with the start.
TEST_F(SweepGeometry, LineLengthIsMeasuredInPlan) {
    outlines = {Outline({{1, -1, 0}, {5, -1, 0}, {5, 1, 0}, {2, 3, 0}})};
    S().twistType = 2;
    S().twistDis = 100;
    S().twistDivs = 8;
    S().twistClockwise = true;
    EntPntArr line = PathRecord(entLin, {{0, 0, 0}, {100, 0, 60}}, false, 0, 60);
    QelvanePath(line);
    const auto polys = Output();
    const auto start = CornersOnPlane(polys, {0, 0, 0}, {1, 0, 0}, 20);
    const auto end = CornersOnPlane(polys, {100, 0, 0}, {1, 0, 0}, 20);
    ASSERT_EQ(start.size(), 4u);
    ASSERT_EQ(end.size(), 4u);
    for (const point& p : start) {
        bool found = false;
        for (const point& q : end) found = found || (std::fabs(q.y - p.y) < 1e-9 && std::fabs(q.z - p.z) < 1e-9);
        EXPECT_TRUE(found) << p.y << "," << p.z;
    }
}

// Slopes: a closed path at one level closes at its closing corner; a sloped path round a
// corner has no warped quad (a quad that cannot be flat is two triangles).
TEST_F(SweepGeometry, SlopedSweepsAreClosedAndFlatFaced) {
    const struct {
        const char* name;
        std::vector<point> stations;
        bool closed;
        double zb, zh;
        double length;  // of the path's centre line
    } cases[] = {
        {"closed square at one level", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, true, 20, 20, 400},
        {"L rising 30 over 240", {{0, 0, 0}, {120, 0, 0}, {120, 120, 0}}, false, 0, 30, 0},
        {"closed rising", {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, true, 0, 40, 0},
    };
    outlines = {Rectangle(8, 6)};
    for (uint8_t flags : {zSlopeBaseToHeight, zSlopeHeightToBase}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (flags == zSlopeBaseToHeight ? " up" : " down"));
            S().zFlags = flags;
            Fresh();
            QelvanePath(PathRecord(entPln, c.stations, c.closed, c.zb, c.zh));
            const auto polys = Output();
            EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
            EXPECT_GT(mesh::Volume(polys), 0);
            if (c.length > 0) {
                EXPECT_NEAR(mesh::Volume(polys), 48 * c.length, 1e-7);
            }
            for (const Polygon& p : polys) EXPECT_LE(mesh::OutOfPlane(p), 1e-6 * Size(p));
        }
    }
}

// The shell of an entity circle or ellipse profile: no face without area, and a closed
// ring-shaped sweep.
TEST_F(SweepGeometry, ShellOfRoundEntityProfileHasNoEmptyFaces) {
    const struct {
        const char* name;
        uint8_t kind;
    } cases[] = {{"circle", entCrc}, {"ellipse", entEll}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entity e;
        ent_init(e, c.kind);
        if (c.kind == entCrc) {
            e.circle.crccent = {0, 0, 0};
            e.circle.crcrad = 5;
            e.circle.crcbang = 0;
            e.circle.crceang = 2 * kPi;
        } else {
            e.ellipse.ellcent = {0, 0, 0};
            e.ellipse.ellrad = {6, 3, 0};
            e.ellipse.ellbang = 0;
            e.ellipse.elleang = 2 * kPi;
        }
        ent_add(e);
        tProfile item{};
        item.ProfileType = p_entity;
        item.adr = e.addr;
        profiles = {item};
        S().shellThickness = 1;
        BuildProfileOutlines(true);
        ASSERT_EQ(outlines.size(), 1u);
        Fresh();
        QelvanePath(PathRecord(entLin, {{0, 0, 0}, {50, 0, 0}}));
        const auto polys = Output();
        for (const Polygon& p : polys) EXPECT_GT(mesh::Length(mesh::AreaVector(p)), 1e-9);
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        const double area = std::fabs(OutlineArea(outlines[0]));
        EXPECT_NEAR(mesh::Volume(polys), area * 50, 1e-7 * area * 50);
    }
}

// Every closed surface the sweep adds faces outward in the drawing: posts, the height rail
// of a frame, and sections drawn clockwise.
TEST_F(SweepGeometry, ClosedSurfacesFaceOutward) {
    const tProfileArray clockwise = Outline({{-3, 2, 0}, {3, 2, 0}, {3, -2, 0}, {-3, -2, 0}});
    const struct {
        const char* name;
        tProfileArray profile;
        uint8_t flags;
        std::vector<point> stations;
        bool closed;
        double zb, zh;
        double volume;
    } cases[] = {
        {"posts at the corners", Rectangle(6, 4), zVerticals,
         {{0, 0, 0}, {80, 0, 0}, {80, 50, 0}, {0, 50, 0}, {0, 0, 0}}, true, 10, 70, 4 * 24 * 60},
        {"posts at open ends", Rectangle(6, 4), zVerticals, {{0, 0, 0}, {80, 0, 0}}, false, 0, 30, 2 * 24 * 30},
        {"posts running downwards", Rectangle(6, 4), zVerticals, {{0, 0, 0}, {80, 0, 0}}, false, 30, 0, 2 * 24 * 30},
        {"frame of rails and posts", Rectangle(6, 4), zAtBase | zAtHeight | zVerticals, {{0, 0, 0}, {100, 0, 0}},
         false, 0, 60, 0},
        {"height rail with posts", Rectangle(6, 4), zAtHeight | zVerticals, {{0, 0, 0}, {100, 0, 0}}, false, 0, 60, 0},
        {"clockwise section", clockwise, zAtBase, {{0, 0, 0}, {100, 0, 0}}, false, 0, 0, 24 * 100},
        {"clockwise section, closed path", clockwise, zAtBase,
         {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, true, 0, 0, 24 * 400},
        {"clockwise section, posts", clockwise, zVerticals, {{0, 0, 0}, {80, 0, 0}}, false, 0, 30, 2 * 24 * 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        outlines = {c.profile};
        S().zFlags = c.flags;
        Fresh();
        QelvanePath(PathRecord(entPln, c.stations, c.closed, c.zb, c.zh));
        const auto polys = Output();
        ASSERT_FALSE(polys.empty());
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        EXPECT_GT(mesh::Volume(polys), 0);
        if (c.volume > 0) {
            EXPECT_NEAR(mesh::Volume(polys), c.volume, 1e-7 * c.volume);
        }
    }
}

// A closed path whose end sections differ (enlargement, a twist that is not whole turns)
// is capped at its seam like an open path's ends, so the surface stays closed; without
// caps the seam stays open, as an open path's ends do.
TEST_F(SweepGeometry, SeamOfClosedPathWithDifferentEndsIsCapped) {
    std::vector<point> ring;
    for (int k = 0; k <= 36; ++k) ring.push_back({100 * std::cos(2 * kPi * k / 36), 100 * std::sin(2 * kPi * k / 36), 0});
    ring.back() = ring.front();
    const std::vector<point> square = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    const struct {
        const char* name;
        uint8_t kind;
        std::vector<point> stations;
        double enlEnd;
        double turns;
    } cases[] = {
        {"circle, half size at the end", entCrc, ring, 0.5, 0},
        {"polygon, double size at the end", entPln, square, 2, 0},
        {"circle, quarter turn", entCrc, ring, 1, 0.25},
        {"polygon, one and a half turns", entPln, square, 1, 1.5},
    };
    outlines = {Outline({{1, -1, 0}, {5, -1, 0}, {5, 1, 0}, {2, 3, 0}})};
    for (const auto& c : cases) {
        for (bool caps : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (caps ? ", caps" : ", no caps"));
            S().capEnds = caps;
            S().enlEnd = c.enlEnd;
            S().twistType = c.turns > 0 ? 1 : 0;
            S().numTwists = c.turns;
            S().twistClockwise = true;
            Fresh();
            QelvanePath(PathRecord(c.kind, c.stations, true));
            const auto polys = Output();
            const mesh::EdgeReport r = mesh::CheckEdges(polys);
            if (caps) {
                EXPECT_TRUE(r.oriented());
                EXPECT_GT(mesh::Volume(polys), 0);
            } else {
                EXPECT_EQ(r.open, 2 * 4);  // the two sections at the seam, left open
                EXPECT_EQ(r.misoriented, 0);
            }
        }
    }
    // Whole turns and no enlargement: the ends meet and the seam is not capped.
    S().capEnds = true;
    S().enlEnd = 1;
    S().twistType = 1;
    S().numTwists = 2;
    Fresh();
    QelvanePath(PathRecord(entPln, square, true));
    const auto polys = Output();
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    const point seamNormal = Unit(-kPi / 4);
    for (const Polygon& p : polys) {
        bool onSeam = true;
        for (const point& q : p.pts) onSeam = onSeam && std::fabs(mesh::Dot(q, seamNormal)) < 1e-7;
        EXPECT_FALSE(onSeam);
    }
}

// A shelled rectangle is a hollow tube: walls facing the cavity, caps as rings, the volume
// that of the wall alone, with the wall inside the rectangle or (negative) outside it.
TEST_F(SweepGeometry, ShelledRectangleIsAHollowTube) {
    const double w = 8, h = 5, L = 100;
    tProfile item{};
    item.ProfileType = p_rectangle;
    item.width = w;
    item.height = h;
    item.rportion = complete;
    profiles = {item};
    const struct {
        const char* name;
        std::vector<point> stations;
        bool closed;
        double length;  // the wall's length along the path (a closed square: the mid line)
    } paths[] = {
        {"straight", {{0, 0, 0}, {L, 0, 0}}, false, L},
        {"closed square", {{0, 0, 0}, {L, 0, 0}, {L, L, 0}, {0, L, 0}, {0, 0, 0}}, true, 4 * L},
    };
    for (double t : {0.8, -0.8}) {
        S().shellThickness = t;
        BuildProfileOutlines(true);
        if (t < 0)  // as the run does for a wall outside the outline
            for (tProfileArray& o : outlines) ReverseOutline(o.points);
        const double outer = t > 0 ? w * h : (w - 2 * t) * (h - 2 * t);
        const double inner = t > 0 ? (w - 2 * t) * (h - 2 * t) : w * h;
        for (const auto& c : paths) {
            SCOPED_TRACE(std::string(c.name) + (t > 0 ? ", inside" : ", outside"));
            Fresh();
            QelvanePath(PathRecord(entLin, c.stations, c.closed));
            const auto polys = Output();
            EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
            // The profile is centred on the path, so a mitred square keeps the mid line's length.
            const double want = (outer - inner) * c.length;
            EXPECT_NEAR(mesh::Volume(polys), want, 1e-9 * want);
        }
    }
}

// A twist one way and the other way are mirror images: the same volume, every face
// outward, the faces of one the mirror image of the other's; and the warped sides come close
// to the section's area × length.
TEST_F(SweepGeometry, OppositeTwistsGiveMirrorImageSolids) {
    const double L = 360;
    S().twistType = 1;
    S().numTwists = 1;
    struct Case {
        const char* name;
        std::vector<tProfileArray> profile;
        int divisions;
        double within;  // of area × length
        bool symmetric; // the outline is its own mirror image across the path
    };
    // A square shell as the profile menu builds it: one outline, the inner ring run back.
    tProfile item{};
    item.ProfileType = p_rectangle;
    item.width = item.height = 10;
    item.rportion = complete;
    profiles = {item};
    S().shellThickness = 1;
    BuildProfileOutlines(true);
    const tProfileArray shell = outlines.at(0);
    // The shorter diagonal bulges the sides out between stations: the error falls with the
    // square of the divisions.
    const Case cases[] = {
        {"2:1 rectangle, 6 divisions", {Rectangle(20, 10)}, 6, 0.35, true},
        {"2:1 rectangle, 12 divisions", {Rectangle(20, 10)}, 12, 0.2, true},
        {"2:1 rectangle, 36 divisions", {Rectangle(20, 10)}, 36, 0.08, true},
        {"square, 36 divisions", {Rectangle(10, 10)}, 36, 0.06, true},
        {"square shell, 6 divisions", {shell}, 6, 0.5, false},
        {"square shell, 12 divisions", {shell}, 12, 0.25, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outlines = c.profile;
        double area = 0;
        for (const tProfileArray& o : outlines) area += OutlineArea(o);
        S().twistDivs = c.divisions;
        std::vector<Polygon> solid[2];
        for (int way = 0; way < 2; ++way) {
            S().twistClockwise = way == 0;
            Fresh();
            QelvanePath(PathRecord(entLin, {{0, 0, 0}, {L, 0, 0}}));
            solid[way] = Output();
            EXPECT_TRUE(mesh::CheckEdges(solid[way]).oriented());
            EXPECT_NEAR(mesh::Volume(solid[way]), area * L, c.within * area * L);
        }
        EXPECT_NEAR(mesh::Volume(solid[0]), mesh::Volume(solid[1]), 1e-9 * area * L);
        // Mirrored across the path's vertical plane (y = 0 here). The shell's outline is not
        // its own mirror image (its two rings join at one corner), so only its volume compares.
        if (c.symmetric) {
            EXPECT_TRUE(mesh::SamePolygons(mesh::MirroredInY(solid[0]), solid[1]));
        }
    }
}

// Enlarged to nothing at the end, the sweep ends in a point (both axes) or a line (one
// axis): triangles where corners meet, no face with a repeated corner, no cap without area,
// and a closed solid facing outward — a cone's or a wedge's volume on a straight path.
TEST_F(SweepGeometry, TaperToNothingEndsInTrianglesAndStaysClosed) {
    const tProfileArray notched =
        Outline({{-4, -3, 0}, {5, -3, 0}, {5, 4, 0}, {1, 4, 0}, {0, 1, 0}, {-1, 4, 0}, {-4, 4, 0}});
    const struct {
        const char* name;
        tProfileArray profile;
    } profilesTable[] = {{"rectangle", Rectangle(8, 5)}, {"12-gon", RegularPolygon(12, 4)}, {"notched", notched}};
    const struct {
        const char* name;
        std::vector<point> stations;
        double straight;
    } pathsTable[] = {{"straight", {{0, 0, 0}, {90, 0, 0}}, 90}, {"turned", {{0, 0, 0}, {90, 0, 0}, {90, 70, 0}}, 0}};
    S().enlStart = 1;
    S().enlEnd = 0;
    for (uint8_t axes : {0, 1, 2})
        for (const auto& pr : profilesTable)
            for (const auto& pa : pathsTable) {
                SCOPED_TRACE(std::string(pr.name) + ", " + pa.name + ", axes " + std::to_string(axes));
                S().enlAxes = axes;
                outlines = {pr.profile};
                Fresh();
                QelvanePath(PathRecord(entLin, pa.stations));
                const auto polys = Output();
                for (const Polygon& p : polys) {
                    EXPECT_FALSE(mesh::RepeatedCorner(p, 1e-7)) << p.pts.size() << " corners";
                    EXPECT_GT(mesh::Length(mesh::AreaVector(p)), 1e-6);
                }
                const mesh::EdgeReport r = mesh::CheckEdges(polys);
                EXPECT_EQ(r.open, 0);
                EXPECT_EQ(r.misoriented, 0);
                // Flattened across, the notch's two walls meet on the line: pinched, not torn.
                const bool pinches = std::string(pr.name) == "notched" && axes == 1;
                EXPECT_EQ(r.overused, pinches ? r.pinched : 0);
                const double area = std::fabs(OutlineArea(pr.profile));
                // Both axes: a cone (area × length / 3); one axis: a wedge (/ 2), whose sides are
                // flat only for the rectangle.
                if (pa.straight > 0 && (axes == 0 || std::string(pr.name) == "rectangle")) {
                    const double want = area * pa.straight / (axes == 0 ? 3 : 2);
                    EXPECT_NEAR(mesh::Volume(polys), want, 1e-9 * want);
                } else {
                    EXPECT_GT(mesh::Volume(polys), 0);
                }
            }
}

}  // namespace
}  // namespace engine_test
