// Offset copies of segment chains with mitred corners.
#include "geometry/offset.h"

#include <cmath>
#include <numbers>

#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

point OffsetVector(const point& a, const point& b, double offset) {
    point v{};
    cylind_cart(offset, angle(a, b) + 1.5707963267948966, 0, v);
    return v;
}

namespace {

LineTyp MovedSegment(const point& a, const point& b, double offset, bool visible) {
    const point v = OffsetVector(a, b, offset);
    return LineTyp{AddPoints(a, v), AddPoints(b, v), visible};
}

// The pick in the drawing, at its own height.
point pickPoint(const TracePntsTyp& t) { return point{t.pnt.x, t.pnt.y, t.z}; }

}  // namespace

bool JoinOffsetLines(std::vector<LineTyp>& lines, bool closed) {
    if (lines.empty()) return true;
    const LineTyp first = lines.front();  // the wrap of a closed chain meets the untrimmed first
    size_t i = 0;
    while (closed ? i < lines.size() : i + 1 < lines.size()) {
        LineTyp l1 = lines[i];
        const size_t j = (i + 1) % lines.size();
        const LineTyp l2 = j == 0 ? first : lines[j];
        const double a1 = angle(l1.pt1, l1.pt2);
        const double a2 = angle(l2.pt1, l2.pt2);
        point x{};
        if (RealEqual(a1, a2)) {
            meanpnt(l1.pt2, l2.pt1, x);
        } else if (RealEqual(std::fabs(a1 - a2), std::numbers::pi)) {
            // The second runs back along the first: the first takes its far end.
            l1.pt2 = l2.pt2;
            l1.visible = l1.visible || l2.visible;
            lines[i] = l1;
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(j));
            if (lines.size() < 2) break;  // no corner is left to trim
            continue;
        } else if (!intr_linlin(l1.pt1, l1.pt2, l2.pt1, l2.pt2, x, false)) {
            return false;
        }
        // The offset is made in plan: a trimmed or extended corner keeps its point's height.
        x.z = l1.pt2.z;
        lines[i].pt2 = x;
        lines[j].pt1 = x;
        ++i;
    }
    return true;
}

void OffsetOutline(const std::vector<tProfileArrayItem>& items, int count, double offset, bool closed,
                   std::vector<tProfileArrayItem>& result) {
    result.clear();
    const size_t n = count < 0 ? 0 : std::min(static_cast<size_t>(count), items.size());
    std::vector<LineTyp> segs;
    const size_t last = closed ? n : (n == 0 ? 0 : n - 1);
    for (size_t k = 0; k < last; ++k) {
        const point& a = items[k].p;
        const point& b = items[(k + 1) % n].p;
        if (PointsEqual2D(a, b)) continue;
        segs.push_back(MovedSegment(a, b, offset, items[k].visible));
    }
    if (segs.size() == 1) {
        result.push_back(tProfileArrayItem{segs[0].pt1, true, false});
        result.push_back(tProfileArrayItem{segs[0].pt2, true, false});
        return;
    }
    JoinOffsetLines(segs, closed);
    if (segs.empty()) return;
    for (const LineTyp& l : segs) result.push_back(tProfileArrayItem{l.pt1, l.visible, false});
    if (!closed) result.push_back(tProfileArrayItem{segs.back().pt2, true, false});
}

void OffsetTracedPath() {
    MacroState& s = ms();
    const std::vector<TracePntsTyp>& picks = *s.tracePicks;
    std::vector<point>& out = *s.tracePnts;
    out.clear();
    s.traceOffsetPicks = 0;
    s.traceOffsetCut = false;
    if (picks.empty()) return;
    for (const TracePntsTyp& t : picks) s.traceOffsetPicks += !RealEqual(t.ofs, 0);
    if (picks.size() < 2 || s.traceOffsetPicks == 0) {
        // A pick on the one before it (a double click) adds no segment.
        for (const TracePntsTyp& t : picks)
            if (out.empty() || !PointsEqual2D(out.back(), pickPoint(t))) out.push_back(pickPoint(t));
        return;
    }
    const size_t n = picks.size();
    std::vector<LineTyp> segs;
    for (size_t k = 0; k < n; ++k) {
        const point a = pickPoint(picks[k]);
        const point b = pickPoint(picks[(k + 1) % n]);
        if (s.traceClosed == 0 && k == n - 1) {
            // The last pick closes the trace only where it meets the first in height too.
            if (!PointsEqual2D(a, b) || !RealEqual(a.z, b.z)) break;
            s.traceClosed = 1;
        }
        if (PointsEqual2D(a, b)) continue;
        segs.push_back(MovedSegment(a, b, picks[k].ofs, true));
    }
    if (segs.size() == 1) {
        out.push_back(segs[0].pt1);
        out.push_back(segs[0].pt2);
        return;
    }
    s.traceOffsetCut = !JoinOffsetLines(segs, s.traceClosed != 0);
    for (const LineTyp& l : segs) out.push_back(l.pt1);
    if (s.traceClosed == 0 && !segs.empty()) out.push_back(segs.back().pt2);
}

bool ExtendTracedPath() {
    MacroState& s = ms();
    const std::vector<TracePntsTyp>& picks = *s.tracePicks;
    std::vector<point>& out = *s.tracePnts;
    const size_t n = picks.size();
    if (n < 3 || s.traceClosed != 0 || s.traceOffsetCut) return false;
    const point a = pickPoint(picks[n - 2]), b = pickPoint(picks[n - 1]);
    if (PointsEqual2D(a, b) || PointsEqual2D(b, pickPoint(picks[0]))) return false;
    const int32_t offsets = s.traceOffsetPicks + !RealEqual(picks[n - 1].ofs, 0);
    if (offsets == 0) {  // no offset anywhere: the path is the picks
        out.push_back(b);
        return true;
    }
    // The first offset changes every segment.
    if (s.traceOffsetPicks == 0 || out.size() < 2) return false;
    s.traceOffsetPicks = offsets;
    // The path so far ends with the last joined line: its trimmed start and its own end. The
    // join of that line and the new segment is the one step a rebuild would add.
    const point p1 = out[out.size() - 2], p2 = out.back();
    const LineTyp next = MovedSegment(a, b, picks[n - 2].ofs, true);
    const double a1 = angle(p1, p2), a2 = angle(next.pt1, next.pt2);
    point x{};
    if (RealEqual(a1, a2)) {
        meanpnt(p2, next.pt1, x);
    } else if (RealEqual(std::fabs(a1 - a2), std::numbers::pi)) {
        out.back() = next.pt2;  // the new segment runs back along the last line
        return true;
    } else if (!intr_linlin(p1, p2, next.pt1, next.pt2, x, false)) {
        s.traceOffsetCut = true;
        x = next.pt1;
    }
    x.z = p2.z;  // the corner's own height, as a rebuild joins it
    out.back() = x;
    out.push_back(next.pt2);
    return true;
}
