// Entity objects of drawing files. Each kind's fields are listed once, in a table used both
// for reading and for writing, so the two cannot drift apart.
#include "app/formats/entity_json.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>

#include "app/echo_text.h"
#include "app/formats/entity_kinds.h"
#include "host/number_limits.h"

namespace app {
namespace {

// Converts entity records to and from JSON objects. Reading starts in entityFromJson, which takes
// the kind, fills a blank record, refuses unknown keys and then hands each field of the kind's
// table to readField; entityToJson walks the same table through writeField. The table gives byte
// offsets into the entity, so both sides reach the members through raw pointers of the type that
// FT names. Keys common to all kinds, vertices and attributes are handled outside the table.
// Readers return false with a message in error, and the output may then be partly filled.
enum class FT { Real, Int, Bool, Point, Text, Points, Flags, FixedPoints };

// The members are given by position in the table, so their order here matters. Flags leave max and
// min at 0, since their count belongs to the Points field they go with.
struct Field {
    const char* name;
    FT type;
    size_t at;            // byte offset in entity
    size_t countAt = 0;   // Points/Flags: offset of the int32 count
    int max = 0;          // Points: largest count; FixedPoints: the count
    int min = 0;          // Points: smallest count
};

// Gives the offset of a member nested in the entity, such as line.linpt1. The short name is
// undefined again right after the table.
#define F(kind, member) offsetof(entity, kind.member)

// Built on the first call and shared from then on. The FT of a row must match the member's real
// type, because the compiler cannot check it through an offset: Real is a double, Int an int32_t,
// Text a char array. A Points row carries the count's offset, the largest and the smallest count;
// blkpnt has 0 and 4 instead, meaning no stored count and exactly four points. The names are the
// JSON keys, so renaming one stops existing files from being read.
const std::map<uint8_t, std::vector<Field>>& kindFields() {
    static const std::map<uint8_t, std::vector<Field>> table{
        {entLin, {{"linpt1", FT::Point, F(line, linpt1)}, {"linpt2", FT::Point, F(line, linpt2)}}},
        {entCrc, {{"crccent", FT::Point, F(circle, crccent)}, {"crcrad", FT::Real, F(circle, crcrad)},
                  {"crcbang", FT::Real, F(circle, crcbang)}, {"crceang", FT::Real, F(circle, crceang)},
                  {"crcbase", FT::Real, F(circle, crcbase)}, {"crchite", FT::Real, F(circle, crchite)}}},
        {entBez, {{"bezbase", FT::Real, F(bezier, bezbase)}, {"bezhite", FT::Real, F(bezier, bezhite)},
                  {"bezpnt", FT::Points, F(bezier, bezpnt), F(bezier, beznpnt), maxcurve, 2}}},
        {entArc, {{"arccent", FT::Point, F(arc, arccent)}, {"arcrad", FT::Real, F(arc, arcrad)},
                  {"arcbang", FT::Real, F(arc, arcbang)}, {"arceang", FT::Real, F(arc, arceang)},
                  {"arcbase", FT::Real, F(arc, arcbase)}, {"archite", FT::Real, F(arc, archite)}}},
        {entEll, {{"ellcent", FT::Point, F(ellipse, ellcent)}, {"ellrad", FT::Point, F(ellipse, ellrad)},
                  {"ellbang", FT::Real, F(ellipse, ellbang)}, {"elleang", FT::Real, F(ellipse, elleang)},
                  {"ellang", FT::Real, F(ellipse, ellang)}, {"ellBase", FT::Real, F(ellipse, ellBase)},
                  {"ellHite", FT::Real, F(ellipse, ellHite)}}},
        {entTxt, {{"txtpnt", FT::Point, F(text, txtpnt)}, {"txtpnt2", FT::Point, F(text, txtpnt2)},
                  {"txtsize", FT::Real, F(text, txtsize)}, {"txtang", FT::Real, F(text, txtang)},
                  {"txtaspect", FT::Real, F(text, txtaspect)}, {"txtslant", FT::Real, F(text, txtslant)},
                  {"txtstr", FT::Text, F(text, txtstr)}}},
        {entLn3, {{"ln3pt1", FT::Point, F(line3d, ln3pt1)}, {"ln3pt2", FT::Point, F(line3d, ln3pt2)}}},
        {entBsp, {{"bspbase", FT::Real, F(bspline, bspbase)}, {"bsphite", FT::Real, F(bspline, bsphite)},
                  {"bsporder", FT::Int, F(bspline, bsporder)},
                  {"bsppnt", FT::Points, F(bspline, bsppnt), F(bspline, bspnpnt), maxcurve, 2}}},
        {entAr3, {{"ar3div", FT::Int, F(arc3d, ar3div)}, {"ar3rad", FT::Real, F(arc3d, ar3rad)},
                  {"ar3bang", FT::Real, F(arc3d, ar3bang)}, {"ar3eang", FT::Real, F(arc3d, ar3eang)}}},
        {entPly, {{"plypnt", FT::Points, F(polygon, plypnt), F(polygon, plynpnt), maxpoly, 3},
                  {"plyisln", FT::Flags, F(polygon, plyisln), F(polygon, plynpnt)}}},
        {entCyl, {{"cyldiv", FT::Int, F(cylinder, cyldiv)}, {"cylrad", FT::Real, F(cylinder, cylrad)},
                  {"cyllen", FT::Real, F(cylinder, cyllen)}, {"cylbang", FT::Real, F(cylinder, cylbang)},
                  {"cyleang", FT::Real, F(cylinder, cyleang)}, {"cylclose", FT::Bool, F(cylinder, cylclose)}}},
        {entCon, {{"condiv", FT::Int, F(cone, condiv)}, {"conrad", FT::Real, F(cone, conrad)},
                  {"concent", FT::Point, F(cone, concent)}, {"conbang", FT::Real, F(cone, conbang)},
                  {"coneang", FT::Real, F(cone, coneang)}, {"conclose", FT::Bool, F(cone, conclose)}}},
        {entBlk, {{"blkpnt", FT::FixedPoints, F(block, blkpnt), 0, 4}}},
        {entSlb, {{"slbthick", FT::Point, F(slab, slbthick)},
                  {"slbpnt", FT::Points, F(slab, slbpnt), F(slab, slbnpnt), maxpoly, 3},
                  {"slbisln", FT::Flags, F(slab, slbisln), F(slab, slbnpnt)}}},
        {entTrn, {{"trndiv", FT::Int, F(trncone, trndiv)}, {"trncent", FT::Point, F(trncone, trncent)},
                  {"trnrad1", FT::Real, F(trncone, trnrad1)}, {"trnrad2", FT::Real, F(trncone, trnrad2)},
                  {"trnbang", FT::Real, F(trncone, trnbang)}, {"trneang", FT::Real, F(trncone, trneang)},
                  {"trnclose", FT::Bool, F(trncone, trnclose)}}},
        {entPln, {{"plnclose", FT::Bool, F(polyline, plnclose)}, {"plbase", FT::Real, F(polyline, plbase)},
                  {"plnhite", FT::Real, F(polyline, plnhite)}}},
    };
    return table;
}
#undef F

// Keys every entity may carry besides its kind's fields.
const std::set<std::string> kCommonKeys{"kind", "layer", "color", "ltype", "Width", "spacing",
                                        "group", "Matrix", "attributes", "vertices"};

// Gives the member at a byte offset as a T. Nothing checks T or the offset, so both must come from
// the same table row.
template <typename T>
T* at(entity& e, size_t ofs) {
    return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(&e) + ofs);
}
template <typename T>
const T* at(const entity& e, size_t ofs) {
    return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(&e) + ofs);
}

// The type is tested first because get<double> throws on a string or another value that is not a
// number.
bool finiteNumber(const Json& v) { return v.is_number() && host::numberInRange(v.get<double>()); }

// Takes only numbers stored as integers, so 3.0 is refused. The value is held in 64 bits for the
// range test, as narrowing first would hide that 2147483648 does not fit. out changes only on
// success.
bool readInt(const Json& v, int32_t& out) {
    if (!v.is_number_integer()) return false;
    const auto wide = v.get<int64_t>();
    if (wide < INT32_MIN || wide > INT32_MAX) return false;
    out = static_cast<int32_t>(wide);
    return true;
}

// Callers use the result in "return error = keyError(...), false": the comma operator stores the
// message first, then false is returned.
std::string keyError(const std::string& key, const std::string& what) {
    return "key \"" + key + "\": " + what;
}

// Checks one JSON value against its table row and stores it in the entity. Simple values are
// stored only once they pass, but lists are stored item by item, so a bad third point leaves the
// first two in place.
bool readField(const Field& f, const Json& v, entity& e, std::string& error) {
    switch (f.type) {
        case FT::Real:
            if (!finiteNumber(v))
                return error = keyError(f.name, v.is_number() ? "expected a finite number of at most 1e15" : "expected a finite number"), false;
            *at<double>(e, f.at) = v.get<double>();
            return true;
        case FT::Int:
            if (!readInt(v, *at<int32_t>(e, f.at)))
                return error = keyError(f.name, "expected a 32-bit integer"), false;
            return true;
        case FT::Bool:
            if (!v.is_boolean()) return error = keyError(f.name, "expected true or false"), false;
            *at<bool>(e, f.at) = v.get<bool>();
            return true;
        case FT::Point:
            if (!pointFromJson(v, *at<point>(e, f.at)))
                return error = keyError(f.name, "expected a point [x,y,z]"), false;
            return true;
        case FT::Text: {
            if (!v.is_string()) return error = keyError(f.name, "expected a string"), false;
            const auto s = v.get<std::string>();
            // The size is in bytes, and the copy below adds the terminating zero, so at most 256
            // bytes are written.
            if (s.size() > 255) return error = keyError(f.name, "longer than 255 characters"), false;
            std::memcpy(at<char>(e, f.at), s.c_str(), s.size() + 1);
            return true;
        }
        case FT::Points:
        case FT::FixedPoints: {
            const bool fixed = f.type == FT::FixedPoints;
            // A fixed list has the same lower and upper limit: blkpnt takes 4 to 4 points, while
            // plypnt takes 3 to maxpoly.
            const int lo = fixed ? f.max : f.min;
            if (!v.is_array() || static_cast<int>(v.size()) < lo || static_cast<int>(v.size()) > f.max)
                return error = keyError(f.name, fixed ? "expected " + std::to_string(f.max) + " points"
                                                      : "expected " + std::to_string(lo) + " to " +
                                                            std::to_string(f.max) + " points"),
                       false;
            point* pts = at<point>(e, f.at);
            // The arrays in the entity count from 1, so JSON item 0 goes to slot 1 and slot 0 is
            // left alone. Messages give the JSON index.
            for (size_t i = 0; i < v.size(); ++i)
                if (!pointFromJson(v[i], pts[i + 1]))
                    return error = keyError(f.name, "item " + std::to_string(i) + " is not a point [x,y,z]"),
                           false;
            // The count is set only after each point was read; the flags of the same kind take
            // their expected length from it.
            if (!fixed) *at<int32_t>(e, f.countAt) = static_cast<int32_t>(v.size());
            return true;
        }
        case FT::Flags: {
            // The count was stored by the Points field read just before. A polygon of 4 points
            // needs exactly 4 flags here, and with the Points row placed later this would still be
            // 0.
            const int32_t n = *at<int32_t>(e, f.countAt);
            if (!v.is_array() || static_cast<int32_t>(v.size()) != n)
                return error = keyError(f.name, "expected " + std::to_string(n) + " true/false flags, one per point"),
                       false;
            bool* flags = at<bool>(e, f.at);
            for (size_t i = 0; i < v.size(); ++i) {
                if (!v[i].is_boolean())
                    return error = keyError(f.name, "item " + std::to_string(i) + " is not true or false"), false;
                flags[i + 1] = v[i].get<bool>();
            }
            return true;
        }
    }
    return false;
}

// The reverse of readField. It trusts no count or terminator in the record, since an entity need
// not have come through the reader.
Json writeField(const Field& f, const entity& e) {
    switch (f.type) {
        case FT::Real: return *at<double>(e, f.at);
        case FT::Int: return *at<int32_t>(e, f.at);
        case FT::Bool: return *at<bool>(e, f.at);
        case FT::Point: return pointToJson(*at<point>(e, f.at));
        case FT::Text: return std::string(at<char>(e, f.at), strnlen(at<char>(e, f.at), 255));
        case FT::Points:
        case FT::FixedPoints: {
            // Clamping keeps the loop inside the array: a count of -1 writes an empty list and one
            // above max stops at max.
            const int n = f.type == FT::FixedPoints ? f.max : std::clamp(*at<int32_t>(e, f.countAt), 0, f.max);
            Json a = Json::array();
            for (int i = 1; i <= n; ++i) a.push_back(pointToJson(at<point>(e, f.at)[i]));
            return a;
        }
        case FT::Flags: {
            // A Flags row has no max of its own, so the limit is maxpoly, the one used by the
            // Points rows of the polygon and the slab.
            const int n = std::clamp(*at<int32_t>(e, f.countAt), 0, maxpoly);
            Json a = Json::array();
            for (int i = 1; i <= n; ++i) a.push_back(at<bool>(e, f.at)[i]);
            return a;
        }
    }
    return nullptr;
}

// The outer list holds the rows, so v[r][c] goes to m[r][c], the same order entityToJson writes.
// Numbers are stored as they pass, so a refused matrix may be half replaced.
bool readMatrix(const Json& v, modmat& m) {
    if (!v.is_array() || v.size() != 4) return false;
    for (int r = 0; r < 4; ++r) {
        if (!v[r].is_array() || v[r].size() != 4) return false;
        for (int c = 0; c < 4; ++c) {
            if (!finiteNumber(v[r][c])) return false;
            m.m[r][c] = v[r][c].get<double>();
        }
    }
    return true;
}

bool readVertices(const Json& v, std::vector<host::StoredVertex>& out, std::string& error) {
    if (!v.is_array()) return error = keyError("vertices", "expected an array"), false;
    // Tested before the loop, so that an oversized list is refused without building it.
    if (v.size() > host::largestPolyline)
        return error = keyError("vertices", "more than " + std::to_string(host::largestPolyline) + " vertices"), false;
    out.clear();
    for (size_t i = 0; i < v.size(); ++i) {
        const Json& o = v[i];
        const std::string where = "vertex " + std::to_string(i) + ": ";
        if (!o.is_object()) return error = keyError("vertices", where + "expected an object"), false;
        // A fresh value for each vertex, so a bulge or hidden flag left out does not carry over
        // from the one before.
        host::StoredVertex sv{};
        bool hasPnt = false;
        for (const auto& [k, val] : o.items()) {
            if (k == "pnt") {
                if (!pointFromJson(val, sv.pnt)) return error = keyError("vertices", where + "key \"pnt\": expected a point [x,y,z]"), false;
                hasPnt = true;
            } else if (k == "bulge") {
                if (!finiteNumber(val)) return error = keyError("vertices", where + "key \"bulge\": expected a finite number"), false;
                sv.bulge = val.get<double>();
            } else if (k == "hidden") {
                if (!val.is_boolean()) return error = keyError("vertices", where + "key \"hidden\": expected true or false"), false;
                sv.hidden = val.get<bool>();
            } else {
                return error = keyError("vertices", where + "unknown key \"" + echoed(k) + "\""), false;
            }
        }
        // The keys may come in any order, so whether pnt was there is known only after the loop.
        if (!hasPnt) return error = keyError("vertices", where + "missing key \"pnt\""), false;
        out.push_back(sv);
    }
    if (out.size() < 2) return error = keyError("vertices", "a polyline needs at least 2 vertices"), false;

    return true;
}

// The type names attributeFromJson accepts. attributeToJson spells the same names in its switch,
// so a new type has to be added in both.
const std::map<std::string, uint8_t> kAtrTypes{
    {"int", atr_int}, {"real", atr_rl}, {"dis", atr_dis}, {"point", atr_pnt}, {"string", atr_str}};

}  // namespace

// Clearing the whole record gives fields missing from the JSON a value of 0, for example the base
// height of a circle without crcbase. The ones on the diagonal make Matrix the identity, so an
// entity without a matrix is not collapsed to the origin.
entity blankEntity(uint8_t kind) {
    entity e;
    std::memset(&e, 0, sizeof e);
    e.enttype = kind;
    for (int i = 0; i < 4; ++i) e.Matrix.m[i][i] = 1;
    return e;
}

// Two numbers are enough: [1,2] gives (1, 2, 0). out is set only after all items pass, so a
// failure leaves it as it was.
bool pointFromJson(const Json& v, point& out) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) return false;
    for (const auto& c : v)
        if (!finiteNumber(c)) return false;
    out = {v[0].get<double>(), v[1].get<double>(), v.size() == 3 ? v[2].get<double>() : 0.0};
    return true;
}

Json pointToJson(const point& p) { return Json::array({p.x, p.y, p.z}); }

// Reads name, type and value in that order, since the type decides how the value is checked. The
// messages do not say which attribute failed; entityFromJson puts the item number in front.
bool attributeFromJson(const Json& obj, attrib& out, std::string& error) {
    std::memset(&out, 0, sizeof out);
    if (!obj.is_object()) return error = "expected an object", false;
    for (const auto& [k, v] : obj.items())
        if (k != "name" && k != "type" && k != "value") return error = "unknown key \"" + echoed(k) + "\"", false;
    // contains comes before the lookup because operator[] on a const object must not be given a
    // missing key.
    if (!obj.contains("name") || !obj["name"].is_string()) return error = keyError("name", "expected a string"), false;
    const auto name = obj["name"].get<std::string>();
    // The limit is in bytes; with the terminating zero the copy writes at most 13.
    if (name.empty() || name.size() > 12) return error = keyError("name", "expected 1 to 12 characters"), false;
    std::memcpy(out.name, name.c_str(), name.size() + 1);
    if (!obj.contains("type") || !obj["type"].is_string() || !kAtrTypes.count(obj["type"].get<std::string>()))
        return error = keyError("type", "expected int, real, dis, point or string"), false;
    out.atrtype = kAtrTypes.at(obj["type"].get<std::string>());
    if (!obj.contains("value")) return error = "missing key \"value\"", false;
    const Json& v = obj["value"];
    switch (out.atrtype) {
        case atr_int:
            if (!readInt(v, out.ival)) return error = keyError("value", "expected a 32-bit integer"), false;
            break;
        case atr_rl:
        // Both types store their number in rl, and only atrtype tells them apart when written
        // back.
        case atr_dis:
            if (!finiteNumber(v)) return error = keyError("value", "expected a finite number"), false;
            out.rl = v.get<double>();
            break;
        case atr_pnt:
            if (!pointFromJson(v, out.pnt)) return error = keyError("value", "expected a point [x,y,z]"), false;
            break;
        // Only atr_str is left here, because the type name was looked up in kAtrTypes above.
        default: {
            if (!v.is_string()) return error = keyError("value", "expected a string"), false;
            const auto s = v.get<std::string>();
            if (s.size() > 255) return error = keyError("value", "longer than 255 characters"), false;
            std::memcpy(out.str, s.c_str(), s.size() + 1);
        }
    }
    return true;
}

// The lengths are capped at 12 and 255 bytes, so a name or string filled to its limit without a
// terminating zero is still read within bounds.
Json attributeToJson(const attrib& atr) {
    Json o{{"name", std::string(atr.name, strnlen(atr.name, 12))}};
    switch (atr.atrtype) {
        case atr_int: o["type"] = "int"; o["value"] = atr.ival; break;
        case atr_rl: o["type"] = "real"; o["value"] = atr.rl; break;
        case atr_dis: o["type"] = "dis"; o["value"] = atr.rl; break;
        case atr_pnt: o["type"] = "point"; o["value"] = pointToJson(atr.pnt); break;
        default: o["type"] = "string"; o["value"] = std::string(atr.str, strnlen(atr.str, 255)); break;
    }
    return o;
}

// The kind is settled first, because it selects the fields and the keys that are allowed. On
// failure out has already been reset and may be partly filled, so it must not be used.
bool entityFromJson(const Json& obj, EntityRecord& out, std::string& error) {
    if (!obj.is_object()) return error = "expected an object", false;
    if (!obj.contains("kind") || !obj["kind"].is_string()) return error = keyError("kind", "expected a kind name"), false;
    const auto kind = kindByName(obj["kind"].get<std::string>());
    if (!kind) return error = keyError("kind", "unknown kind \"" + echoed(obj["kind"].get<std::string>()) + "\""), false;
    out = EntityRecord{};
    out.ent = blankEntity(*kind);
    out.ent.color = 1;
    // at throws for a kind missing from the table, so each kind that kindByName can return needs a
    // row in kindFields.
    const auto& fields = kindFields().at(*kind);
    // All keys are checked before any field is read, so a misspelt optional key is reported and
    // does not silently leave its field at 0.
    for (const auto& [k, v] : obj.items()) {
        bool known = kCommonKeys.count(k) > 0;
        for (const auto& f : fields) known = known || k == f.name;
        if (!known) return error = "unknown key \"" + echoed(k) + "\"", false;
    }
    // The kind's fields in table order (counts before the flags that depend on them).
    for (const auto& f : fields) {
        if (obj.contains(f.name)) {
            if (!readField(f, obj[f.name], out.ent, error)) return false;
        } else if (f.type == FT::Points) {
            return error = "missing key \"" + std::string(f.name) + "\"", false;
        } else if (f.type == FT::Flags) {
            // Flags left out count as true for each point: with 4 points, slots 1 to 4 are set.
            const int32_t n = *at<int32_t>(out.ent, f.countAt);
            for (int i = 1; i <= n; ++i) at<bool>(out.ent, f.at)[i] = true;
        }
    }
    if (obj.contains("layer")) {
        if (!obj["layer"].is_string() || obj["layer"].get<std::string>().empty())
            return error = keyError("layer", "expected a layer name"), false;
        out.layer = obj["layer"].get<std::string>();
    }
    // Each key is paired with the member it fills, and a key that is absent leaves its default,
    // which for color is the 1 set above.
    const std::pair<const char*, int32_t*> ints[] = {
        {"color", &out.ent.color}, {"ltype", &out.ent.ltype}, {"Width", &out.ent.Width}, {"group", &out.group}};
    for (const auto& [k, target] : ints)
        if (obj.contains(k) && !readInt(obj[k], *target)) return error = keyError(k, "expected a 32-bit integer"), false;
    // The test for the key lets a record without a group through; entityToJson likewise writes
    // only groups above 0.
    if (obj.contains("group") && out.group < 1) return error = keyError("group", "expected a group number of 1 or more"), false;
    if (obj.contains("spacing")) {
        if (!finiteNumber(obj["spacing"])) return error = keyError("spacing", "expected a finite number"), false;
        out.ent.spacing = obj["spacing"].get<double>();
    }
    if (obj.contains("Matrix") && !readMatrix(obj["Matrix"], out.ent.Matrix))
        return error = keyError("Matrix", "expected 4 rows of 4 finite numbers"), false;
    if (obj.contains("vertices")) {
        // vertices is among the common keys and so passed the key check for every kind; it is
        // limited to polylines here, and required for them below.
        if (*kind != entPln) return error = keyError("vertices", "only a polyline has vertices"), false;
        if (!readVertices(obj["vertices"], out.vertices, error)) return false;
    } else if (*kind == entPln) {
        return error = "missing key \"vertices\"", false;
    }
    if (obj.contains("attributes")) {
        const Json& a = obj["attributes"];
        if (!a.is_array()) return error = keyError("attributes", "expected an array"), false;
        for (size_t i = 0; i < a.size(); ++i) {
            attrib atr;
            std::string why;
            if (!attributeFromJson(a[i], atr, why))
                return error = keyError("attributes", "item " + std::to_string(i) + ": " + why), false;
            // The order of the list is kept, and two attributes of the same name are both added.
            out.attributes.push_back(atr);
        }
    }
    return true;
}

// Leaves out values the reader restores by itself, such as a line type, width or spacing of 0.
// color is written even when 0, because a missing one would read back as 1.
Json entityToJson(const EntityRecord& rec) {
    const entity& e = rec.ent;
    const char* name = kindName(e.enttype);
    Json o{{"kind", name ? name : "unknown"}};
    if (!rec.layer.empty()) o["layer"] = rec.layer;
    o["color"] = e.color;
    if (e.ltype != 0) o["ltype"] = e.ltype;
    if (e.Width != 0) o["Width"] = e.Width;
    if (e.spacing != 0) o["spacing"] = e.spacing;
    if (rec.group > 0) o["group"] = rec.group;
    const auto it = kindFields().find(e.enttype);
    // A kind without a table row is written with its common keys only.
    if (it != kindFields().end())
        for (const auto& f : it->second) o[f.name] = writeField(f, e);
    // A kind that uses no matrix still gets one written if it is not the identity, or the
    // placement would be lost. When left out, blankEntity gives the identity back on reading.
    if (kindHasMatrix(e.enttype) || !isIdentity(e.Matrix)) {
        Json m = Json::array();
        for (const auto& row : e.Matrix.m) m.push_back(Json::array({row[0], row[1], row[2], row[3]}));
        o["Matrix"] = m;
    }
    // The vertices are held in the record beside the entity, so the field table does not reach
    // them. A bulge of 0 and a hidden flag of false are left out to keep long polylines short.
    if (e.enttype == entPln) {
        Json vs = Json::array();
        for (const auto& v : rec.vertices) {
            Json vo{{"pnt", pointToJson(v.pnt)}};
            if (v.bulge != 0) vo["bulge"] = v.bulge;
            if (v.hidden) vo["hidden"] = true;
            vs.push_back(vo);
        }
        o["vertices"] = vs;
    }
    if (!rec.attributes.empty()) {
        Json a = Json::array();
        for (const auto& atr : rec.attributes) a.push_back(attributeToJson(atr));
        o["attributes"] = a;
    }
    return o;
}

}  // namespace app
