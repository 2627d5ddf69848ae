// Placing block entities: a plan similarity (turn, equal scale, mirror, lift) keeps plan
// kinds as they are; any other placement goes into the entity's Matrix where its kind has one.
#include "app/formats/dxf_insert.h"

#include <cmath>
#include <utility>

namespace app {
namespace {

// Absolute tolerance for matrix entries and levels; planSimilarity compares its axis lengths
// relative to their size instead.
constexpr double kTiny = 1e-9;

// The bottom row is never read, so m has to be affine; column 3 carries the shift.
point apply(const modmat& m, const point& p) {
    return {m.m[0][0] * p.x + m.m[0][1] * p.y + m.m[0][2] * p.z + m.m[0][3],
            m.m[1][0] * p.x + m.m[1][1] * p.y + m.m[1][2] * p.z + m.m[1][3],
            m.m[2][0] * p.x + m.m[2][1] * p.y + m.m[2][2] * p.z + m.m[2][3]};
}

modmat translation(const point& p) {
    modmat m = identityMatrix();
    m.m[0][3] = p.x, m.m[1][3] = p.y, m.m[2][3] = p.z;
    return m;
}

bool nearlyIdentity(const modmat& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(m.m[r][c] - (r == c ? 1 : 0)) > kTiny) return false;
    return true;
}

// Plan and height kept apart: x and y do not depend on z, nor z on x and y.
bool keepsLevels(const modmat& m) {
    // A positive z scale is required as well: a negative one would put the mapped height below the
    // mapped base.
    return std::fabs(m.m[0][2]) < kTiny && std::fabs(m.m[1][2]) < kTiny && std::fabs(m.m[2][0]) < kTiny &&
           std::fabs(m.m[2][1]) < kTiny && m.m[2][2] > 0;
}

// In plan a turn with an equal scale, perhaps mirrored.
struct PlanSimilarity {
    bool ok = false, mirror = false;
    double scale = 1;
};

// The images of the x and y axes are the two matrix columns. They must be equally long and
// perpendicular, within a tolerance relative to their length. Scales (-2, 2) pass with mirror set
// and scale 2; (2, 3) fail. Both -1 is a half turn, not a mirror, as the determinant stays
// positive. The scale is meaningful only when ok is set.
PlanSimilarity planSimilarity(const modmat& m) {
    PlanSimilarity s;
    const double a = m.m[0][0], b = m.m[0][1], c = m.m[1][0], d = m.m[1][1];
    const double l1 = std::hypot(a, c), l2 = std::hypot(b, d);
    s.ok = keepsLevels(m) && l1 > kTiny && std::fabs(l1 - l2) < 1e-9 * l1 && std::fabs(a * b + c * d) < 1e-9 * l1 * l1;
    s.mirror = a * d - b * c < 0;
    s.scale = l1;
    return s;
}

// Maps the direction at angle a, so the shift in column 3 plays no part. The result lies within
// -pi to pi.
double mapAngle(const modmat& m, double a) {
    return std::atan2(m.m[1][0] * std::cos(a) + m.m[1][1] * std::sin(a), m.m[0][0] * std::cos(a) + m.m[0][1] * std::sin(a));
}

// Begin and end angles of an arc carried by a plan similarity; a mirror runs it the other way.
void mapArc(const modmat& m, bool mirror, double& begin, double& end) {
    // The sweep is taken first and added back at the end, so a full circle stays full although
    // atan2 loses whole turns. Mirroring x turns an arc of 0 to 90 degrees into 90 to 180: the old
    // end maps to 90 and becomes the begin.
    const double sweep = end - begin;
    double b = mapAngle(m, mirror ? end : begin);
    if (b < 0) b += 2 * M_PI;
    begin = b;
    end = b + sweep;
}

// Base and height (levels) carried by a placement that keeps them apart from plan.
void mapLevels(const modmat& m, double& base, double& height) {
    // Thickness must be read before base is overwritten. Base 2 and height 5 under z scale 2 and
    // lift 10 give 14 and 20.
    const double thick = height - base;
    base = m.m[2][2] * base + m.m[2][3];
    height = base + thick * m.m[2][2];
}

}  // namespace

modmat multiply(const modmat& a, const modmat& b) {
    modmat r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

// The rightmost factor acts first: the block base moves to the origin, then come scale, array
// offset, turn, insertion point and finally ocs. Moving the cell factor past scale would stretch
// the array spacing.
modmat insertMatrix(const BlockInsert& ins, const point& blockBase, int col, int row) {
    modmat turn = identityMatrix();
    turn.m[0][0] = turn.m[1][1] = std::cos(ins.angle);
    turn.m[1][0] = std::sin(ins.angle);
    turn.m[0][1] = -turn.m[1][0];
    modmat scale = identityMatrix();
    scale.m[0][0] = ins.scale.x, scale.m[1][1] = ins.scale.y, scale.m[2][2] = ins.scale.z;
    // Copies of an array are spaced along the turned axes, unscaled.
    const point cell{col * ins.colSpacing, row * ins.rowSpacing, 0};
    modmat m = multiply(ins.ocs, translation(ins.at));
    m = multiply(m, turn);
    m = multiply(m, translation(cell));
    m = multiply(m, scale);
    return multiply(m, translation({-blockBase.x, -blockBase.y, -blockBase.z}));
}

// Edits e in place and may change its enttype, so a caller must read the kind again afterwards.
// False comes back only for an ellipse under a placement that is no plan similarity, and e is then
// unchanged.
bool transformEntity(entity& e, std::vector<host::StoredVertex>& vertices, const modmat& m) {
    const PlanSimilarity sim = planSimilarity(m);
    const bool levels = keepsLevels(m);
    switch (e.enttype) {
        case entLin: {
            point a = e.line.linpt1, b = e.line.linpt2;
            // The z of linpt2 holds the top level, not the end's own height, so both ends are
            // mapped at the base level and the top is rebuilt. Levels 0 and 3 under z scale 2 and
            // lift 1 become 1 and 7.
            const double thick = b.z - a.z;
            b.z = a.z;
            a = apply(m, a), b = apply(m, b);
            if (levels && std::fabs(a.z - b.z) < kTiny) {
                e.line.linpt1 = a;
                e.line.linpt2 = {b.x, b.y, a.z + thick * m.m[2][2]};
            } else {
                // Ends at different heights need the 3D kind, because linpt2.z is already taken by
                // the top level.
                e.enttype = entLn3;
                e.line3d.ln3pt1 = a;
                e.line3d.ln3pt2 = b;
            }
            return true;
        }
        case entLn3:
            e.line3d.ln3pt1 = apply(m, e.line3d.ln3pt1);
            e.line3d.ln3pt2 = apply(m, e.line3d.ln3pt2);
            return true;
        case entCrc:
        case entArc: {
            const bool crc = e.enttype == entCrc;
            point& centre = crc ? e.circle.crccent : e.arc.arccent;
            double& r = crc ? e.circle.crcrad : e.arc.arcrad;
            double& b = crc ? e.circle.crcbang : e.arc.arcbang;
            double& en = crc ? e.circle.crceang : e.arc.arceang;
            if (sim.ok) {
                mapLevels(m, crc ? e.circle.crcbase : e.arc.arcbase, crc ? e.circle.crchite : e.arc.archite);
                centre = apply(m, centre);
                r *= sim.scale;
                mapArc(m, sim.mirror, b, en);
                return true;
            }
            // Radius and angles are copied before the kind and arc3d are written; the centre moves
            // into the Matrix, so the arc itself stays about its local origin.
            const arc3dFields a{36, r, b, en};
            e.Matrix = multiply(m, translation(centre));
            e.enttype = entAr3;
            e.arc3d = a;
            return true;
        }
        case entEll: {
            if (!sim.ok) return false;
            ellipseFields& el = e.ellipse;
            el.ellcent = apply(m, el.ellcent);
            el.ellrad.x *= sim.scale, el.ellrad.y *= sim.scale;
            el.ellang = mapAngle(m, el.ellang);
            // The axis angle is already mapped, so a mirror only reverses the range measured from
            // it: 10 to 50 degrees becomes -50 to -10.
            if (sim.mirror) {
                const double b = el.ellbang;
                el.ellbang = -el.elleang;
                el.elleang = -b;
            }
            mapLevels(m, el.ellBase, el.ellHite);
            return true;
        }
        case entPln:
            if (sim.ok && nearlyIdentity(e.Matrix)) {
                for (auto& v : vertices) {
                    v.pnt = apply(m, v.pnt);
                    // A mirror reverses the direction of travel round each curved segment, hence
                    // the sign change.
                    if (sim.mirror) v.bulge = -v.bulge;
                }
                mapLevels(m, e.polyline.plbase, e.polyline.plnhite);
            } else {
                // Vertices stay in their own frame; m goes on the left so that the existing Matrix
                // still acts first.
                e.Matrix = multiply(m, e.Matrix);
            }
            return true;
        case entPly:
            if (nearlyIdentity(e.Matrix)) {
                // Points are counted from 1 to plynpnt inclusive.
                for (int k = 1; k <= e.polygon.plynpnt; ++k) e.polygon.plypnt[k] = apply(m, e.polygon.plypnt[k]);
            } else {
                e.Matrix = multiply(m, e.Matrix);
            }
            return true;
        case entBsp:
            // A B-spline's shape follows any affine map of its control points.
            for (int k = 1; k <= e.bspline.bspnpnt; ++k) e.bspline.bsppnt[k] = apply(m, e.bspline.bsppnt[k]);
            if (levels) mapLevels(m, e.bspline.bspbase, e.bspline.bsphite);
            return true;
        case entAr3:
        default:
            e.Matrix = multiply(m, e.Matrix);
            return true;
    }
}

}  // namespace app
