// Range checks of entities.
#include "host/number_limits.h"

#include <algorithm>
#include <initializer_list>

namespace host {
namespace {

// Checks the numbers stored in an entity against the host's number limits. entityInRange first
// tests the spacing and matrix, which it reads for every type, then uses enttype to choose the
// member whose points, sizes and angles are tested. The helpers all and points apply the same
// limits to a list of numbers and to a point array.
bool all(std::initializer_list<double> values) {
    bool ok = true;
    for (double v : values) ok &= numberInRange(v);
    return ok;
}

// The arrays are read from index 1: a count of 4 tests p[1] to p[4], so p must hold most + 1
// elements. The clamp keeps a wrong count in the entity from running past the array; with zero or
// a negative count nothing is tested and the result is true.
bool points(const point* p, int32_t count, int32_t most) {
    const int32_t n = std::clamp(count, 0, most);
    for (int32_t i = 1; i <= n; ++i)
        if (!pointInRange(p[i])) return false;
    return true;
}

}  // namespace

bool entityInRange(const entity& e) {
    if (!numberInRange(e.spacing)) return false;
    for (const auto& row : e.Matrix.m)
        if (!all({row[0], row[1], row[2], row[3]})) return false;
    switch (e.enttype) {
        case entLin: return pointInRange(e.line.linpt1) && pointInRange(e.line.linpt2);
        case entCrc: {
            const auto& c = e.circle;
            return pointInRange(c.crccent) && all({c.crcrad, c.crcbang, c.crceang, c.crcbase, c.crchite});
        }
        case entBez: return all({e.bezier.bezbase, e.bezier.bezhite}) && points(e.bezier.bezpnt, e.bezier.beznpnt, maxcurve);
        case entArc: {
            const auto& a = e.arc;
            return pointInRange(a.arccent) && all({a.arcrad, a.arcbang, a.arceang, a.arcbase, a.archite});
        }
        case entEll: {
            const auto& l = e.ellipse;
            return pointInRange(l.ellcent) && pointInRange(l.ellrad) &&
                   all({l.ellbang, l.elleang, l.ellang, l.ellBase, l.ellHite});
        }
        case entTxt: {
            const auto& t = e.text;
            return pointInRange(t.txtpnt) && pointInRange(t.txtpnt2) && all({t.txtsize, t.txtang, t.txtaspect, t.txtslant});
        }
        case entLn3: return pointInRange(e.line3d.ln3pt1) && pointInRange(e.line3d.ln3pt2);
        case entBsp: return all({e.bspline.bspbase, e.bspline.bsphite}) && points(e.bspline.bsppnt, e.bspline.bspnpnt, maxcurve);
        case entAr3: return all({e.arc3d.ar3rad, e.arc3d.ar3bang, e.arc3d.ar3eang});
        case entPly: return points(e.polygon.plypnt, e.polygon.plynpnt, maxpoly);
        case entCyl: {
            const auto& c = e.cylinder;
            return all({c.cylrad, c.cyllen, c.cylbang, c.cyleang});
        }
        case entCon: return pointInRange(e.cone.concent) && all({e.cone.conrad, e.cone.conbang, e.cone.coneang});
        // A block has no point count of its own here; its four points are all tested.
        case entBlk: return points(e.block.blkpnt, 4, 4);
        // The thickness is a point, so each of its coordinates is tested.
        case entSlb: return pointInRange(e.slab.slbthick) && points(e.slab.slbpnt, e.slab.slbnpnt, maxpoly);
        case entTrn: {
            const auto& t = e.trncone;
            return pointInRange(t.trncent) && all({t.trnrad1, t.trnrad2, t.trnbang, t.trneang});
        }
        case entPln: return all({e.polyline.plbase, e.polyline.plnhite});
        // A type without a case passes once its spacing and matrix are in range.
        default: return true;
    }
}

}  // namespace host
