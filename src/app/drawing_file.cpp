// Drawing files in JSON.
#include "app/drawing_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <set>

#include "app/entity_json.h"
#include "app/file_io.h"
#include "host/number_limits.h"
#include "host/settings_records.h"

namespace app {
namespace {

// Reads and writes a drawing, with its settings, layers, attributes and entities, as one JSON
// document. A load runs from loadDrawingFile through drawingFromJson to readDrawing, which fills a
// separate host; the caller's host changes only once the whole document has been accepted. A save
// turns the host into JSON text and hands it to writeFileAtomic. The settings table drives both
// directions, and layers are read before entities because entities name their layer.
enum class SettingType { Int32, Real, Byte, HostBool, HostReal };
// Tells which of the host's two settings blocks holds a value; None marks settings that are plain
// members of Host.
enum class Record { Global, Saved, None };

struct Setting {
    const char* name;
    Record record;
    // The place in the record, as recordGet and recordSet take it; not used for Record::None.
    int at;
    SettingType type;
    int32_t lo = INT32_MIN, hi = INT32_MAX;  // Int32: a value outside is moved in, with a note
};

// The settings a drawing carries, with where the host keeps them.
const Setting kSettings[] = {
    {"unitStyle", Record::Saved, pgsavevar::unitStyle, SettingType::Int32},
    {"precision", Record::Saved, pgsavevar::precision, SettingType::Int32},
    {"angleStyle", Record::Saved, pgsavevar::angleStyle, SettingType::Int32},
    {"zBase", Record::Global, pgsv::zBase, SettingType::Real},
    {"zHeight", Record::Global, pgsv::zHeight, SettingType::Real},
    {"zUser1", Record::Global, pgsv::zUser1, SettingType::Real},
    {"zUser2", Record::Global, pgsv::zUser2, SettingType::Real},
    {"circleDivs", Record::Global, pgsv::circleDivs, SettingType::Int32, 3, 128},
    {"threeDDivs", Record::Global, pgsv::threeDDivs, SettingType::Int32, 3, 128},
    {"useThreeDDivs", Record::Global, pgsv::useThreeDDivs, SettingType::Byte},
    {"layerSearch", Record::None, 0, SettingType::HostBool},
    {"missDistance", Record::None, 0, SettingType::HostReal},
};

// Record::None would end up in the saved settings too, so this is called only for Int32, Real and
// Byte settings, whose rows in the table all name a record.
uint8_t* recordOf(host::Host& h, Record r) {
    return r == Record::Global ? h.globalSettings() : h.savedSettings();
}

// Values go into h as each key is read, so a key refused later leaves the earlier ones changed.
// drawingFromJson therefore passes a host it can throw away.
bool readSettings(const Json& s, host::Host& h, std::string& error, std::vector<std::string>& notes) {
    if (!s.is_object()) return error = "settings: expected an object", false;
    for (const auto& [k, v] : s.items()) {
        const Setting* found = nullptr;
        for (const auto& def : kSettings)
            if (k == def.name) found = &def;
        if (found == nullptr) return error = "settings: unknown key \"" + k + "\"", false;
        const std::string where = "settings: key \"" + k + "\": ";
        switch (found->type) {
            case SettingType::Int32:
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
                    return error = where + "expected a 32-bit integer", false;
                {
                    const auto given = static_cast<int32_t>(v.get<int64_t>());
                    // For circleDivs, 200 becomes 128 and 2 becomes 3, each with a note. Settings
                    // without limits in the table span the whole int32 range, so clamp leaves them
                    // as given.
                    const int32_t kept = std::clamp(given, found->lo, found->hi);
                    if (kept != given)
                        notes.push_back(where + std::to_string(given) + " changed to " + std::to_string(kept) +
                                        (kept == found->lo ? " (the smallest)" : " (the largest)"));
                    recordSet<int32_t>(recordOf(h, found->record), found->at, kept);
                }
                break;
            // HostBool stands for layerSearch alone, and HostReal below for missDistance alone. A
            // second setting of either kind would need a case of its own here and in
            // writeSettings.
            case SettingType::Byte:
            case SettingType::HostBool:
                if (!v.is_boolean()) return error = where + "expected true or false", false;
                if (found->type == SettingType::Byte)
                    recordSet<uint8_t>(recordOf(h, found->record), found->at, v.get<bool>() ? 1 : 0);
                else
                    h.layerSearch = v.get<bool>();
                break;
            case SettingType::Real:
            case SettingType::HostReal:
                // Integers count as numbers too, so 5 and 5.0 are both accepted.
                if (!v.is_number() || !host::numberInRange(v.get<double>()))
                    return error = where + "expected a finite number of at most 1e15", false;
                if (found->type == SettingType::Real)
                    recordSet<double>(recordOf(h, found->record), found->at, v.get<double>());
                else
                    h.missDistance = v.get<double>();
                break;
        }
    }
    // These checks look at the values now in force, whether they came from the file or were there
    // before. Unlike the clamped settings, a value outside the range refuses the drawing.
    const int32_t unit = recordGet<int32_t>(h.savedSettings(), pgsavevar::unitStyle);
    const int32_t angle = recordGet<int32_t>(h.savedSettings(), pgsavevar::angleStyle);
    if (unit < 0 || unit > 7) return error = "settings: key \"unitStyle\": expected 0 to 7", false;
    if (angle < 0 || angle > 2) return error = "settings: key \"angleStyle\": expected 0 to 2", false;
    if (h.missDistance <= 0) return error = "settings: key \"missDistance\": expected a positive distance", false;
    return true;
}

// Writes each setting of the table, including those never changed, so loading the file later sets
// them all again.
Json writeSettings(host::Host& h) {
    Json s = Json::object();
    for (const auto& def : kSettings) {
        switch (def.type) {
            case SettingType::Int32: s[def.name] = recordGet<int32_t>(recordOf(h, def.record), def.at); break;
            case SettingType::Real: s[def.name] = recordGet<double>(recordOf(h, def.record), def.at); break;
            case SettingType::Byte: s[def.name] = recordGet<uint8_t>(recordOf(h, def.record), def.at) != 0; break;
            case SettingType::HostBool: s[def.name] = h.layerSearch; break;
            case SettingType::HostReal: s[def.name] = h.missDistance; break;
        }
    }
    return s;
}

bool sameAddr(const lgl_addr& a, const lgl_addr& b) { return a.page == b.page && a.ofs == b.ofs; }

std::string layerName(const host::Drawing& d, const lgl_addr& addr) {
    for (const auto& l : d.layers())
        if (sameAddr(l.addr, addr)) return l.name;
    // An address that no layer has gives an empty name. In an entity record, readDrawing takes an
    // empty name to mean the current layer.
    return {};
}

bool readLayers(const Json& a, host::Drawing& d, std::string& error) {
    if (!a.is_array() || a.empty()) return error = "layers: expected an array of layer names", false;
    // Holds the names from this list only, so a layer the drawing already has is not taken for a
    // duplicate.
    std::set<std::string> seen;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_string() || a[i].get<std::string>().empty())
            return error = "layers: item " + std::to_string(i) + " is not a layer name", false;
        const auto name = a[i].get<std::string>();
        if (!seen.insert(name).second) return error = "layers: layer \"" + name + "\" is listed twice", false;
        // A layer the drawing already has is reused. Page 0 with offset 0 is the answer for an
        // unknown name, and only then is a layer added.
        lgl_addr addr = d.layerByName(name);
        if (addr.page == 0 && addr.ofs == 0) addr = d.addLayer(name);
        // The first name becomes the current layer unless "currentLayer" chooses another
        // afterwards.
        if (i == 0) d.setCurrentLayer(addr);
    }
    return true;
}

bool readDrawing(const Json& doc, host::Host& h, std::string& error, std::vector<std::string>& notes) {
    static const std::set<std::string> keys{"format", "version", "settings", "layers", "currentLayer",
                                            "attributes", "entities"};
    if (!doc.is_object()) return error = "expected a JSON object", false;
    // An unknown key is an error, so a misspelled section is reported and not silently left out.
    for (const auto& [k, v] : doc.items())
        if (!keys.count(k)) return error = "unknown key \"" + k + "\"", false;
    if (!doc.contains("format") || doc["format"] != "qelvane-drawing")  // any type: no throw
        return error = "key \"format\": expected \"qelvane-drawing\"", false;
    if (!doc.contains("version") || doc["version"] != 1) return error = "key \"version\": expected 1", false;
    host::Drawing& d = h.drawing();
    if (doc.contains("settings") && !readSettings(doc["settings"], h, error, notes)) return false;
    if (doc.contains("layers") && !readLayers(doc["layers"], d, error)) return false;
    if (doc.contains("currentLayer")) {
        const Json& c = doc["currentLayer"];
        // A value that is not a string becomes the null address, so the test below refuses it
        // together with unknown names.
        const lgl_addr addr = c.is_string() ? d.layerByName(c.get<std::string>()) : lgl_addr{};
        if (addr.page == 0 && addr.ofs == 0) return error = "key \"currentLayer\": not a listed layer", false;
        d.setCurrentLayer(addr);
    }
    if (doc.contains("attributes")) {
        const Json& a = doc["attributes"];
        if (!a.is_array()) return error = "key \"attributes\": expected an array", false;
        for (size_t i = 0; i < a.size(); ++i) {
            attrib atr;
            std::string why;
            if (!attributeFromJson(a[i], atr, why))
                return error = "attribute " + std::to_string(i) + ": " + why, false;
            d.addDrawingAttribute(atr);
        }
    }
    if (doc.contains("entities")) {
        const Json& a = doc["entities"];
        if (!a.is_array()) return error = "key \"entities\": expected an array", false;
        // Each entity goes straight into the drawing's store as it is read; one record is
        // reused. The drawing is a fresh one until the end, so a bad entity leaves no half
        // drawing behind it.
        EntityRecord rec;
        // The last group number that was not 0; it stays 0 until an entity names a group.
        int32_t lastGroup = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            std::string why;
            if (!entityFromJson(a[i], rec, why)) return error = "entity " + std::to_string(i) + ": " + why, false;
            lgl_addr layer = d.currentLayer();
            if (!rec.layer.empty()) {
                layer = d.layerByName(rec.layer);
                if (layer.page == 0 && layer.ofs == 0)
                    return error = "entity " + std::to_string(i) + ": key \"layer\": layer \"" + rec.layer +
                                   "\" is not in \"layers\"",
                           false;
            }
            rec.ent.lyr = layer;
            // Entities of one group in the file stay together; a new group number closes the last.
            if (rec.group != 0 && lastGroup != 0 && rec.group != lastGroup) d.closeGroup();
            const lgl_addr addr = d.add(rec.ent);
            // An entity the file gives no group number is in no group.
            d.setGroup(addr, rec.group);
            // Entities without a group do not reset it. With groups 4, 0, 4 nothing is closed in
            // between; with 4, 0, 5 the group is closed once, when the 5 arrives.
            if (rec.group != 0) lastGroup = rec.group;
            // Vertices and attributes are attached by address, so the entity must already have
            // been added.
            if (rec.ent.enttype == entPln) d.setVertices(addr, rec.vertices);
            for (auto& atr : rec.attributes) d.addAttribute(addr, atr);
        }
        // What the macro adds next forms a group of its own.
        if (!a.empty()) d.closeGroup();
    }
    return true;
}

}  // namespace

bool drawingFromJson(const Json& doc, host::Host& h, std::string& error, std::vector<std::string>* notes) {
    // Settings and the drawing are read into fresh ones and taken only when all is well.
    host::Host fresh;
    // The present settings are copied in first, both blocks whole at 2048 bytes, so a setting the
    // document does not mention keeps its value.
    std::copy_n(h.globalSettings(), 2048, fresh.globalSettings());
    std::copy_n(h.savedSettings(), 2048, fresh.savedSettings());
    fresh.layerSearch = h.layerSearch;
    fresh.missDistance = h.missDistance;
    // The entities read are added to a copy of what the drawing already holds; loading does not
    // empty it.
    fresh.drawing() = h.drawing();
    std::vector<std::string> said;
    if (!readDrawing(doc, fresh, error, said)) return false;
    // Replaces whatever the caller's list held. A refused document returns above and leaves the
    // list untouched.
    if (notes) *notes = said;
    // No check is left that could refuse the document, so settings and drawing are now taken over
    // together.
    std::copy_n(fresh.globalSettings(), 2048, h.globalSettings());
    std::copy_n(fresh.savedSettings(), 2048, h.savedSettings());
    h.layerSearch = fresh.layerSearch;
    h.missDistance = fresh.missDistance;
    h.drawing() = std::move(fresh.drawing());
    return true;
}

Json drawingToJson(host::Host& h) {
    host::Drawing& d = h.drawing();
    Json doc{{"format", "qelvane-drawing"}, {"version", 1}, {"settings", writeSettings(h)}};
    Json layers = Json::array();
    for (const auto& l : d.layers())
        if (!l.temporary) layers.push_back(l.name);
    doc["layers"] = layers;
    doc["currentLayer"] = layerName(d, d.currentLayer());
    Json atrs = Json::array();
    for (const auto& atr : d.drawingAttributes()) atrs.push_back(attributeToJson(atr));
    doc["attributes"] = atrs;
    Json ents = Json::array();
    for (const auto& addr : d.addresses()) {
        // A new record for each entity, so that the vertices of one polygon cannot carry over to
        // the next entity.
        EntityRecord rec;
        // An address that yields no entity is passed over, and the save goes on.
        if (!d.get(addr, rec.ent)) continue;
        rec.layer = layerName(d, rec.ent.lyr);
        rec.group = d.groupOf(addr);
        rec.attributes = d.attributes(addr);
        if (rec.ent.enttype == entPln) rec.vertices = d.vertices(addr);
        ents.push_back(entityToJson(rec));
    }
    doc["entities"] = ents;
    return doc;
}

bool loadDrawingFile(const std::string& path, host::Host& h, std::string& error, std::vector<std::string>* notes) {
    std::string text, why;
    if (!readWholeFile(path, text, why)) return error = path + ": " + why, false;
    try {
        Json doc;
        // Separates bad JSON from lack of memory: bad_alloc is not a Json::exception, so it passes
        // this handler and reaches the outer one.
        try {
            doc = Json::parse(text);
        } catch (const Json::exception& e) {
            return error = path + ": not valid JSON (" + e.what() + ")", false;
        }
        // Gives the text's memory back before the drawing is built, so a large file is not held as
        // text, as JSON and as entities all at once. clear() would keep the buffer.
        text = std::string();
        if (!drawingFromJson(doc, h, why, notes)) return error = path + ": " + why, false;
    } catch (const std::bad_alloc&) {
        return error = path + ": too large to load in the memory available", false;
    }
    return true;
}

bool saveDrawingFile(const std::string& path, host::Host& h, std::string& error) {
    std::string why;
    // Text that is not UTF-8 is written with U+FFFD in its place rather than abort the save.
    const std::string text = drawingToJson(h).dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
    // The whole text is ready before the file is touched, so a failure while building it leaves an
    // existing file as it was.
    if (!writeFileAtomic(path, text, why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
