// Transcript events.
#include "app/session/transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "app/formats/entity_json.h"
#include "app/session/key_names.h"
#include "app/formats/output_file.h"

namespace app {
using OJson = nlohmann::ordered_json;
namespace {


// Calls f(point, edge) for the points that place an entity; edge is the drawn flag of the
// edge from that point (polygons, slabs, polylines), -1 for kinds without one.
template <class F>
void entityOutline(host::Host& h, const entity& e, F&& f) {
    auto each = [&](const point* pts, int n, const bool* flags) {
        for (int i = 1; i <= n; ++i) f(pts[i], flags ? int(flags[i]) : -1);
    };
    switch (e.enttype) {
        case entPly: each(e.polygon.plypnt, std::clamp(e.polygon.plynpnt, 0, maxpoly), e.polygon.plyisln); break;
        case entSlb: each(e.slab.slbpnt, std::clamp(e.slab.slbnpnt, 0, maxpoly), e.slab.slbisln); break;
        case entLin: f(e.line.linpt1, -1), f(e.line.linpt2, -1); break;
        case entLn3: f(e.line3d.ln3pt1, -1), f(e.line3d.ln3pt2, -1); break;
        case entBlk: each(e.block.blkpnt, 4, nullptr); break;
        case entBez: each(e.bezier.bezpnt, std::clamp(e.bezier.beznpnt, 0, maxcurve), nullptr); break;
        case entBsp: each(e.bspline.bsppnt, std::clamp(e.bspline.bspnpnt, 0, maxcurve), nullptr); break;
        case entCrc: f(e.circle.crccent, -1); break;
        case entArc: f(e.arc.arccent, -1); break;
        case entEll: f(e.ellipse.ellcent, -1); break;
        case entTxt: f(e.text.txtpnt, -1); break;
        case entPln:
            for (const auto& v : h.drawing().vertices(e.addr)) f(v.pnt, int(!v.hidden));
            break;
        default: break;
    }
}

// A number as the JSON library writes it: shortest round-trip digits, null when not finite.
void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[64];
    out.append(buf, nlohmann::detail::to_chars(buf, buf + sizeof buf, v));
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

size_t pointSlot(const point& p, size_t slots) {
    uint64_t b[3];
    std::memcpy(b, &p, sizeof b);
    uint64_t k = b[0] * 0x9E3779B97F4A7C15ull ^ b[1] * 0xC2B2AE3D27D4EB4Full ^ b[2] * 0x165667B19E3779F9ull;
    return static_cast<size_t>((k ^ (k >> 29)) & (slots - 1));
}

}  // namespace

// The text of addition events, each point's text remembered for the corners that
// neighbouring faces share. The text is what the JSON library would write for the same event.
class AdditionText {
public:
    AdditionText() : points_(1024) {}
    const std::string& line(const Transcript::Addition& a) {
        std::string& s = line_;
        s.assign(R"({"t":"add","addr":[)");
        appendInt(s, a.addr.page);
        s += ',';
        appendInt(s, a.addr.ofs);
        s += R"(],"kind":)";
        appendInt(s, a.kind);
        s += R"(,"points":[)";
        edges_.clear();
        for (size_t i = 0; i < a.points.size(); ++i) {
            if (i > 0) s += ',';
            appendPoint(s, a.points[i]);
            if (a.edges[i] >= 0) edges_ += a.edges[i] ? "true," : "false,";
        }
        s += R"(],"edges":[)";
        if (!edges_.empty()) s.append(edges_, 0, edges_.size() - 1);
        s += "]}";
        return s;
    }

private:
    struct PointText {
        point p{};
        uint8_t size = 0;
        char text[87];
    };
    void appendPoint(std::string& out, const point& p) {
        PointText& slot = points_[pointSlot(p, points_.size())];
        if (slot.size == 0 || std::memcmp(&slot.p, &p, sizeof p) != 0) {
            std::string text = "[";
            appendNumber(text, p.x);
            text += ',';
            appendNumber(text, p.y);
            text += ',';
            appendNumber(text, p.z);
            text += ']';
            slot.p = p;
            slot.size = static_cast<uint8_t>(text.size());
            std::memcpy(slot.text, text.data(), text.size());
        }
        out.append(slot.text, slot.size);
    }
    std::string line_, edges_;
    std::vector<PointText> points_;
};

namespace {

// Compact records: 'L', uint32 length and a line's text; 'A', an addition: int32 page,
// offset and kind, uint32 n, n points of three doubles and n edge codes (int8); 'R', the
// additions of polygons as the drawing keeps them, one after the other at consecutive
// addresses: int32 page and first offset, uint32 count; 'P', laid out as 'A', a polygon as it
// was before its stored fields were first written over (the fields its 'R' stands for).
constexpr char kLineRecord = 'L', kAdditionRecord = 'A', kReferenceRecord = 'R', kPatchRecord = 'P';

template <typename T>
void putRaw(std::string& out, const T& v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

}  // namespace

OJson buttonNames(unsigned buttons) {
    OJson a = OJson::array();
    const std::pair<unsigned, const char*> names[] = {
        {platform::mbOK, "OK"}, {platform::mbCancel, "Cancel"}, {platform::mbYes, "Yes"}, {platform::mbNo, "No"}};
    for (const auto& [bit, name] : names)
        if (buttons & bit) a.push_back(name);
    return a;
}

OJson menuEvent(const host::Menu& menu, int32_t state) {
    OJson labels = OJson::array();
    for (int slot = 1; slot <= 20; ++slot) {
        const host::Label& l = menu.labels[static_cast<size_t>(slot - 1)];
        labels.push_back({{"key", slotKeyName(slot)},
                          {"text", l.text},
                          {"on", l.hasState ? OJson(l.on) : OJson(nullptr)},
                          {"hint", l.hint}});
    }
    return {{"t", "menu"}, {"state", state}, {"title", menu.title}, {"prompt", menu.prompt},
            {"error", menu.error}, {"labels", labels}};
}

Transcript::Transcript(host::Host& h) : host_(h), additionText_(std::make_unique<AdditionText>()) {
    host_.addListener(this);
    platform::addPlatformListener(this);
}

Transcript::Transcript(host::Host& h, OutputFile& out, TranscriptForm form) : Transcript(h) {
    out_ = &out;
    compact_ = form == TranscriptForm::Compact;
}

Transcript::~Transcript() {
    host_.removeListener(this);
    platform::removePlatformListener(this);
}

void Transcript::emit(const OJson& event) { emitLine(event.dump(-1, ' ', false, OJson::error_handler_t::replace)); }

void Transcript::emitLine(std::string_view line) {
    if (compact_) {
        writeReferences();
        record_.assign(1, kLineRecord);
        putRaw(record_, static_cast<uint32_t>(line.size()));
        out_->write(record_);
        out_->write(line);
    } else if (out_) {
        out_->write(line);
        out_->put('\n');
    } else {
        text_ += line;
        text_ += '\n';
    }
}

void Transcript::menu(int32_t state) {
    if (!firstMenu_) firstMenu_ = host_.menu();
    emit(menuEvent(host_.menu(), state));
}

void Transcript::end(int32_t result) { emit({{"t", "end"}, {"result", result}}); }

void Transcript::failure(int line, const std::string& message) {
    emit({{"t", "failure"}, {"line", line}, {"message", message}});
}

namespace {

// The polygon at addr as the drawing keeps it (erased or not) into a; false for another kind.
bool keptPolygon(const host::Drawing& drawing, const lgl_addr& addr, Transcript::Addition& a) {
    host::StoredOutline o;
    if (!drawing.keptOutline(addr, o) || o.kind != entPly) return false;
    a.addr = addr;
    a.kind = o.kind;
    a.points.assign(o.pts, o.pts + o.count);
    a.edges.assign(o.edges, o.edges + o.count);
    return true;
}

}  // namespace

// One comes for every face a sweep makes: written directly rather than through a JSON object.
// In compact form a polygon is only referred to: its fields are read from the drawing, which
// keeps them (erased or not), when the transcript is written out. The drawing gives a sweep's
// faces consecutive addresses, so a run of them is one record, written when something else
// comes.
void Transcript::entityAdded(const entity& e) {
    if (compact_ && e.enttype == entPly) {
        References& r = references_;
        if (r.count > 0 && e.addr.page == r.page && int64_t(e.addr.ofs) == int64_t(r.first) + r.count &&
            r.count < UINT32_MAX) {
            ++r.count;
            return;
        }
        writeReferences();
        r = {e.addr.page, e.addr.ofs, 1};
        return;
    }
    Addition& a = addition_;
    a.addr = e.addr;
    a.kind = e.enttype;
    a.points.clear();
    a.edges.clear();
    entityOutline(host_, e, [&](const point& p, int edge) {
        a.points.push_back(p);
        a.edges.push_back(static_cast<int8_t>(edge));
    });
    if (!compact_) return emitLine(additionText_->line(a));
    writeAddition(kAdditionRecord, a);
}

// A polygon referred to may be written over: what it was is kept first.
void Transcript::beforeRewrite(const lgl_addr& addr) {
    if (compact_ && keptPolygon(host_.drawing(), addr, addition_)) writeAddition(kPatchRecord, addition_);
}

void Transcript::flush() {
    if (compact_) writeReferences();
}

void Transcript::writeReferences() {
    References& r = references_;
    if (r.count == 0) return;
    record_.assign(1, kReferenceRecord);
    for (int32_t v : {r.page, r.first}) putRaw(record_, v);
    putRaw(record_, r.count);
    out_->write(record_);
    r.count = 0;
}

void Transcript::writeAddition(char tag, const Addition& a) {
    writeReferences();
    record_.assign(1, tag);
    for (int32_t v : {a.addr.page, a.addr.ofs, a.kind}) putRaw(record_, v);
    putRaw(record_, static_cast<uint32_t>(a.points.size()));
    record_.append(reinterpret_cast<const char*>(a.points.data()), a.points.size() * sizeof(point));
    record_.append(reinterpret_cast<const char*>(a.edges.data()), a.edges.size());
    out_->write(record_);
}

void Transcript::groupClosed() { emit({{"t", "group"}}); }

void Transcript::warning(const std::string& text) { emit({{"t", "warning"}, {"text", text}}); }

void Transcript::undone(const host::StepSummary& s) {
    emit({{"t", "undo"}, {"removed", s.added}, {"restored", s.changed}});
}

void Transcript::redone(const host::StepSummary& s) {
    emit({{"t", "redo"}, {"added", s.added}, {"changed", s.changed}});
}

void Transcript::saved(const std::string& path) { emit({{"t", "save"}, {"path", path}}); }

void Transcript::message(const platform::MessageRequest& r, platform::ModalResult answer) {
    emit({{"t", "message"}, {"type", messageTypeName(r.type)}, {"buttons", buttonNames(r.buttons)}, {"text", r.text},
          {"answer", platform::modalResultName(answer)}});
}

void Transcript::fileChosen(const platform::FileRequest& r, const std::optional<std::string>& path) {
    emit({{"t", "file"}, {"title", r.title}, {"path", path ? OJson(*path) : OJson(nullptr)}});
}

void Transcript::dialog(const std::string& formName, platform::ModalResult result) {
    emit({{"t", "dialog"}, {"name", formName}, {"result", platform::modalResultName(result)}});
}

void Transcript::beep(unsigned sound) { emit({{"t", "beep"}, {"sound", sound}}); }

void Transcript::shellOpen(const std::string& path) { emit({{"t", "open"}, {"path", path}}); }

const char* messageTypeName(platform::MsgType t) {
    switch (t) {
        case platform::MsgType::Warning: return "warning";
        case platform::MsgType::Error: return "error";
        case platform::MsgType::Information: return "information";
        case platform::MsgType::Confirmation: return "confirmation";
    }
    return "information";
}

namespace {

// A file read through a buffer, a record at a time.
class RecordReader {
public:
    RecordReader(int fd, size_t size) : fd_(fd), left_(size) {}
    // The next n bytes, valid until the next call; null past the end or on a failure.
    const char* take(size_t n) {
        if (buffer_.size() - at_ < n) {
            buffer_.erase(0, at_);
            at_ = 0;
            while (buffer_.size() < n && left_ > 0) {
                const size_t old = buffer_.size(), want = std::min<size_t>(left_, std::max<size_t>(n - old, 1 << 20));
                buffer_.resize(old + want);
                const ssize_t got = ::read(fd_, buffer_.data() + old, want);
                if (got < 0 && errno == EINTR) {
                    buffer_.resize(old);
                    continue;
                }
                if (got <= 0) {
                    buffer_.resize(old);
                    return nullptr;
                }
                buffer_.resize(old + static_cast<size_t>(got));
                left_ -= static_cast<size_t>(got);
            }
            if (buffer_.size() < n) return nullptr;
        }
        const char* p = buffer_.data() + at_;
        at_ += n;
        return p;
    }
    bool done() const { return left_ == 0 && at_ == buffer_.size(); }

private:
    int fd_;
    size_t left_, at_ = 0;
    std::string buffer_;
};

template <typename T>
T getRaw(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int64_t addressKey(const lgl_addr& a) { return (int64_t(a.page) << 32) | uint32_t(a.ofs); }

// One record of a compact transcript: its tag, and the line ('L'), the addition ('A', 'P') or
// the first address and count ('R') it holds; false when the file ends inside it or it is of
// no known kind.
struct CompactRecord {
    char tag = 0;
    std::string_view line;
    Transcript::Addition addition;
    uint32_t count = 0;
};

bool readRecord(RecordReader& in, CompactRecord& r) {
    const char* head = in.take(1);
    if (head == nullptr) return false;
    r.tag = *head;
    if (r.tag == kLineRecord) {
        const char* n = in.take(4);
        if (!n) return false;
        const uint32_t length = getRaw<uint32_t>(n);  // n goes with the next take
        const char* line = in.take(length);
        if (line) r.line = {line, length};
        return line != nullptr;
    }
    Transcript::Addition& a = r.addition;
    if (r.tag == kReferenceRecord) {
        const char* fields = in.take(12);
        if (!fields) return false;
        a.addr = {getRaw<int32_t>(fields), getRaw<int32_t>(fields + 4)};
        r.count = getRaw<uint32_t>(fields + 8);
        return int64_t(a.addr.ofs) + r.count - 1 <= INT32_MAX;
    }
    if (r.tag != kAdditionRecord && r.tag != kPatchRecord) return false;
    const char* fields = in.take(16);
    if (!fields) return false;
    a.addr = {getRaw<int32_t>(fields), getRaw<int32_t>(fields + 4)};
    a.kind = getRaw<int32_t>(fields + 8);
    const uint32_t count = getRaw<uint32_t>(fields + 12);
    const char* pts = in.take(size_t{count} * sizeof(point));
    if (!pts) return false;
    a.points.resize(count);
    std::memcpy(a.points.data(), pts, size_t{count} * sizeof(point));
    const char* edges = in.take(count);
    if (!edges) return false;
    a.edges.assign(reinterpret_cast<const int8_t*>(edges), reinterpret_cast<const int8_t*>(edges) + count);
    return true;
}

// Calls f(record) for each record of the file; false when it is not whole.
template <class F>
bool eachRecord(const std::string& path, size_t size, std::string& error, F&& f) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error = std::strerror(errno), false;
    RecordReader in(fd, size);
    CompactRecord r;
    bool ok = true;
    while (ok && !in.done()) ok = readRecord(in, r) && f(r);
    ::close(fd);
    if (ok && in.done()) return true;
    if (error.empty()) error = "the transcript's file is not whole";
    return false;
}

}  // namespace

bool expandTranscript(const host::Drawing& drawing, const std::string& path, size_t size, OutputFile& out,
                      std::string& error) {
    error.clear();
    // The polygons written over since they were referred to, as they were.
    std::unordered_map<int64_t, Transcript::Addition> before;
    if (!eachRecord(path, size, error, [&](const CompactRecord& r) {
            if (r.tag == kPatchRecord) before.try_emplace(addressKey(r.addition.addr), r.addition);
            return true;
        }))
        return false;
    AdditionText text;
    Transcript::Addition kept;
    const auto line = [&](const Transcript::Addition& a) {
        out.write(text.line(a));
        out.put('\n');
    };
    return eachRecord(path, size, error, [&](const CompactRecord& r) {
        if (r.tag == kLineRecord) {
            out.write(r.line);
            out.put('\n');
        } else if (r.tag == kAdditionRecord) {
            line(r.addition);
        } else if (r.tag == kReferenceRecord) {
            for (uint32_t k = 0; k < r.count; ++k) {
                const lgl_addr addr{r.addition.addr.page, r.addition.addr.ofs + static_cast<int32_t>(k)};
                if (const auto it = before.find(addressKey(addr)); it != before.end()) {
                    line(it->second);
                } else if (keptPolygon(drawing, addr, kept)) {
                    line(kept);
                } else {
                    error = "the transcript refers to a polygon the drawing does not hold";
                    return false;
                }
            }
        }
        return true;
    });
}

}  // namespace app
