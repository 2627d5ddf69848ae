// Sections square to a 3D path: rotation-minimising frames, bisecting mitres (bevels past
// the mitre limit), the closed path's seam turn spread by length, the faces and caps between
// the placed sections, and the warning where the sweep overlaps itself.
#include "geometry/sweep_3d.h"

#include <cmath>
#include <optional>
#include <utility>

#include "geometry/path_heights.h"
#include "geometry/sweep_bevels.h"
#include "geometry/sweep_overlap.h"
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

// Where a station's section stands: the segment frame it is placed by and the normal of
// the plane it is carried into.
struct StationSection {
    SegmentFrame frame;
    point mitre;
};

// Every station's frame and plane: the bisecting plane at a corner, square to its segment at
// an open end and on both sides of a bevelled corner (the first of its two stations takes the
// incoming segment's frame, the second the outgoing one's). pointOf: the path point each
// station stands on; a closed path bevelled at its seam ends with the frame carried across
// the seam.
std::vector<StationSection> StationSections(const SweepStations& st, const std::vector<SegmentFrame>& seg,
                                            const std::vector<int>& pointOf, bool closed) {
    const int n = st.count();
    const int last = static_cast<int>(seg.size());  // the last point
    const bool seamBevel = closed && n >= 2 && st.stations[n - 2].bevel;
    auto bisect = [](const SegmentFrame& a, const SegmentFrame& b) { return unit(add(a.travel, b.travel)); };
    std::vector<StationSection> out(n);
    for (int i = 0; i < n; ++i) {
        const int p = pointOf[i];
        StationSection& w = out[i];
        if (st.stations[i].bevel) {
            w.frame = seg[p - 1];
            w.mitre = w.frame.travel;
        } else if (i > 0 && st.stations[i - 1].bevel) {
            w.frame = p < last ? seg[p] : turned(seg.back(), seg.front().travel);
            w.mitre = w.frame.travel;
        } else if (p == 0) {
            w.frame = seg[0];
            w.mitre = closed && !seamBevel ? bisect(seg.back(), seg.front()) : seg[0].travel;
        } else if (p == last) {
            w.frame = seg.back();
            w.mitre = closed ? bisect(seg.back(), seg.front()) : seg.back().travel;
        } else {
            w.frame = seg[p];
            w.mitre = bisect(seg[p - 1], seg[p]);
        }
    }
    return out;
}

// The pivot of each bevelled corner as a line a·y + b·z = 0 of the outline's re-laid (0, y, z)
// coordinates (see BevelPivots): the turn from the incoming square section to the outgoing
// one leaves in place the points square to both segments, u · t_out = 0 for a point u of
// the incoming section (placed by its enlargement, twist and seam turn).
std::vector<std::pair<double, double>> Pivots3D(const SweepStations& st, const std::vector<StationSection>& where,
                                                const std::vector<modmat>& local, const std::vector<double>& roll) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i + 1 < st.count(); ++i) {
        if (!st.stations[i].bevel) continue;
        const SegmentFrame& f = where[i].frame;
        const point& to = where[i + 1].frame.travel;
        const double c1 = dot(f.across, to), c2 = dot(f.up, to);
        const double cr = std::cos(roll[i]), sr = std::sin(roll[i]);
        // u · t_out = c1 y' + c2 z', (y', z') the section point turned by the roll.
        const double py = c1 * cr + c2 * sr, pz = c2 * cr - c1 * sr;
        const modmat& L = local[i];
        const double a = py * L.m[1][1] + pz * L.m[2][1], b = py * L.m[1][2] + pz * L.m[2][2];
        const double size = std::hypot(a, b);
        if (size == 0) continue;
        const std::pair<double, double> line{a / size, b / size};
        bool known = false;
        for (const auto& l : out)
            known = known || (std::fabs(l.first - line.first) < 1e-12 && std::fabs(l.second - line.second) < 1e-12);
        if (!known) out.push_back(line);
    }
    return out;
}

// The station at which the sections of segment i meet the sweep beyond them (see
// SegmentOverlap): across a bevelled corner, a point of the incoming square section ahead
// of the outgoing one; along a segment turning at either end, a point that runs backwards
// along it (named by the sharper of its corners).
std::optional<int> OverlapAt(const std::vector<point>& A, const std::vector<point>& B,
                             const std::vector<StationSection>& where, int i, bool bevel) {
    if (bevel) {
        const point& out = where[i + 1].frame.travel;
        for (size_t k = 0; k < A.size(); ++k)
            if (dot(sub(A[k], B[k]), out) > kTolerance) return i;
        return std::nullopt;
    }
    const point& ahead = where[i].frame.travel;
    const double atStart = dot(where[i].mitre, ahead), atEnd = dot(where[i + 1].mitre, ahead);
    if (1 - atStart < 1e-12 && 1 - atEnd < 1e-12) return std::nullopt;  // straight on at both ends
    for (size_t k = 0; k < A.size(); ++k)
        if (dot(sub(B[k], A[k]), ahead) < -kTolerance) return atEnd < atStart ? i + 1 : i;
    return std::nullopt;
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
    // A bevelled corner's second station stands on its first: the frames run along the
    // path's own points, each station knowing the point it stands on.
    std::vector<point> pts;
    std::vector<int> pointOf(n);
    for (int i = 0; i < n; ++i) {
        if (i == 0 || !st.stations[i - 1].bevel) pts.push_back(at[i]);
        pointOf[i] = static_cast<int>(pts.size()) - 1;
    }
    std::vector<SegmentFrame> seg;
    const bool closed = path.closedFlat;
    if (!SegmentFrames(pts, seg) || (closed && doublesBack(seg.back().travel, seg.front().travel))) {
        PathNotSwept("3D Path: a path that doubles back on itself is not swept");
        return false;
    }
    // The frames come back round a closed path turned by this much: each station takes back
    // its share by length, so the last section meets the first.
    const double seamTurn = closed ? SeamTurn(seg) : 0;
    const std::vector<StationSection> where = StationSections(st, seg, pointOf, closed);
    std::vector<modmat> local(n);
    std::vector<double> roll(n);
    for (int i = 0; i < n; ++i) {
        local[i] = localSection(path, st, i);
        roll[i] = closed ? -seamTurn * st.along[i] / path.pathLength : 0;
    }
    const auto pivots = Pivots3D(st, where, local, roll);

    const bool mirrored = MirroredPlacement(path);
    const bool mapped = IsMappedKind(path.enttyp) && !isIdentity(path.Matrix);
    DrawingFaces faces;
    std::optional<point> overlap;
    // Sections are placed one station at a time, the end of one segment starting the next;
    // only the first is kept, for a closed path's seam.
    std::vector<point> first, last, sec[2], placed[2];
    for (const tProfileArray& outline : *ms0.profileArrays) {
        PreparedOutline o = PrepareOutline(outline, true);
        if (!pivots.empty()) SplitAtPivots(o, pivots);
        const int m = static_cast<int>(o.points.size());
        if (m < 2) continue;
        const int edges = o.closed ? m : m - 1;
        auto place = [&](int i, std::vector<point>& out) {
            out.resize(m);
            placeSection(out, at[i], where[i].frame, local[i], roll[i], where[i].mitre, o.points);
        };
        place(0, first);
        bool seamApart = false;
        if (closed) {
            place(n - 1, last);
            for (int k = 0; k < m && !seamApart; ++k) seamApart = !PointsEqual(first[k], last[k], true);
        }
        // Station i's section (a closed path's last is its first, welded, where they meet) and
        // the same in drawing coordinates.
        auto station = [&](int i, std::vector<point>& section, std::vector<point>& inDrawing) {
            if (i == 0) section = first;
            else if (closed && i == n - 1) section = seamApart ? last : first;
            else place(i, section);
            inDrawing = section;
            if (mapped)
                for (point& p : inDrawing) xformpt(p, path.Matrix, p);
        };

        const bool reversed = (dot(AreaVector(first), seg[0].travel) > 0) != mirrored;
        const bool caps = ms0.capEnds && m <= maxpoly;
        station(0, sec[0], placed[0]);
        for (int i = 0; i + 1 < n; ++i) {
            station(i + 1, sec[1], placed[1]);
            const std::vector<point>&A = placed[0], &B = placed[1];
            if (SegmentVisible(path, st, i)) {
                if (!overlap)
                    if (const std::optional<int> c = OverlapAt(sec[0], sec[1], where, i, st.stations[i].bevel))
                        overlap = MapToDrawing(path, at[*c]);
                for (int k = 0; k < edges; ++k) {
                    if (!o.visible[k]) continue;
                    const int k1 = k + 1 < m ? k + 1 : 0;
                    AppendFace(faces, A[k], B[k], B[k1], A[k1], reversed);
                }
                // A cap faces back along its section's own plane normal: at the far side of a
                // bevel that is the outgoing segment's direction, not the incoming one's.
                if (caps && !JoinsPrevious(path, st, i, seamApart))
                    AppendCap(faces, A, &o.visible, scale(MapDirection(path, where[i].mitre), -1));
                if (caps && !JoinsNext(path, st, i, seamApart))
                    AppendCap(faces, B, &o.visible, MapDirection(path, where[i + 1].mitre));
            }
            std::swap(sec[0], sec[1]);
            std::swap(placed[0], placed[1]);
        }
    }
    // Made all the same, as a sweep a person asked for; one warning a path is enough.
    if (overlap) wrtwarn(OverlapWarning(*overlap).c_str());
    return true;
}
