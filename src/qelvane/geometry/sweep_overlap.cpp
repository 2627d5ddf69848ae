// The self-overlap test of the faces stage.
#include "geometry/sweep_overlap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/util.h"

namespace {

double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point sub(const point& a, const point& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }

// The first section kind the sweep places (every kind stands in the same plane at a station).
const std::vector<point>& sectionOf(const SweepPath& path, const PlacedStation& s) {
    const SectionKinds k = SectionKindsOf(path);
    return k.base ? s.rail : k.height ? s.upper : s.slope;
}

point planStep(const point& from, const point& to) { return point{to.x - from.x, to.y - from.y, 0}; }

}  // namespace

bool SegmentAtCorner(const SweepStations& st, const SweepFrames& frames, int i) {
    return st.stations[i].bevel || frames.dirs[i].mitre != 1 || frames.dirs[i + 1].mitre != 1;
}

std::optional<point> SegmentOverlap(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                                    const PlacedStation& a, const PlacedStation& b, int i) {
    const std::vector<point>& A = sectionOf(path, a);
    const std::vector<point>& B = sectionOf(path, b);
    const auto& s = st.stations;
    const int n = st.count();
    if (s[i].bevel) {
        // The two square sections of one corner: a point of the incoming one that lies
        // ahead of the outgoing one is inside the outgoing segment's sweep.
        const int from = i + 1 < n - 1 ? i + 1 : 0;
        const point out = MapDirection(path, planStep(s[from].p, s[from + 1].p));
        const double tol = kTolerance * std::sqrt(dot(out, out));
        for (size_t k = 0; k < A.size() && k < B.size(); ++k)
            if (dot(sub(A[k], B[k]), out) > tol) return MapToDrawing(path, s[i].p);
        return std::nullopt;
    }
    const point ahead = MapDirection(path, planStep(s[i].p, s[i + 1].p));
    const double tol = kTolerance * std::sqrt(dot(ahead, ahead));
    const size_t m = std::min(A.size(), B.size());
    for (size_t k = 0; k < m; ++k) {
        if (dot(sub(B[k], A[k]), ahead) >= -tol) continue;
        // Named by the sharper of the segment's corners (the first of two alike).
        const int at = frames.dirs[i + 1].mitre > frames.dirs[i].mitre ? i + 1 : i;
        return MapToDrawing(path, s[at].p);
    }
    return std::nullopt;
}

std::string OverlapWarning(const point& at) {
    char text[160];
    std::snprintf(text, sizeof text, "the profile is wider than the corner at %.6g,%.6g allows; the sweep overlaps itself there",
                  at.x, at.y);
    return text;
}
