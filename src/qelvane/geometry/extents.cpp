// Plan extents of entities and highlighting on the screen.
#include "geometry/extents.h"

#include <algorithm>
#include <numbers>

#include "host/dcal.h"
#include "host/settings_records.h"

namespace {

// Grows the box in place and leaves z alone. The box must already hold real values, since a corner
// only moves when x or y lies beyond it.
void Widen(point& min, point& max, double x, double y) {
    min.x = std::min(min.x, x);
    min.y = std::min(min.y, y);
    max.x = std::max(max.x, x);
    max.y = std::max(max.y, y);
}

// An arc from start counter-clockwise to end (both in [0, 2π)) passes a when it runs over it.
bool Passes(double start, double end, double a) {
    if (start < end) return start < a && a < end;
    return start > end && (a > start || a < end);
}

void WidenByBulges(const entity& ent, point& min, point& max) {
    constexpr double pi = std::numbers::pi;
    polyvert pv{};
    lgl_addr at = ent.polyline.plnfrst;
    int guard = 0;
    // The counter ends the walk after a million vertices, so a chain that loops back on itself
    // cannot hang it.
    while (polyvert_get(pv, at, ent.polyline.plnfrst) && guard++ < 1000000) {
        if (pv.shape == 1 && !pv.last) {
            Widen(min, max, pv.pnt.x, pv.pnt.y);
            Widen(min, max, pv.nextpnt.x, pv.nextpnt.y);
            point c{};
            double r = 0, a1 = 0, a2 = 0;
            bool ccw = false;
            bulge_to_arc(pv.pnt, pv.nextpnt, pv.bulge, c, r, a1, a2, ccw);
            // Passes expects a counter-clockwise run, so a clockwise arc has its ends exchanged
            // first.
            if (!ccw) swapaFloat(a1, a2);
            angnormalize(a1);
            angnormalize(a2);
            // With both angles in [0, 2π), a start above the end means the arc wraps through 0.
            // From 3π/2 to π/2 it widens to c.x + r only; the tests at π/2 and 3π/2 are strict,
            // and those ends are already in the box.
            if (a1 > a2) Widen(min, max, c.x + r, c.y);  // passes angle 0
            if (Passes(a1, a2, pi / 2)) Widen(min, max, c.x, c.y + r);
            if (Passes(a1, a2, pi)) Widen(min, max, c.x - r, c.y);
            if (Passes(a1, a2, 3 * pi / 2)) Widen(min, max, c.x, c.y - r);
        }
        if (pv.last || isnil(pv.Next)) break;
        at = pv.Next;
    }
}

}  // namespace

void EntityExtents(const entity& ent, point& min, point& max) {
    // Must come first, because the later steps only enlarge this box.
    ent_extent(ent, min, max);
    if (ent.enttype == entPln) {
        WidenByBulges(ent, min, max);
    } else if (ent.enttype == entEll) {
        const point& c = ent.ellipse.ellcent;
        Widen(min, max, c.x - ent.ellipse.ellrad.x, c.y - ent.ellipse.ellrad.y);
        Widen(min, max, c.x + ent.ellipse.ellrad.x, c.y + ent.ellipse.ellrad.y);
    }
}

void HighlightEntity(const entity& ent, int32_t colour, int32_t lineType) {
    if (isnil(ent.addr)) return;
    entity copy = ent;
    uint8_t* saved = PGSavevar();
    const uint8_t before = saved[pgsavevar::highlightDraw];
    // The flag stays set for both draws, and the value found before goes back afterwards.
    saved[pgsavevar::highlightDraw] = 1;
    const int32_t width = copy.Width;
    copy.Width = width + 1;
    ent_draw(copy, 0);
    if (colour != 0) {
        copy.color = colour;
        copy.ltype = lineType;
        copy.spacing = 26 * pixsize();
    } else {
        // A highlight keeps the extra width for the second draw; a normal redraw returns to the
        // entity's own.
        copy.Width = width;
    }
    ent_draw(copy, 1);
    saved[pgsavevar::highlightDraw] = before;
}
