// Bevelled corners of the stations stage.
#include "geometry/sweep_bevels.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geometry/util.h"

namespace {

// The step between two stations as the sweep turns: in plan, or in space for the 3D Path.
point step(const point& from, const point& to, bool inSpace) {
    return point{to.x - from.x, to.y - from.y, inSpace ? to.z - from.z : 0};
}

}  // namespace

bool PastMitreLimit(const point& a, const point& b) {
    // 1/cos(t/2) > L  <=>  cos(t) < 2/L^2 - 1, and cos(t/2) < 1e-5 (a double-back) <=>
    // 1 + cos(t) < 2e-10: both from the one dot product, no angles.
    const double ab = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    if (ab == 0) return false;
    const double c = (a.x * b.x + a.y * b.y + a.z * b.z) / ab;
    return c < 2 / (kMitreLimit * kMitreLimit) - 1 && 1 + c >= 2e-10;
}

bool BevelSharpCorners(const SweepPath& path, SweepStations& st) {
    const int n = st.count();
    if (n < 3) return false;
    const auto& s = st.stations;
    // Corner i: the turn from (prev -> i) to (i -> next); a closed flat path also turns at
    // its seam (station 0, repeated last).
    auto sharp = [&](int i, int prev, int next) {
        return PastMitreLimit(step(s[prev].p, s[i].p, st.inSpace), step(s[i].p, s[next].p, st.inSpace));
    };
    std::vector<bool> bevel(n, false);
    bool any = false;
    for (int i = 1; i + 1 < n; ++i) any = (bevel[i] = sharp(i, i - 1, i + 1)) || any;
    const bool seam = path.closedFlat && sharp(n - 1, n - 2, 1);
    if (!any && !seam) return false;

    auto entry = [&](int k) { return k >= static_cast<int>(st.visible.size()) || st.visible[k]; };
    const bool railed = st.rail.size() == s.size();
    SweepStations out;
    out.twisting = st.twisting;
    out.enlProfile = st.enlProfile;
    out.inSpace = st.inSpace;
    auto keep = [&](int i, bool isBevel, bool visible) {
        out.stations.push_back(s[i]);
        out.stations.back().bevel = isBevel;
        out.visible.push_back(visible);
        if (railed) out.rail.push_back(st.rail[i]);
    };
    for (int i = 0; i < n; ++i) {
        const bool here = bevel[i] || (seam && i == n - 1);
        if (!here) {
            keep(i, false, entry(i));
            continue;
        }
        const int prev = i - 1, next = i == n - 1 ? 0 : i;
        keep(i, true, entry(prev) && entry(next));  // the incoming square section
        keep(i, false, entry(next));  // the outgoing one (at a seam: twisted as the last)
    }
    st = std::move(out);
    MeasureStations(st);
    return true;
}

std::vector<std::pair<double, double>> BevelPivots(const SweepStations& st, const SweepFrames& frames) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < st.count(); ++i) {
        if (!st.stations[i].bevel) continue;
        // The across-the-path part of a placed point F·(0, y, z): n·F's second and third columns.
        const modmat& F = frames.frames.at(i, frRail);
        const double nx = -std::sin(frames.dirs[i].dir), ny = std::cos(frames.dirs[i].dir);
        const double a = nx * F.m[0][1] + ny * F.m[1][1], b = nx * F.m[0][2] + ny * F.m[1][2];
        const double size = std::hypot(a, b);
        if (size == 0) continue;
        const std::pair<double, double> line{a / size, b / size};
        bool known = false;
        for (const auto& l : out) known = known || (std::fabs(l.first - line.first) < 1e-12 && std::fabs(l.second - line.second) < 1e-12);
        if (!known) out.push_back(line);
    }
    return out;
}

void SplitAtPivots(PreparedOutline& outline, const std::vector<std::pair<double, double>>& pivots) {
    for (const auto& [a, b] : pivots) {
        const auto& p = outline.points;
        const size_t m = p.size();
        if (m < 2) return;
        const size_t edges = outline.closed ? m : m - 1;
        PreparedOutline split;
        split.closed = outline.closed;
        for (size_t k = 0; k < m; ++k) {
            split.points.push_back(p[k]);
            split.visible.push_back(outline.visible[k]);
            if (k >= edges) continue;
            const point& q = p[(k + 1) % m];
            const double f0 = a * p[k].y + b * p[k].z, f1 = a * q.y + b * q.z;
            // Strictly on either side: an edge that only touches the pivot needs no point.
            if (!((f0 > kTolerance && f1 < -kTolerance) || (f0 < -kTolerance && f1 > kTolerance))) continue;
            const double s = f0 / (f0 - f1);
            split.points.push_back(point{p[k].x + s * (q.x - p[k].x), p[k].y + s * (q.y - p[k].y), p[k].z + s * (q.z - p[k].z)});
            split.visible.push_back(outline.visible[k]);
        }
        outline = std::move(split);
    }
}
