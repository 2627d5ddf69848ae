// The stations stage of a sweep and its visibility queries.
#include "geometry/sweep_stations.h"

#include <cmath>

#include "geometry/sweep_bevels.h"
#include "geometry/twist_enlarge.h"
#include "geometry/util.h"
#include "shell/macro_state.h"

// Turns a path's points into measured stations, then answers which segments show, join a neighbour
// or carry a post. The settings-driven stages run in a fixed order on one SweepStations, and they
// rely on the along lengths measured here. The queries read visible by segment index. A closed
// path repeats its first station at the end, so with n stations its last segment is n - 2.
SweepStations StationsOf(const SweepPath& path) {
    SweepStations st;
    st.stations.reserve(path.points.size());
    for (const point& p : path.points) st.stations.push_back(SweepStation{p, 0, 1});
    st.visible = path.visible;
    // A second rail with a different number of points cannot be paired with stations, so rail
    // stays empty then.
    if (path.Pnts2.size() == path.points.size()) st.rail = path.Pnts2;
    st.inSpace = path.pathMode == zp3DPath;
    MeasureStations(st);
    return st;
}

SweepStations MakeStations(const SweepPath& path) {
    SweepStations st = StationsOf(path);
    // Twist cuts interpolate the station factors, so the profile must set those first. Bevels come
    // last, on the complete station list.
    AddEnlargementStations(path, st);
    AddTwistStations(path, st);
    if (path.flags != zVerticals) BevelSharpCorners(path, st);
    return st;
}

double MeasureStations(SweepStations& st) {
    st.along.assign(st.stations.size(), 0.0);
    double sum = 0;
    for (size_t k = 1; k < st.stations.size(); ++k) {
        const point& a = st.stations[k - 1].p;
        const point& b = st.stations[k].p;
        // A segment going 3 by 4 in plan and rising 12 adds 5, or 13 when inSpace is set.
        sum += st.inSpace ? std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) : std::hypot(b.x - a.x, b.y - a.y);
        st.along[k] = sum;
    }
    return sum;
}

namespace {

bool entry(const SweepStations& st, int k) {
    // An index outside the list counts as visible, so a path without visibility entries is swept
    // whole.
    return k < 0 || k >= static_cast<int>(st.visible.size()) || st.visible[k];
}

// An open path, a sloped one whose ends lie at different levels, or one whose end sections
// differ does not join across its first station.
bool endsApart(const SweepPath& path, bool seamApart) {
    return !path.closed || (HasSlope(path.flags) && !RealEqual(path.zStart, path.zEnd)) || seamApart;
}

bool postsPossible(const SweepPath& path) {
    return (path.flags & zVerticals) != 0 && !RealEqual(path.zStart, path.zEnd);
}

}  // namespace

bool SegmentVisible(const SweepPath& path, const SweepStations& st, int i) {
    return HasEdgeVisibility(path.enttyp) ? entry(st, i) : true;
}

bool JoinsPrevious(const SweepPath& path, const SweepStations& st, int i, bool seamApart) {
    const int n = st.count();
    if (i == 0 && SegmentVisible(path, st, 0) && endsApart(path, seamApart)) return false;
    if (!HasEdgeVisibility(path.enttyp)) return true;
    if (i > 0) return entry(st, i - 1);
    // Station n - 1 repeats station 0, so with 5 stations the segment before segment 0 is segment
    // 3.
    return path.closed && n >= 2 ? entry(st, n - 2) : false;
}

bool JoinsNext(const SweepPath& path, const SweepStations& st, int i, bool seamApart) {
    const int n = st.count();
    if (i == n - 2 && SegmentVisible(path, st, i) && endsApart(path, seamApart)) return false;
    if (!HasEdgeVisibility(path.enttyp)) return true;
    if (i < n - 2) return entry(st, i + 1);
    return path.closed ? entry(st, 0) : false;
}

bool PostAtStart(const SweepPath& path, const SweepStations& st, int i) {
    if (!postsPossible(path)) return false;
    const int n = st.count();
    // Posts start where a run of visible segments starts. On an open path with entries 1, 1, 0, 1
    // that is segments 0 and 3, and PostAtEnd answers true for 1 and 3.
    if (i > 0) return entry(st, i) && !entry(st, i - 1);
    return entry(st, 0) && (!path.closed || !entry(st, n - 2));
}

bool PostAtEnd(const SweepPath& path, const SweepStations& st, int i) {
    if (!postsPossible(path)) return false;
    const int n = st.count();
    if (i == n - 2) return entry(st, i) && (!path.closed || !entry(st, 0));
    return entry(st, i) && !entry(st, i + 1);
}
