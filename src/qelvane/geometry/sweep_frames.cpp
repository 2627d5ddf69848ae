// Station directions, mitres and the section frames of a sweep.
#include "geometry/sweep_frames.h"

#include <cmath>
#include <numbers>

#include "geometry/util.h"
#include "host/dcal.h"
#include "platform/dialogs.h"
#include "shell/macro_state.h"

namespace {

constexpr double kPi = std::numbers::pi;

double planDirection(const point& from, const point& to) { return std::atan2(to.y - from.y, to.x - from.x); }

}  // namespace

bool StationDirections(const SweepPath& path, std::vector<StationDirection>& out) {
    const auto& st = path.stations;
    const int n = static_cast<int>(st.size());
    out.assign(n, StationDirection{});
    if (n < 2) return true;
    for (int i = 0; i < n; ++i) {
        StationDirection& d = out[i];
        if (i == 0 && !path.closedFlat) {
            d.dir = planDirection(st[0].p, st[1].p);
        } else if (i == n - 1 && !path.closedFlat) {
            d.dir = planDirection(st[n - 2].p, st[n - 1].p);
        } else {
            // Across the closing vertex: the station before the repeated one, and station 1.
            const point& prev = i == 0 ? st[n - 2].p : st[i - 1].p;
            const point& next = i == n - 1 ? st[1].p : st[i + 1].p;
            double in = planDirection(prev, st[i].p);
            double outDir = planDirection(st[i].p, next);
            angnormalize(in);
            angnormalize(outDir);
            d.dir = (in + outDir) / 2;
            double c = std::cos(d.dir - in);
            if (std::fabs(c) < 1e-5) return false;
            // A turn across the zero angle gives the opposite bisector and a negative factor;
            // the two cancel for an untwisted section.
            d.mitre = 1 / c;
        }
    }
    return true;
}

void BuildFrames(const SweepPath& path, const std::vector<StationDirection>& dirs,
                 std::vector<tMatArray>& frames) {
    const int n = static_cast<int>(path.stations.size());
    const uint8_t f = path.flags;
    const bool verticals = (f & zVerticals) != 0;
    const bool atBase = (f & zAtBase) != 0;
    const bool atHeight = (f & zAtHeight) != 0;
    const bool slope = HasSlope(f);
    frames.resize(n);
    for (int i = 0; i < n; ++i) {
        const SweepStation& s = path.stations[i];
        const double dir = dirs[i].dir;
        double sx = 1, sy = dirs[i].mitre, sz = 1;
        if (path.enlProfile) {
            if (ms().enlAxes == 0 || ms().enlAxes == 1) sy *= s.factor;
            if (ms().enlAxes == 0 || ms().enlAxes == 2) sx = sz = s.factor;
        }
        tMatArray& F = frames[i];
        for (modmat& m : F) setident(m);

        setscale(F[frRail], sx, sy, sz);
        if (path.twisting) catrotate(F[frRail], s.twist, 0);
        catrotate(F[frRail], dir, 2);

        if (!verticals) {
            F[frUpperRail] = F[frRail];
        } else if (atHeight) {
            setscale(F[frUpperRail], sx, sy, sz);
            // Upside down, so that in a frame of base rail, height rail and posts the
            // profile's up direction faces the inside.
            if (atBase) catrotate(F[frUpperRail], kPi, 1);
            catrotate(F[frUpperRail], dir, 2);
        }

        if (verticals) {
            if (atHeight && !atBase) {
                setrotate(F[frStartPost], -kPi / 2, 1);
                setrotate(F[frEndPost], kPi / 2, 1);
            } else if (atBase) {
                setrotate(F[frStartPost], kPi / 2, 1);
                setrotate(F[frEndPost], -kPi / 2, 1);
            }
            catrotate(F[frStartPost], dir, 2);
            catrotate(F[frEndPost], dir, 2);
        }

        if (slope) {
            modmat& S = F[frSlope];
            if (path.twisting) setrotate(S, s.twist, 0);
            const bool end = i == 0 || i == n - 1;
            if (end && !ms().verticalEnds) {
                // The end section stands square to the sloping path.
                catrotate(S, path.slopeAngle, 1);
            } else {
                // Vertical section made taller so its thickness square to the slope holds.
                catscale(S, sx, sy, 1 / std::cos(path.slopeAngle));
            }
            catrotate(S, dir, 2);
        }
    }
}

point PlaceSectionPoint(const point& station, double z, const point& q, const modmat& F) {
    point t, out;
    xformpt(q, F, t);
    addpnt(point{station.x, station.y, z}, t, out);
    return out;
}

PreparedOutline PrepareOutline(const tProfileArray& outline, bool relay) {
    PreparedOutline o;
    size_t m = outline.points.size();
    o.closed = outline.closed;
    if (m >= 2 && PointsEqual2D(outline.points.front().p, outline.points.back().p)) {
        --m;
        o.closed = true;
    }
    o.points.reserve(m);
    o.visible.reserve(m);
    for (size_t k = 0; k < m; ++k) {
        const point& p = outline.points[k].p;
        o.points.push_back(relay ? point{0, -p.x, p.y} : p);
        o.visible.push_back(outline.points[k].visible);
    }
    return o;
}

void NoticeDoubleBack() {
    if (ms().doubleBackNoticed) return;
    platform::MessageDlg("Paths that double back on themselves will not be processed",
                         platform::MsgType::Warning, platform::mbOK);
    ms().doubleBackNoticed = true;
}
