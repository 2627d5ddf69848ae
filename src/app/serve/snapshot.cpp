// Snapshots of the session for the page.
#include "app/serve/snapshot.h"

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <sstream>

#include "app/formats/faces.h"
#include "app/plan_drawing.h"
#include "app/serve/face_buffer.h"
#include "app/serve/form_json.h"
#include "app/serve/session.h"
#include "app/session/transcript.h"
#include "host/input_answer.h"
#include "host/settings_records.h"
#include "platform/toolkit.h"

namespace app::serve {
namespace {

using OJson = nlohmann::ordered_json;

// The word sent as the state's "request". Two distance kinds share one word, and a kind not listed
// here gives "none", the same word stateJson uses when no input is due.
const char* requestName(const host::Request& r) {
    switch (r.kind) {
        case host::RequestKind::Point: return "point";
        // The host shows its pick cursor when the macro asks for a point with a pick mode.
        case host::RequestKind::PointP: return r.arg1 != 0 ? "entity" : "point";
        case host::RequestKind::Distance:
        case host::RequestKind::GetDis: return "distance";
        case host::RequestKind::Integer: return "integer";
        case host::RequestKind::Angle: return "angle";
        case host::RequestKind::Real: return "real";
        default: return "none";
    }
}

const char* messageCaption(platform::MsgType t) {
    switch (t) {
        case platform::MsgType::Warning: return "Warning";
        case platform::MsgType::Error: return "Error";
        case platform::MsgType::Information: return "Information";
        case platform::MsgType::Confirmation: return "Confirm";
    }
    // Reached only by a value outside the four enumerators. The switch has no default, so a
    // compiler can warn when an enumerator is added without a caption.
    return "Message";
}

// Buttons as a message box lays them out, the default first. Esc answers the cancel one:
// Cancel, or OK on a box that has no other choice; a Yes/No box asks for a choice and Esc
// leaves it open (null).
OJson messageJson(const platform::MessageRequest& m) {
    OJson buttons = OJson::array();
    // This order also decides the default, which is the first button kept: Yes, No and Cancel
    // together give ["Yes","No","Cancel"] with default "Yes" and cancel "Cancel".
    const std::pair<unsigned, const char*> order[] = {
        {platform::mbYes, "Yes"}, {platform::mbNo, "No"}, {platform::mbOK, "OK"}, {platform::mbCancel, "Cancel"}};
    for (const auto& [bit, name] : order)
        if (m.buttons & bit) buttons.push_back(name);
    const OJson cancel = (m.buttons & platform::mbCancel)                           ? OJson("Cancel")
                         : (m.buttons & (platform::mbYes | platform::mbNo)) == 0u ? OJson("OK")
                                                                                  : OJson(nullptr);
    return {{"kind", "message"},
            {"type", messageTypeName(m.type)},
            {"caption", messageCaption(m.type)},
            {"text", m.text},
            {"buttons", buttons},
            {"default", buttons.empty() ? OJson(nullptr) : buttons.front()},
            {"cancel", cancel}};
}

// Does name match one of the filter's patterns ("Symbol files (*.dsf)|*.dsf;*.txt")?
bool matchesFilter(const std::string& name, const std::string& filter) {
    std::vector<std::string> patterns;
    std::stringstream parts(filter);
    std::string part;
    // Labels and pattern lists alternate between the bars, so even parts are skipped. In the
    // example above, part 0 is the label and part 1 splits at the semicolon into "*.dsf" and
    // "*.txt".
    for (int i = 0; std::getline(parts, part, '|'); ++i) {
        if (i % 2 == 0) continue;
        std::stringstream ps(part);
        for (std::string p; std::getline(ps, p, ';');) patterns.push_back(p);
    }
    // An empty filter, or one with a label alone, yields no pattern and lets every name through.
    if (patterns.empty()) return true;
    auto lower = [](std::string s) {
        // The cast to unsigned char matters: std::tolower is undefined for the negative values a
        // plain char can hold with non-ASCII bytes.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    const std::string n = lower(name);
    for (const std::string& p : patterns) {
        const std::string lp = lower(p);
        if (lp == "*.*" || lp == "*") return true;
        // "*.dsf" is compared as the ending ".dsf", and the name must be longer than those 4
        // characters: "a.dsf" matches, a file named just ".dsf" does not.
        if (lp.rfind("*.", 0) == 0 && n.size() > lp.size() - 1 && n.ends_with(lp.substr(1))) return true;
    }
    return false;
}

OJson fileJson(const platform::FileRequest& f) {
    OJson files = OJson::array();
    std::error_code ec;
    std::vector<std::string> names;
    // With ec given, a folder that can't be opened gives an empty range instead of throwing, so
    // the dialog still appears, with no files listed.
    for (const auto& entry : std::filesystem::directory_iterator(f.initialDir, ec)) {
        // The cap counts matching names, not entries visited, and applies before the sort: the
        // list holds the first 500 matches met in directory order.
        if (names.size() >= 500) break;
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && matchesFilter(name, f.filter)) names.push_back(name);
    }
    // Directory order is unspecified. Sorting keeps the list the same from one publication to the
    // next, so an unchanged folder does not make publish() count a new version.
    std::sort(names.begin(), names.end());
    for (auto& n : names) files.push_back(n);
    return {{"kind", "file"},         {"caption", f.title},        {"filter", f.filter},
            {"folder", f.initialDir}, {"defaultExt", f.defaultExt}, {"fileName", f.fileName},
            {"mustExist", f.mustExist}, {"files", files}};
}

// The address carries a hash of the PNG bytes as v. The key stays the same when a picture is
// redrawn, so v is what makes the address differ, and with it the state text that publish()
// compares. Without a PNG for the control, v is 0.
std::string pictureUrl(Session& s, const Pictures& pictures, platform::Form& form, const std::string& control) {
    const std::string key = pictureKey(s.windowId(form.handle()), control);
    const auto it = pictures.find(key);
    const size_t v = it == pictures.end() ? 0 : std::hash<std::string>{}(it->second);
    return "api/picture?key=" + key + "&v=" + std::to_string(v);
}

// Cairo's write callback: it hands over the PNG in pieces, and closure is the std::string that
// collectPictures passes in.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The surface's pixels with its size and layout: equal pixels make the same PNG.
std::string pixelsOf(cairo_surface_t* surface) {
    // The layout goes in front because bytes alone are ambiguous: a 2 by 8 and a 4 by 4 image can
    // hold the same ones. An ARGB32 surface 20 wide and 10 high with stride 80 gives 16 + 10 * 80
    // = 816 bytes.
    const int32_t layout[] = {cairo_image_surface_get_format(surface), cairo_image_surface_get_width(surface),
                              cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
    std::string pixels(reinterpret_cast<const char*>(layout), sizeof layout);
    // Cairo returns null for a surface that is finished or not an image; the result is then the
    // layout alone.
    if (const unsigned char* data = cairo_image_surface_get_data(surface))
        pixels.append(reinterpret_cast<const char*>(data), static_cast<size_t>(layout[2]) * static_cast<size_t>(layout[3]));
    return pixels;
}

// Walks the control tree depth first. form stays the window the walk began at, since keys are made
// from the window and the control's name.
void collectPictures(Session& s, platform::Control& c, platform::Form& form, PictureMemo& memo, Pictures& out) {
    if (c.kind() == platform::ControlKind::Image) {
        auto& img = static_cast<platform::Image&>(c);
        if (img.hasPicture()) {
            cairo_surface_t* surface = img.picture()->surface();
            // Cairo requires a flush before the pixels are read directly; without it, pending
            // drawing could be missing from the comparison.
            cairo_surface_flush(surface);
            const std::string key = pictureKey(s.windowId(form.handle()), c.name);
            std::string pixels = pixelsOf(surface);
            const auto known = memo.find(key);
            if (known != memo.end() && known->second.pixels == pixels) {
                out[key] = known->second.png;
            } else {
                // A failed encoding leaves the key out of out. windowPictures then drops its memo
                // entry too, so the next publication tries again.
                std::string png;
                if (cairo_surface_write_to_png_stream(surface, appendPng, &png) == CAIRO_STATUS_SUCCESS) {
                    // Copied before the next line moves png into the memo; the other way round the
                    // page would get an empty picture.
                    out[key] = png;
                    memo[key] = {std::move(pixels), std::move(png)};
                }
            }
        }
    }
    for (platform::Control* k : c.children()) collectPictures(s, *k, form, memo, out);
}

// Shown forms: the open modal dialogs and the modeless windows.
std::vector<platform::Form*> shownForms(Session& s) {
    std::vector<platform::Form*> out;
    for (const OpenModal* m : s.op.modals())
        if (m->kind == OpenModal::Dialog) out.push_back(m->form);
    // These are handles, not pointers: one that findWindow no longer resolves is skipped, as is a
    // hidden form.
    for (uintptr_t h : s.windows)
        if (platform::Form* f = platform::findWindow(h); f && f->showing()) out.push_back(f);
    return out;
}

}  // namespace

// collectPictures stores under this key and pictureUrl asks with it, so both must build it here.
// Window "7" and control "img" give "7-img".
std::string pictureKey(const std::string& window, const std::string& control) {
    return window + "-" + control;
}

Pictures windowPictures(Session& s, PictureMemo& memo) {
    Pictures out;
    for (platform::Form* f : shownForms(s)) collectPictures(s, *f, *f, memo, out);
    // Drops what this pass did not produce, so the memo's full pixel copies last only as long as
    // their pictures are shown. A window opened again is encoded afresh.
    std::erase_if(memo, [&](const auto& entry) { return !out.count(entry.first); });
    return out;
}

// publish() blanks "version" and "faces" in the result, then compares the text with the last one.
// Any other value put in here makes a new version whenever it differs, so one that changes by
// itself, such as a clock, would make every publication look like a change.
OJson stateJson(Session& s, const SnapshotInfo& info, const Pictures& pictures) {
    host::Host& h = s.host;
    // macro may be null; the state then reads as not running, with result and state 0.
    const bool running = s.macro && s.macro->running();
    OJson menu = menuEvent(h.menu(), 0);
    menu.erase("t");
    menu.erase("state");
    const uint8_t* saved = h.savedSettings();
    const int32_t unitStyle = recordGet<int32_t>(saved, pgsavevar::unitStyle);
    const int32_t precision = recordGet<int32_t>(saved, pgsavevar::precision);
    OJson steps = OJson::array();
    for (const ScaleStep& st : scaleSteps(unitStyle, precision)) steps.push_back({st.length, st.label});
    // Captures by reference, so it must not outlive this call; formJson uses it to turn a
    // control's name into a picture address.
    const auto url = [&](platform::Form& f, const std::string& c) { return pictureUrl(s, pictures, f, c); };

    OJson modal = nullptr;
    // Only the top modal is described; those beneath it show up just in the "modals" count.
    if (const OpenModal* m = s.op.top()) {
        if (m->kind == OpenModal::Message) modal = messageJson(m->message);
        else if (m->kind == OpenModal::File) modal = fileJson(m->file);
        else modal = {{"kind", "dialog"}, {"form", formJson(*m->form, s.windowId(m->form->handle()), url)}};
    }
    OJson highlights = OJson::array();
    // The same [page, ofs] pair as "addr" in the plan, which lets the page find the highlighted
    // entities there.
    for (const auto& [page, ofs] : s.highlighted) highlights.push_back({page, ofs});
    OJson windows = OJson::array();
    // The same test as in shownForms, so the pictures of each window described here have been
    // collected.
    for (uintptr_t handle : s.windows)
        if (platform::Form* f = platform::findWindow(handle); f && f->showing()) windows.push_back(formJson(*f, s.windowId(handle), url));

    return {{"busy", false},
            {"version", info.version},
            {"running", running},
            {"result", s.macro ? s.macro->lastResult() : 0},
            {"state", s.macro ? s.macro->state() : 0},
            {"menu", menu},
            {"request", running && host::requestNeedsInput(h.request()) ? requestName(h.request()) : "none"},
            {"units",
             {{"unitStyle", unitStyle},
              {"precision", precision},
              {"angleStyle", recordGet<int32_t>(saved, pgsavevar::angleStyle)},
              {"scaleSteps", steps}}},
            {"modal", modal},
            {"modals", s.op.modals().size()},
            {"windows", windows},
            {"entities", h.added.size()},
            {"faces", info.faces ? OJson(*info.faces) : OJson(nullptr)},
            {"planVersion", info.planVersion},
            {"facesVersion", info.facesVersion},
            {"rubber",
             {{"box", h.rubberBox},
              {"line", h.rubberLine},
              {"origin", {s.rubberOrigin.x, s.rubberOrigin.y, s.rubberOrigin.z}}}},
            {"highlights", std::move(highlights)},
            {"beeps", s.beeps},
            {"drawing",
             {{"file", s.drawingFile.empty() ? OJson(nullptr) : OJson(std::filesystem::path(s.drawingFile).filename().string())},
              {"modified", h.history.modified()},
              {"undo", h.history.canUndo()},
              {"redo", h.history.canRedo()}}},
            {"documents", s.opened.size()},
            {"document", s.opened.empty() ? OJson(nullptr)
                                               : OJson(std::filesystem::path(s.opened.back()).filename().string())}};
}

std::string planJson(Session& s) {
    OJson entities = OJson::array();
    // The bounds start inside out, so the first point sets both corners: a lone point (3, 5) gives
    // [3, 5, 3, 5].
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const PlanEntity& e : planEntities(s.host, true)) {
        OJson lines = OJson::array();
        for (const auto& line : e.lines) {
            std::vector<double> flat;
            flat.reserve(line.size() * 2);
            for (const Point2D& p : line) {
                flat.push_back(p.x);
                flat.push_back(p.y);
                // Only entity lines widen the bounds; snaps and the sketch do not.
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
            }
            lines.push_back(std::move(flat));
        }
        std::vector<double> snaps;
        for (const Point2D& p : e.snaps) snaps.insert(snaps.end(), {p.x, p.y});
        entities.push_back({{"addr", {e.addr.page, e.addr.ofs}}, {"kind", e.kind}, {"color", e.color},
                            {"lines", std::move(lines)}, {"snaps", std::move(snaps)}});
    }
    OJson sketch = OJson::array();
    // publish() notices a change here through sketchChanges. If the sketch changed without that
    // counter, the page could keep the old plan.
    for (const SketchLine& line : s.sketch) {
        OJson lines = OJson::array();
        for (const auto& piece : line.lines) {
            std::vector<double> flat;
            for (const Point2D& p : piece) flat.insert(flat.end(), {p.x, p.y});
            lines.push_back(std::move(flat));
        }
        sketch.push_back({{"lines", std::move(lines)}, {"dashed", line.dashed}});
    }
    OJson doc = {{"entities", entities}, {"sketch", sketch}, {"bounds", nullptr}};
    // Still inside out means no point was seen, and bounds stays null.
    if (x0 <= x1) doc["bounds"] = {x0, y0, x1, y1};
    // With replace, bytes that are not valid UTF-8 become replacement characters. The default
    // handler would throw, and publish() would keep the old plan and report it as out of memory.
    return doc.dump(-1, ' ', false, OJson::error_handler_t::replace);
}

}  // namespace app::serve
