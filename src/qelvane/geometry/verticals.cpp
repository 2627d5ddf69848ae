// Posts of the Verticals-only mode.
#include "geometry/verticals.h"

#include <cmath>
#include <numbers>

#include "geometry/path_heights.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

constexpr double kPi = std::numbers::pi;

bool isRound(uint8_t kind) {
    return kind == entCrc || kind == entArc || kind == entCyl || kind == entCon || kind == entTrn;
}

// The path's second-rail point of station i when it stands off the station in plan.
const point* offsetRail(const SweepPath& path, int i) {
    if (i >= static_cast<int>(path.Pnts2.size())) return nullptr;
    const point& r = path.Pnts2[i];
    return PointsEqual2D(r, path.stations[i].p) ? nullptr : &r;
}

struct Factors {
    double x = 1, y = 1;
};

Factors axisFactors(double f) {
    const uint8_t axes = ms().enlAxes;
    Factors r;
    if (axes == 0 || axes == 1) r.x = f;
    if (axes == 0 || axes == 2) r.y = f;
    return r;
}

// One level of a post: where the section stands and how it is enlarged there.
struct PostLevel {
    point at;
    double z;
    Factors f;
};

}  // namespace

double PostDirection(const SweepPath& path, int i) {
    const auto& st = path.stations;
    const int n = static_cast<int>(st.size());
    const point& p = st[i].p;
    if (isRound(path.enttyp)) {
        const point* r = offsetRail(path, i);
        const point& c = r ? *r : path.Cntr2;
        return angle(c, p) + kPi / 2;
    }
    if (path.enttyp == entBlk) {
        if (const point* r = offsetRail(path, i)) return angle(*r, p) + kPi / 2;
    }
    if (!path.closed && i == 0) return angle(st[1].p, st[0].p);
    if (!path.closed && i == n - 1) return angle(st[n - 1].p, st[n - 2].p);
    const point& prev = i == 0 ? st[n - 2].p : st[i - 1].p;
    const point& next = st[i + 1].p;
    const double a = angle(p, prev);
    const double b = angle(next, p);
    double dir = a + (b - a) / 2;
    angnormalize(dir);
    point unit, q;
    cylind_cart(1, dir, 0, unit);
    addpnt(p, unit, q);
    if (crossz(prev, p, q) < 0) dir += kPi;
    return dir;
}

bool PostQualifies(const SweepPath& path, int i) {
    const int n = static_cast<int>(path.stations.size());
    if (i == n - 1 && path.closed) return false;  // the repeated closing station
    if (RealEqual(path.zStart, path.zEnd)) return false;
    return SegmentVisible(path, i) || JoinsPrevious(path, i);
}

void VerticalPosts(const SweepPath& path, const PreparedOutline& outline,
                   const std::vector<EnlStation>& bands, SurfaceWork& w) {
    const MacroState& m0 = ms();
    const int n = static_cast<int>(path.stations.size());
    const int m = static_cast<int>(outline.points.size());
    if (n < 2 || m < 2) return;
    const int edges = outline.closed ? m : m - 1;
    const bool banded = bands.size() >= 2;
    const bool caps = m0.capEnds && m <= maxpoly;
    const bool mirrored = MirroredPlacement(path);
    std::vector<PostLevel> levels;
    std::vector<std::vector<point>> rings, mapped;
    // The cap records are made once: every post rewrites their count and points, and
    // nothing else in them changes from post to post.
    entity& bottom = w.caps[0];
    entity& topCap = w.caps[1];
    if (caps) {
        ent_init(bottom, entPly);
        ent_init(topCap, entPly);
    }

    for (int i = 0; i < n; ++i) {
        if (!PostQualifies(path, i)) continue;
        const point& st = path.stations[i].p;
        // The outline is laid flat and turned to the post's direction.
        SectionPlacement s;
        s.tilt = kPi / 2;
        s.dir = PostDirection(path, i) + kPi / 2;
        const point* rail = offsetRail(path, i);
        if ((path.enttyp == entCon || path.enttyp == entTrn) && rail) {
            // The post leans along the surface line; stretch the section across so its
            // thickness square to the lean is the profile's.
            const double lean = std::atan2(path.zh - path.zb, std::hypot(rail->x - st.x, rail->y - st.y));
            s.rise = 1 / std::sin(lean);
        }

        levels.clear();
        const double rise = StationLevel(path, i) - path.zb;  // a post stands on its station's own height
        if (banded) {
            for (const EnlStation& b : bands)
                levels.push_back(PostLevel{st, path.zb + rise + b.pos, axisFactors(b.factor)});
        } else {
            point top = st;
            if (i < static_cast<int>(path.Pnts2.size())) top = path.Pnts2[i];
            else if (path.enttyp == entCon) top = path.Cntr2;
            levels.push_back(PostLevel{st, path.zb + rise, axisFactors(m0.enlStart)});
            levels.push_back(PostLevel{top, path.zh + rise, axisFactors(m0.enlEnd)});
        }
        rings.resize(levels.size());
        mapped.resize(levels.size());
        const modmat flat = SectionFrame(s);
        for (size_t j = 0; j < levels.size(); ++j) {
            const modmat frame = Enlarged(flat, levels[j].f.x, levels[j].f.y);
            rings[j].resize(m);
            mapped[j].resize(m);
            for (int k = 0; k < m; ++k) {
                rings[j][k] = PlaceSectionPoint(levels[j].at, levels[j].z, outline.points[k], frame);
                mapped[j][k] = MapToDrawing(path, rings[j][k]);
            }
        }
        const PostLevel& lo = levels.front();
        const PostLevel& hi = levels.back();
        const point up{hi.at.x - lo.at.x, hi.at.y - lo.at.y, hi.z - lo.z};
        const point a = AreaVector(rings.front());
        const bool inward = (a.x * up.x + a.y * up.y + a.z * up.z > 0) != mirrored;

        for (size_t j = 0; j + 1 < levels.size(); ++j) {
            for (int k = 0; k < edges; ++k) {
                if (!outline.visible[k]) continue;
                const int k1 = k + 1 < m ? k + 1 : 0;
                AddFace(w.face, mapped[j][k], mapped[j + 1][k], mapped[j + 1][k1], mapped[j][k1], inward);
            }
        }

        if (caps) {
            bottom.polygon.plynpnt = topCap.polygon.plynpnt = m;
            for (int k = 0; k < m; ++k) {
                bottom.polygon.plypnt[k + 1] = rings.front()[k];
                topCap.polygon.plypnt[k + 1] = rings.back()[k];
            }
            EmitCap(bottom, path, point{-up.x, -up.y, -up.z});
            EmitCap(topCap, path, up);
        }
    }
}
