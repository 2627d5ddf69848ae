// Sections square to a 3D path: rotation-minimising frames, bisecting mitres, the closed
// path's seam turn spread by length, and the faces and caps between the placed sections.
#include "geometry/sweep_3d.h"

#include <cmath>

#include "geometry/path_heights.h"
#include "geometry/surface_output.h"
#include "geometry/sweep_frames.h"
#include "geometry/twist_enlarge.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

point add(const point& a, const point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
point sub(const point& a, const point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
point scale(const point& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point cross(const point& a, const point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
point unit(const point& a) { return scale(a, 1 / std::sqrt(dot(a, a))); }

// Two directions this close to opposite make a turn of 180 degrees: no mitre plane.
bool doublesBack(const point& a, const point& b) { return 1 + dot(a, b) < 2e-10; }

// v turned by the smallest rotation that takes the unit direction a to b (Rodrigues'
// formula with the unnormalised axis a × b; exact for a straight continuation).
point turnWith(const point& v, const point& a, const point& b) {
    const double c = dot(a, b);
    const point k = cross(a, b);
    return add(add(scale(v, c), cross(k, v)), scale(k, dot(k, v) / (1 + c)));
}

SegmentFrame turned(const SegmentFrame& f, const point& next) {
    return SegmentFrame{next, unit(turnWith(f.across, f.travel, next)), unit(turnWith(f.up, f.travel, next))};
}

// The station's section: every prepared outline point placed by the segment frame with the
// station's enlargement and twist (local), turned by `roll` about the travel and carried
// along the travel into the mitre plane of normal `mitre`.
void placeSection(std::vector<point>& out, const point& origin, const SegmentFrame& f, const modmat& local,
                  double roll, const point& mitre, const std::vector<point>& q) {
    const double cr = std::cos(roll), sr = std::sin(roll);
    const double along = dot(f.travel, mitre);
    for (size_t k = 0; k < q.size(); ++k) {
        point v;
        xformpt(q[k], local, v);
        const double y = cr * v.y - sr * v.z, z = sr * v.y + cr * v.z;
        const point u = add(add(scale(f.travel, v.x), scale(f.across, y)), scale(f.up, z));
        out[k] = add(add(origin, u), scale(f.travel, -dot(u, mitre) / along));
    }
}

// The station's enlargement and twist in the section's own axes (no mitre, no turn).
modmat localSection(const SweepPath& path, const SweepStations& st, int i) {
    SectionPlacement p = EnlargedPlacement(path, st, i, true);
    p.twist = st.twisting ? st.stations[i].twist : 0;
    return SectionFrame(p);
}

}  // namespace

bool SegmentFrames(const std::vector<point>& st, std::vector<SegmentFrame>& frames) {
    frames.clear();
    const size_t n = st.size();
    if (n < 2) return false;
    frames.reserve(n - 1);
    SegmentFrame f;
    f.travel = unit(sub(st[1], st[0]));
    point up = sub(point{0, 0, 1}, scale(f.travel, f.travel.z));
    if (dot(up, up) < 1e-12) up = sub(point{1, 0, 0}, scale(f.travel, f.travel.x));  // a vertical start
    f.up = unit(up);
    f.across = cross(f.up, f.travel);
    frames.push_back(f);
    for (size_t s = 1; s + 1 < n; ++s) {
        const point next = unit(sub(st[s + 1], st[s]));
        if (doublesBack(frames.back().travel, next)) return false;
        frames.push_back(turned(frames.back(), next));
    }
    return true;
}

double SeamTurn(const std::vector<SegmentFrame>& frames) {
    const SegmentFrame back = turned(frames.back(), frames.front().travel);
    return std::atan2(dot(back.across, frames.front().up), dot(back.across, frames.front().across));
}

bool Sweep3DPath(const SweepPath& path, const SweepStations& st) {
    const MacroState& ms0 = ms();
    const int n = st.count();
    std::vector<point> at(n);
    for (int i = 0; i < n; ++i) {
        const point& p = st.stations[i].p;
        at[i] = point{p.x, p.y, path.zb + p.z};
    }
    std::vector<SegmentFrame> seg;
    const bool closed = path.closedFlat;
    if (!SegmentFrames(at, seg) || (closed && doublesBack(seg.back().travel, seg.front().travel))) {
        PathNotSwept("3D Path: a path that doubles back on itself is not swept");
        return false;
    }
    // The frames come back round a closed path turned by this much: each station takes back
    // its share by length, so the last section meets the first.
    const double seamTurn = closed ? SeamTurn(seg) : 0;
    std::vector<modmat> local(n);
    for (int i = 0; i < n; ++i) local[i] = localSection(path, st, i);

    const bool mirrored = MirroredPlacement(path);
    const bool mapped = IsMappedKind(path.enttyp) && !isIdentity(path.Matrix);
    entity work;
    ent_init(work, entPly);
    SweepFaces faces;
    std::vector<std::vector<point>> sec(n), placed(n);
    for (const tProfileArray& outline : *ms0.profileArrays) {
        const PreparedOutline o = PrepareOutline(outline, true);
        const int m = static_cast<int>(o.points.size());
        if (m < 2) continue;
        const int edges = o.closed ? m : m - 1;
        for (int i = 0; i < n; ++i) {
            const SegmentFrame& f = seg[i < n - 1 ? i : n - 2];
            point mitre = f.travel;
            if (i > 0 && i < n - 1) mitre = unit(add(seg[i - 1].travel, seg[i].travel));
            else if (closed) mitre = unit(add(seg.back().travel, seg.front().travel));
            const double roll = closed ? -seamTurn * st.along[i] / path.pathLength : 0;
            sec[i].resize(m);
            placeSection(sec[i], at[i], f, local[i], roll, mitre, o.points);
        }
        bool seamApart = false;
        if (closed) {
            for (int k = 0; k < m && !seamApart; ++k) seamApart = !PointsEqual(sec[0][k], sec[n - 1][k], true);
            if (!seamApart) sec[n - 1] = sec[0];  // one seam, welded
        }
        for (int i = 0; i < n; ++i) {
            placed[i] = sec[i];
            if (mapped)
                for (point& p : placed[i]) xformpt(p, path.Matrix, p);
        }

        const bool reversed = (dot(AreaVector(sec[0]), seg[0].travel) > 0) != mirrored;
        const bool caps = ms0.capEnds && m <= maxpoly;
        for (int i = 0; i + 1 < n; ++i) {
            if (!SegmentVisible(path, st, i)) continue;
            faces.clear();
            for (int k = 0; k < edges; ++k) {
                if (!o.visible[k]) continue;
                const int k1 = k + 1 < m ? k + 1 : 0;
                AppendFace(faces, placed[i][k], placed[i + 1][k], placed[i + 1][k1], placed[i][k1], reversed);
            }
            const point t = MapDirection(path, seg[i].travel);
            if (caps && !JoinsPrevious(path, st, i, seamApart)) AppendCap(faces, placed[i], &o.visible, scale(t, -1));
            if (caps && !JoinsNext(path, st, i, seamApart)) AppendCap(faces, placed[i + 1], &o.visible, t);
            AddFaces(faces, work);
        }
    }
    return true;
}
