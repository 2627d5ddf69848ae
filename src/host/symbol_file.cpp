// Reading and writing symbol files; every field is checked before it is used.
#include "host/symbol_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/dcal.h"
#include "host/file_read.h"
#include "host/number_limits.h"

namespace host {

namespace {

using nlohmann::json;

// Turns a Symbol into a JSON document and back. visitFields names the fields of each kind once and
// is run with a Writer to fill a JSON object or with a Reader to fill an entity, so the two
// directions use the same keys. Writing goes through a temporary file that is renamed over the
// target. Reading parses the whole text, checks each entity's fields and then its sense with
// unsound, and collects everything in a local Symbol, which replaces the caller's only when the
// last entity has passed. Failures come back as false with a message in error.
struct KindName {
    uint8_t kind;
    const char* name;
};
// These names are the "kind" values in the files, so changing one makes files already written with
// it unreadable. A kind needs an entry here as well as a case in visitFields: without the entry
// the writer skips such entities and the reader refuses them.
constexpr KindName kindNames[] = {
    {entLin, "line"},     {entCrc, "circle"}, {entBez, "bezier"},   {entArc, "arc"},     {entEll, "ellipse"},
    {entTxt, "text"},     {entLn3, "line3d"}, {entBsp, "bspline"},  {entAr3, "arc3d"},   {entPly, "polygon"},
    {entCyl, "cylinder"}, {entCon, "cone"},   {entBlk, "block"},    {entSlb, "slab"},    {entTrn, "trncone"},
    {entPln, "polyline"},
};

const char* kindName(uint8_t k) {
    for (const KindName& n : kindNames)
        if (n.kind == k) return n.name;
    return nullptr;
}

int kindOf(const std::string& name) {
    for (const KindName& n : kindNames)
        if (name == n.name) return n.kind;
    return -1;
}

// Visits every field of the entity's kind by name. Writer and reader share it.
template <typename V>
void visitFields(entity& e, V& v) {
    // enttype selects the union member, so it must be set before the call. The strings are the
    // JSON keys, and a Reader changes the fields, which is why e is not const.
    switch (e.enttype) {
        case entLin: v.pnt("linpt1", e.line.linpt1); v.pnt("linpt2", e.line.linpt2); break;
        case entCrc: {
            circleFields& c = e.circle;
            v.pnt("crccent", c.crccent); v.real("crcrad", c.crcrad); v.real("crcbang", c.crcbang);
            v.real("crceang", c.crceang); v.real("crcbase", c.crcbase); v.real("crchite", c.crchite);
            break;
        }
        case entBez:
            v.real("bezbase", e.bezier.bezbase); v.real("bezhite", e.bezier.bezhite);
            v.points("bezpnt", e.bezier.bezpnt, e.bezier.beznpnt, maxcurve);
            break;
        case entArc: {
            arcFields& a = e.arc;
            v.pnt("arccent", a.arccent); v.real("arcrad", a.arcrad); v.real("arcbang", a.arcbang);
            v.real("arceang", a.arceang); v.real("arcbase", a.arcbase); v.real("archite", a.archite);
            break;
        }
        case entEll: {
            ellipseFields& l = e.ellipse;
            v.pnt("ellcent", l.ellcent); v.pnt("ellrad", l.ellrad); v.real("ellbang", l.ellbang);
            v.real("elleang", l.elleang); v.real("ellang", l.ellang); v.real("ellBase", l.ellBase);
            v.real("ellHite", l.ellHite);
            break;
        }
        case entTxt: {
            textFields& t = e.text;
            v.pnt("txtpnt", t.txtpnt); v.pnt("txtpnt2", t.txtpnt2); v.real("txtsize", t.txtsize);
            v.real("txtang", t.txtang); v.real("txtaspect", t.txtaspect); v.real("txtslant", t.txtslant);
            v.text("txtstr", t.txtstr);
            break;
        }
        case entLn3: v.pnt("ln3pt1", e.line3d.ln3pt1); v.pnt("ln3pt2", e.line3d.ln3pt2); break;
        case entBsp:
            v.real("bspbase", e.bspline.bspbase); v.real("bsphite", e.bspline.bsphite);
            v.integer("bsporder", e.bspline.bsporder);
            v.points("bsppnt", e.bspline.bsppnt, e.bspline.bspnpnt, maxcurve);
            break;
        case entAr3:
            v.integer("ar3div", e.arc3d.ar3div); v.real("ar3rad", e.arc3d.ar3rad);
            v.real("ar3bang", e.arc3d.ar3bang); v.real("ar3eang", e.arc3d.ar3eang);
            break;
        case entPly:
            // The points go first because Reader::points sets plynpnt and Reader::flags checks its
            // list against it. In the other order the count would still be 0 and any flag in the
            // list would make it fail.
            v.points("plypnt", e.polygon.plypnt, e.polygon.plynpnt, maxpoly);
            v.flags("plyisln", e.polygon.plyisln, e.polygon.plynpnt);
            break;
        case entCyl: {
            cylinderFields& c = e.cylinder;
            v.integer("cyldiv", c.cyldiv); v.real("cylrad", c.cylrad); v.real("cyllen", c.cyllen);
            v.real("cylbang", c.cylbang); v.real("cyleang", c.cyleang); v.flag("cylclose", c.cylclose);
            break;
        }
        case entCon: {
            coneFields& c = e.cone;
            v.integer("condiv", c.condiv); v.real("conrad", c.conrad); v.pnt("concent", c.concent);
            v.real("conbang", c.conbang); v.real("coneang", c.coneang); v.flag("conclose", c.conclose);
            break;
        }
        case entBlk: {
            // A block has no count field. A count equal to a max of 4 tells Reader::points to
            // insist on exactly four points instead of storing the list's length.
            int32_t four = 4;
            v.points("blkpnt", e.block.blkpnt, four, 4);
            break;
        }
        case entSlb:
            v.pnt("slbthick", e.slab.slbthick);
            v.points("slbpnt", e.slab.slbpnt, e.slab.slbnpnt, maxpoly);
            v.flags("slbisln", e.slab.slbisln, e.slab.slbnpnt);
            break;
        case entTrn: {
            trnconeFields& c = e.trncone;
            v.integer("trndiv", c.trndiv); v.pnt("trncent", c.trncent); v.real("trnrad1", c.trnrad1);
            v.real("trnrad2", c.trnrad2); v.real("trnbang", c.trnbang); v.real("trneang", c.trneang);
            v.flag("trnclose", c.trnclose);
            break;
        }
        case entPln:
            // The vertex addresses belong to a drawing and are left out; the vertices themselves
            // travel under "vertices", handled by writeSymbolFile and readEntity.
            v.flag("plnclose", e.polyline.plnclose); v.real("plbase", e.polyline.plbase);
            v.real("plnhite", e.polyline.plnhite);
            break;
        default: break;
    }
}

json pointJson(const point& p) { return json::array({p.x, p.y, p.z}); }

// Stores each visited field under its name in j, which must outlive the Writer. The arguments are
// non-const references to fit the calls shared with Reader; nothing is changed through them.
struct Writer {
    json& j;
    void pnt(const char* n, point& p) { j[n] = pointJson(p); }
    void real(const char* n, double& d) { j[n] = d; }
    void integer(const char* n, int32_t& i) { j[n] = i; }
    void flag(const char* n, bool& b) { j[n] = b; }
    void text(const char* n, char* s) { j[n] = std::string(s, strnlen(s, 255)); }
    void points(const char* n, point* p, int32_t& count, int max) {
        json a = json::array();
        // Entry 0 of the host's arrays is unused, so p[1] becomes list item 0. A count above max
        // is cut to max, and one of 0 or less gives an empty list.
        for (int i = 1; i <= std::min<int>(count, max); ++i) a.push_back(pointJson(p[i]));
        j[n] = a;
    }
    void flags(const char* n, bool* f, int32_t& count) {
        json a = json::array();
        for (int i = 1; i <= std::min<int>(count, maxpoly); ++i) a.push_back(f[i]);
        j[n] = a;
    }
};

bool readPoint(const json& j, point& p) {
    if (!j.is_array() || j.size() != 3) return false;
    for (const json& c : j)
        if (!c.is_number() || !std::isfinite(c.get<double>())) return false;
    p = point{j[0].get<double>(), j[1].get<double>(), j[2].get<double>()};
    return true;
}

// Reads fields that are present; a field of the wrong type is an error. Missing fields keep
// ent_init's defaults.
struct Reader {
    const json& j;
    // The first failure, empty while all is well. Once it is set, has returns false and the
    // remaining visits do nothing, so visitFields needs no checks of its own and the message names
    // the first bad field.
    std::string error;
    bool has(const char* n) { return error.empty() && j.contains(n); }
    void fail(const char* n) {
        if (error.empty()) error = std::string("bad field \"") + n + "\"";
    }
    void pnt(const char* n, point& p) {
        if (has(n) && !readPoint(j[n], p)) fail(n);
    }
    void real(const char* n, double& d) {
        if (!has(n)) return;
        if (!j[n].is_number() || !std::isfinite(j[n].get<double>())) return fail(n);
        d = j[n].get<double>();
    }
    void integer(const char* n, int32_t& i) {
        if (!has(n)) return;
        if (!j[n].is_number_integer()) return fail(n);
        long long v = j[n].get<long long>();
        // Checked in the wider type, because 3000000000 is beyond 2147483647 and would change
        // value in the cast.
        if (v < INT32_MIN || v > INT32_MAX) return fail(n);
        i = static_cast<int32_t>(v);
    }
    void flag(const char* n, bool& b) {
        if (!has(n)) return;
        if (!j[n].is_boolean()) return fail(n);
        b = j[n].get<bool>();
    }
    void text(const char* n, char* s) {
        if (!has(n)) return;
        if (!j[n].is_string()) return fail(n);
        std::string t = j[n].get<std::string>();
        // 255 bytes and the terminator fill the 256-byte buffer. The cut counts bytes and may fall
        // inside a UTF-8 character.
        if (t.size() > 255) t.resize(255);
        std::memcpy(s, t.c_str(), t.size() + 1);
    }
    void points(const char* n, point* p, int32_t& count, int max) {
        if (!has(n)) return;
        const json& a = j[n];
        if (!a.is_array() || a.size() > static_cast<size_t>(max)) return fail(n);
        // For polygons, slabs and curves the list's length becomes the count. Only a block arrives
        // with count and max both 4 and keeps its count, so a list of three points fails for it.
        if (count != max || max != 4) count = static_cast<int32_t>(a.size());
        else if (a.size() != 4) return fail(n);
        for (size_t i = 0; i < a.size(); ++i)
            if (!readPoint(a[i], p[i + 1])) return fail(n);
    }
    void flags(const char* n, bool* f, int32_t& count) {
        if (!has(n)) return;
        const json& a = j[n];
        // count comes from the points read just before. A shorter list is accepted and leaves the
        // later flags untouched; a longer one would describe points that do not exist.
        if (!a.is_array() || a.size() > static_cast<size_t>(count)) return fail(n);
        for (size_t i = 0; i < a.size(); ++i) {
            if (!a[i].is_boolean()) return fail(n);
            f[i + 1] = a[i].get<bool>();
        }
    }
};

const char* typeName(uint8_t t) {
    switch (t) {
        case atr_int: return "int";
        case atr_rl: return "real";
        case atr_dis: return "distance";
        case atr_pnt: return "point";
        case atr_str: return "string";
        default: return nullptr;
    }
}

json attributesJson(const std::vector<attrib>& list) {
    json a = json::array();
    for (const attrib& x : list) {
        const char* t = typeName(x.atrtype);
        if (t == nullptr) continue;
        json o{{"name", std::string(x.name, strnlen(x.name, 12))}, {"type", t}};
        // Reals and distances share rl and differ only in the "type" string. The default case is a
        // string, as typeName has already turned away other types.
        switch (x.atrtype) {
            case atr_int: o["value"] = x.ival; break;
            case atr_rl:
            case atr_dis: o["value"] = x.rl; break;
            case atr_pnt: o["value"] = pointJson(x.pnt); break;
            default: o["value"] = std::string(x.str, strnlen(x.str, 255)); break;
        }
        a.push_back(o);
    }
    return a;
}

// Appends to out as it goes, so on failure the attributes before the bad one are already in it;
// readSymbolText then drops the list.
bool readAttributes(const json& j, std::vector<attrib>& out, std::string& error) {
    if (!j.is_array()) {
        error = "\"attributes\" is not a list";
        return false;
    }
    for (const json& o : j) {
        attrib a{};
        // The order of the tests matters: o is const, and its [] may only be used for a key that
        // contains has found.
        if (!o.is_object() || !o.contains("name") || !o["name"].is_string() || !o.contains("type") ||
            !o["type"].is_string() || !o.contains("value")) {
            error = "an attribute lacks its name, type or value";
            return false;
        }
        std::string name = o["name"].get<std::string>(), type = o["type"].get<std::string>();
        // Twelve characters and the terminator fill the 13-byte name. A longer one is refused
        // here, whereas a long string value below is cut to 255 bytes.
        if (name.empty() || name.size() > 12) {
            error = "attribute name \"" + name + "\" is empty or longer than 12 characters";
            return false;
        }
        std::memcpy(a.name, name.c_str(), name.size() + 1);
        const json& v = o["value"];
        bool ok = true;
        if (type == "int") {
            ok = v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX;
            if (ok) { a.atrtype = atr_int; a.ival = static_cast<int32_t>(v.get<long long>()); }
        } else if (type == "real" || type == "distance") {
            ok = v.is_number() && std::isfinite(v.get<double>());
            if (ok) { a.atrtype = type == "real" ? atr_rl : atr_dis; a.rl = v.get<double>(); }
        } else if (type == "point") {
            ok = readPoint(v, a.pnt);
            a.atrtype = atr_pnt;
        } else if (type == "string") {
            ok = v.is_string();
            if (ok) {
                std::string s = v.get<std::string>();
                if (s.size() > 255) s.resize(255);
                std::memcpy(a.str, s.c_str(), s.size() + 1);
                a.atrtype = atr_str;
            }
        } else {
            ok = false;
        }
        if (!ok) {
            error = "attribute \"" + name + "\" has a bad type or value";
            return false;
        }
        out.push_back(a);
    }
    return true;
}

json matrixJson(const modmat& m) {
    json a = json::array();
    for (const auto& row : m.m) a.push_back(json::array({row[0], row[1], row[2], row[3]}));
    return a;
}

// Fills m while checking, so a refused matrix may be half overwritten; readEntity then fails and
// its entity is dropped.
bool readMatrix(const json& j, modmat& m) {
    if (!j.is_array() || j.size() != 4) return false;
    for (int i = 0; i < 4; ++i) {
        if (!j[i].is_array() || j[i].size() != 4) return false;
        for (int k = 0; k < 4; ++k) {
            if (!j[i][k].is_number()) return false;
            m.m[i][k] = j[i][k].get<double>();
            if (!std::isfinite(m.m[i][k])) return false;
        }
    }
    return true;
}

// What makes an entity read from a symbol file unusable (empty when it is sound): numbers
// out of range, a round shape without a radius, a curve or polyline without its points.
std::string unsound(const entity& e, const std::vector<StoredVertex>& verts) {
    if (!entityInRange(e)) return "a number that is not finite or beyond 1e15";
    for (const StoredVertex& v : verts)
        if (!pointInRange(v.pnt) || !numberInRange(v.bulge)) return "a vertex that is not finite or beyond 1e15";
    // A radius or count the file leaves out is still 0 and is refused here. Comparing with > 0
    // also turns away negative radii.
    switch (e.enttype) {
        case entCrc: return e.circle.crcrad > 0 ? "" : "a circle without a radius";
        case entArc: return e.arc.arcrad > 0 ? "" : "an arc without a radius";
        case entAr3: return e.arc3d.ar3rad > 0 ? "" : "an arc without a radius";
        case entEll: return e.ellipse.ellrad.x > 0 && e.ellipse.ellrad.y > 0 ? "" : "an ellipse without its radii";
        case entBez: return e.bezier.beznpnt >= 2 ? "" : "a curve of fewer than 2 points";
        case entBsp: return e.bspline.bspnpnt >= 2 ? "" : "a curve of fewer than 2 points";
        case entPly: return e.polygon.plynpnt >= 3 ? "" : "a polygon of fewer than 3 points";
        case entPln: return verts.size() >= 2 ? "" : "a polyline of fewer than 2 vertices";
        default: return "";
    }
}

// Builds one entity in order: defaults, common fields, the fields of its kind, polyline vertices,
// attributes, and last the unsound check, which needs all the numbers and vertices in place. On
// failure e, verts and atrs may be partly filled, and error lacks the path and entity number,
// which readSymbolText puts in front.
bool readEntity(const json& o, entity& e, std::vector<StoredVertex>& verts, std::vector<attrib>& atrs,
                std::string& error) {
    if (!o.is_object() || !o.contains("kind") || !o["kind"].is_string()) {
        error = "an entity has no kind";
        return false;
    }
    int kind = kindOf(o["kind"].get<std::string>());
    if (kind < 0) {
        error = "unknown entity kind \"" + o["kind"].get<std::string>() + "\"";
        return false;
    }
    e = entity{};
    e.enttype = static_cast<uint8_t>(kind);
    // Values for fields the file leaves out; they must be set before the Reader runs, which
    // overwrites just the fields it finds.
    e.color = 1;
    e.Width = 1;
    e.spacing = 1;
    setident(e.Matrix);
    Reader r{o, {}};
    r.integer("color", e.color);
    r.integer("ltype", e.ltype);
    r.integer("Width", e.Width);
    r.real("spacing", e.spacing);
    if (o.contains("Matrix") && !readMatrix(o["Matrix"], e.Matrix)) r.fail("Matrix");
    visitFields(e, r);
    if (!r.error.empty()) {
        error = r.error;
        return false;
    }
    // A polyline without "vertices" passes this point with none and is refused by unsound; on
    // other kinds the key is ignored.
    if (kind == entPln && o.contains("vertices")) {
        const json& vs = o["vertices"];
        if (!vs.is_array()) {
            error = "bad field \"vertices\"";
            return false;
        }
        for (const json& v : vs) {
            StoredVertex sv;
            // "bulge" and "hidden" are optional because the writer leaves out a zero bulge and a
            // false hidden; a vertex without them keeps StoredVertex's defaults.
            if (!v.is_object() || !v.contains("pnt") || !readPoint(v["pnt"], sv.pnt) ||
                (v.contains("bulge") && (!v["bulge"].is_number() || !std::isfinite(v["bulge"].get<double>()))) ||
                (v.contains("hidden") && !v["hidden"].is_boolean())) {
                error = "bad polyline vertex";
                return false;
            }
            if (v.contains("bulge")) sv.bulge = v["bulge"].get<double>();
            if (v.contains("hidden")) sv.hidden = v["hidden"].get<bool>();
            verts.push_back(sv);
        }
    }
    if (o.contains("attributes") && !readAttributes(o["attributes"], atrs, error)) return false;
    // The comma expression sets error and then returns false, with a text such as "an entity is a
    // circle without a radius".
    if (const std::string why = unsound(e, verts); !why.empty()) return error = "an entity is " + why, false;
    return true;
}

}  // namespace

bool writeSymbolFile(const Symbol& symbol, const std::string& path, std::string& error) {
    // readSymbolText insists on this format string and version, so both sides have to change
    // together.
    json doc{{"format", "qelvane-symbol"},
             {"version", 1},
             {"name", std::string(symbol.rec.name, strnlen(symbol.rec.name, 255))},
             {"inspnt", pointJson(symbol.rec.inspnt)},
             {"attributes", attributesJson(symbol.attributes)}};
    json ents = json::array();
    for (size_t i = 0; i < symbol.entities.size(); ++i) {
        entity e = symbol.entities[i];
        const char* name = kindName(e.enttype);
        // The lists of vertices and attributes are indexed by i, the place in symbol.entities, so
        // a skipped entity does not shift them.
        if (name == nullptr) continue;
        json o{{"kind", name}, {"color", e.color}, {"ltype", e.ltype}, {"Width", e.Width},
               {"spacing", e.spacing}, {"Matrix", matrixJson(e.Matrix)}};
        Writer w{o};
        visitFields(e, w);
        if (e.enttype == entPln) {
            json vs = json::array();
            if (i < symbol.vertices.size())
                for (const StoredVertex& v : symbol.vertices[i]) {
                    json jv{{"pnt", pointJson(v.pnt)}};
                    if (v.bulge != 0) jv["bulge"] = v.bulge;
                    if (v.hidden) jv["hidden"] = true;
                    vs.push_back(jv);
                }
            o["vertices"] = vs;
        }
        if (i < symbol.entityAttributes.size() && !symbol.entityAttributes[i].empty())
            o["attributes"] = attributesJson(symbol.entityAttributes[i]);
        ents.push_back(o);
    }
    doc["entities"] = ents;
    std::string tmp = path + ".tmp";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
        // With replace, bytes that are not valid UTF-8, such as a character cut at 255 bytes, are
        // written as the replacement character; the default handler would throw.
        out << doc.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushing brings out write errors such as a full disk before the temporary file takes the
        // target's place.
        if (!out.flush()) {
            error = "cannot write " + path;
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        error = "cannot write " + path;
        return false;
    }
    return true;
}

namespace {
bool readSymbolText(const std::string& path, Symbol& symbol, std::string& error);
}  // namespace

// Turns running out of memory while the text is read or parsed into an ordinary error. Once
// parsing is done, readSymbolText's own handler catches std::exception, of which bad_alloc is one,
// and reports it first.
bool readSymbolFile(const std::string& path, Symbol& symbol, std::string& error) {
    try {
        return readSymbolText(path, symbol, error);
    } catch (const std::bad_alloc&) {
        error = path + " is too large to read in the memory available";
        return false;
    }
}

namespace {
bool readSymbolText(const std::string& path, Symbol& symbol, std::string& error) {
    std::string text, why;
    switch (readFileLimited(path, kSymbolFileLimit, "a symbol file", text, why)) {
        case ReadOutcome::Read: break;
        case ReadOutcome::TooLarge: return error = path + " is " + why, false;
        case ReadOutcome::Failed: return error = "cannot open " + path, false;
    }
    // The arguments mean no callback and no exceptions, so bad syntax gives a discarded value for
    // the test below instead of throwing.
    json doc = json::parse(text, nullptr, false);
    text = std::string();
    if (doc.is_discarded() || !doc.is_object()) {
        error = path + " is not a symbol file";
        return false;
    }
    try {
        // contains comes first because [] on the non-const doc would add a missing key as null.
        if (!doc.contains("format") || doc["format"] != "qelvane-symbol" || !doc.contains("version") ||
            doc["version"] != 1) {
            error = path + " is not a symbol file of version 1";
            return false;
        }
        Symbol s;
        if (doc.contains("inspnt") && !readPoint(doc["inspnt"], s.rec.inspnt)) {
            error = "bad field \"inspnt\"";
            return false;
        }
        if (doc.contains("attributes") && !readAttributes(doc["attributes"], s.attributes, error)) return false;
        if (!doc.contains("entities") || !doc["entities"].is_array()) {
            error = path + " has no entity list";
            return false;
        }
        if (doc["entities"].empty()) {
            error = path + " holds no entities";
            return false;
        }
        // Tested before the loop, since every entity takes the room of the largest kind: 257
        // points of 24 bytes alone are 6168 bytes, so 10000 entities need over 60 MB. 10000 pass
        // and 10001 fail.
        if (doc["entities"].size() > largestSymbol) {
            error = path + " holds more than " + std::to_string(largestSymbol) + " entities";
            return false;
        }
        for (size_t i = 0; i < doc["entities"].size(); ++i) {
            const json& o = doc["entities"][i];
            entity e;
            std::vector<StoredVertex> verts;
            std::vector<attrib> atrs;
            if (!readEntity(o, e, verts, atrs, error)) return error = path + ": entity " + std::to_string(i) + ": " + error, false;
            // The three lists grow together, one item per entity, so index i means the same entity
            // in each. Kinds other than polylines get an empty vertex list.
            s.entities.push_back(e);
            s.vertices.push_back(verts);
            s.entityAttributes.push_back(atrs);
        }
        symbol = std::move(s);
        return true;
    } catch (const std::exception& ex) {  // a value of an unexpected type deep in the file
        error = path + ": " + ex.what();
        return false;
    }
}

}  // namespace

}  // namespace host
