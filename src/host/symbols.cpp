// Symbols: made from a search (sym_create), written to and read from ".dsf" files.
// sym_create's two flags are accepted and do not change the symbol.
#include <cstring>
#include <filesystem>
#include <string>

#include "host/dcal.h"
#include "host/host.h"
#include "host/symbol_file.h"

using host::current;

namespace {

// Builds a symbol from the entities a mode search finds, and moves symbols to and from disk.
// sym_create copies entities with their vertices and attributes, shifts the copies by the negated
// insertion point and hands them to the drawing's addSymbol; sym_read registers a loaded file the
// same way. sym_write refreshes a symbol from the drawing before writing it. Entities, vertices
// and entityAttributes run in parallel: index i must mean the same entity in all three.
bool identityMatrix(const modmat& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0 : 0.0)) return false;
    return true;
}

void shift(point& p, const point& d) { p = point{p.x + d.x, p.y + d.y, p.z + d.z}; }

// Moves an entity (and its polyline vertices) by d.
void moveEntity(entity& e, std::vector<host::StoredVertex>& verts, const point& d) {
    auto placed = [&] {  // kinds placed by their Matrix
        cattrans(e.Matrix, d.x, d.y, d.z);
    };
    switch (e.enttype) {
        case entLin: shift(e.line.linpt1, d); shift(e.line.linpt2, d); break;  // z: levels, moved too
        // Base and height are both z levels, so both move: 0 and 8 shifted by -2 become -2 and 6.
        case entCrc: shift(e.circle.crccent, d); e.circle.crcbase += d.z; e.circle.crchite += d.z; break;
        case entArc: shift(e.arc.arccent, d); e.arc.arcbase += d.z; e.arc.archite += d.z; break;
        case entEll: shift(e.ellipse.ellcent, d); e.ellipse.ellBase += d.z; e.ellipse.ellHite += d.z; break;
        case entTxt: shift(e.text.txtpnt, d); e.text.txtpnt2.z += d.z; break;
        case entLn3: shift(e.line3d.ln3pt1, d); shift(e.line3d.ln3pt2, d); break;
        case entBez:
            // Points count from 1, and the cap at maxcurve stops an oversized count from running
            // the loop further.
            for (int i = 1; i <= std::min(e.bezier.beznpnt, maxcurve); ++i) shift(e.bezier.bezpnt[i], d);
            e.bezier.bezbase += d.z;
            e.bezier.bezhite += d.z;
            break;
        case entBsp:
            for (int i = 1; i <= std::min(e.bspline.bspnpnt, maxcurve); ++i) shift(e.bspline.bsppnt[i], d);
            e.bspline.bspbase += d.z;
            e.bspline.bsphite += d.z;
            break;
        case entPly:
            // With a Matrix in use only the matrix takes the offset; shifting the points as well
            // would move the polygon twice. Blocks, slabs and polylines split the same way.
            if (!identityMatrix(e.Matrix)) { placed(); break; }
            for (int i = 1; i <= std::min(e.polygon.plynpnt, maxpoly); ++i) shift(e.polygon.plypnt[i], d);
            break;
        case entBlk:
            if (!identityMatrix(e.Matrix)) { placed(); break; }
            for (int i = 1; i <= 4; ++i) shift(e.block.blkpnt[i], d);
            break;
        case entSlb:
            if (!identityMatrix(e.Matrix)) { placed(); break; }
            for (int i = 1; i <= std::min(e.slab.slbnpnt, maxpoly); ++i) shift(e.slab.slbpnt[i], d);
            shift(e.slab.slbthick, d);
            break;
        case entPln:
            if (!identityMatrix(e.Matrix)) { placed(); break; }
            // Polyline vertices live outside the entity record, so the caller must store verts
            // along with e.
            for (host::StoredVertex& v : verts) shift(v.pnt, d);
            e.polyline.plbase += d.z;
            e.polyline.plnhite += d.z;
            break;
        default: placed(); break;  // 3D arc, cylinder, cone, truncated cone
    }
}

// Null gives an empty string. The 255-byte limit bounds sym_create's copy into rec.name to 256
// bytes with the terminator.
std::string cut(const char* s) {
    if (s == nullptr) return {};
    return std::string(s, strnlen(s, 255));
}

void fillRecord(sym_type& sym, const host::Symbol& s) {
    sym = s.rec;
}

}  // namespace

extern "C" {

// Returns false, with sym untouched and no symbol added, when the search yields no readable
// entity.
bool sym_create(sym_type& sym, mode_type& mode, const point& ins, const char* name, int32_t /*flag1*/,
                int32_t /*flag2*/) {
    host::Drawing& d = current().drawing();
    host::Symbol s;
    std::string n = cut(name);
    std::memcpy(s.rec.name, n.c_str(), n.size() + 1);
    s.rec.inspnt = ins;
    point back{-ins.x, -ins.y, -ins.z};
    lgl_addr a;
    for (bool ok = ent_first(mode, a); ok; ok = ent_next(mode, a)) {
        entity e;
        if (!d.get(a, e)) continue;
        std::vector<host::StoredVertex> verts = e.enttype == entPln ? d.vertices(a) : std::vector<host::StoredVertex>{};
        std::vector<attrib> atrs = d.attributes(a);
        moveEntity(e, verts, back);
        for (host::StoredVertex& v : verts) v.addr = lgl_addr{0, 0};
        s.entities.push_back(e);
        s.vertices.push_back(verts);
        s.entityAttributes.push_back(atrs);
    }
    if (s.entities.empty()) return false;
    // The record comes from addSymbol's result because s has been moved from.
    fillRecord(sym, d.addSymbol(std::move(s)));
    return true;
}

// Returns 0 when written, 1 when writing fails, 2 for an unknown symbol and 3 for an empty path.
int32_t sym_write(sym_type& sym, const char* file) {
    host::Drawing& d = current().drawing();
    host::Symbol* s = nullptr;
    // An address on the symbol page is tried first; the name serves when that finds nothing.
    if (sym.addr.page == host::addr_page::symbol) s = d.symbolById(sym.addr.ofs);
    if (s == nullptr) s = d.symbol(cut(sym.name));
    if (s == nullptr) return 2;  // no such symbol
    std::string path = cut(file);
    if (path.empty()) return 3;
    // The entities as they are now (attributes may have been added since sym_create).
    host::Symbol out = *s;
    out.entityAttributes.clear();
    out.vertices.clear();
    for (size_t i = 0; i < out.entities.size(); ++i) {
        entity e;
        // An entity the drawing cannot supply keeps the copy held in the symbol. Only out changes,
        // not the stored symbol.
        if (d.get(out.entities[i].addr, e)) out.entities[i] = e;
        out.vertices.push_back(d.vertices(out.entities[i].addr));
        out.entityAttributes.push_back(d.attributes(out.entities[i].addr));
    }
    std::string error;
    return host::writeSymbolFile(out, path, error) ? 0 : 1;
}

// Returns 0 on success, 1 when the file does not exist, 2 when it exists but cannot be read, and 3
// for an empty path.
int32_t sym_read(const char* file, const char* symName, sym_type& sym) {
    std::string path = cut(file);
    if (path.empty()) return 3;
    std::string withExt = path + ".dsf";
    std::error_code ec;
    // "door" opens "door.dsf". "door.dsf" is first tried as "door.dsf.dsf" and used as given only
    // when that is no regular file.
    if (!std::filesystem::is_regular_file(withExt, ec) && std::filesystem::is_regular_file(path, ec) &&
        path.size() > 4 && path.compare(path.size() - 4, 4, ".dsf") == 0)
        withExt = path;  // the name already carries the extension
    host::Symbol s;
    std::string error;
    if (!host::readSymbolFile(withExt, s, error)) return std::filesystem::exists(withExt, ec) ? 2 : 1;
    // Without symName the symbol is named after file as passed, including its directory and
    // extension.
    std::string n = symName != nullptr && *symName != '\0' ? cut(symName) : path;
    // Clearing first removes the tail of a longer name read from the file and supplies the
    // terminator.
    std::memset(s.rec.name, 0, sizeof s.rec.name);
    std::memcpy(s.rec.name, n.c_str(), std::min<size_t>(n.size(), 255));
    fillRecord(sym, current().drawing().addSymbol(std::move(s)));
    return 0;
}

}  // extern "C"
