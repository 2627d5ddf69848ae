// The session's API calls.
#include "app/serve/session_api.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/formats/drawing_file.h"
#include "app/formats/dxf_export.h"
#include "app/formats/faces.h"
#include "app/formats/file_io.h"
#include "app/session/drawing_save.h"
#include "app/session/key_names.h"
#include "app/formats/mesh_export.h"
#include "app/serve/session.h"
#include "app/session/typed_point.h"
#include "host/input_answer.h"
#include "host/notation.h"
#include "platform/toolkit.h"

namespace app::serve {
namespace {

using Json = nlohmann::json;
// What applyInput passes to the macro's call: the first for a finish input, the second to go on
// after an answered request.
constexpr int32_t kFinish = 1, kAgain = 2;
// Compared with std::string::size, so it counts bytes of UTF-8: 128 two-byte letters make 256 and
// are refused.
constexpr size_t kLongestText = 255;  // the host's strings

// An empty result means bad holds the reply to send back; the callers return it at once and submit
// nothing.
std::optional<Json> parseObject(const std::string& body, Reply& bad) {
    // With exceptions switched off, malformed text gives a discarded value instead of a throw, and
    // the next test turns it into a 400.
    Json j = Json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        bad = Reply::error(400, "the request body must be a JSON object");
        return std::nullopt;
    }
    return j;
}

// Every field of a request is one the call knows; "version" (the state the page saw) may
// come with any of them.
bool onlyFields(const Json& j, std::initializer_list<const char*> names, Reply& bad) {
    // An empty list of names therefore lets nothing but "version" through, which is how restart,
    // undo and redo use it.
    for (const auto& [key, value] : j.items()) {
        if (key == "version") continue;
        if (std::none_of(names.begin(), names.end(), [&](const char* n) { return key == n; })) {
            bad = Reply::error(400, "unknown field \"" + key + "\"");
            return false;
        }
    }
    return true;
}

// The state version the page acted on, when it says.
bool readSeen(const Json& j, std::optional<uint64_t>& seen, Reply& bad) {
    // Without a version seen stays empty, and the command is submitted with no state to compare
    // against.
    if (!j.contains("version")) return true;
    // The parser stores whole numbers from zero up as unsigned, so -1, 5.0 and "5" are all refused
    // here.
    if (!j["version"].is_number_unsigned()) {
        bad = Reply::error(400, "\"version\" must be the state's version number");
        return false;
    }
    seen = j["version"].get<uint64_t>();
    return true;
}

// A string field of at most the host's length; absent is allowed when optional.
bool readString(const Json& j, const char* name, std::string& out, Reply& bad, bool optional = false) {
    // An absent optional field leaves out as the caller set it, so a caller cannot tell it from an
    // empty string by out alone.
    if (!j.contains(name)) {
        if (optional) return true;
        bad = Reply::error(400, std::string("\"") + name + "\" is missing");
        return false;
    }
    if (!j[name].is_string() || j[name].get<std::string>().size() > kLongestText) {
        bad = Reply::error(400, std::string("\"") + name + "\" must be a string of at most 255 characters");
        return false;
    }
    out = j[name].get<std::string>();
    return true;
}

const char* modalName(const OpenModal& m) {
    return m.kind == OpenModal::Message ? "a message box" : m.kind == OpenModal::File ? "a file chooser" : "a dialog";
}

bool isPointRequest(host::RequestKind k) { return k == host::RequestKind::Point || k == host::RequestKind::PointP; }

// What a person gave at the entry line, the plan view or the function keys.
struct Input {
    enum Kind { Point, Key, Text, Finish } kind = Finish;
    point pnt{};
    int32_t key = 0;
    std::string text;
};

// Checks form and ranges only, without the session. Whether the macro wants this kind of input is
// decided later, in applyInput on the session thread.
std::optional<Input> readInput(const Json& j, Reply& bad) {
    Input in;
    if (!onlyFields(j, {"point", "key", "text", "finish"}, bad)) return std::nullopt;
    // Counting the fields present refuses both none and several: {"point":[1,2],"key":"F1"} counts
    // 2. The branches below can then test one field after another, and the last else can only be
    // "finish".
    const int given = int(j.contains("point")) + int(j.contains("key")) + int(j.contains("text")) + int(j.contains("finish"));
    if (given != 1) {
        bad = Reply::error(400, "give exactly one of \"point\", \"key\", \"text\" or \"finish\"");
        return std::nullopt;
    }
    if (j.contains("point")) {
        const Json& p = j["point"];
        if (!p.is_array() || p.size() < 2 || p.size() > 3) {
            bad = Reply::error(400, "\"point\" must be [x, y] or [x, y, z]");
            return std::nullopt;
        }
        // A point of two numbers keeps z at 0: [3, 4] becomes (3, 4, 0).
        double c[3] = {0, 0, 0};
        for (size_t i = 0; i < p.size(); ++i) {
            // The type test must come first, since get<double> throws on a value that is not a
            // number; the bound itself, 1e15, is still allowed.
            if (!p[i].is_number() || !std::isfinite(p[i].get<double>()) ||
                std::fabs(p[i].get<double>()) > kLargestPointCoordinate) {
                bad = Reply::error(400, "point coordinates must be numbers within ±1e15 drawing units");
                return std::nullopt;
            }
            c[i] = p[i].get<double>();
        }
        in.kind = Input::Point;
        in.pnt = {c[0], c[1], c[2]};
    } else if (j.contains("key")) {
        const Json& k = j["key"];
        std::optional<int32_t> code;
        // A string is looked up as a key name, a whole number is taken as the code itself from 1
        // to 65535. Anything else, such as 0, 65536 or true, leaves code empty and is refused
        // below.
        if (k.is_string()) code = keyCodeByName(k.get<std::string>());
        else if (k.is_number_integer() && k.get<int64_t>() > 0 && k.get<int64_t>() < 65536)
            code = static_cast<int32_t>(k.get<int64_t>());
        if (!code) {
            bad = Reply::error(400, "\"key\" must be F1…F9, F0, S1…S9, S0 or a key code");
            return std::nullopt;
        }
        in.kind = Input::Key;
        in.key = *code;
    } else if (j.contains("text")) {
        if (!j["text"].is_string() || j["text"].get<std::string>().size() > kLongestText) {
            bad = Reply::error(400, "\"text\" must be a string of at most 255 characters");
            return std::nullopt;
        }
        in.kind = Input::Text;
        in.text = j["text"].get<std::string>();
    } else {
        // {"finish":false} is refused rather than ignored, because the field's presence alone has
        // already chosen this branch.
        if (j["finish"] != true) {
            bad = Reply::error(400, "\"finish\" must be true");
            return std::nullopt;
        }
        in.kind = Input::Finish;
    }
    return in;
}

// Runs on the session thread. The order is: refuse what does not fit the macro's state, hand the
// answer to the host, commit, then let the macro run on. A refused answer returns before commit
// and without calling the macro.
Reply applyInput(Session& s, const Input& in) {
    if (!s.macro || !s.macro->running()) return Reply::error(409, "the macro has ended");
    // While a modal is open the macro is still inside the call that opened it, so it must not be
    // called again from here.
    if (const OpenModal* m = s.op.top())
        return Reply::error(409, std::string(modalName(*m)) + " is open; answer it first");
    host::Host& h = s.host;
    host::setCurrent(&h);
    // Finishing is handled before the request is looked at, so it works even when the macro asks
    // for nothing.
    if (in.kind == Input::Finish) {
        // Commit has to precede the call: the macro may open a modal in it, and the call then does
        // not return until the page has answered, which it can do only after it has been told of
        // the modal.
        s.commit();
        s.macro->call(kFinish);
        return Reply::settled();
    }
    if (!host::requestNeedsInput(h.request())) return Reply::error(409, "the macro does not ask for input");
    std::string error;
    bool ok = false;
    // Each branch leaves ok false and a message in error when the host refuses the answer. Finish
    // has returned already, so the default branch is text.
    switch (in.kind) {
        case Input::Point:
            ok = host::answerPoint(h, in.pnt, error);
            // Remembered only once the host has accepted the point, so a refused one does not
            // become the base for the next typed point.
            if (ok) s.lastPoint = in.pnt;
            break;
        case Input::Key: ok = host::answerKey(h, in.key, error); break;
        default:
            // Text at a point request is read as typed coordinates, with the last point as
            // reference, or null when none has been given yet. The parsed point then takes the
            // same way as a picked one, so a later entry can refer to it. At other requests the
            // text is passed on as it is.
            if (isPointRequest(h.request().kind)) {
                point p{};
                ok = parseTypedPoint(in.text, p, error, s.lastPoint ? &*s.lastPoint : nullptr) &&
                     host::answerPoint(h, p, error);
                if (ok) s.lastPoint = p;
            } else {
                ok = host::answerText(h, in.text, error);
            }
            break;
    }
    if (!ok) return Reply::error(400, error);
    s.commit();
    s.macro->call(kAgain);
    return Reply::settled();
}

// The form a control event is for: the given window, else the open dialog.
platform::Form* targetForm(Session& s, const Json& j, Reply& bad) {
    // A dialog on top takes the event with or without its window id. Any open modal blocks the
    // modeless windows, which can be reached only by id.
    const OpenModal* top = s.op.top();
    if (j.contains("window")) {
        // Read without a type test because postControl has already checked that "window", when
        // given, is a string.
        const std::string id = j["window"].get<std::string>();
        if (top && top->kind == OpenModal::Dialog && s.windowId(top->form->handle()) == id) return top->form;
        if (top) {
            bad = Reply::error(409, std::string(modalName(*top)) + " is open; answer it first");
            return nullptr;
        }
        // The handle is looked up afresh and the form must be showing; if it is gone or hidden the
        // search runs on and ends in the 404 below.
        for (uintptr_t w : s.windows)
            if (s.windowId(w) == id)
                if (platform::Form* f = platform::findWindow(w); f && f->showing()) return f;
        bad = Reply::error(404, "no window \"" + id + "\" is shown");
        return nullptr;
    }
    if (!top || top->kind != OpenModal::Dialog) {
        bad = Reply::error(409, "no dialog is open");
        return nullptr;
    }
    return top->form;
}

// Relies on postControl for the fields: action is one of seven known words, and control and value
// are strings wherever they are needed. What depends on the form itself is checked here.
Reply applyControl(Session& s, const Json& j) {
    Reply bad;
    platform::Form* form = targetForm(s, j, bad);
    if (!form) return bad;
    host::setCurrent(&s.host);
    const std::string action = j["action"].get<std::string>();
    platform::ActionStatus st;
    // These four act on the form as a whole and need no control, so nothing is left to check
    // before the commit. Only enter and escape report a status through st.
    if (action == "enter" || action == "escape" || action == "close" || action == "backtab") {
        s.commit();
        // A modal form gets its close box pressed, which lets the dialog end in its own way; a
        // modeless window is closed directly.
        if (action == "close") form->isModal() ? form->userCloseBox() : form->close();
        else if (action == "backtab") form->selectNext(false);  // Shift+Tab
        else st = action == "enter" ? form->userEnter() : form->userEscape();
    } else {
        const std::string name = j["control"].get<std::string>();
        // The control's existence and the key name are checked before the commit, so a mistaken
        // request is refused before the form is touched.
        if (!form->findControl(name)) return Reply::error(404, form->className() + " has no control \"" + name + "\"");
        platform::FormAction a;
        // Only "set", "click" and "key" reach this point, so the last case stands for "key".
        a.kind = action == "set" ? platform::FormAction::Set : action == "click" ? platform::FormAction::Click
                                                                                 : platform::FormAction::Press;
        a.control = name;
        // A click has no value, since postControl refuses that field for it, and passes an empty
        // string.
        a.value = j.contains("value") ? j["value"].get<std::string>() : std::string();
        if (a.kind == platform::FormAction::Press && !platform::parseKeyName(a.value))
            return Reply::error(400, "\"" + a.value + "\" is not one key");
        // Must come before the action: a click can open a further modal, and the page would
        // otherwise wait for an answer that cannot come until that modal is closed.
        s.commit();
        std::string error;
        if (!platform::applyFormAction(*form, a, error)) return Reply::error(400, error);
    }
    if (!st) return Reply::error(400, st.error);
    return Reply::settled();
}

std::string lower(std::string t) {
    // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
    // above 127 have where char is signed.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

}  // namespace

// The pattern of the post calls: parse and check here, filling bad on failure, then submit a
// function that owns copies of what it needs, along with the version the page saw.
Reply postInput(SessionWorker& w, const std::string& body) {
    Reply bad;
    const auto j = parseObject(body, bad);
    if (!j) return bad;
    const auto in = readInput(*j, bad);
    std::optional<uint64_t> seen;
    // The version is read only if the input was good; either failure has left its message in bad.
    if (!in || !readSeen(*j, seen, bad)) return bad;
    return w.submit([in = *in](Session& s) { return applyInput(s, in); }, seen);
}

Reply postControl(SessionWorker& w, const std::string& body) {
    Reply bad;
    const auto j = parseObject(body, bad);
    std::optional<uint64_t> seen;
    if (!j || !readSeen(*j, seen, bad)) return bad;
    std::string action, control, value, window;
    if (!readString(*j, "action", action, bad) || !readString(*j, "window", window, bad, true)) return bad;
    // The action decides which other fields are allowed, so it is sorted into one of two groups
    // before the field check.
    const bool onControl = action == "set" || action == "click" || action == "key";
    const bool onForm = action == "enter" || action == "escape" || action == "close" || action == "backtab";
    if (!onControl && !onForm)
        return Reply::error(400, "\"action\" must be set, click, key, enter, escape, backtab or close");
    // With a form action, "control" or "value" counts as an unknown field:
    // {"action":"enter","control":"a"} gets a 400.
    if (onForm && !onlyFields(*j, {"window", "action"}, bad)) return bad;
    if (action == "click" && !onlyFields(*j, {"window", "action", "control"}, bad)) return bad;
    if (onControl && !readString(*j, "control", control, bad)) return bad;
    // For set and key the value is required, though it may be empty; applyControl then refuses an
    // empty key if it does not parse as one.
    if ((action == "set" || action == "key") &&
        (!onlyFields(*j, {"window", "action", "control", "value"}, bad) || !readString(*j, "value", value, bad)))
        return bad;
    // The whole object is copied into the task, and applyControl reads its fields again there.
    return w.submit([j = *j](Session& s) { return applyControl(s, j); }, seen);
}

Reply postMessage(SessionWorker& w, const std::string& body) {
    Reply bad;
    const auto j = parseObject(body, bad);
    if (!j) return bad;
    std::optional<uint64_t> seen;
    std::string button;
    if (!onlyFields(*j, {"button"}, bad) || !readSeen(*j, seen, bad) || !readString(*j, "button", button, bad))
        return bad;
    // Case does not matter from here on: "OK", "Ok" and "ok" name the same button.
    button = lower(button);
    std::optional<platform::ModalResult> r;
    if (button == "ok") r = platform::ModalResult::OK;
    if (button == "cancel") r = platform::ModalResult::Cancel;
    if (button == "yes") r = platform::ModalResult::Yes;
    if (button == "no") r = platform::ModalResult::No;
    if (!r) return Reply::error(400, "\"button\" must be OK, Cancel, Yes or No");
    return w.submit([r = *r](Session& s) {
        // Which modal is open can be told only on the session thread, so this test belongs in the
        // task and not with the checks above.
        OpenModal* m = s.op.top();
        if (!m || m->kind != OpenModal::Message) return Reply::error(409, "no message box is open");
        const unsigned bit = r == platform::ModalResult::OK       ? platform::mbOK
                             : r == platform::ModalResult::Cancel ? platform::mbCancel
                             : r == platform::ModalResult::Yes    ? platform::mbYes
                                                                  : platform::mbNo;
        // The page may answer only with a button the box really shows: "yes" to a box with just OK
        // is refused, and the box stays open.
        if (!(m->message.buttons & bit))
            return Reply::error(400, std::string(platform::modalResultName(r)) + " is not a button of the message box");
        s.commit();
        // Only records the answer in the open modal; the macro is not called here, as it is still
        // inside the call that opened the box.
        m->answer = r;
        return Reply::settled();
    }, seen);
}

Reply postFile(SessionWorker& w, const std::string& body) {
    Reply bad;
    const auto j = parseObject(body, bad);
    if (!j) return bad;
    std::optional<uint64_t> seen;
    if (!onlyFields(*j, {"path"}, bad) || !readSeen(*j, seen, bad)) return bad;
    // The field must be present even to cancel: null means cancel, while a missing "path" is a
    // mistake.
    if (!j->contains("path") || !((*j)["path"].is_string() || (*j)["path"].is_null()))
        return Reply::error(400, "\"path\" must be a path or null (cancel)");
    std::optional<std::string> path;
    if ((*j)["path"].is_string()) path = (*j)["path"].get<std::string>();
    if (path && (path->empty() || path->size() > kLongestText))
        return Reply::error(400, "\"path\" must be a path of 1 to 255 characters");
    return w.submit([path](Session& s) {
        OpenModal* m = s.op.top();
        if (!m || m->kind != OpenModal::File) return Reply::error(409, "no file chooser is open");
        std::optional<std::string> chosen = path;
        // A relative path is taken from the chooser's starting folder: "a.dxf" with "/plans"
        // becomes "/plans/a.dxf". With no starting folder it stays as given, and a cancel skips
        // this step.
        if (chosen && std::filesystem::path(*chosen).is_relative() && !m->file.initialDir.empty())
            chosen = (std::filesystem::path(m->file.initialDir) / *chosen).string();
        std::error_code ec;
        // A folder does not pass either, since it is not a regular file. The error code keeps a
        // failing file system call from throwing.
        if (chosen && m->file.mustExist && !std::filesystem::is_regular_file(*chosen, ec))
            return Reply::error(400, *chosen + " does not exist");
        s.commit();
        m->chosen = chosen;
        return Reply::settled();
    }, seen);
}

Reply postRestart(SessionWorker& w, const std::string& body) {
    Reply bad;
    const auto j = parseObject(body, bad);
    std::optional<uint64_t> seen;
    if (!j || !onlyFields(*j, {}, bad) || !readSeen(*j, seen, bad)) return bad;
    return w.submit([](Session& s) {
        std::string error;
        // Checked before commit, as a restart would replace the macro session; one that has not
        // been started yet may pass.
        if (s.macro && s.macro->running()) return Reply::error(409, "the macro is still running");
        s.commit();
        if (!s.restart(error)) return Reply::error(500, error);
        return Reply::settled();
    }, seen);
}

namespace {

// Shared by undo and redo, which differ in the test and the host call. Whether the macro still
// runs is not asked, only that no modal is open.
Reply historyStep(SessionWorker& w, const std::string& body, bool undo) {
    Reply bad;
    const auto j = parseObject(body, bad);
    std::optional<uint64_t> seen;
    if (!j || !onlyFields(*j, {}, bad) || !readSeen(*j, seen, bad)) return bad;
    return w.submit([undo](Session& s) {
        if (const OpenModal* m = s.op.top())
            return Reply::error(409, std::string(modalName(*m)) + " is open; answer it first");
        host::setCurrent(&s.host);
        // An empty history is refused before commit, so the page gets a message instead of an
        // unchanged state.
        if (undo ? !s.host.history.canUndo() : !s.host.history.canRedo())
            return Reply::error(409, undo ? "nothing to undo" : "nothing to redo");
        s.commit();
        if (undo) s.host.undo();
        else s.host.redo();
        return Reply::settled();
    }, seen);
}

// A plain file name for a drawing: no folder, not hidden, .json or .dxf.
bool plainDrawingName(const std::string& name) {
    // The leading dot rules out hidden files and "..", the separators of both platforms rule out
    // folders: "plan.dxf" passes, "../plan.dxf" and "sub/plan.dxf" do not. postSave relies on this
    // to keep the new file beside the old one.
    if (name.empty() || name.size() > kLongestText || name[0] == '.' ||
        name.find_first_of("/\\") != std::string::npos)
        return false;
    const std::string ext = lowerExtension(name);
    return ext == ".json" || ext == ".dxf";
}

}  // namespace

Reply postUndo(SessionWorker& w, const std::string& body) { return historyStep(w, body, true); }

Reply postRedo(SessionWorker& w, const std::string& body) { return historyStep(w, body, false); }

Reply postSave(SessionWorker& w, const std::string& body) {
    Reply bad;
    const auto j = parseObject(body, bad);
    std::optional<uint64_t> seen;
    if (!j || !onlyFields(*j, {"name"}, bad) || !readSeen(*j, seen, bad)) return bad;
    std::optional<std::string> name;
    if (j->contains("name")) {
        if (!(*j)["name"].is_string() || !plainDrawingName((*j)["name"].get<std::string>()))
            return Reply::error(400, "\"name\" must be a plain file name ending in .json or .dxf");
        name = (*j)["name"].get<std::string>();
    }
    return w.submit([name](Session& s) {
        if (const OpenModal* m = s.op.top())
            return Reply::error(409, std::string(modalName(*m)) + " is open; answer it first");
        namespace fs = std::filesystem;
        std::string path = s.drawingFile;
        if (name) {
            // A new name goes beside the present drawing file, or into the working directory when
            // the drawing has none: "/jobs/a.json" saved as "b.dxf" gives "/jobs/b.dxf".
            const fs::path folder = s.drawingFile.empty() ? fs::current_path() : fs::path(s.drawingFile).parent_path();
            path = (folder / *name).string();
            std::error_code ec;
            // Giving the drawing's own name is a plain save and may overwrite; another file that
            // exists is refused.
            if (path != s.drawingFile && fs::exists(path, ec))
                return Reply::error(409, path + " exists already; choose another name");
        }
        if (path.empty()) return Reply::error(409, "the drawing has no file yet; give it a name");
        std::string error;
        std::vector<std::string> leftOut;
        if (!saveDrawing(s.host, path, error, &leftOut)) return Reply::error(500, error);
        // Changed only after the write has succeeded, so a failed save under a new name leaves the
        // drawing tied to its former file.
        s.drawingFile = path;
        s.transcript.saved(path);
        return Reply::settled();
    }, seen);
}

Reply getDownload(SessionWorker& w, const std::string& what, const std::string& tempDir, const std::string& baseName) {
    static const char* kinds[] = {"obj", "stl", "glb", "dxf", "drawing", "transcript"};
    // Besides refusing unknown kinds this limits what goes into the file name below to the six
    // words of the list.
    if (std::find(std::begin(kinds), std::end(kinds), what) == std::end(kinds))
        return Reply::error(404, "no download \"" + what + "\" (obj, stl, glb, dxf, drawing, transcript)");
    // Each file is written as `run --export` writes it, straight from the drawing's store,
    // then sent from disk as it is read: nothing the size of the file is held in memory.
    return w.submit([=](Session& s) {
        // One fixed path for each kind, such as "download.stl", so the next download of that kind
        // is written to the same place.
        const std::string path = (std::filesystem::path(tempDir) / ("download." + what)).string();
        std::string error;
        bool ok = false;
        if (what == "drawing") {
            ok = saveDrawingFile(path, s.host, error);
        } else if (what == "transcript") {
            // The session builds this reply itself, file name included, so path and the steps
            // after the branches do not apply to it.
            return s.transcriptReply(baseName + ".jsonl");
        } else {
            // The four geometry formats hold only faces the macro made, so with none there is
            // nothing to export; the drawing and the transcript can be had even then.
            if (countMadeFaces(s.host) == 0) return Reply::error(409, "the macro has made no faces yet");
            // exportMesh is given no format, so the path's ending (obj, stl or glb) is what tells
            // them apart.
            ok = what == "dxf" ? exportDxf(path, madeFaceSource(s.host, true), madeFaceLayers(s.host), error,
                                           dxfUnitsOf(s.host))
                               : exportMesh(path, madeFaceSource(s.host), error);
        }
        std::error_code ec;
        const uint64_t size = ok ? std::filesystem::file_size(path, ec) : 0;
        // A failed export may have left part of a file behind, which is removed before the error
        // is reported. If only the size could not be read, error is empty and the general message
        // is used.
        if (!ok || ec) {
            std::filesystem::remove(path, ec);
            return Reply::error(500, error.empty() ? "the download could not be written" : error);
        }
        Reply r = Reply::fromFile(path, size, true);
        // Without a file the reply goes back as fromFile made it, with no download name or type
        // put on it.
        if (!r.file) return r;
        // "drawing" is a kind and not an extension: with the base name "plan" it is sent as
        // "plan.json", while "stl" gives "plan.stl".
        r.fileName = baseName + "." + (what == "drawing" ? std::string("json") : what);
        r.contentType = what == "drawing" ? "application/json"
                        : what == "dxf"   ? "application/dxf"
                        : what == "stl"   ? "model/stl"
                        : what == "glb"   ? "model/gltf-binary"
                                          : "model/obj";
        return r;
    });
}

Reply getDocument(SessionWorker& w, const std::string& n) {
    // Nine digits reach 999999999 at most, which fits an unsigned long of 32 bits, so stoul below
    // can neither overflow nor meet a character it does not know.
    if (n.empty() || n.size() > 9 || n.find_first_not_of("0123456789") != std::string::npos)
        return Reply::error(400, "\"n\" must be the number of a document the macro opened");
    const size_t index = std::stoul(n);
    return w.submit([index](Session& s) {
        const auto& opened = s.opened;
        // Zero has to be refused first, because index - 1 would wrap round to a huge number.
        if (index == 0 || index > opened.size()) return Reply::error(404, "the macro has opened no such document");
        const std::filesystem::path path = opened[index - 1];
        Reply r;
        std::string error;
        // Read whole into the reply's body, unlike the downloads, which are sent from disk.
        if (!readWholeFile(path.string(), r.body, error)) return Reply::error(404, error);
        const std::string ext = lowerExtension(path.string());
        r.contentType = ext == ".pdf" ? "application/pdf" : ext == ".txt" || ext == ".md" ? "text/plain; charset=utf-8"
                                                                                          : "application/octet-stream";
        return r;
    });
}

// Needs no session and so answers on the caller's thread, without waiting for the macro.
Reply getFormat(const std::string& style, const std::string& precision, const std::vector<std::string>& values) {
    // Two digits at most keep stoi from throwing; "07" is read as 7, while "-1" and "+1" fail on
    // the sign.
    auto small = [](const std::string& t, int hi, int& out) {
        if (t.empty() || t.size() > 2 || t.find_first_not_of("0123456789") != std::string::npos) return false;
        out = std::stoi(t);
        return out <= hi;
    };
    int st = 0, pr = 0;
    if (!small(style, 7, st) || !small(precision, 16, pr))
        return Reply::error(400, "\"style\" must be 0…7 and \"precision\" 0…16");
    if (values.empty() || values.size() > 3) return Reply::error(400, "give one to three values \"v\"");
    Json texts = Json::array();
    for (const std::string& v : values) {
        size_t used = 0;
        double d = 0;
        try {
            // used receives how many characters were read, which shows up trailing text: "12abc"
            // gives 2 of 5 and is refused below. Text with no number, or one out of range, throws
            // and ends with used at 0.
            d = std::stod(v, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        // stod also accepts "inf" and "nan", hence the test for a finite value.
        if (used == 0 || used != v.size() || !std::isfinite(d) || std::fabs(d) > kLargestPointCoordinate)
            return Reply::error(400, "\"" + v + "\" is not a number within ±1e15");
        texts.push_back(host::formatDistance(d, st, pr));
    }
    Reply r;
    // With the replace handler, bytes that are not valid UTF-8 are substituted; the default
    // handler would throw.
    r.body = Json{{"texts", texts}}.dump(-1, ' ', false, Json::error_handler_t::replace);
    return r;
}

}  // namespace app::serve
