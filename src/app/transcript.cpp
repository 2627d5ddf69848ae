// Transcript events.
#include "app/transcript.h"

#include <cstring>

#include "app/entity_json.h"
#include "app/key_names.h"

namespace app {
using OJson = nlohmann::ordered_json;
namespace {

OJson pj(const point& p) { return OJson::array({p.x, p.y, p.z}); }

// A value outside the four cases falls through to "information".
const char* msgTypeName(platform::MsgType t) {
    switch (t) {
        case platform::MsgType::Warning: return "warning";
        case platform::MsgType::Error: return "error";
        case platform::MsgType::Information: return "information";
        case platform::MsgType::Confirmation: return "confirmation";
    }
    return "information";
}

// The points that place an entity and, for polygons and slabs, the drawn-edge flags.
void entityOutline(host::Host& h, const entity& e, OJson& points, OJson& edges) {
    // Elements 1 to n are read and element 0 is skipped. Each flag is pushed along with its point,
    // so where flags are given the two arrays have equal length and matching indexes.
    auto addPoints = [&](const point* pts, int n, const bool* flags) {
        for (int i = 1; i <= n; ++i) {
            points.push_back(pj(pts[i]));
            if (flags) edges.push_back(flags[i]);
        }
    };
    switch (e.enttype) {
        // The count comes from the entity record, so it is clamped before it drives the loop: -1
        // gives no points, and anything above maxpoly stops at maxpoly.
        case entPly: addPoints(e.polygon.plypnt, std::clamp(e.polygon.plynpnt, 0, maxpoly), e.polygon.plyisln); break;
        case entSlb: addPoints(e.slab.slbpnt, std::clamp(e.slab.slbnpnt, 0, maxpoly), e.slab.slbisln); break;
        case entLin: points.push_back(pj(e.line.linpt1)); points.push_back(pj(e.line.linpt2)); break;
        case entLn3: points.push_back(pj(e.line3d.ln3pt1)); points.push_back(pj(e.line3d.ln3pt2)); break;
        case entBlk: addPoints(e.block.blkpnt, 4, nullptr); break;
        case entBez: addPoints(e.bezier.bezpnt, std::clamp(e.bezier.beznpnt, 0, maxcurve), nullptr); break;
        case entBsp: addPoints(e.bspline.bsppnt, std::clamp(e.bspline.bspnpnt, 0, maxcurve), nullptr); break;
        case entCrc: points.push_back(pj(e.circle.crccent)); break;
        case entArc: points.push_back(pj(e.arc.arccent)); break;
        case entEll: points.push_back(pj(e.ellipse.ellcent)); break;
        case entTxt: points.push_back(pj(e.text.txtpnt)); break;
        case entPln:
            // A polyline's vertices are not in its record but are looked up in the drawing by its
            // address, which is why this function needs the host. The hidden flag is inverted
            // because edges holds true for a drawn edge.
            for (const auto& v : h.drawing().vertices(e.addr)) {
                points.push_back(pj(v.pnt));
                edges.push_back(!v.hidden);
            }
            break;
        // Other kinds leave both arrays empty, and their addition is still recorded.
        default: break;
    }
}

}  // namespace

// The argument is a set of bits. The order of the names comes from the table below, not from the
// bit values, and bits outside the table are ignored.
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
        // Slots count from 1 and the labels array from 0, so slot 20 reads labels[19].
        const host::Label& l = menu.labels[static_cast<size_t>(slot - 1)];
        // A label without an on/off state gets null for "on", which keeps it distinct from one
        // that is switched off.
        labels.push_back({{"key", slotKeyName(slot)},
                          {"text", l.text},
                          {"on", l.hasState ? OJson(l.on) : OJson(nullptr)},
                          {"hint", l.hint}});
    }
    return {{"t", "menu"}, {"state", state}, {"title", menu.title}, {"prompt", menu.prompt},
            {"error", menu.error}, {"labels", labels}};
}

// Both sources call back into this one object, so host and platform events end up in a single text
// in the order they arrive.
Transcript::Transcript(host::Host& h) : host_(h) {
    host_.addListener(this);
    platform::addPlatformListener(this);
}

// Both lists hold a plain pointer to this object, so it must be taken off them before it goes. The
// host is kept by reference and has to outlive the transcript.
Transcript::~Transcript() {
    host_.removeListener(this);
    platform::removePlatformListener(this);
}

void Transcript::emit(const OJson& event) {
    // An indent of -1 puts the whole event on one line, and line breaks inside strings are
    // escaped, so one line is always one event. Bytes that are not valid UTF-8 are replaced; the
    // default handler would throw on them.
    text_ += event.dump(-1, ' ', false, OJson::error_handler_t::replace);
    text_ += '\n';
}

void Transcript::menu(int32_t state) {
    // The menu is copied on the first call only, so later changes to the host's menu do not reach
    // firstMenu().
    if (!firstMenu_) firstMenu_ = host_.menu();
    emit(menuEvent(host_.menu(), state));
}

void Transcript::end(int32_t result) { emit({{"t", "end"}, {"result", result}}); }

void Transcript::failure(int line, const std::string& message) {
    emit({{"t", "failure"}, {"line", line}, {"message", message}});
}

// The points and flags are read at the moment of the call, so later edits to the entity do not
// alter the event. A line, for example, gives two points and an empty "edges".
void Transcript::entityAdded(const entity& e) {
    OJson points = OJson::array(), edges = OJson::array();
    entityOutline(host_, e, points, edges);
    emit({{"t", "add"}, {"addr", {e.addr.page, e.addr.ofs}}, {"kind", e.enttype}, {"points", points}, {"edges", edges}});
}

void Transcript::groupClosed() { emit({{"t", "group"}}); }

void Transcript::message(const platform::MessageRequest& r, platform::ModalResult answer) {
    emit({{"t", "message"}, {"type", msgTypeName(r.type)}, {"buttons", buttonNames(r.buttons)}, {"text", r.text},
          {"answer", platform::modalResultName(answer)}});
}

void Transcript::fileChosen(const platform::FileRequest& r, const std::optional<std::string>& path) {
    // An empty optional is written as null, so the event is recorded even when there is no path.
    emit({{"t", "file"}, {"title", r.title}, {"path", path ? OJson(*path) : OJson(nullptr)}});
}

void Transcript::dialog(const std::string& formName, platform::ModalResult result) {
    emit({{"t", "dialog"}, {"name", formName}, {"result", platform::modalResultName(result)}});
}

void Transcript::beep(unsigned sound) { emit({{"t", "beep"}, {"sound", sound}}); }

void Transcript::shellOpen(const std::string& path) { emit({{"t", "open"}, {"path", path}}); }

}  // namespace app
