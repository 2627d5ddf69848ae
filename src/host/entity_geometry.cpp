// ent_extent, ent_near and ent_explode over the entity geometry of entity_shape.h.
//
// Exploding adds the pieces to the current layer as the host's own work: they are not
// reported to the listeners nor counted in Host::added. Curves (kinds 3, 9) become one
// 4-point polygon per piece: points 1, 2 the piece's end and start at the curve's height,
// points 3, 4 its start and end at the curve's base, so entries 3 and 4 of the first piece
// and entry 4 of each later one give the curve's points in order. Text (kind 7) becomes the
// outline of its box (no letter strokes) as 3D lines (kind 8) at the text's base level.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/dcal.h"
#include "host/entity_shape.h"
#include "host/host.h"
#include "host/searches.h"

using host::current;

namespace {

void widen(point& lo, point& hi, const point& p, bool& first) {
    if (first) {
        lo = hi = p;
        first = false;
        return;
    }
    lo = point{std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = point{std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
}

entity piecePolygon(const entity& curve, const point& a, const point& b, double base, double height) {
    entity p;
    ent_init(p, entPly);
    p.color = curve.color;
    p.polygon.plynpnt = 4;
    p.polygon.plypnt[1] = point{b.x, b.y, height};
    p.polygon.plypnt[2] = point{a.x, a.y, height};
    p.polygon.plypnt[3] = point{a.x, a.y, base};
    p.polygon.plypnt[4] = point{b.x, b.y, base};
    for (int i = 1; i <= 4; ++i) p.polygon.plyisln[i] = true;
    return p;
}

}  // namespace

extern "C" {

void ent_extent(const entity& ent, point& min, point& max) {
    host::EntityShape s;
    min = max = point{0, 0, 0};
    if (!host::entityShape(ent, s)) return;
    bool first = true;
    constexpr double quarter = std::numbers::pi / 2;
    for (const host::ShapePiece& p : s.pieces) {
        widen(min, max, p.a, first);
        widen(min, max, p.b, first);
        if (!p.arc) continue;
        for (int k = 0; k < 4; ++k) {  // the axis points the arc passes
            double a = k * quarter - p.startAngle;
            angnormalize(a);
            if (a < p.sweep) {
                point q{p.centre.x + p.radius * std::cos(k * quarter), p.centre.y + p.radius * std::sin(k * quarter),
                        p.centre.z};
                widen(min, max, q, first);
            }
        }
    }
    if (s.planLevels) {
        min.z = s.zLow;
        max.z = s.zHigh;
    }
}

bool ent_near(entity& ent, const point& p, const mode_type& mode) {
    host::Host& h = current();
    double best = h.missDistance;
    bool found = false;
    for (const lgl_addr& a : host::modeCandidates(mode)) {
        entity e;
        if (!h.drawing().get(a, e) || !host::modeAccepts(mode, e)) continue;
        host::EntityShape s;
        if (!host::entityShape(e, s)) continue;
        double d = best + 1;
        for (const host::ShapePiece& piece : s.pieces) d = std::min(d, host::planDistance(piece, p));
        if (d <= best && (!found || d < best)) {
            best = d;
            ent = e;
            found = true;
        }
    }
    return found;
}

bool ent_explode(entity& ent, int32_t /*mode*/) {
    host::Drawing& d = current().drawing();
    if (ent.enttype == entBez || ent.enttype == entBsp) {
        std::vector<point> pts = host::curvePoints(ent);
        if (pts.size() < 2) return false;
        double base = ent.enttype == entBez ? ent.bezier.bezbase : ent.bspline.bspbase;
        double height = ent.enttype == entBez ? ent.bezier.bezhite : ent.bspline.bsphite;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            entity piece = piecePolygon(ent, pts[i], pts[i + 1], base, height);
            d.add(piece);
        }
        return true;
    }
    if (ent.enttype == entTxt) {
        host::EntityShape s;
        if (!host::entityShape(ent, s)) return false;
        for (const host::ShapePiece& p : s.pieces) {
            entity line;
            ent_init(line, entLn3);
            line.color = ent.color;
            line.line3d.ln3pt1 = point{p.a.x, p.a.y, ent.text.txtpnt.z};
            line.line3d.ln3pt2 = point{p.b.x, p.b.y, ent.text.txtpnt.z};
            d.add(line);
        }
        return true;
    }
    return false;
}

}  // extern "C"
