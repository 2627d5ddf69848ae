// Properties of every sweep the macro makes, over its path kinds, closed profiles and
// options: a table that meets each path kind with each option, and seeded random cases.
// Checks on the polygons added to the drawing: closed and facing outward when caps are on,
// no face without area or with a repeated corner, no face out of plane, area × length for
// straight sweeps (for a shelled rectangle, outer less inner area, from its parameters), and
// a twist the other way giving the mirror image on a straight line.
// QELVANE_SWEEP_CASES sets the number of random cases (default 300), QELVANE_SWEEP_SEED
// the seed.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "engine_world.h"
#include "geometry/do_extrusion.h"
#include "geometry/ent_to_pnt_arr.h"
#include "geometry/offset.h"
#include "geometry/path.h"
#include "geometry/process_profile.h"
#include "geometry/util.h"
#include "support/add_entity.h"

namespace engine_test {
namespace {

using mesh::Polygon;

enum PathKind {
    kLine, kArc, kCircle, kEllipse, kBulgePolyline, kClosedPolyline, kCurve, kLine3D, kArc3D, kPolygon3D,
    kSlab, kBlock, kCylinder, kCone, kTraced, kPathKinds
};
const char* const kPathNames[] = {"line", "arc", "circle", "ellipse", "bulge polyline", "closed polyline",
                                  "curve", "3D line", "3D arc", "3D polygon", "slab", "block",
                                  "cylinder", "cone", "traced path with offsets"};

enum ProfileKind { kRectangle, kRound, kNotchedPolygon, kProfileKinds };
const char* const kProfileNames[] = {"rectangle", "circle", "notched polygon"};

struct Options {
    std::string name;
    uint8_t zFlags = zAtBase;
    bool caps = true;
    uint8_t twistType = 0;
    double turns = 0, twistDis = 0;
    bool clockwise = true;
    double enlEnd = 1;
    uint8_t enlAxes = 0;
    double shell = 0;
    uint8_t mods = 0;
    bool verticalEnds = false;
};

std::vector<Options> OptionTable() {
    std::vector<Options> t;
    auto add = [&](const char* name, auto set) {
        Options o;
        o.name = name;
        set(o);
        t.push_back(o);
    };
    add("z-base", [](Options&) {});
    add("caps off", [](Options& o) { o.caps = false; });
    add("twist by turns", [](Options& o) { o.twistType = 1, o.turns = 1.25; });
    add("twist by length", [](Options& o) { o.twistType = 2, o.twistDis = 70, o.clockwise = false; });
    add("end enlargement", [](Options& o) { o.enlEnd = 1.6; });
    add("enlargement across only", [](Options& o) { o.enlEnd = 0.6, o.enlAxes = 1; });
    add("enlargement up only", [](Options& o) { o.enlEnd = 1.4, o.enlAxes = 2; });
    add("shell", [](Options& o) { o.shell = 0.8; });
    add("shell outside", [](Options& o) { o.shell = -0.8; });
    add("mirrored and turned", [](Options& o) { o.mods = modHorizMirror | modRotate90; });
    add("mirrored twice", [](Options& o) { o.mods = modHorizMirror | modVertMirror | modRotate180; });
    add("z-height", [](Options& o) { o.zFlags = zAtHeight; });
    add("z-base and z-height", [](Options& o) { o.zFlags = zAtBase | zAtHeight; });
    add("mid z", [](Options& o) { o.zFlags = zMid; });
    add("base plus", [](Options& o) { o.zFlags = zBasePlus; });
    add("slope up", [](Options& o) { o.zFlags = zSlopeBaseToHeight; });
    add("slope down, vertical ends", [](Options& o) { o.zFlags = zSlopeHeightToBase, o.verticalEnds = true; });
    add("verticals only", [](Options& o) { o.zFlags = zVerticals; });
    add("verticals with height", [](Options& o) { o.zFlags = zVerticals | zAtHeight; });
    add("frame of rails and posts", [](Options& o) { o.zFlags = zVerticals | zAtBase | zAtHeight; });
    return t;
}

double Rand(std::mt19937& g, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); }

class SweepProperties : public EngineWorld {
protected:
    void SetUp() override {
        EngineWorld::SetUp();
        S().tracePicks = &picks;
        S().tracePnts = &tracePnts;
        S().pth3DDivs = 24;
        S().zBasePlusDis = 3;
    }

    entity Polyline(const std::vector<point>& vs, const std::vector<double>& bulges, bool closed, double zb, double zh) {
        entity e = AddEntity(entPln, [&](entity& p) {
            p.polyline.plnclose = closed;
            p.polyline.plbase = zb;
            p.polyline.plnhite = zh;
        });
        for (size_t k = 0; k < vs.size(); ++k) {
            polyvert pv{};
            polyvert_init(pv);
            pv.pnt = vs[k];
            pv.bulge = k < bulges.size() ? bulges[k] : 0;
            pv.shape = pv.bulge != 0 ? 1 : 0;
            polyvert_add(pv, e);
        }
        ent_get(e, e.addr);
        return e;
    }

    // A tilted placement for the 3D kinds.
    static modmat Tilt(std::mt19937& g) {
        modmat m;
        setrotate(m, Rand(g, -1, 1), 0);
        catrotate(m, Rand(g, -3, 3), 2);
        cattrans(m, Rand(g, -50, 50), Rand(g, -50, 50), Rand(g, 0, 30));
        return m;
    }

    // The path records of one path kind, as the run makes them; `straight` gets the length of
    // a single straight segment (0 otherwise).
    std::vector<EntPntArr> MakePath(PathKind kind, std::mt19937& g, double& straight) {
        straight = 0;
        const double zb = std::round(Rand(g, -10, 10)), zh = zb + std::round(Rand(g, 20, 60));
        const double r = Rand(g, 40, 90);
        const double a0 = Rand(g, 0, 2 * kPi);
        std::vector<EntPntArr> paths;
        entity e{};
        switch (kind) {
            case kLine: {
                const double len = Rand(g, 60, 200);
                const point a{Rand(g, -50, 50), Rand(g, -50, 50), zb};
                e = AddEntity(entLin, [&](entity& x) {
                    x.line.linpt1 = a;
                    x.line.linpt2 = point{a.x + len * std::cos(a0), a.y + len * std::sin(a0), zh};
                });
                straight = len;
                break;
            }
            case kArc:
                e = AddEntity(entArc, [&](entity& x) { x.arc = {{5, -3, 0}, r, a0, a0 + Rand(g, 1, 4.5), zb, zh}; });
                break;
            case kCircle:
                e = AddEntity(entCrc, [&](entity& x) { x.circle = {{-7, 4, 0}, r, 0, 2 * kPi, zb, zh}; });
                break;
            case kEllipse:
                e = AddEntity(entEll, [&](entity& x) {
                    x.ellipse.ellcent = {3, 3, 0};
                    x.ellipse.ellrad = {r, r * Rand(g, 0.6, 0.9), 0};
                    x.ellipse.ellbang = 0;
                    x.ellipse.elleang = 2 * kPi;
                    x.ellipse.ellang = a0;
                    x.ellipse.ellBase = zb;
                    x.ellipse.ellHite = zh;
                });
                break;
            case kBulgePolyline:
                e = Polyline({{0, 0, 0}, {100, 0, 0}, {100 + Rand(g, 10, 60), Rand(g, 50, 100), 0}, {0, 160, 0}},
                             {0, Rand(g, -0.4, 0.4), 0}, false, zb, zh);
                break;
            case kClosedPolyline:
                e = Polyline({{0, 0, 0}, {120, 0, 0}, {Rand(g, 100, 160), Rand(g, 70, 110), 0}, {60, 60, 0},
                              {0, Rand(g, 80, 120), 0}},
                             {}, true, zb, zh);
                break;
            case kCurve:
                e = AddEntity(entBez, [&](entity& x) {
                    x.bezier.beznpnt = 4;
                    const point c[] = {{0, 0, 0}, {40, Rand(g, 60, 100), 0}, {120, Rand(g, 60, 100), 0}, {170, 0, 0}};
                    for (int i = 1; i <= 4; ++i) x.bezier.bezpnt[i] = c[i - 1];
                    x.bezier.bezbase = zb;
                    x.bezier.bezhite = zh;
                });
                break;
            case kLine3D: {
                const double len = Rand(g, 60, 200);
                const point a{Rand(g, -50, 50), Rand(g, -50, 50), Rand(g, -20, 20)};
                const point d{std::cos(a0), std::sin(a0), Rand(g, -1, 1)};
                const double k = len / mesh::Length(d);
                e = AddEntity(entLn3, [&](entity& x) {
                    x.line3d.ln3pt1 = a;
                    x.line3d.ln3pt2 = point{a.x + d.x * k, a.y + d.y * k, a.z + d.z * k};
                });
                straight = len;
                break;
            }
            case kArc3D:
                e = AddEntity(entAr3, [&](entity& x) {
                    x.arc3d = {24, r, a0, a0 + Rand(g, 1, 4.5)};
                    x.Matrix = Tilt(g);
                });
                break;
            case kPolygon3D:
            case kSlab: {
                const modmat m = Tilt(g);
                const std::vector<point> flat = {{0, 0, 0}, {Rand(g, 80, 140), 0, 0}, {Rand(g, 90, 150), Rand(g, 60, 110), 0},
                                                 {Rand(g, 20, 60), Rand(g, 40, 70), 0}, {0, Rand(g, 70, 120), 0}};
                e = AddEntity(kind == kSlab ? entSlb : entPly, [&](entity& x) {
                    point* pts = kind == kSlab ? x.slab.slbpnt : x.polygon.plypnt;
                    bool* isln = kind == kSlab ? x.slab.slbisln : x.polygon.plyisln;
                    (kind == kSlab ? x.slab.slbnpnt : x.polygon.plynpnt) = 5;
                    for (int i = 1; i <= 5; ++i) pts[i] = Transformed(flat[i - 1], m), isln[i] = true;
                    if (kind == kSlab) x.slab.slbthick = Transformed(point{0, 0, Rand(g, 20, 40)}, m);
                });
                break;
            }
            case kBlock: {
                const modmat m = Tilt(g);
                e = AddEntity(entBlk, [&](entity& x) {
                    x.block.blkpnt[1] = Transformed(point{0, 0, 0}, m);
                    x.block.blkpnt[2] = Transformed(point{Rand(g, 80, 140), 0, 0}, m);
                    x.block.blkpnt[3] = Transformed(point{Rand(g, -20, 20), Rand(g, 80, 140), 0}, m);
                    x.block.blkpnt[4] = Transformed(point{0, 0, Rand(g, 20, 50)}, m);
                });
                break;
            }
            case kCylinder:
                e = AddEntity(entCyl, [&](entity& x) {
                    x.cylinder = {24, r, Rand(g, 20, 60), 0, 2 * kPi, true};
                    x.Matrix = Tilt(g);
                });
                break;
            case kCone:
                e = AddEntity(entCon, [&](entity& x) {
                    x.cone = {24, r, {Rand(g, -10, 10), Rand(g, -10, 10), Rand(g, 30, 80)}, 0, 2 * kPi, true};
                    x.Matrix = Tilt(g);
                });
                break;
            case kTraced: {
                picks.clear();
                const double ofs = std::round(Rand(g, -3, 3));
                const std::vector<Point2D> pts = {{0, 0}, {120, 0}, {Rand(g, 130, 180), Rand(g, 60, 120)}, {20, 100}};
                for (const Point2D& p : pts) picks.push_back(TracePntsTyp{p, ofs});
                const bool closed = g() % 2 == 0;
                if (closed) picks.push_back(TracePntsTyp{pts[0], ofs});
                S().traceClosed = 0;
                OffsetTracedPath();
                EntPntArr rec;
                rec.enttyp = 0;
                rec.zb = rec.zh = zb;
                setident(rec.Matrix);
                for (const point& p : tracePnts) rec.Pnts.push_back(PointRec{{p.x, p.y, zb}, 0});
                if (S().traceClosed != 0) rec.Pnts.push_back(rec.Pnts.front());
                rec.closed = S().traceClosed != 0;
                rec.visible.assign(rec.Pnts.size(), true);
                paths.push_back(rec);
                return paths;
            }
            default:
                break;
        }
        EntityToPointArrays(e, paths);
        JoinPathArrays(paths);
        return paths;
    }

    void SetProfile(ProfileKind kind, const Options& o) {
        profiles.clear();
        tProfile p{};
        switch (kind) {
            case kRectangle:
                p.ProfileType = p_rectangle;
                p.width = 8;
                p.height = 5;
                p.rportion = complete;
                break;
            case kRound:
                p.ProfileType = p_circle;
                p.radius = 4;
                p.cportion = complete;
                break;
            default: {
                // A polygon entity with a notch cut into one side, off the reference point.
                entity e = AddEntity(entPly, [](entity& x) {
                    const point c[] = {{-4, -3, 0}, {5, -3, 0}, {5, 4, 0}, {1, 4, 0}, {0, 1, 0}, {-1, 4, 0}, {-4, 4, 0}};
                    x.polygon.plynpnt = 7;
                    for (int i = 1; i <= 7; ++i) x.polygon.plypnt[i] = c[i - 1], x.polygon.plyisln[i] = true;
                });
                p.ProfileType = p_entity;
                p.adr = e.addr;
                break;
            }
        }
        profiles.push_back(p);
        S().profile.mods = o.mods;
        S().shellThickness = o.shell;
        BuildProfileOutlines(true);
        if (o.shell < -1e-12)  // as the run does for a wall outside the outline
            for (tProfileArray& a : outlines) ReverseOutline(a.points);
    }

    // The section's area from the profile's own parameters where they give it: a rectangle
    // 8 × 5, whole or shelled; else the built outlines' area.
    double SectionArea(ProfileKind kind, const Options& o) const {
        if (kind == kRectangle) {
            const double w = 8, h = 5, t = o.shell;
            if (t > 0) return w * h - (w - 2 * t) * (h - 2 * t);
            if (t < 0) return (w - 2 * t) * (h - 2 * t) - w * h;
            return w * h;
        }
        double area = 0;
        for (const tProfileArray& a : outlines) area += std::fabs(OutlineArea(a));
        return area;
    }

    void Apply(const Options& o) {
        S().zFlags = o.zFlags;
        S().capEnds = o.caps;
        S().twistType = o.twistType;
        S().numTwists = o.turns;
        S().twistDis = o.twistDis;
        S().twistClockwise = o.clockwise;
        S().enlStart = 1;
        S().enlEnd = o.enlEnd;
        S().enlAxes = o.enlAxes;
        S().verticalEnds = o.verticalEnds;
    }

    // Sweeps one case and checks what it added.
    void Check(PathKind kind, ProfileKind profile, const Options& o, std::mt19937& g) {
        std::ostringstream name;
        name << kPathNames[kind] << " / " << kProfileNames[profile] << " / " << o.name;
        SCOPED_TRACE(name.str());
        Apply(o);
        SetProfile(profile, o);
        ASSERT_FALSE(outlines.empty());
        double straight = 0;
        const std::vector<EntPntArr> paths = MakePath(kind, g, straight);
        Fresh();
        for (const EntPntArr& p : paths) QelvanePath(p);
        const auto polys = Output();
        // Nothing by design: 3D lines, arcs and polygons have no posts; a cone has no height
        // sweep (its top is a point) and no slope.
        const bool nothing = ((kind == kLine3D || kind == kArc3D || kind == kPolygon3D) && o.zFlags == zVerticals) ||
                             (kind == kCone && (o.zFlags & (zAtBase | zMid | zBasePlus)) == 0 && o.zFlags != zVerticals);
        ASSERT_EQ(polys.empty(), nothing);
        if (nothing) return;

        for (const Polygon& p : polys) {
            const mesh::Box b = mesh::Bounds(p.pts);
            const double size = mesh::Length(mesh::Sub(b.max, b.min));
            EXPECT_GT(mesh::Length(mesh::AreaVector(p)), 1e-9 * size * size) << "a face without area";
            // (A shell's cap is a ring cut open at one corner: its cut runs there and back.)
            if (p.pts.size() <= 4) EXPECT_FALSE(mesh::RepeatedCorner(p, 1e-9 * size)) << "a face with a repeated corner";
            EXPECT_LE(mesh::OutOfPlane(p), 1e-6 * size) << "a face out of plane";
        }
        // Not closed by design: the posts of a cone all lean to its apex, where their tops
        // meet one another.
        if (kind == kCone && o.zFlags == zVerticals) return;
        const mesh::EdgeReport r = mesh::CheckEdges(polys, 1e-6);
        EXPECT_EQ(r.overused, 0);
        EXPECT_EQ(r.misoriented, 0);
        if (!o.caps) return;  // not closed by design: the ends of an open path stay open
        EXPECT_TRUE(r.closed()) << r.open << " edges used once";
        const double volume = mesh::Volume(polys);
        EXPECT_GT(volume, 0) << "faces turned inward";
        const bool plainSweep = o.zFlags == zAtBase || o.zFlags == zAtHeight || o.zFlags == zMid || o.zFlags == zBasePlus;
        if (straight > 0 && plainSweep && o.twistType == 0 && o.enlEnd == 1) {
            const double area = SectionArea(profile, o);
            EXPECT_NEAR(volume, area * straight, 1e-6 * area * straight) << "area × length";
        }
        // The profiles of the table are their own mirror images across the path (the notched
        // one is not): twisted the other way along a line, the solid is the mirror image.
        if (kind == kLine && profile != kNotchedPolygon && o.twistType != 0 && o.shell == 0 &&
            o.zFlags != zVerticals && paths.size() == 1) {
            S().twistClockwise = !o.clockwise;
            Fresh();
            QelvanePath(paths[0]);
            const auto other = Output();
            S().twistClockwise = o.clockwise;
            const point a = paths[0].Pnts.front().p, b = paths[0].Pnts.back().p;
            EXPECT_NEAR(mesh::Volume(other), volume, 1e-9 * std::fabs(volume)) << "opposite twist";
            EXPECT_TRUE(mesh::SamePolygons(mesh::MirroredAcross(polys, a, mesh::Sub(b, a)), other))
                << "opposite twist is not the mirror image";
        }
    }

    std::vector<TracePntsTyp> picks;
    std::vector<point> tracePnts;
};

// The signed plan turns (left positive) at the corners of a closed level path whose first
// point is repeated last: corners 1 .. n-2, then the seam.
std::vector<double> Turns(const std::vector<point>& pts) {
    const size_t n = pts.size();
    auto heading = [&](size_t a, size_t b) { return std::atan2(pts[b].y - pts[a].y, pts[b].x - pts[a].x); };
    std::vector<double> t;
    for (size_t k = 1; k + 1 < n; ++k) t.push_back(std::remainder(heading(k, k + 1) - heading(k - 1, k), 2 * kPi));
    t.push_back(std::remainder(heading(0, 1) - heading(n - 2, 0), 2 * kPi));
    return t;
}

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Every path kind meets every option once, the profiles taken in turn.
TEST_F(SweepProperties, EveryPathKindWithEveryOption) {
    const std::vector<Options> table = OptionTable();
    std::mt19937 g(7);
    int turn = 0;
    for (int kind = 0; kind < kPathKinds; ++kind)
        for (const Options& o : table) Check(PathKind(kind), ProfileKind(turn++ % kProfileKinds), o, g);
}

// Random paths, profiles and option mixes from a fixed seed.
TEST_F(SweepProperties, RandomCases) {
    const long cases = EnvNumber("QELVANE_SWEEP_CASES", 300);
    std::mt19937 g(static_cast<uint32_t>(EnvNumber("QELVANE_SWEEP_SEED", 20261215)));
    const std::vector<Options> table = OptionTable();
    for (long c = 0; c < cases; ++c) {
        // Mix two rows of the table: the Z options of one with the other's twist, enlargement,
        // shell, mirrors and caps.
        const Options& a = table[g() % table.size()];
        Options o = table[g() % table.size()];
        o.name = "random " + std::to_string(c) + ": " + o.name + " + " + a.name;
        o.zFlags = a.zFlags;
        o.verticalEnds = a.verticalEnds;
        if (g() % 3 == 0) o.enlEnd = Rand(g, 0.5, 2);
        if (g() % 3 == 0 && o.twistType == 0) o.twistType = 1, o.turns = Rand(g, 0.1, 2.5);
        Check(PathKind(g() % kPathKinds), ProfileKind(g() % kProfileKinds), o, g);
    }
}

// A random level closed polygon about the origin (corners at sorted angles, radii 60 to
// 200), every turn below the mitre limit (stretch 4, about 151°).
std::vector<point> RandomClosedPath(std::mt19937& g) {
    for (;;) {
        const int n = 3 + static_cast<int>(g() % 6);
        std::vector<double> angles;
        for (int k = 0; k < n; ++k) angles.push_back(Rand(g, 0, 2 * kPi));
        std::sort(angles.begin(), angles.end());
        std::vector<point> pts;
        for (double a : angles) {
            const double r = Rand(g, 60, 200);
            pts.push_back({r * std::cos(a), r * std::sin(a), 0});
        }
        pts.push_back(pts.front());
        bool gentle = true;
        for (double t : Turns(pts)) gentle = gentle && 1 / std::cos(t / 2) < 3.9;
        if (gentle) return pts;
    }
}

// Random closed polygons swept with a random convex profile set off across the path: the
// enclosed volume against area × (length − 2·y·Σ tan(turn/2)), y the profile centroid's
// offset to the left of the path, turns signed (left positive). Where the profile's inner
// side is wider than a segment allows — the shortening of its two ends, y_side·tan(turn/2)
// at each, exceeds its length — the run must warn; elsewhere no two faces may cross.
TEST_F(SweepProperties, MitredClosedPathsKeepTheirVolumeAndWarnWhereTheyOverlap) {
    const long cases = EnvNumber("QELVANE_SWEEP_CASES", 300) / 3;
    std::mt19937 g(static_cast<uint32_t>(EnvNumber("QELVANE_SWEEP_SEED", 20261215)) + 22);
    int overlapping = 0, clear = 0;
    for (long c = 0; c < cases; ++c) {
        const std::vector<point> path = RandomClosedPath(g);
        const int sides = 3 + static_cast<int>(g() % 6);
        const double radius = Rand(g, 1, 25), offset = Rand(g, -20, 20);
        tProfileArray profile = RegularPolygon(sides, radius);
        for (auto& it : profile.points) it.p.x += offset;  // profile X runs to the path's right
        outlines = {profile};
        S().zFlags = zAtBase;
        S().capEnds = true;
        SCOPED_TRACE("closed path case " + std::to_string(c));

        const std::vector<double> turn = Turns(path);  // at corners 1 .. n-1, then the seam (0)
        const size_t n = path.size();  // the first corner repeated last
        auto turnAt = [&](size_t k) { return turn[k == 0 || k == n - 1 ? n - 2 : k - 1]; };
        double length = 0, tanSum = 0;
        for (size_t k = 1; k < n; ++k) length += mesh::Length(mesh::Sub(path[k], path[k - 1]));
        for (double t : turn) tanSum += std::tan(t / 2);
        const double area = std::fabs(OutlineArea(profile));
        const double yLeft = -offset;
        const double expected = area * (length - 2 * yLeft * tanSum);

        // Left offsets of the profile: from -(offset + radius) to -(offset - radius).
        double leftMin = 1e300, leftMax = -1e300;
        for (const auto& it : profile.points) leftMin = std::min(leftMin, -it.p.x), leftMax = std::max(leftMax, -it.p.x);
        bool overlapExpected = false;
        for (size_t k = 1; k < n; ++k) {
            const double len = mesh::Length(mesh::Sub(path[k], path[k - 1]));
            const double shrink = std::tan(turnAt(k - 1) / 2) + std::tan(turnAt(k) / 2);
            for (double y : {leftMin, leftMax}) overlapExpected = overlapExpected || len - y * shrink < -1e-9 * len;
        }

        warnings.texts.clear();
        Fresh();
        QelvanePath(PathRecord(entPln, path, true));
        const auto polys = Output();
        ASSERT_FALSE(polys.empty());
        EXPECT_TRUE(mesh::CheckEdges(polys).oriented());
        EXPECT_NEAR(mesh::Volume(polys), expected, 1e-9 * area * length) << "area × (length − 2·y·Σ tan(turn/2))";
        EXPECT_EQ(!warnings.texts.empty(), overlapExpected) << (warnings.texts.empty() ? "" : warnings.texts[0]);
        if (overlapExpected) {
            ++overlapping;
        } else {
            ++clear;
            const mesh::Crossing x = mesh::FirstCrossing(polys);
            EXPECT_EQ(x.first, -1) << "faces " << x.first << " and " << x.second << " cross";
        }
    }
    // The generator reaches both kinds of case.
    if (cases >= 50) {
        EXPECT_GT(overlapping, 0);
        EXPECT_GT(clear, 0);
    }
}

}  // namespace
}  // namespace engine_test
