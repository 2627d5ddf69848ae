// Attributes on entities, symbols and the drawing. Names are compared without case and cut
// to 12 characters.
#include <cstring>
#include <strings.h>

#include "host/dcal.h"
#include "host/host.h"

using host::current;

namespace {

// The first match wins and is copied out, so changing atr does not change the list. When nothing
// matches, atr is left as it was. Names that agree in their first 12 characters count as the same.
bool findIn(const std::vector<attrib>& list, const char* name, attrib& atr) {
    if (name == nullptr) return false;
    for (const attrib& a : list)
        if (strncasecmp(a.name, name, 12) == 0) {
            atr = a;
            return true;
        }
    return false;
}

host::Symbol* symbolOf(const sym_type& sym) {
    host::Drawing& d = current().drawing();
    // The id is tried first when the address lies on the symbol page. If it finds nothing, the
    // lookup falls back to the name.
    if (sym.addr.page == host::addr_page::symbol)
        if (host::Symbol* s = d.symbolById(sym.addr.ofs)) return s;
    char name[257];
    // The terminator is added after the 256 copied bytes, so a name that fills the field still
    // ends.
    std::memcpy(name, sym.name, 256);
    name[256] = '\0';
    return d.symbol(name);
}

}  // namespace

extern "C" {

void atr_init(attrib& atr, int32_t type) {
    std::memset(static_cast<void*>(&atr), 0, sizeof atr);
    // The type is kept in one byte, so only its low 8 bits survive.
    atr.atrtype = static_cast<uint8_t>(type);
}

// Only the address in ent is used, so its other fields need not be current.
bool atr_entfind(const entity& ent, const char* name, attrib& atr) {
    return findIn(current().drawing().attributes(ent.addr), name, atr);
}

void atr_add2ent(entity& ent, attrib& atr) { current().drawing().addAttribute(ent.addr, atr); }

// The attribute to remove is chosen by its name alone; the other fields of atr play no part.
bool atr_delent(entity& ent, attrib& atr) {
    return current().drawing().removeAttribute(ent.addr, atr.name);
}

bool atr_update(attrib& atr) { return current().drawing().updateAttribute(atr); }

bool atr_sysfind(const char* name, attrib& atr) {
    return findIn(current().drawing().drawingAttributes(), name, atr);
}

void atr_add2sys(attrib& atr) { current().drawing().addDrawingAttribute(atr); }

// An unknown symbol gives the same false as a missing attribute.
bool atr_symfind(const sym_type& sym, const char* name, attrib& atr) {
    host::Symbol* s = symbolOf(sym);
    return s != nullptr && findIn(s->attributes, name, atr);
}

void atr_add2sym(sym_type& sym, attrib& atr) {
    host::Symbol* s = symbolOf(sym);
    // With no such symbol nothing is added, and the caller gets no sign of it.
    if (s == nullptr) return;
    current().drawing().addSymbolAttribute(*s, atr);
}

}  // extern "C"
