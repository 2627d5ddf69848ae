// Entity searches: a mode record narrowed by kind, layer, attribute, group, box or selection
// set, walked in drawing order with ent_first and ent_next.
//
// Layer scope: mode_init follows the host's layer-search switch (on: every layer that is on,
// off: the current layer), as the host's own searches do; mode_init1 searches every layer
// that is on whatever the switch; mode_lyr sets the scope explicitly.
#include <algorithm>
#include <climits>
#include <cstring>
#include <strings.h>

#include "host/dcal.h"
#include "host/host.h"
#include "host/searches.h"

using host::current;

namespace {

bool sameAddr(const lgl_addr& a, const lgl_addr& b) { return a.page == b.page && a.ofs == b.ofs; }

// Whether the entity carries an attribute of that name (the host compares the first 12
// characters, without case). Needs no entity record, so a walk can try it first.
bool hasAttribute(const host::Drawing& d, const lgl_addr& ent, const char* name) {
    const auto list = d.attributes(ent);
    return std::any_of(list.begin(), list.end(), [&](const attrib& a) { return strncasecmp(a.name, name, 12) == 0; });
}

void reset(mode_type& mode, int32_t layerScope) {
    std::memset(static_cast<void*>(&mode), 0, sizeof mode);
    mode.scope = 0;
    mode.layerScope = layerScope;
    mode.cursor = -1;
}

}  // namespace

namespace host {

// True when the entity at addr (delivered by the walk) meets every filter of mode.
bool modeAccepts(const mode_type& mode, const entity& e) {
    Host& h = current();
    const Drawing& d = h.drawing();
    if (mode.kindFilter && !mode.kinds[e.enttype]) return false;
    if (mode.scope == 0) {
        if (!isnil(mode.layer)) {
            if (!sameAddr(e.lyr, mode.layer)) return false;
        } else if (mode.layerScope == 0) {
            if (!sameAddr(e.lyr, d.currentLayer())) return false;
        } else if (mode.layerScope == 1) {
            if (!d.layerOn(e.lyr)) return false;
        }
    }
    if (mode.atrName[0] != '\0' && !hasAttribute(d, e.addr, mode.atrName)) return false;
    // page -2: the entity in no group that the search started from, alone.
    if (mode.group.page == -2 && !sameAddr(e.addr, lgl_addr{addr_page::entity, mode.group.ofs})) return false;
    if (mode.group.page == -1 && d.groupOf(e.addr) != mode.group.ofs) return false;
    if (mode.boxed) {
        point lo, hi;
        ent_extent(e, lo, hi);
        if (lo.x < mode.boxMin.x || lo.y < mode.boxMin.y || hi.x > mode.boxMax.x || hi.y > mode.boxMax.y)
            return false;
    }
    return true;
}

// The candidates of the walk in order: the drawing, a selection set or a symbol.
std::vector<lgl_addr> modeCandidates(const mode_type& mode) {
    Drawing& d = current().drawing();
    if (mode.scope == 1) return d.set(mode.selSet);
    if (mode.scope == 2) {
        Symbol* s = d.symbolById(mode.symbol.ofs);
        return s == nullptr ? std::vector<lgl_addr>{} : d.ownedAddresses(s->id);
    }
    return d.addresses();
}

}  // namespace host

extern "C" {

void mode_init(mode_type& mode) { reset(mode, current().layerSearch ? 1 : 0); }
void mode_init1(mode_type& mode) { reset(mode, 1); }

void mode_enttype(mode_type& mode, int32_t kind) {
    if (kind < 0 || kind > 255) return;
    mode.kindFilter = true;
    mode.kinds[kind] = true;
}

void mode_lyr(mode_type& mode, int32_t layerScope) {
    mode.layerScope = std::clamp(layerScope, 0, 2);
    mode.layer = lgl_addr{0, 0};
}

void mode_atr(mode_type& mode, const char* name) {
    std::memset(mode.atrName, 0, sizeof mode.atrName);
    if (name != nullptr) std::strncpy(mode.atrName, name, 12);
}

void mode_group(mode_type& mode, const entity& member) {
    const host::Drawing& d = current().drawing();
    const int32_t g = d.groupOf(member.addr);
    mode.group = g == 0 ? lgl_addr{0, 0} : lgl_addr{-1, g};
    if (g == 0 && d.ownerOf(member.addr) == 0) {
        mode.group = lgl_addr{-2, member.addr.ofs};  // in no group: a group of itself
    } else if (g == 0) {
        mode.kindFilter = true;  // an entity outside the drawing has no group: nothing matches
        std::memset(mode.kinds, 0, sizeof mode.kinds);
    }
    mode.layerScope = 2;  // a group spans layers
}

void mode_box(mode_type& mode, double xmin, double ymin, double xmax, double ymax) {
    mode.boxed = true;
    mode.boxMin = point{std::min(xmin, xmax), std::min(ymin, ymax), 0};
    mode.boxMax = point{std::max(xmin, xmax), std::max(ymin, ymax), 0};
}

void mode_ss(mode_type& mode, int32_t setNumber) {
    mode.scope = 1;
    mode.selSet = setNumber;
}

bool ent_next(mode_type& mode, lgl_addr& addr) {
    host::Drawing& d = current().drawing();
    auto deliver = [&](const lgl_addr& a, long pos) {
        // An attribute filter is tried before the entity is read: most entities carry none.
        if (mode.atrName[0] != '\0' && !hasAttribute(d, a, mode.atrName)) return false;
        entity e;
        if (!d.get(a, e) || !host::modeAccepts(mode, e)) return false;
        mode.cursor = static_cast<int32_t>(pos);
        addr = a;
        return true;
    };
    if (mode.scope == 0 && mode.cursor != INT32_MAX) {
        // The drawing: walk the slots on from the cursor (the slot of the last entity
        // delivered), so a walk costs one pass and erasing during it skips nothing.
        // With an attribute filter only the entities carrying attributes are visited.
        const bool byAttribute = mode.atrName[0] != '\0';
        const size_t from = static_cast<size_t>(mode.cursor + 1);
        for (size_t i = byAttribute ? d.nextAttributedSlot(from) : from; i < d.slotCount();
             i = byAttribute ? d.nextAttributedSlot(i + 1) : i + 1) {
            const lgl_addr a = host::Drawing::slotAddress(i);
            if (d.ownerOf(a) == 0 && deliver(a, static_cast<long>(i))) return true;
        }
    } else if (mode.cursor != INT32_MAX) {
        // A selection set (cursor: position in the set) or a symbol (cursor: slot).
        std::vector<lgl_addr> list = host::modeCandidates(mode);
        const bool bySlot = mode.scope != 1;
        for (size_t i = 0; i < list.size(); ++i) {
            long pos = bySlot ? host::Drawing::slotIndex(list[i]) : static_cast<long>(i);
            if (pos > mode.cursor && deliver(list[i], pos)) return true;
        }
    }
    mode.cursor = INT32_MAX;
    addr = lgl_addr{0, 0};
    return false;
}

bool ent_first(mode_type& mode, lgl_addr& addr) {
    mode.cursor = -1;
    return ent_next(mode, addr);
}

}  // extern "C"
