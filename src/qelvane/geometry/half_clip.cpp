// Clipping of closed point lists to a half plane through the origin.
#include "geometry/half_clip.h"

#include <cmath>

namespace {

// One half plane: the coordinate cut at 0 and the sign that makes the kept side positive.
struct Half {
    bool onX;        // cut x = 0 (else y = 0)
    double keep;     // +1 keeps c >= 0, -1 keeps c <= 0
    bool snap;       // values within 1e-5 of the cut are set onto it first
    bool dropOnCut;  // points on the cut are examined as well (and only ever deleted)
};

double Coord(const point& p, const Half& h) { return h.onX ? p.x : p.y; }
double Side(const point& p, const Half& h) { return h.keep * Coord(p, h); }

// Where the segment from q (kept side) to p meets the cut.
point Cross(const point& q, const point& p, const Half& h) {
    if (h.onX) return point{0, q.y - (q.y - p.y) * q.x / (q.x - p.x), q.z};
    return point{q.x - (q.x - p.x) * q.y / (q.y - p.y), 0, q.z};
}

void RotateRight(std::vector<point>& pts) {
    point last = pts.back();
    pts.pop_back();
    pts.insert(pts.begin(), last);
}

void Clip(std::vector<point>& pts, const Half& h) {
    if (h.snap) {
        for (point& p : pts) {
            double& c = h.onX ? p.x : p.y;
            if (std::fabs(c) < 0.00001) c = 0;
        }
    }
    if (h.dropOnCut && pts.size() > 1) {
        const point &f = pts.front(), &l = pts.back();
        if (std::fabs(f.x - l.x) < 0.00001 && std::fabs(f.y - l.y) < 0.00001) pts.pop_back();
        for (size_t n = pts.size(), k = 0; k < n && Side(pts[0], h) > 0; ++k) RotateRight(pts);
    }
    size_t i = 0;
    while (i < pts.size()) {
        const size_t n = pts.size();
        const point p = pts[i];
        const double v = Side(p, h);
        if (!(v < 0 || (h.dropOnCut && v == 0))) {
            ++i;
            continue;
        }
        const point prev = pts[(i + n - 1) % n];
        const point next = pts[(i + 1) % n];
        const double vp = Side(prev, h), vn = Side(next, h);
        if (vp <= 0 && vn <= 0) {
            pts.erase(pts.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (v < 0) {
            if (vp > 0 && vn > 0) {
                pts[i] = Cross(prev, p, h);
                pts.insert(pts.begin() + static_cast<std::ptrdiff_t>(i) + 1, Cross(next, p, h));
                ++i;
            } else if (vp > 0) {
                pts[i] = Cross(prev, p, h);
            } else {
                pts[i] = Cross(next, p, h);
            }
        }
        ++i;
    }
    // Start the list on the cut: the first point on it, the second off it.
    if (pts.size() < 2) return;
    for (size_t n = pts.size(), k = 0; k < n && (Side(pts[0], h) > 0 || Coord(pts[1], h) == 0); ++k) {
        RotateRight(pts);
    }
}

}  // namespace

void ClipTopHalf(std::vector<point>& pts) { Clip(pts, Half{false, 1, true, false}); }
void ClipBottomHalf(std::vector<point>& pts) { Clip(pts, Half{false, -1, false, true}); }
void ClipLeftHalf(std::vector<point>& pts) { Clip(pts, Half{true, -1, true, false}); }
void ClipRightHalf(std::vector<point>& pts) { Clip(pts, Half{true, 1, true, false}); }
