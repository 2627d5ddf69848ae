// Modelling matrices: column vectors, p' = M·p; cat* operations apply after the existing
// transform (M := T·M). Rotations are right-handed about the x, y or z axis.
#include <cmath>

#include "host/dcal.h"

namespace {

// Builds 4x4 matrices for turning, scaling and moving, combines them, inverts them and applies
// them to points. The set* operations overwrite the matrix, while the cat* operations multiply the
// new one onto its left; the *rel forms first pass it through about to keep a given point fixed.
// multiply returns a new matrix, so a caller can assign the result to one of its operands.
modmat multiply(const modmat& a, const modmat& b) {  // a·b
    modmat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

modmat rotation(double ang, int axis) {
    modmat r = identityMatrix();
    double c = std::cos(ang), s = std::sin(ang);
    int i = 0, j = 1;  // the plane turned: (i, j) goes to (j, -i) by a quarter turn
    switch (axis) {
        case 0: i = 1; j = 2; break;
        // The plane is (z, x), not (x, z), to stay right-handed: a quarter turn about y takes z to
        // x.
        case 1: i = 2; j = 0; break;
        default: i = 0; j = 1; break;
    }
    r.m[i][i] = c;
    r.m[i][j] = -s;
    r.m[j][i] = s;
    r.m[j][j] = c;
    return r;
}

modmat translation(double dx, double dy, double dz) {
    modmat t = identityMatrix();
    t.m[0][3] = dx;
    t.m[1][3] = dy;
    t.m[2][3] = dz;
    return t;
}

modmat scaling(double sx, double sy, double sz) {
    modmat s = identityMatrix();
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    s.m[2][2] = sz;
    return s;
}

// Read from right to left: p moves to the origin, t acts, and p moves back. Scaling by 2 about x =
// 10 takes 12 to 2, 4 and then 14, while 10 stays at 10.
modmat about(const modmat& t, const point& p) {
    return multiply(translation(p.x, p.y, p.z), multiply(t, translation(-p.x, -p.y, -p.z)));
}

}  // namespace

extern "C" {

void setident(modmat& m) { m = identityMatrix(); }
void setrotate(modmat& m, double ang, int32_t axis) { m = rotation(ang, axis); }
void catrotate(modmat& m, double ang, int32_t axis) { m = multiply(rotation(ang, axis), m); }
void setrotrel(modmat& m, double ang, int32_t axis, const point& p) { m = about(rotation(ang, axis), p); }
void catrotrel(modmat& m, double ang, int32_t axis, const point& p) {
    // The turn acts after m, so p is given in the coordinates m produces, not in those it takes
    // in.
    m = multiply(about(rotation(ang, axis), p), m);
}
void setscale(modmat& m, double sx, double sy, double sz) { m = scaling(sx, sy, sz); }
void catscale(modmat& m, double sx, double sy, double sz) { m = multiply(scaling(sx, sy, sz), m); }
void settrans(modmat& m, double dx, double dy, double dz) { m = translation(dx, dy, dz); }
void cattrans(modmat& m, double dx, double dy, double dz) { m = multiply(translation(dx, dy, dz), m); }
void setenlrel(modmat& m, double sx, double sy, double sz, const point& p) {
    m = about(scaling(sx, sy, sz), p);
}
void catenlrel(modmat& m, double sx, double sy, double sz, const point& p) {
    m = multiply(about(scaling(sx, sy, sz), p), m);
}
void catmat(modmat& m, const modmat& after) { m = multiply(after, m); }

// Returns false for a matrix that is singular or nearly so, with out unchanged. out is written
// only at the end, so it may be the same object as m.
bool invert(const modmat& m, modmat& out) {
    // Gauss-Jordan with partial pivoting on [m | I].
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m.m[i][j];
            a[i][j + 4] = i == j ? 1 : 0;
        }
    // The largest entry makes the pivot test relative: with entries up to 1000, a pivot of 1e-9 or
    // less counts as zero.
    double norm = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) norm = std::fmax(norm, std::fabs(m.m[i][j]));
    if (norm == 0 || !std::isfinite(norm)) return false;
    for (int c = 0; c < 4; ++c) {
        int p = c;
        // Taking the largest remaining entry as pivot limits rounding errors and avoids dividing
        // by a zero that a row swap can remove.
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
        if (std::fabs(a[p][c]) <= 1e-12 * norm) return false;
        if (p != c)
            for (int j = 0; j < 8; ++j) std::swap(a[p][j], a[c][j]);
        // Copied first, because the loop overwrites a[c][c] with 1 while later columns still need
        // the divisor.
        double d = a[c][c];
        for (int j = 0; j < 8; ++j) a[c][j] /= d;
        // Rows above the pivot are cleared too, so the left half ends as the identity and the
        // right half as the inverse.
        for (int r = 0; r < 4; ++r) {
            if (r == c || a[r][c] == 0) continue;
            double f = a[r][c];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = a[i][j + 4];
    return true;
}

void xformpt(const point& p, const modmat& m, point& out) {
    double x = m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3];
    double y = m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3];
    double z = m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3];
    double w = m.m[3][0] * p.x + m.m[3][1] * p.y + m.m[3][2] * p.z + m.m[3][3];
    // w is 1 for matrices without a perspective row, and 0 has no finite quotient; both skip the
    // division. out may be p itself, as all sums are done by now.
    if (w != 0 && w != 1) {
        x /= w;
        y /= w;
        z /= w;
    }
    out = point{x, y, z};
}

}  // extern "C"
