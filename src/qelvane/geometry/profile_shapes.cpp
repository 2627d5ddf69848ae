// Parametric profile outlines: circle, regular polygon and rectangle, whole or halves.
#include "geometry/profile_shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/ent_to_pnt_arr.h"
#include "geometry/half_clip.h"
#include "geometry/util.h"

namespace {

// Turns a parametric profile item into an outline centred on the origin: a circle, a regular
// polygon or a rectangle, whole or cut to a half. Without a shell the outline is one run of
// points, closed only when the shape is whole. A shell appends the inner wall as a second run in
// the opposite direction and closes the outline, so both runs form one loop around the wall. On a
// whole shape the two edges that jump between the runs are hidden, and the sweep makes no side
// faces for them; on a half they stay visible as the wall's ends.
constexpr double kPi = std::numbers::pi;
constexpr point kOrigin{0, 0, 0};

// The visible flag belongs to the edge leaving p, so on a closed outline the last point's flag
// governs the closing edge.
void Append(tProfileArray& out, const point& p, bool visible, bool thickness) {
    out.points.push_back(tProfileArrayItem{p, visible, thickness});
}

}  // namespace

tProfileArray CircleOutline(const tProfile& item, bool shell, double thickness, int divisions, bool equal) {
    double a1 = 0, a2 = 2 * kPi;
    switch (item.cportion) {
        case tophalf: a1 = 0, a2 = kPi; break;
        case bottomhalf: a1 = kPi, a2 = 2 * kPi; break;
        case lefthalf: a1 = kPi / 2, a2 = 3 * kPi / 2; break;
        // This half crosses angle zero, so its start, 270 degrees, is larger than its end, 90
        // degrees.
        case righthalf: a1 = 3 * kPi / 2, a2 = kPi / 2; break;
        default: break;
    }
    tProfileArray out;
    std::vector<point> pts;
    ArcToPoints(kOrigin, divisions, equal, item.radius, a1, a2, pts);
    for (const point& p : pts) Append(out, p, true, false);
    const bool complete = item.cportion == tPortion::complete;
    if (!shell) {
        out.closed = complete;
        return out;
    }
    ArcToPoints(kOrigin, divisions, equal, item.radius - thickness, a1, a2, pts);
    ReversePoints(pts);
    // Must come before the inner points are appended, while back() is still the last outer point.
    if (complete) out.points.back().visible = false;  // the joining edge from outer to inner ring
    for (const point& p : pts) Append(out, p, true, true);
    if (complete) out.points.back().visible = false;  // the joining edge back to the outer ring
    out.closed = true;
    return out;
}

tProfileArray PolygonOutline(const tProfile& item, bool shell, double thickness) {
    // Fewer than three sides make no polygon (and would divide by zero).
    const int n = std::max(3, static_cast<int>(item.numsides));
    // With n = 4 the start is 45 - 90 = -45 degrees, the lower right corner.
    const double start = kPi / n - kPi / 2;  // the bottom side is horizontal
    std::vector<point> outer, inner;
    ArcToPoints(kOrigin, n, true, item.plyradius, start, start + 2 * kPi, outer);
    // For n = 4, plyradius 10 and thickness 1 the inner radius is 10 - 1.414 = 8.586, which moves
    // each side from 7.071 to 6.071 off the centre.
    if (shell) {
        // The corner radius that puts every inner side exactly thickness inside its outer side.
        ArcToPoints(kOrigin, n, true, item.plyradius - thickness / std::cos(kPi / n), start, start + 2 * kPi,
                    inner);
    }
    // Halves are cut from the full ring of corners, not from a shorter arc as for the circle,
    // because a cut can fall in the middle of a side.
    auto clip = [&](std::vector<point>& pts) {
        switch (item.pportion) {
            case tophalf: ClipTopHalf(pts); break;
            case bottomhalf: ClipBottomHalf(pts); break;
            case lefthalf: ClipLeftHalf(pts); break;
            case righthalf: ClipRightHalf(pts); break;
            default: break;
        }
    };
    clip(outer);
    if (shell) clip(inner);
    const bool complete = item.pportion == tPortion::complete;
    tProfileArray out;
    // Set before appendRun is called, since the lambda reads out.closed through its reference.
    out.closed = complete || shell;
    auto appendRun = [&](const std::vector<point>& pts, bool wall) {
        const size_t c = pts.size();
        for (size_t i = 0; i < c; ++i) {
            // The last edge of a run shows only on a shelled half, where it is an end of the wall.
            const bool visible = i + 1 < c || (out.closed && !complete);
            Append(out, pts[i], visible, wall || i + 1 == c);
        }
    };
    appendRun(outer, false);
    if (shell) {
        ReversePoints(inner);
        appendRun(inner, true);
    }
    return out;
}

tProfileArray RectangleOutline(const tProfile& item, bool shell, double thickness) {
    const double a = item.width / 2, b = item.height / 2, t = thickness;
    tProfileArray out;
    auto put = [&](double x, double y, bool visible, bool wall) { Append(out, point{x, y, 0}, visible, wall); };
    switch (item.rportion) {
        case tophalf:
            // With width 10, height 6 and thickness 1 the outer run is (5,0), (5,3), (-5,3),
            // (-5,0) and the inner one (-4,0), (-4,2), (4,2), (4,0). The fourth point's edge
            // exists only with a shell, so its flag follows shell.
            put(a, 0, true, false), put(a, b, true, false), put(-a, b, true, false), put(-a, 0, shell, false);
            if (shell) put(t - a, 0, true, true), put(t - a, b - t, true, true), put(a - t, b - t, true, true),
                put(a - t, 0, true, true);
            out.closed = shell;
            break;
        case bottomhalf:
            put(-a, 0, true, false), put(-a, -b, true, false), put(a, -b, true, false), put(a, 0, shell, false);
            if (shell) put(a - t, 0, true, true), put(a - t, t - b, true, true), put(t - a, t - b, true, true),
                put(t - a, 0, true, true);
            out.closed = shell;
            break;
        case lefthalf:
            put(0, b, true, false), put(-a, b, true, false), put(-a, -b, true, false), put(0, -b, shell, false);
            if (shell) put(0, t - b, true, true), put(t - a, t - b, true, true), put(t - a, b - t, true, true),
                put(0, b - t, true, true);
            out.closed = shell;
            break;
        case righthalf:
            put(0, -b, true, false), put(a, -b, true, false), put(a, b, true, false), put(0, b, shell, false);
            if (shell) put(0, b - t, true, true), put(a - t, b - t, true, true), put(a - t, t - b, true, true),
                put(0, t - b, true, true);
            out.closed = shell;
            break;
        default:
            put(-a, b, true, false), put(-a, -b, true, false), put(a, -b, true, false), put(a, b, true, false);
            if (shell) {
                // The inner ring runs the other way round, so the outline is a ring: walls
                // facing the cavity, caps with the hole left open.
                put(-a, b, false, true);
                // Both rings repeat their first corner, giving ten points, so the hidden edges out
                // and back lie on the same line between (-a, b) and (t - a, b - t).
                put(t - a, b - t, true, true), put(a - t, b - t, true, true), put(a - t, t - b, true, true),
                    put(t - a, t - b, true, true);
                put(t - a, b - t, false, true);
            }
            out.closed = true;
            break;
    }
    return out;
}
