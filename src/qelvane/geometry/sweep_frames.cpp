// Station directions, mitres and the section frames of a sweep.
#include "geometry/sweep_frames.h"

#include <cmath>
#include <numbers>

#include "geometry/twist_enlarge.h"
#include "geometry/util.h"
#include "geometry/verticals.h"
#include "host/dcal.h"
#include "platform/dialogs.h"
#include "shell/macro_state.h"

namespace {

constexpr double kPi = std::numbers::pi;

double planDirection(const point& from, const point& to) { return std::atan2(to.y - from.y, to.x - from.x); }

void cosSin(double a, double& c, double& s) {
    if (a == 0) {
        c = 1, s = 0;
    } else {
        c = std::cos(a), s = std::sin(a);
    }
}

}  // namespace

bool StationDirections(const SweepPath& path, const SweepStations& stations, std::vector<StationDirection>& out) {
    const auto& st = stations.stations;
    const int n = static_cast<int>(st.size());
    out.assign(n, StationDirection{});
    if (n < 2) return true;
    for (int i = 0; i < n; ++i) {
        StationDirection& d = out[i];
        // A bevelled corner: its first station stands square to the incoming segment, the
        // second (at a closed path's seam: the first and last stations) to the outgoing one.
        if (st[i].bevel) {
            d.dir = planDirection(st[i - 1].p, st[i].p);
            continue;
        }
        if (i > 0 ? st[i - 1].bevel : path.closedFlat && st[n - 2].bevel) {
            d.dir = planDirection(st[i].p, i + 1 < n ? st[i + 1].p : st[1].p);
            continue;
        }
        if (i == 0 && !path.closedFlat) {
            d.dir = planDirection(st[0].p, st[1].p);
        } else if (i == n - 1 && !path.closedFlat) {
            d.dir = planDirection(st[n - 2].p, st[n - 1].p);
        } else {
            // Across the closing vertex: the station before the repeated one, and station 1.
            const point& prev = i == 0 ? st[n - 2].p : st[i - 1].p;
            const point& next = i == n - 1 ? st[1].p : st[i + 1].p;
            const double in = planDirection(prev, st[i].p);
            // The turn taken the short way round, so the bisector lies between the two
            // directions and the factor stays positive wherever the heading points.
            const double turn = std::remainder(planDirection(st[i].p, next) - in, 2 * kPi);
            const double c = std::cos(turn / 2);
            if (c < 1e-5) return false;
            d.dir = in + turn / 2;
            d.mitre = 1 / c;
        }
    }
    return true;
}

modmat SectionFrame(const SectionPlacement& s) {
    // The images of the local axes, step by step: (1) enlarge across by `across` and up by
    // `up`, (2) twist about X, (3) mitre stretch across and the slope's stretch up, (4) tilt
    // about Y, (5) turn about Z to the direction of travel.
    double ct, st, cl, sl, cd, sd;
    cosSin(s.twist, ct, st);
    cosSin(s.tilt, cl, sl);
    cosSin(s.dir, cd, sd);
    // After steps 1 to 3 the axes go to X: (1, 0, 0), Y: (0, ya, yb), Z: (0, za, zb).
    const double ya = s.mitre * ct * s.across, yb = s.rise * st * s.across;
    const double za = -s.mitre * st * s.up, zb = s.rise * ct * s.up;
    // Step 4: (x, y, z) -> (cl x + sl z, y, -sl x + cl z); step 5 turns x and y about Z.
    auto turn = [&](double x, double y, double z, int col, modmat& m) {
        const double tx = cl * x + sl * z, tz = -sl * x + cl * z;
        m.m[0][col] = cd * tx - sd * y;
        m.m[1][col] = sd * tx + cd * y;
        m.m[2][col] = tz;
    };
    modmat m;
    setident(m);
    turn(1, 0, 0, 0, m);
    turn(0, ya, yb, 1, m);
    turn(0, za, zb, 2, m);
    return m;
}

modmat Enlarged(const modmat& frame, double across, double up) {
    modmat m = frame;
    for (int r = 0; r < 3; ++r) {
        m.m[r][1] *= across;
        m.m[r][2] *= up;
    }
    return m;
}

SectionPlacement EnlargedPlacement(const SweepPath& path, const SweepStations& st, int i, bool verticalsShortcut) {
    SectionPlacement p;
    const SegmentFactors f = StartEndFactors(path, st.along[i], st.along[i], verticalsShortcut);
    p.across = f.startX;
    p.up = f.startY;
    if (st.enlProfile) {
        const double k = st.stations[i].factor;
        if (ms().enlAxes == 0 || ms().enlAxes == 1) p.across *= k;
        if (ms().enlAxes == 0 || ms().enlAxes == 2) p.up *= k;
    }
    return p;
}

namespace {


}  // namespace

void StationFrames::reset(int stations, const std::array<bool, kFrameKinds>& used, bool upperIsRail) {
    perStation_ = 0;
    for (int k = 0; k < kFrameKinds; ++k) {
        if (k == frUpperRail && upperIsRail) slot_[k] = slot_[frRail];
        else slot_[k] = used[k] || k == frRail ? static_cast<int>(perStation_++) : -1;
    }
    stations_ = static_cast<size_t>(std::max(stations, 0));
    modmat one;
    setident(one);
    frames_.assign(stations_ * perStation_, one);
}

const modmat& StationFrames::at(size_t station, FrameKind k) const {
    static const modmat one = identityMatrix();
    return slot_[k] < 0 ? one : frames_[station * perStation_ + slot_[k]];
}

namespace {

void buildFrames(const SweepPath& path, const SweepStations& st, const std::vector<StationDirection>& dirs,
                 StationFrames& frames) {
    const int n = st.count();
    const uint8_t f = path.flags;
    const bool verticals = (f & zVerticals) != 0;
    const bool atBase = (f & zAtBase) != 0;
    const bool atHeight = (f & zAtHeight) != 0;
    const bool slope = HasSlope(f);
    frames.reset(n, {true, atHeight, verticals, verticals, slope, false}, !verticals);
    for (int i = 0; i < n; ++i) {
        const double twist = st.twisting ? st.stations[i].twist : 0;

        SectionPlacement rail = EnlargedPlacement(path, st, i, true);
        rail.twist = twist;
        rail.mitre = dirs[i].mitre;
        rail.dir = dirs[i].dir;
        frames.at(i, frRail) = SectionFrame(rail);

        if (verticals && atHeight) {
            SectionPlacement upper = rail;
            // Upside down, so that in a frame of base rail, height rail and posts the
            // profile's up direction faces the inside.
            if (atBase) upper.tilt = kPi;
            frames.at(i, frUpperRail) = SectionFrame(upper);
        }

        if (verticals) {
            SectionPlacement post;
            post.dir = dirs[i].dir;
            const double lay = atHeight && !atBase ? -kPi / 2 : atBase ? kPi / 2 : 0;
            post.tilt = lay;
            frames.at(i, frStartPost) = SectionFrame(post);
            post.tilt = -lay;
            frames.at(i, frEndPost) = SectionFrame(post);
        }

        if (slope) {
            SectionPlacement s = EnlargedPlacement(path, st, i, false);
            s.twist = twist;
            s.mitre = dirs[i].mitre;
            s.dir = dirs[i].dir;
            const bool end = !path.closedFlat && (i == 0 || i == n - 1);
            if (end && !ms().verticalEnds) {
                s.tilt = path.slopeAngle;  // the end section stands square to the sloping path
            } else {
                // Vertical section made taller so its thickness square to the slope holds.
                s.rise = 1 / std::cos(path.slopeAngle);
            }
            frames.at(i, frSlope) = SectionFrame(s);
        }
    }
}

// Verticals-only: the section laid flat and turned to each post's direction.
void buildStandingFrames(const SweepPath& path, const SweepStations& st, StationFrames& frames) {
    const int n = st.count();
    frames.reset(n, {false, false, false, false, false, true}, false);
    for (int i = 0; i < n; ++i)
        if (PostQualifies(path, st, i)) frames.at(i, frStanding) = StandingFrame(path, st, i);
}

}  // namespace

bool MakeFrames(const SweepPath& path, const SweepStations& st, SweepFrames& out) {
    if (!StationDirections(path, st, out.dirs)) return false;
    if (path.flags == zVerticals) buildStandingFrames(path, st, out.frames);
    else buildFrames(path, st, out.dirs, out.frames);
    return true;
}

point PlaceSectionPoint(const point& station, double z, const point& q, const modmat& F) {
    point t, out;
    xformpt(q, F, t);
    addpnt(point{station.x, station.y, z}, t, out);
    return out;
}

PreparedOutline PrepareOutline(const tProfileArray& outline, bool relay) {
    PreparedOutline o;
    o.closed = outline.closed;
    o.points.reserve(outline.points.size());
    o.visible.reserve(outline.points.size());
    std::vector<point> kept;
    kept.reserve(outline.points.size());
    for (const tProfileArrayItem& it : outline.points) {
        if (!kept.empty() && PointsEqual2D(kept.back(), it.p)) {
            o.visible.back() = it.visible;  // the edge onwards starts at the repeat
            continue;
        }
        kept.push_back(it.p);
        o.visible.push_back(it.visible);
    }
    if (kept.size() >= 2 && PointsEqual2D(kept.front(), kept.back())) {
        kept.pop_back();
        o.visible.pop_back();
        o.closed = true;
    }
    for (const point& p : kept) o.points.push_back(relay ? point{0, -p.x, p.y} : p);
    return o;
}

bool OutlineTooSmall(const tProfileArray& outline) {
    // Closer than this, two points are one point given twice (a closing point, the joint of
    // a shell's two rings), not a detail of the shape.
    constexpr double kRepeat = 1e-9;
    const auto& pts = outline.points;
    const size_t n = pts.size();
    double span2 = 0;
    for (size_t k = 0; k < n; ++k) {
        const point& a = pts[k].p;
        for (size_t j = k + 1; j < n; ++j) {
            const double dx = pts[j].p.x - a.x, dy = pts[j].p.y - a.y;
            span2 = std::max(span2, dx * dx + dy * dy);
        }
        if (k + 1 == n && !outline.closed) break;
        const point& b = pts[(k + 1) % n].p;
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        if (d > kRepeat && PointsEqual2D(a, b)) return true;
    }
    return n > 0 && span2 <= kTolerance * kTolerance;
}

bool SectionRunsInward(const PreparedOutline& outline, const modmat& F, const point& travel) {
    std::vector<point> placed(outline.points.size());
    for (size_t k = 0; k < placed.size(); ++k) xformpt(outline.points[k], F, placed[k]);
    const point a = AreaVector(placed);
    return a.x * travel.x + a.y * travel.y + a.z * travel.z > 0;
}

bool SeamDiffers(const SweepPath& path, const SweepFrames& sweepFrames, const PreparedOutline& outline, FrameKind kind) {
    const StationFrames& frames = sweepFrames.frames;
    const size_t n = frames.size();
    if (!path.closedFlat || n < 2) return false;
    const size_t m = outline.points.size();
    std::vector<point> first(m), last(m);
    bool same = true;
    for (size_t k = 0; k < m; ++k) {
        xformpt(outline.points[k], frames.at(0, kind), first[k]);
        xformpt(outline.points[k], frames.at(n - 1, kind), last[k]);
        same = same && PointsEqual(first[k], last[k], true);
    }
    if (same) return false;
    // A section that has turned onto itself (half a turn of a symmetrical profile) still
    // meets the first: the faces join point for point.
    for (const point& p : last) {
        bool found = false;
        for (size_t k = 0; k < m && !found; ++k) found = PointsEqual(p, first[k], true);
        if (!found) return true;
    }
    return false;
}

void NoticeDoubleBack() {
    if (ms().doubleBackNoticed) return;
    platform::MessageDlg("Paths that double back on themselves will not be processed",
                         platform::MsgType::Warning, platform::mbOK);
    ms().doubleBackNoticed = true;
}
