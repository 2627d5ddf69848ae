// Transcript events.
#include "app/session/transcript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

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

Transcript::Transcript(host::Host& h) : host_(h), points_(1024) {
    host_.addListener(this);
    platform::addPlatformListener(this);
}

Transcript::Transcript(host::Host& h, OutputFile& out) : Transcript(h) { out_ = &out; }

Transcript::~Transcript() {
    host_.removeListener(this);
    platform::removePlatformListener(this);
}

void Transcript::emit(const OJson& event) { emitLine(event.dump(-1, ' ', false, OJson::error_handler_t::replace)); }

void Transcript::emitLine(std::string_view line) {
    if (out_) {
        out_->write(line);
        out_->put('\n');
    } else {
        text_ += line;
        text_ += '\n';
    }
}

void Transcript::appendPoint(std::string& out, const point& p) {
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

void Transcript::menu(int32_t state) {
    if (!firstMenu_) firstMenu_ = host_.menu();
    emit(menuEvent(host_.menu(), state));
}

void Transcript::end(int32_t result) { emit({{"t", "end"}, {"result", result}}); }

void Transcript::failure(int line, const std::string& message) {
    emit({{"t", "failure"}, {"line", line}, {"message", message}});
}

// Written directly rather than through a JSON object: one comes for every face a sweep makes.
// The text is what the JSON library would write for the same event.
void Transcript::entityAdded(const entity& e) {
    std::string& s = line_;
    s.assign(R"({"t":"add","addr":[)");
    appendInt(s, e.addr.page);
    s += ',';
    appendInt(s, e.addr.ofs);
    s += R"(],"kind":)";
    appendInt(s, e.enttype);
    s += R"(,"points":[)";
    edges_.clear();
    bool first = true;
    entityOutline(host_, e, [&](const point& p, int edge) {
        if (!first) s += ',';
        first = false;
        appendPoint(s, p);
        if (edge >= 0) edges_ += edge ? "true," : "false,";
    });
    s += R"(],"edges":[)";
    if (!edges_.empty()) s.append(edges_, 0, edges_.size() - 1);
    s += "]}";
    emitLine(s);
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

}  // namespace app
