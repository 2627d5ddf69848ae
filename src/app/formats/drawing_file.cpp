// Drawing files in JSON.
#include "app/formats/drawing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <set>

#include "app/echo_text.h"
#include "app/formats/entity_json.h"
#include "app/formats/file_io.h"
#include "app/formats/output_file.h"
#include "host/file_read.h"
#include "host/number_limits.h"
#include "host/settings_records.h"

namespace app {
namespace {

enum class SettingType { Int32, Real, Byte, HostBool, HostReal };
enum class Record { Global, Saved, None };

struct Setting {
    const char* name;
    Record record;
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

uint8_t* recordOf(host::Host& h, Record r) {
    return r == Record::Global ? h.globalSettings() : h.savedSettings();
}

bool readSettings(const Json& s, host::Host& h, std::string& error, std::vector<std::string>& notes) {
    if (!s.is_object()) return error = "settings: expected an object", false;
    for (const auto& [k, v] : s.items()) {
        const Setting* found = nullptr;
        for (const auto& def : kSettings)
            if (k == def.name) found = &def;
        if (found == nullptr) return error = "settings: unknown key \"" + echoed(k) + "\"", false;
        const std::string where = "settings: key \"" + k + "\": ";
        switch (found->type) {
            case SettingType::Int32:
                if (!v.is_number_integer() || v.get<int64_t>() < INT32_MIN || v.get<int64_t>() > INT32_MAX)
                    return error = where + "expected a 32-bit integer", false;
                {
                    const auto given = static_cast<int32_t>(v.get<int64_t>());
                    const int32_t kept = std::clamp(given, found->lo, found->hi);
                    if (kept != given)
                        notes.push_back(where + std::to_string(given) + " changed to " + std::to_string(kept) +
                                        (kept == found->lo ? " (the smallest)" : " (the largest)"));
                    recordSet<int32_t>(recordOf(h, found->record), found->at, kept);
                }
                break;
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
                if (!v.is_number() || !host::numberInRange(v.get<double>()))
                    return error = where + "expected a finite number of at most 1e15", false;
                if (found->type == SettingType::Real)
                    recordSet<double>(recordOf(h, found->record), found->at, v.get<double>());
                else
                    h.missDistance = v.get<double>();
                break;
        }
    }
    const int32_t unit = recordGet<int32_t>(h.savedSettings(), pgsavevar::unitStyle);
    const int32_t angle = recordGet<int32_t>(h.savedSettings(), pgsavevar::angleStyle);
    if (unit < 0 || unit > 7) return error = "settings: key \"unitStyle\": expected 0 to 7", false;
    if (angle < 0 || angle > 2) return error = "settings: key \"angleStyle\": expected 0 to 2", false;
    if (h.missDistance <= 0) return error = "settings: key \"missDistance\": expected a positive distance", false;
    return true;
}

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

std::string layerName(const host::Drawing& d, const lgl_addr& addr) {
    const host::Layer* l = d.layerOf(addr);
    return l != nullptr ? l->name : std::string();
}

bool readLayers(const Json& a, host::Drawing& d, std::string& error) {
    if (!a.is_array() || a.empty()) return error = "layers: expected an array of layer names", false;
    std::set<std::string> seen;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].is_string() || a[i].get<std::string>().empty())
            return error = "layers: item " + std::to_string(i) + " is not a layer name", false;
        const auto name = a[i].get<std::string>();
        if (!seen.insert(name).second) return error = "layers: layer \"" + echoed(name) + "\" is listed twice", false;
        lgl_addr addr = d.layerByName(name);
        if (addr.page == 0 && addr.ofs == 0) addr = d.addLayer(name);
        if (i == 0) d.setCurrentLayer(addr);
    }
    return true;
}

// Everything of a document but its entities.
bool readHead(const Json& doc, host::Host& h, std::string& error, std::vector<std::string>& notes) {
    static const std::set<std::string> keys{"format", "version", "settings", "layers", "currentLayer",
                                            "attributes", "entities"};
    if (!doc.is_object()) return error = "expected a JSON object", false;
    for (const auto& [k, v] : doc.items())
        if (!keys.count(k)) return error = "unknown key \"" + echoed(k) + "\"", false;
    if (!doc.contains("format") || doc["format"] != "qelvane-drawing")  // any type: no throw
        return error = "key \"format\": expected \"qelvane-drawing\"", false;
    if (!doc.contains("version") || doc["version"] != 1) return error = "key \"version\": expected 1", false;
    host::Drawing& d = h.drawing();
    if (doc.contains("settings") && !readSettings(doc["settings"], h, error, notes)) return false;
    if (doc.contains("layers") && !readLayers(doc["layers"], d, error)) return false;
    if (doc.contains("currentLayer")) {
        const Json& c = doc["currentLayer"];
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
    if (doc.contains("entities") && !doc["entities"].is_array()) return error = "key \"entities\": expected an array", false;
    return true;
}

// The entities of a document, each put straight into the drawing's store as it is read (one
// record reused). A file may list its entities before its layers, so an entity's layer is
// noted by name, in runs, and given once the layers are known.
class EntityLoader {
public:
    explicit EntityLoader(host::Drawing& d) : d_(d) {}

    // Entity number `count()`; a bad one ends the loading (the rest are only counted).
    void add(const Json& e) {
        const size_t i = count_++;
        if (!error_.empty()) return;
        std::string why;
        if (!entityFromJson(e, rec_, why)) {
            error_ = "entity " + std::to_string(i) + ": " + why;
            failedAt_ = i;
            return;
        }
        rec_.ent.lyr = d_.currentLayer();
        // Entities of one group in the file stay together; a new group number closes the last.
        if (rec_.group != 0 && lastGroup_ != 0 && rec_.group != lastGroup_) d_.closeGroup();
        const lgl_addr addr = d_.add(rec_.ent);
        // An entity the file gives no group number is in no group.
        d_.setGroup(addr, rec_.group);
        if (rec_.group != 0) lastGroup_ = rec_.group;
        if (rec_.ent.enttype == entPln) d_.setVertices(addr, rec_.vertices);
        for (auto& atr : rec_.attributes) d_.addAttribute(addr, atr);
        if (runs_.empty() || runs_.back().layer != rec_.layer) runs_.push_back({rec_.layer, addr, i, 0});
        ++runs_.back().count;
    }

    // Gives the entities their layers (those without one the current layer, as the head set
    // it) and closes their group; false with the first entity's error.
    bool finish(std::string& error) {
        for (const Run& r : runs_) {
            if (r.first >= failedAt_) break;
            lgl_addr layer = d_.currentLayer();
            if (!r.layer.empty()) {
                layer = d_.layerByName(r.layer);
                if (layer.page == 0 && layer.ofs == 0)
                    return error = "entity " + std::to_string(r.first) + ": key \"layer\": layer \"" + echoed(r.layer) +
                                   "\" is not in \"layers\"",
                           false;
            }
            for (size_t k = 0; k < r.count; ++k) d_.setLayer(lgl_addr{r.addr.page, r.addr.ofs + int32_t(k)}, layer);
        }
        if (!error_.empty()) return error = error_, false;
        // What the macro adds next forms a group of its own.
        if (count_ > 0) d_.closeGroup();
        return true;
    }

private:
    struct Run {  // entities first.. of one layer name, at addresses addr..
        std::string layer;
        lgl_addr addr;
        size_t first, count;
    };
    host::Drawing& d_;
    EntityRecord rec_;
    int32_t lastGroup_ = 0;
    size_t count_ = 0, failedAt_ = SIZE_MAX;
    std::string error_;
    std::vector<Run> runs_;
};

// A file's bytes in order, read a chunk at a time, for the parser's input iterators.
class FileChunks {
public:
    explicit FileChunks(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat st {};
        if (fd_ < 0) why_ = std::strerror(errno);
        else if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kLimit)
            why_ = tooLarge();
        else fill();
    }
    ~FileChunks() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileChunks(const FileChunks&) = delete;
    FileChunks& operator=(const FileChunks&) = delete;
    bool failed() const { return !why_.empty(); }
    const std::string& why() const { return why_; }

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;
        explicit Iterator(FileChunks* f = nullptr) : f_(f) {}
        const char& operator*() const { return f_->buffer_[f_->at_]; }
        Iterator& operator++() {
            if (++f_->at_ == f_->size_) f_->fill();
            return *this;
        }
        // Any two iterators at the end are equal; one not at the end is only itself.
        bool operator==(const Iterator& o) const { return ended() && o.ended(); }

    private:
        bool ended() const { return f_ == nullptr || f_->size_ == 0; }
        FileChunks* f_;
    };
    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }

private:
    // A file past the limit (one that grew, a pipe, a device) ends where it passes it.
    void fill() {
        at_ = size_ = 0;
        while (fd_ >= 0 && why_.empty()) {
            const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) why_ = std::strerror(errno);
            if (n > 0) size_ = static_cast<size_t>(n);
            total_ += size_;
            if (total_ > kLimit) why_ = tooLarge(), size_ = 0;
            break;
        }
    }
    static std::string tooLarge() { return host::tooLargeText(kLimit, "a drawing file"); }
    static constexpr uint64_t kLimit = host::kDrawingFileLimit;
    uint64_t total_ = 0;
    int fd_;
    std::vector<char> buffer_ = std::vector<char>(size_t{1} << 20);
    size_t at_ = 0, size_ = 0;
    std::string why_;
};

// Builds a document from the parser's events, but hands each element of the top-level
// "entities" list to the loader as soon as it is complete and drops it: the document keeps
// only the rest.
class DrawingReader {
public:
    explicit DrawingReader(EntityLoader& entities) : entities_(entities) {}
    Json doc;
    std::string parseError;
    bool entitiesTwice = false;

    bool null() { return scalar(nullptr); }
    bool boolean(bool v) { return scalar(v); }
    bool number_integer(Json::number_integer_t v) { return scalar(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return scalar(v); }
    bool number_float(Json::number_float_t v, const std::string&) { return scalar(v); }
    bool string(std::string& v) { return scalar(std::move(v)); }
    bool binary(Json::binary_t& v) { return scalar(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) {
        open(Json::array());
        if (stack_.size() == 2 && stack_.front()->is_object() && key_ == "entities") {
            entitiesTwice = entitiesTwice || list_ != nullptr;
            list_ = stack_.back();
        }
        return true;
    }
    bool key(std::string& k) {
        key_ = std::move(k);
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        parseError = e.what();
        return false;
    }

private:
    // Places v in the value being built: the root, the next element of a list, or the value
    // of the last key.
    Json* place(Json&& v) {
        if (stack_.empty()) {
            doc = std::move(v);
            return &doc;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        Json& slot = parent[key_];
        slot = std::move(v);
        return &slot;
    }
    bool scalar(Json&& v) {
        place(std::move(v));
        takeEntity();
        return true;
    }
    bool open(Json&& v) {
        stack_.push_back(place(std::move(v)));
        return true;
    }
    bool close() {
        stack_.pop_back();
        takeEntity();
        return true;
    }
    // An element of the entity list just completed goes to the loader.
    void takeEntity() {
        if (list_ == nullptr || stack_.empty() || stack_.back() != list_ || list_->empty()) return;
        entities_.add(list_->back());
        list_->get_ref<Json::array_t&>().pop_back();
    }
    EntityLoader& entities_;
    std::vector<Json*> stack_;
    std::string key_;
    Json* list_ = nullptr;
};

// Settings and the drawing are read into fresh ones and taken only when all is well.
class FreshHost {
public:
    explicit FreshHost(host::Host& h) : h_(h) {
        std::copy_n(h.globalSettings(), 2048, fresh.globalSettings());
        std::copy_n(h.savedSettings(), 2048, fresh.savedSettings());
        fresh.layerSearch = h.layerSearch;
        fresh.missDistance = h.missDistance;
        fresh.drawing() = h.drawing();
    }
    void keep() {
        std::copy_n(fresh.globalSettings(), 2048, h_.globalSettings());
        std::copy_n(fresh.savedSettings(), 2048, h_.savedSettings());
        h_.layerSearch = fresh.layerSearch;
        h_.missDistance = fresh.missDistance;
        h_.drawing() = std::move(fresh.drawing());
    }
    host::Host fresh;

private:
    host::Host& h_;
};

}  // namespace

bool drawingFromJson(const Json& doc, host::Host& h, std::string& error, std::vector<std::string>* notes) {
    FreshHost f(h);
    std::vector<std::string> said;
    if (!readHead(doc, f.fresh, error, said)) return false;
    EntityLoader entities(f.fresh.drawing());
    if (doc.contains("entities"))
        for (const Json& e : doc["entities"]) entities.add(e);
    if (!entities.finish(error)) return false;
    if (notes) *notes = said;
    f.keep();
    return true;
}

namespace {

// The drawing without its entities (an empty list in their place).
Json drawingHead(host::Host& h) {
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
    doc["entities"] = Json::array();
    return doc;
}

// Calls f(json) for each entity of the drawing in order, one at a time.
template <class F>
void eachEntityJson(host::Host& h, F&& f) {
    host::Drawing& d = h.drawing();
    EntityRecord rec;
    for (const auto& addr : d.addresses()) {
        if (!d.get(addr, rec.ent)) continue;
        rec.layer = layerName(d, rec.ent.lyr);
        rec.group = d.groupOf(addr);
        rec.attributes = d.attributes(addr);
        rec.vertices.clear();
        if (rec.ent.enttype == entPln) rec.vertices = d.vertices(addr);
        f(entityToJson(rec));
    }
}

std::string dumped(const Json& j) {
    // Text that is not UTF-8 is written with U+FFFD in its place rather than abort the save.
    return j.dump(1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

Json drawingToJson(host::Host& h) {
    Json doc = drawingHead(h);
    eachEntityJson(h, [&](Json e) { doc["entities"].push_back(std::move(e)); });
    return doc;
}

bool loadDrawingFile(const std::string& path, host::Host& h, std::string& error, std::vector<std::string>* notes) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return error = path + ": is a folder", false;
    FileChunks in(path);
    if (in.failed()) return error = path + ": " + in.why(), false;
    try {
        // One pass: each entity goes to the drawing as soon as it is read and is dropped
        // from the document, which keeps only the rest.
        FreshHost f(h);
        EntityLoader entities(f.fresh.drawing());
        DrawingReader reader(entities);
        if (!Json::sax_parse(in.begin(), in.end(), &reader) && !in.failed())
            return error = path + ": not valid JSON (" + reader.parseError + ")", false;
        if (in.failed()) return error = path + ": " + in.why(), false;
        if (reader.entitiesTwice) return error = path + ": key \"entities\" given twice", false;
        std::vector<std::string> said;
        if (!readHead(reader.doc, f.fresh, error, said) || !entities.finish(error)) return error = path + ": " + error, false;
        if (notes) *notes = said;
        f.keep();
    } catch (const std::bad_alloc&) {
        return error = path + ": too large to load in the memory available", false;
    }
    return true;
}

bool saveDrawingFile(const std::string& path, host::Host& h, std::string& error) {
    // The text is the whole document's, one space a level, written as it is made: the head,
    // then each entity on its own, indented to its place in the list.
    const std::string head = dumped(drawingHead(h)) + "\n";
    const std::string list = "\n \"entities\": [";
    const size_t at = head.find(list + "]");
    if (at == std::string::npos) return error = path + ": could not lay out the drawing", false;
    OutputFile out(path);
    out.write(std::string_view(head).substr(0, at + list.size()));
    bool first = true;
    eachEntityJson(h, [&](const Json& e) {
        out.write(first ? "\n  " : ",\n  ");
        first = false;
        const std::string text = dumped(e);
        for (size_t from = 0;;) {
            const size_t nl = text.find('\n', from);
            if (nl == std::string::npos) {
                out.write(std::string_view(text).substr(from));
                break;
            }
            out.write(std::string_view(text).substr(from, nl + 1 - from));
            out.write("  ");
            from = nl + 1;
        }
    });
    if (!first) out.write("\n ");
    out.write(std::string_view(head).substr(at + list.size()));
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
