// Posts of the Verticals-only mode.
#include "geometry/verticals.h"

#include <cmath>
#include <numbers>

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

// Band form: the transformed point's X takes the Y factor and its Y the X factor; Z drops.
point bandCorner(const point& st, double z, const point& t, const Factors& f) {
    return point{st.x + t.x * f.y, st.y + t.y * f.x, z};
}

point plainCorner(const point& base, double z, const point& t, const Factors& f) {
    return point{base.x + t.x * f.x, base.y + t.y * f.y, z + t.z * f.y};
}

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
    std::vector<point> T(m);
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
        modmat frame;
        setident(frame);
        const point* rail = offsetRail(path, i);
        if ((path.enttyp == entCon || path.enttyp == entTrn) && rail) {
            // The post leans along the surface line; stretch the section across so its
            // thickness square to the lean is the profile's.
            const double lean = std::atan2(path.zh - path.zb, std::hypot(rail->x - st.x, rail->y - st.y));
            setscale(frame, 1, 1 / std::sin(lean), 1);
        }
        catrotate(frame, PostDirection(path, i), 2);
        for (int k = 0; k < m; ++k) xformpt(outline.points[k], frame, T[k]);

        Factors low, high;
        point top = st;
        if (banded) {
            low = axisFactors(bands.front().factor);
            high = axisFactors(bands.back().factor);
            for (size_t j = 0; j + 1 < bands.size(); ++j) {
                const Factors f0 = axisFactors(bands[j].factor), f1 = axisFactors(bands[j + 1].factor);
                const double z0 = path.zb + bands[j].pos, z1 = path.zb + bands[j + 1].pos;
                for (int k = 0; k < edges; ++k) {
                    if (!outline.visible[k]) continue;
                    const int k1 = k + 1 < m ? k + 1 : 0;
                    AddQuad(w.face, MapToDrawing(path, bandCorner(st, z0, T[k], f0)),
                            MapToDrawing(path, bandCorner(st, z1, T[k], f1)),
                            MapToDrawing(path, bandCorner(st, z1, T[k1], f1)),
                            MapToDrawing(path, bandCorner(st, z0, T[k1], f0)));
                }
            }
        } else {
            low = axisFactors(m0.enlStart);
            high = axisFactors(m0.enlEnd);
            if (i < static_cast<int>(path.Pnts2.size())) top = path.Pnts2[i];
            else if (path.enttyp == entCon) top = path.Cntr2;
            for (int k = 0; k < edges; ++k) {
                if (!outline.visible[k]) continue;
                const int k1 = k + 1 < m ? k + 1 : 0;
                AddQuad(w.face, MapToDrawing(path, plainCorner(st, path.zb, T[k], low)),
                        MapToDrawing(path, plainCorner(top, path.zh, T[k], high)),
                        MapToDrawing(path, plainCorner(top, path.zh, T[k1], high)),
                        MapToDrawing(path, plainCorner(st, path.zb, T[k1], low)));
            }
        }

        if (caps) {
            bottom.polygon.plynpnt = topCap.polygon.plynpnt = m;
            for (int k = 0; k < m; ++k) {
                // With bands the caps close the first and last band exactly.
                bottom.polygon.plypnt[k + 1] = banded ? bandCorner(st, path.zb + bands.front().pos, T[k], low)
                                                      : plainCorner(st, path.zb, T[k], low);
                topCap.polygon.plypnt[k + 1] = banded ? bandCorner(st, path.zb + bands.back().pos, T[k], high)
                                                      : plainCorner(top, path.zh, T[k], high);
            }
            EmitCap(bottom, path, false);
            EmitCap(topCap, path, false);
        }
    }
}
