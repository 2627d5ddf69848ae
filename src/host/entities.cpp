// Entity, vertex, group, selection set and layer operations over the current host's drawing.
#include <cstring>
#include <string>

#include "host/dcal.h"
#include "host/host.h"
#include "host/number_limits.h"

using host::current;

extern "C" {

bool isnil(const lgl_addr& addr) { return addr.page == 0 && addr.ofs == 0; }
void setnil(lgl_addr& addr) { addr = lgl_addr{0, 0}; }

void ent_init(entity& ent, int32_t kind) {
    std::memset(static_cast<void*>(&ent), 0, sizeof ent);
    ent.enttype = static_cast<uint8_t>(kind);
    ent.lyr = current().drawing().currentLayer();
    ent.color = 1;
    ent.ltype = 0;
    ent.Width = 1;
    ent.spacing = 1;
    setident(ent.Matrix);
    switch (kind) {
        case entBsp: ent.bspline.bsporder = 3; break;
        case entTxt:
            ent.text.txtsize = 96;  // 3 inches
            ent.text.txtaspect = 1;
            break;
        case entCyl: ent.cylinder.cyldiv = 0; break;
        default: break;
    }
}

bool ent_get(entity& ent, const lgl_addr& addr) { return current().drawing().get(addr, ent); }

void ent_add(entity& ent) {
    host::Host& h = current();
    // Nothing the drawing could not be saved and loaded with again enters it.
    if (!host::entityInRange(ent)) {
        setnil(ent.addr);
        host_macro_failed(("the macro made an entity of kind " + std::to_string(ent.enttype) +
                           " with a number that is not finite or beyond 1e15; it was not added").c_str());
        return;
    }
    ent.lyr = h.drawing().currentLayer();
    h.drawing().add(ent);  // gives ent its address; it is the last, so its Next stays nil
    h.notifyAdded(ent);
}

bool ent_update(entity& ent) { return current().drawing().update(ent); }

bool ent_del(entity& ent) { return current().drawing().erase(ent.addr); }

void ent_draw(entity& ent, int32_t mode) {
    if (!current().watchingDisplay()) return;
    host::DisplayEvent ev{host::DisplayEvent::Draw};
    ev.drawn = &ent;
    ev.mode = mode;
    current().notifyDisplay(ev);
}

void ent_draw_dl(entity& ent, int32_t mode, bool hilite) {
    if (!current().watchingDisplay()) return;
    host::DisplayEvent ev{host::DisplayEvent::DrawDl};
    ev.drawn = &ent;
    ev.mode = mode;
    ev.on = hilite;
    current().notifyDisplay(ev);
}

void stopgroup() {
    host::Host& h = current();
    h.drawing().closeGroup();
    h.notifyGroup();
}

void polyvert_init(polyvert& pv) { std::memset(static_cast<void*>(&pv), 0, sizeof pv); }

bool polyvert_get(polyvert& pv, const lgl_addr& vertAddr, const lgl_addr& /*firstAddr*/) {
    // The drawing knows each vertex's polyline, so the wrap to the first vertex of a closed
    // polyline needs no help from the caller's first address.
    return current().drawing().vertex(vertAddr, pv);
}

bool polyvert_add(polyvert& pv, entity& ent) {
    host::Drawing& d = current().drawing();
    entity stored;
    if (!d.get(ent.addr, stored) || stored.enttype != entPln) return false;
    if (!host::pointInRange(pv.pnt) || !host::numberInRange(pv.bulge)) {
        host_macro_failed("the macro made a polyline vertex with a number that is not finite or beyond 1e15; it was not added");
        return false;
    }
    std::vector<host::StoredVertex> list = d.vertices(ent.addr);
    host::StoredVertex v;
    v.pnt = pv.pnt;
    v.bulge = pv.shape == 1 || pv.bulge != 0 ? pv.bulge : 0;
    v.hidden = pv.hidden == 1;
    list.push_back(v);
    d.setVertices(ent.addr, list);  // the vertices already there keep their addresses
    std::vector<host::StoredVertex> now = d.vertices(ent.addr);
    d.get(ent.addr, ent);
    return d.vertex(now.back().addr, pv);
}

void ssClear(int32_t setNumber) { current().drawing().clearSet(setNumber); }
void ssAdd(int32_t setNumber, const entity& ent) { current().drawing().addToSet(setNumber, ent.addr); }

lgl_addr getlyrcurr() { return current().drawing().currentLayer(); }

bool lyr_init(lgl_addr& layer) {
    layer = current().drawing().addLayer("", true);
    return true;
}

void lyr_set(const lgl_addr& layer) { current().drawing().setCurrentLayer(layer); }
void lyr_clear(const lgl_addr& layer) { current().drawing().clearLayer(layer); }
void lyr_term(const lgl_addr& layer) { current().drawing().removeLayer(layer); }

}  // extern "C"
