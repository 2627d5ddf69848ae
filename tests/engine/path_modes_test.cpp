// Sweeps that follow a path's own heights: Follow Z (plumb sections at each station's
// height), 3D Path (sections square to the path, rotation-minimising frames, bisecting
// mitres), posts on a stair, the same output as Z-Base on a level path, and the error line.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine_world.h"
#include "geometry/do_extrusion.h"
#include "geometry/sweep_3d.h"
#include "host/host.h"

namespace engine_test {
namespace {

using mesh::Polygon;
using mesh::Sub;
using mesh::Dot;
using mesh::Length;

class PathModes : public EngineWorld {
protected:
    std::vector<Polygon> SweepWith(uint8_t mode, const EntPntArr& rec, uint8_t flags = 0) {
        S().zPathMode = mode;
        S().zFlags = flags;
        Fresh();
        QelvanePath(rec);
        return Output();
    }
};

double Length3D(const std::vector<point>& pts) {
    double l = 0;
    for (size_t k = 1; k < pts.size(); ++k) l += Length(Sub(pts[k], pts[k - 1]));
    return l;
}
double PlanRun(const std::vector<point>& pts) {
    double l = 0;
    for (size_t k = 1; k < pts.size(); ++k) l += std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y);
    return l;
}
point Unit(const point& a) {
    const double l = Length(a);
    return point{a.x / l, a.y / l, a.z / l};
}

// Every distinct corner of the polygons.
std::vector<point> Corners(const std::vector<Polygon>& polys) {
    std::vector<point> out;
    for (const Polygon& p : polys)
        for (const point& q : p.pts) {
            bool seen = false;
            for (const point& o : out) seen = seen || Length(Sub(o, q)) < 1e-7;
            if (!seen) out.push_back(q);
        }
    return out;
}

// The corners lying in the plane through `at` with normal `n`, within `reach` of `at`.
std::vector<point> InPlane(const std::vector<point>& corners, const point& at, const point& n, double reach) {
    std::vector<point> out;
    for (const point& c : corners)
        if (std::fabs(Dot(Sub(c, at), n)) < 1e-7 && Length(Sub(c, at)) < reach) out.push_back(c);
    return out;
}

// A stair handrail path: a flight along x, a landing, and a flight along y (an L in plan).
const std::vector<point> kLStair = {{0, 0, 0}, {3000, 0, 1500}, {3900, 0, 1500}, {3900, 900, 1500},
                                    {3900, 3900, 3000}};

std::vector<point> Helix(int turns, int perTurn, double radius, double pitch) {
    std::vector<point> pts;
    for (int k = 0; k <= turns * perTurn; ++k) {
        const double a = 2 * kPi * k / perTurn;
        pts.push_back({radius * std::cos(a), radius * std::sin(a), pitch * k / perTurn});
    }
    return pts;
}

TEST_F(PathModes, FollowZSectionsArePlumbCopiesOfTheProfileAtEachStationsHeight) {
    // Straight in plan: a flight, a landing and a steeper flight along x.
    const std::vector<point> flight = {{0, 0, 0}, {2000, 0, 1000}, {2600, 0, 1000}, {3600, 0, 1800}};
    const tProfileArray profile = Outline({{-20, 0, 0}, {20, 0, 0}, {25, 40, 0}, {0, 60, 0}, {-25, 40, 0}});
    outlines = {profile};
    const double zb = 850;
    const auto polys = SweepWith(zpFollowZ, PathRecord(entPln, flight, false, zb, zb));
    ASSERT_FALSE(polys.empty());
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    // A shear in the vertical plane keeps the volume: area × plan length.
    const double expected = OutlineArea(profile) * PlanRun(flight);
    EXPECT_NEAR(mesh::Volume(polys), expected, 1e-9 * expected);
    const auto corners = Corners(polys);
    for (const point& st : flight) {
        SCOPED_TRACE(st.x);
        const auto section = InPlane(corners, point{st.x, st.y, zb + st.z}, {1, 0, 0}, 200);
        ASSERT_EQ(section.size(), profile.points.size());
        for (const tProfileArrayItem& it : profile.points) {
            // The profile's x runs across the path (to the right of travel), its y up.
            const point want{st.x, -it.p.x, zb + st.z + it.p.y};
            EXPECT_TRUE(std::any_of(section.begin(), section.end(),
                                    [&](const point& c) { return Length(Sub(c, want)) < 1e-7; }));
        }
    }
}

TEST_F(PathModes, FollowZOnAnLStairIsClosedWithBisectedPlumbCorners) {
    outlines = {Rectangle(50, 40)};
    const auto polys = SweepWith(zpFollowZ, PathRecord(entPln, kLStair, false, 875, 875));
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    const auto box = mesh::Bounds(polys);
    EXPECT_NEAR(box.min.z, 875 - 20, 1e-9);
    EXPECT_NEAR(box.max.z, 875 + 3000 + 20, 1e-9);
    // At the landing's far corner the section stands in the plan bisector, at the landing's height.
    const auto corners = Corners(polys);
    const point corner{3900, 0, 2375};
    const auto section = InPlane(corners, corner, Unit({1, 1, 0}), 100);
    ASSERT_EQ(section.size(), 4u);
    for (const point& c : section) {
        EXPECT_NEAR(std::fabs(c.z - corner.z), 20, 1e-9);
        EXPECT_NEAR(std::hypot(c.x - corner.x, c.y - corner.y), 25 * std::sqrt(2.0), 1e-9);
    }
}

TEST_F(PathModes, LevelPathsGiveExactlyWhatZBaseGives) {
    struct Case {
        const char* name;
        uint8_t kind;
        std::vector<point> stations;
        bool closed;
        uint8_t twist;
    };
    const std::vector<Case> cases = {
        {"open polyline", entPln, {{0, 0, 40}, {100, 0, 40}, {100, 80, 40}}, false, 0},
        {"closed square", entPln, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, true, 0},
        {"twisted line", entLin, {{0, 0, 0}, {300, 50, 0}}, false, 1},
        {"traced path", 0, {{0, 0, 0}, {100, 0, 0}, {50, 60, 0}}, false, 0},
    };
    outlines = {Rectangle(20, 10), RegularPolygon(5, 3)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S().twistType = c.twist;
        S().numTwists = 1.5;
        const EntPntArr rec = PathRecord(c.kind, c.stations, c.closed, 30, 30);
        const auto base = SweepWith(zpNone, rec, zAtBase);
        ASSERT_FALSE(base.empty());
        for (uint8_t mode : {zpFollowZ, zp3DPath}) {
            const auto same = SweepWith(mode, rec);
            ASSERT_EQ(same.size(), base.size()) << int(mode);
            for (size_t k = 0; k < base.size(); ++k) {
                ASSERT_EQ(same[k].pts.size(), base[k].pts.size());
                for (size_t j = 0; j < base[k].pts.size(); ++j) {
                    EXPECT_EQ(same[k].pts[j].x, base[k].pts[j].x);
                    EXPECT_EQ(same[k].pts[j].y, base[k].pts[j].y);
                    EXPECT_EQ(same[k].pts[j].z, base[k].pts[j].z);
                }
                EXPECT_EQ(same[k].edges, base[k].edges);
            }
        }
    }
}

// For an open 3D path with the profile's centroid on it: closed, outward, the volume exactly
// area × 3D length, every face flat with its long edges along its segment (the frame does not
// turn along a segment), and each station's section in its mitre plane, congruent to the
// profile once projected square to the path.
void CheckOpen3D(const std::vector<Polygon>& polys, const std::vector<point>& path, const tProfileArray& profile,
                 double zb) {
    ASSERT_FALSE(polys.empty());
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    const double expected = OutlineArea(profile) * Length3D(path);
    EXPECT_NEAR(mesh::Volume(polys), expected, 1e-9 * expected);
    for (const Polygon& p : polys) EXPECT_LT(mesh::OutOfPlane(p), 1e-7);
    std::vector<double> radii;
    for (const tProfileArrayItem& it : profile.points) radii.push_back(std::hypot(it.p.x, it.p.y));
    std::sort(radii.begin(), radii.end());
    const auto corners = Corners(polys);
    const size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const point at{path[i].x, path[i].y, path[i].z + zb};
        const point tIn = Unit(Sub(path[i > 0 ? i : 1], path[i > 0 ? i - 1 : 0]));
        const point tOut = Unit(Sub(path[i + 1 < n ? i + 1 : i], path[i + 1 < n ? i : i - 1]));
        const point plane = Unit(point{tIn.x + tOut.x, tIn.y + tOut.y, tIn.z + tOut.z});
        const auto section = InPlane(corners, at, plane, 3 * radii.back());
        ASSERT_EQ(section.size(), radii.size());
        std::vector<double> got;
        for (const point& c : section) {
            const point d = Sub(c, at);
            const double along = Dot(d, tIn);
            got.push_back(Length(Sub(d, point{tIn.x * along, tIn.y * along, tIn.z * along})));
        }
        std::sort(got.begin(), got.end());
        for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], radii[k], 1e-7);
    }
}

TEST_F(PathModes, ThreeDPathSectionsStandSquareToThePathAndKeepTheVolume) {
    struct Case {
        const char* name;
        std::vector<point> path;
    };
    const std::vector<Case> cases = {
        {"ramp", {{0, 0, 0}, {1000, 500, 300}}},
        {"L stair with landing", kLStair},
        {"bend up and over", {{0, 0, 0}, {500, 0, 0}, {800, 0, 400}, {800, 600, 700}, {200, 900, 700}}},
        {"helix of three turns", Helix(3, 24, 600, 1000)},
        {"vertical riser", {{0, 0, 0}, {300, 0, 0}, {300, 0, 300}, {600, 0, 300}}},
    };
    const std::vector<tProfileArray> profiles = {Rectangle(60, 40), RegularPolygon(12, 25)};
    for (const Case& c : cases)
        for (const tProfileArray& profile : profiles) {
            SCOPED_TRACE(c.name + std::string(" ") + std::to_string(profile.points.size()));
            outlines = {profile};
            CheckOpen3D(SweepWith(zp3DPath, PathRecord(entPln, c.path, false, 100, 100)), c.path, profile, 100);
        }
}

TEST_F(PathModes, RotationMinimisingFramesTurnNoMoreThanTheBend) {
    const std::vector<std::vector<point>> paths = {kLStair, Helix(2, 12, 500, 800),
                                                   {{0, 0, 0}, {0, 0, 500}, {300, 0, 800}, {300, 400, 800}}};
    for (const auto& path : paths) {
        std::vector<SegmentFrame> f;
        ASSERT_TRUE(SegmentFrames(path, f));
        ASSERT_EQ(f.size(), path.size() - 1);
        for (size_t s = 0; s < f.size(); ++s) {
            EXPECT_NEAR(Dot(f[s].travel, Unit(Sub(path[s + 1], path[s]))), 1, 1e-12);
            EXPECT_NEAR(Dot(f[s].across, f[s].travel), 0, 1e-12);
            EXPECT_NEAR(Dot(f[s].up, f[s].travel), 0, 1e-12);
            EXPECT_NEAR(Dot(f[s].up, f[s].across), 0, 1e-12);
            const point right = mesh::Cross(f[s].up, f[s].travel);
            EXPECT_NEAR(Length(Sub(right, f[s].across)), 0, 1e-12);
            if (s == 0) continue;
            const double bend = std::acos(std::clamp(Dot(f[s - 1].travel, f[s].travel), -1.0, 1.0));
            const double turnA = std::acos(std::clamp(Dot(f[s - 1].across, f[s].across), -1.0, 1.0));
            const double turnU = std::acos(std::clamp(Dot(f[s - 1].up, f[s].up), -1.0, 1.0));
            EXPECT_LE(turnA, bend + 1e-9);
            EXPECT_LE(turnU, bend + 1e-9);
        }
        // The first frame's up is the drawing's up made square to the first segment.
        const point t = f[0].travel;
        if (std::hypot(t.x, t.y) > 1e-9) {
            EXPECT_NEAR(f[0].up.z, std::hypot(t.x, t.y), 1e-12);
        }
    }
}

TEST_F(PathModes, ClosedThreeDLoopMeetsAtItsSeamWithinAFewPerCent) {
    // A square in plan whose corners rise unevenly, closed in 3D.
    const std::vector<point> loop = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 600}, {0, 1000, 300}, {0, 0, 0}};
    std::vector<SegmentFrame> f;
    ASSERT_TRUE(SegmentFrames(loop, f));
    EXPECT_GT(std::fabs(SeamTurn(f)), 1e-3);  // the frames do come back turned
    const tProfileArray profile = Rectangle(60, 40);
    outlines = {profile};
    const auto polys = SweepWith(zp3DPath, PathRecord(entPln, loop, true, 0, 0));
    const auto edges = mesh::CheckEdges(polys);
    EXPECT_TRUE(edges.oriented()) << edges.open << " " << edges.misoriented;
    const double expected = OutlineArea(profile) * Length3D(loop);
    EXPECT_NEAR(mesh::Volume(polys), expected, 0.03 * expected);
    // No caps: every polygon is a face between two stations.
    for (const Polygon& p : polys) EXPECT_LE(p.pts.size(), 4u);
}

TEST_F(PathModes, HelixEndingAboveItsStartIsOpenAndCapped) {
    const auto helix = Helix(1, 36, 500, 300);  // the last station lies above the first in plan
    outlines = {Rectangle(40, 40)};
    S().capEnds = true;
    const auto polys = SweepWith(zp3DPath, PathRecord(entPln, helix, true, 0, 0));
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    EXPECT_NEAR(mesh::Volume(polys), 1600 * Length3D(helix), 1e-9 * 1600 * Length3D(helix));
}

// Distance from q to the polyline, in space or (plumb sections) in plan.
double DistanceToPath(const point& q, const std::vector<point>& path, bool inPlan) {
    double best = 1e300;
    for (size_t k = 1; k < path.size(); ++k) {
        point a = path[k - 1], b = path[k], p = q;
        if (inPlan) a.z = b.z = p.z = 0;
        const point ab = Sub(b, a);
        const double t = std::clamp(Dot(Sub(p, a), ab) / Dot(ab, ab), 0.0, 1.0);
        best = std::min(best, Length(Sub(p, point{a.x + t * ab.x, a.y + t * ab.y, a.z + t * ab.z})));
    }
    return best;
}

// Corners sharper than the mitre limit (a stretch of 4, a turn of about 151 degrees), in
// space for 3D Path and in plan for Follow Z: the corner is bevelled, so nothing reaches out
// further than the limit's stretch of the section, the surface stays closed and outward, at
// a 3D corner both square sections stand whole (square to the incoming and to the outgoing
// segment), and the centred section, reaching to the corner's inner side, gives the overlap
// warning naming the corner.
TEST_F(PathModes, CornersPastTheMitreLimitAreBevelledAndWarn) {
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<point> path;
        bool closed;
        int sharp;           // the station of the corner past the limit (0: the seam)
        const char* corner;  // the warning's corner
        bool twisted = false;
    };
    const std::vector<Case> cases = {
        {"3D hairpin in a vertical plane", zp3DPath, {{0, 0, 0}, {1000, 0, 300}, {0, 0, 400}}, false, 1, "1000,0"},
        {"3D hairpin across", zp3DPath, {{0, 0, 0}, {1000, 100, 400}, {60, 180, 100}, {60, 800, 300}}, false, 1,
         "1000,100"},
        {"closed 3D loop sharp at its seam", zp3DPath,
         {{0, 0, 0}, {2000, 0, 300}, {2000, 300, 600}, {0, 0, 0}}, true, 0, "0,0"},
        {"Follow Z hairpin in plan", zpFollowZ, {{0, 0, 0}, {1000, 0, 300}, {0, 60, 600}}, false, 1, "1000,0"},
        // Twisted, the pivot of the bevel turns with the section.
        {"twisted 3D hairpin", zp3DPath, {{0, 0, 0}, {1000, 100, 400}, {60, 180, 100}}, false, 1, "1000,100", true},
        {"twisted closed 3D loop", zp3DPath, {{0, 0, 0}, {2000, 0, 300}, {2000, 300, 600}, {0, 0, 0}}, true, 0, "0,0",
         true},
    };
    const tProfileArray profile = Rectangle(40, 30);
    const double reach = std::hypot(20.0, 15.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t n = c.path.size();
        const int in = c.sharp == 0 ? static_cast<int>(n) - 2 : c.sharp - 1;
        const int out = c.sharp == 0 ? 0 : c.sharp;
        point tIn = Unit(Sub(c.path[in + 1], c.path[in])), tOut = Unit(Sub(c.path[out + 1], c.path[out]));
        if (c.mode == zpFollowZ) tIn = Unit({tIn.x, tIn.y, 0}), tOut = Unit({tOut.x, tOut.y, 0});
        ASSERT_LT(Dot(tIn, tOut), 2 / 16.0 - 1) << "the corner is past the limit";
        outlines = {profile};
        S().capEnds = true;
        S().twistType = c.twisted ? 1 : 0;
        S().numTwists = 0.35;
        warnings.texts.clear();
        const auto polys = SweepWith(c.mode, PathRecord(entPln, c.path, c.closed, 0, 0));
        ASSERT_FALSE(polys.empty());
        const auto edges = mesh::CheckEdges(polys);
        EXPECT_TRUE(edges.oriented()) << edges.open << " open, " << edges.misoriented << " misoriented";
        EXPECT_GT(mesh::Volume(polys), 0);
        for (const Polygon& p : polys)
            for (const point& q : p.pts) ASSERT_LE(DistanceToPath(q, c.path, c.mode == zpFollowZ), 4 * reach + 1e-7);
        if (c.mode == zp3DPath) {
            const auto corners = Corners(polys);
            for (const bool outgoing : {false, true}) {
                const auto section = InPlane(corners, c.path[c.sharp], outgoing ? tOut : tIn, 2 * reach);
                // A twisted loop's seam holds its first section and, turned apart, its last.
                const long whole = c.closed && c.twisted && outgoing ? 8 : 4;
                EXPECT_EQ(std::count_if(section.begin(), section.end(),
                                        [&](const point& q) { return std::fabs(Length(Sub(q, c.path[c.sharp])) - reach) < 1e-7; }),
                          whole);
                for (const point& q : section) EXPECT_LE(Length(Sub(q, c.path[c.sharp])), reach + 1e-7);
            }
        }
        ASSERT_EQ(warnings.texts.size(), 1u);
        EXPECT_EQ(warnings.texts[0], std::string("the profile is wider than the corner at ") + c.corner +
                                         " allows; the sweep overlaps itself there");
    }
}

// A section wider than a helix's curve reaches back past its own segments on the inner side:
// swept all the same, with the warning; a section inside the curve gives none.
TEST_F(PathModes, SectionWiderThanAHelixCurveWarns) {
    const auto helix = Helix(2, 24, 300, 400);
    struct Case {
        const char* name;
        tProfileArray profile;
        bool warns;
    };
    const std::vector<Case> cases = {{"inside the curve", Rectangle(200, 60), false},
                                     {"wider than the curve", Rectangle(900, 60), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outlines = {c.profile};
        warnings.texts.clear();
        const auto polys = SweepWith(zp3DPath, PathRecord(entPln, helix, false, 0, 0));
        EXPECT_FALSE(polys.empty());
        EXPECT_EQ(!warnings.texts.empty(), c.warns) << (warnings.texts.empty() ? "" : warnings.texts[0]);
        if (c.warns) {
            EXPECT_NE(warnings.texts[0].find("the sweep overlaps itself"), std::string::npos);
        }
    }
}

TEST_F(PathModes, FollowZPostsStandOnEachStationsOwnHeight) {
    outlines = {Rectangle(40, 40)};
    const std::vector<point> stair = {{0, 0, 0}, {1000, 0, 500}, {2000, 0, 1000}, {2000, 1000, 1500}};
    const auto polys = SweepWith(zpFollowZ, PathRecord(entPln, stair, false, 0, 900), zVerticals);
    ASSERT_FALSE(polys.empty());
    EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
    EXPECT_NEAR(mesh::Volume(polys), 4 * 1600 * 900.0, 1e-6);
    for (const point& st : stair) {
        std::vector<point> near;
        for (const Polygon& p : polys)
            for (const point& q : p.pts)
                if (std::hypot(q.x - st.x, q.y - st.y) < 40) near.push_back(q);
        ASSERT_FALSE(near.empty());
        const auto box = mesh::Bounds(near);
        EXPECT_NEAR(box.min.z, st.z, 1e-9);
        EXPECT_NEAR(box.max.z, st.z + 900, 1e-9);
    }
}

// A traced path's points carry the heights they were typed with, as a polyline's vertices do:
// under Follow Z and 3D Path it sweeps exactly as the polyline through the same points. It has
// one level and so no post height: with Verticals it is swept along all the same, as on a
// flat path. At Z-Base its heights play no part.
TEST_F(PathModes, TracedHeightsSweepAsAPolylineThroughThePoints) {
    outlines = {Rectangle(40, 30)};
    S().capEnds = true;
    const std::vector<point> climb = {{0, 0, 0}, {1000, 0, 400}, {1000, 800, 900}, {300, 1200, 1100}};
    std::vector<point> level = climb;
    for (point& p : level) p.z = 0;
    struct Case {
        const char* name;
        uint8_t mode, flags;
        EntPntArr reference;
    };
    const std::vector<Case> cases = {
        {"Follow Z", zpFollowZ, 0, PathRecord(entPln, climb, false, 120, 120)},
        {"Follow Z with Verticals", zpFollowZ, zVerticals, PathRecord(entPln, climb, false, 120, 120)},
        {"3D Path", zp3DPath, 0, PathRecord(entPln, climb, false, 120, 120)},
        {"Z-Base", zpNone, zAtBase, PathRecord(0, level, false, 120, 120)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto want = SweepWith(c.mode, c.reference, c.reference.enttyp == 0 ? c.flags : 0);
        const auto got = SweepWith(c.mode, PathRecord(0, climb, false, 120, 120), c.flags);
        ASSERT_FALSE(want.empty());
        EXPECT_TRUE(mesh::SamePolygons(want, got));
        EXPECT_TRUE(mesh::CheckEdges(got).oriented());
    }
}

TEST_F(PathModes, PathsAnOptionCannotSweepSayWhyAndAddNothing) {
    outlines = {Rectangle(20, 20)};
    struct Case {
        const char* name;
        uint8_t mode, flags;
        EntPntArr rec;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"3D path doubling back", zp3DPath, 0,
         PathRecord(entPln, {{0, 0, 0}, {100, 0, 100}, {50, 0, 50}}), "doubles back"},
        {"verticals on a 3D line", zpNone, zVerticals, PathRecord(entLn3, {{0, 0, 0}, {100, 0, 0}}),
         "Verticals are not made"},
        {"follow Z posts on a 3D polygon", zpFollowZ, zVerticals,
         PathRecord(entPly, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 0, 0}}, true), "Verticals are not made"},
        // Steep in space, but back along itself in plan, where Follow Z places its sections.
        {"follow Z doubling back in plan", zpFollowZ, 0, PathRecord(entPln, {{0, 0, 0}, {100, 0, 50}, {50, 0, 300}}),
         "doubles back on itself in plan"},
        {"follow Z posts doubling back in plan", zpFollowZ, zVerticals,
         PathRecord(entPln, {{0, 0, 0}, {100, 0, 50}, {50, 0, 300}}, false, 0, 100), "doubles back on itself in plan"},
        {"follow Z on a vertical 3D line", zpFollowZ, 0, PathRecord(entLn3, {{0, 0, 0}, {0, 0, 500}}), "no length in plan"},
        {"follow Z on a riser of a polyline", zpFollowZ, 0, PathRecord(entPln, {{5, 5, 0}, {5, 5, 200}, {5, 5, 400}}),
         "no length in plan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wrterr("", 0);
        S().doubleBackNoticed = false;
        op.clearPending();
        AnswerOK();  // the doubling back's notice, where it comes
        EXPECT_TRUE(SweepWith(c.mode, c.rec, c.flags).empty());
        EXPECT_NE(host.menu().error.find(c.says), std::string::npos) << host.menu().error;
    }
    op.clearPending();
}

}  // namespace
}  // namespace engine_test
