// Point, angle and plan geometry operations of the host.
#include <cmath>
#include <numbers>

#include "host/dcal.h"

extern "C" {

// Stateless point and angle arithmetic, handing results back by value or through reference
// arguments. Vector sums and distance use all three coordinates; the other geometry works in x and
// y and at most carries z along. Angles are radians, and angle passes its result through
// angnormalize, so bulge_to_arc gets both arc ends in 0 to below 2π.
void setpoint(point& p, double v) { p = point{v, v, v}; }
void addpnt(const point& a, const point& b, point& out) { out = point{a.x + b.x, a.y + b.y, a.z + b.z}; }
void subpnt(const point& a, const point& b, point& out) { out = point{a.x - b.x, a.y - b.y, a.z - b.z}; }
void meanpnt(const point& a, const point& b, point& out) {
    out = point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}
double distance(const point& a, const point& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

double angle(const point& from, const point& to) {
    double dx = to.x - from.x, dy = to.y - from.y;
    if (dx == 0 && dy == 0) return 0;
    double a = std::atan2(dy, dx);
    angnormalize(a);
    return a;
}

void cylind_cart(double radius, double ang, double z, point& out) {
    out = point{radius * std::cos(ang), radius * std::sin(ang), z};
}

double crossz(const point& a, const point& b, const point& c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Gives the squared plan distance to the endless line through a and b, or to a when both coincide.
// With a (0,0), b (4,0) and p (2,3), c is 12 and the result 144 / 16 = 9.
double dis_from_line(const point& a, const point& b, const point& p) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    if (len2 == 0) return (p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y);
    double c = dx * (p.y - a.y) - dy * (p.x - a.x);
    return c * c / len2;
}

bool intr_linlin(const point& a1, const point& a2, const point& b1, const point& b2, point& out,
                 bool segmentsOnly) {
    double rx = a2.x - a1.x, ry = a2.y - a1.y;
    double sx = b2.x - b1.x, sy = b2.y - b1.y;
    double den = rx * sy - ry * sx;
    double scale = std::sqrt((rx * rx + ry * ry) * (sx * sx + sy * sy));
    // den / scale is the sine of the angle between the lines, so the tolerance does not depend on
    // their lengths.
    if (scale == 0 || std::fabs(den) <= 1e-12 * scale) return false;  // parallel or degenerate
    double qx = b1.x - a1.x, qy = b1.y - a1.y;
    double t = (qx * sy - qy * sx) / den;
    double u = (qx * ry - qy * rx) / den;
    if (segmentsOnly) {
        constexpr double eps = 1e-9;
        if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) return false;
    }
    out = point{a1.x + t * rx, a1.y + t * ry, a1.z + t * (a2.z - a1.z)};
    return true;
}

void bulge_to_arc(const point& p1, const point& p2, double bulge, point& centre, double& radius,
                  double& a1, double& a2, bool& ccw) {
    double dx = p2.x - p1.x, dy = p2.y - p1.y;
    double chord = std::sqrt(dx * dx + dy * dy);
    ccw = bulge > 0;
    // Without a bulge or a chord the formulas below would divide by zero.
    if (bulge == 0 || chord == 0) {
        meanpnt(p1, p2, centre);
        radius = chord / 2;
        a1 = angle(centre, p1);
        a2 = angle(centre, p2);
        return;
    }
    // Included angle 4·atan(bulge); radius from the half chord and the sagitta.
    double b = std::fabs(bulge);
    // A bulge of 0.5 on a chord of 4 gives radius 4 * 1.25 / 2 = 2.5 and d = 4 * 0.75 / 2 = 1.5.
    radius = chord * (1 + b * b) / (4 * b);
    // The centre lies on the chord's perpendicular bisector, at signed distance d to the left
    // of p1→p2 for a counter-clockwise arc.
    double d = chord * (1 - bulge * bulge) / (4 * bulge);
    double mx = (p1.x + p2.x) / 2, my = (p1.y + p2.y) / 2;
    centre = point{mx - d * dy / chord, my + d * dx / chord, (p1.z + p2.z) / 2};
    a1 = angle(centre, p1);
    a2 = angle(centre, p2);
}

void angnormalize(double& ang) {
    constexpr double twoPi = 2 * std::numbers::pi;
    if (!std::isfinite(ang)) return;
    ang = std::fmod(ang, twoPi);
    if (ang < 0) ang += twoPi;
    // Adding 2π to a tiny negative angle such as -1e-20 rounds to 2π itself, which must become 0.
    if (ang >= twoPi) ang = 0;
}

void swapaFloat(double& a, double& b) {
    double t = a;
    a = b;
    b = t;
}

void SwapPnt(point& a, point& b) {
    point t = a;
    a = b;
    b = t;
}

}  // extern "C"
