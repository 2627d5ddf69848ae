// The terminal session: reading a line, answering the macro's request with it, the menu after.
#include "app/session/shell_terminal.h"

#include <istream>
#include <optional>
#include <ostream>
#include <sstream>
#include <utility>

#include "app/session/drawing_save.h"
#include "app/session/key_names.h"
#include "app/session/transcript.h"
#include "app/session/menu_text.h"
#include "app/session/typed_point.h"
#include "host/dcal.h"
#include "host/input_answer.h"
#include "host/settings_records.h"
#include "platform/form.h"
#include "platform/terminal_operator.h"

namespace app {
namespace {

// What this session passes to MacroSession::call: kAgain after an accepted answer, kFinish when
// the person ends the session or the input runs out.
constexpr int32_t kFinish = 1, kAgain = 2;

std::string trimmed(const std::string& line) {
    // The set includes \r, so a line that came with a CRLF ending compares equal to the plain
    // command words. A blank line finds nothing at either end; it must be caught before substr,
    // which throws for a start of npos.
    const auto b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
}

// F1…F10 as 1…10 and Shift+F1…F10 as 11…20 (the host's slots); 0 for F11 and F12.
int slotOfFunctionKey(int n, bool shift) {
    // Tested before the shift, so Shift+F11 gives 0 as well instead of slot 21. Shift+F3 gives 13.
    if (n > 10) return 0;
    return shift ? n + 10 : n;
}

std::string helpText() {
    // Read on each call, so the help names the unit style in force now, not the one the session
    // started with.
    const int32_t style = recordGet<int32_t>(PGSavevar(), pgsavevar::unitStyle);
    return "  a point: x,y or x,y,z in the drawing's notation; a plain number means " + plainNumberUnit(style) +
           " (marks such as ' \" mm cm m say otherwise)\n"
           "  a key: F1…F9, F0, S1…S9, S0 (or the terminal's F1…F10 and Shift+F1…F10), or `key CODE`\n"
           "  a value: typed at a distance, number or angle request (a plain length in " + plainNumberUnit(style) +
           ")\n"
           "  `windows` lists the windows beside the menu; `window NAME` shows one's controls and\n"
           "  `window NAME set|click|press CONTROL [VALUE]` acts on it as a mouse would\n"
           "  `undo` takes back what the last input did to the drawing, `redo` does it again;\n"
           "  `save` writes the drawing to its file, `save FILE` to FILE (.json, or .dxf)\n"
           "  `hints` shows the keys' hints; `finish` or `quit` ends\n";
}

// `windows` and `window NAME [set|click|press CONTROL [VALUE]]`.
void windowCommand(const std::string& line, std::ostream& out) {
    std::istringstream words(line);
    std::string cmd, name, action, control;
    // Words that are missing leave their strings empty, and the tests below rely on that to tell
    // the short forms of the command apart.
    words >> cmd >> name >> action >> control;
    std::string value;
    // The value is the rest of the line, so it may hold spaces: `window NAME set CONTROL 2 1/2`
    // gives the value "2 1/2" once the leading space is trimmed.
    std::getline(words, value);
    value = trimmed(value);
    if (cmd == "windows" || name.empty()) {
        bool any = false;
        for (platform::Form* f : platform::shownWindows())
            if (!f->isModal()) {
                out << "  " << f->className() << " \"" << f->caption() << "\"\n";
                any = true;
            }
        if (!any) out << "  no window is on the screen beside the menu\n";
        return;
    }
    platform::Form* f = platform::findShownWindow(name);
    // A modal form is refused just as the listing above leaves it out, so both commands agree on
    // which windows exist.
    if (f == nullptr || f->isModal()) {
        out << "? no window " << name << " is on the screen (`windows` lists them)\n";
        return;
    }
    if (action.empty()) {
        platform::listControls(*f, out);
        return;
    }
    // The kind starts as Set, so the chain below only has to change it for click and press and to
    // turn away any other word before the form is touched.
    platform::FormAction act{platform::FormAction::Set, control, value};
    if (action == "click") act.kind = platform::FormAction::Click;
    else if (action == "press") act.kind = platform::FormAction::Press;
    else if (action != "set") {
        out << "? expected `window " << name << " set|click|press CONTROL [VALUE]`\n";
        return;
    }
    std::string error;
    if (!platform::applyFormAction(*f, act, error)) out << "? " << error << "\n";
}

std::string entityCount(size_t n) { return std::to_string(n) + (n == 1 ? " entity" : " entities"); }

// `undo`, `redo`, `save [FILE]`: true when the line was one of them.
bool drawingCommand(const std::string& line, host::Host& h, ShellDrawing& drawing, std::ostream& out) {
    if (line == "undo" || line == "redo") {
        const bool undo = line == "undo";
        // An empty result means there was no step to take. Otherwise the same two counts are
        // worded by direction: entities the step added are removed by an undo and added again by a
        // redo.
        const auto s = undo ? h.undo() : h.redo();
        if (!s) out << "? nothing to " << line << "\n";
        else if (undo) out << "undone: " << entityCount(s->added) << " removed, " << entityCount(s->changed) << " put back\n";
        else out << "redone: " << entityCount(s->added) << " added again, " << entityCount(s->changed) << " changed again\n";
        return true;
    }
    // The space in the prefix keeps words that merely begin with "save" from being taken as the
    // command; they go on to the macro as input.
    if (line != "save" && line.rfind("save ", 0) != 0) return false;
    // For a bare `save` the substring starts at the line's end, which is allowed and gives an
    // empty name, so the drawing's own path is used.
    const std::string named = trimmed(line.substr(4));
    const std::string path = named.empty() ? drawing.path : named;
    if (path.empty()) {
        out << "? the drawing has no file yet: `save FILE` (.json, or .dxf)\n";
        return true;
    }
    std::string error;
    std::vector<std::string> leftOut;
    if (!saveDrawing(h, path, error, &leftOut)) {
        out << "? " << error << "\n";
        return true;
    }
    for (const auto& s : leftOut) out << "left out " << s << " (DXF cannot carry it)\n";
    if (drawing.transcript) drawing.transcript->saved(path);
    // Changed only after a successful save, so a failed `save FILE` does not redirect the next
    // bare `save`. The drawing is the session loop's own copy, passed by reference, which carries
    // the path from one line to the next.
    drawing.path = path;
    out << "saved " << path << "\n";
    return true;
}

}  // namespace

std::optional<int32_t> functionKeySequence(const std::string& line) {
    // Each sequence maps to the function key's number and whether it is shifted. "\x1b[17;2~" is
    // {6, true}, which becomes slot 16.
    static const std::pair<const char*, std::pair<int, bool>> sequences[] = {
        // xterm and most emulators
        {"\x1bOP", {1, false}}, {"\x1bOQ", {2, false}}, {"\x1bOR", {3, false}}, {"\x1bOS", {4, false}},
        {"\x1b[1;2P", {1, true}}, {"\x1b[1;2Q", {2, true}}, {"\x1b[1;2R", {3, true}}, {"\x1b[1;2S", {4, true}},
        {"\x1bO2P", {1, true}}, {"\x1bO2Q", {2, true}}, {"\x1bO2R", {3, true}}, {"\x1bO2S", {4, true}},
        // VT220 numbered keys
        {"\x1b[11~", {1, false}}, {"\x1b[12~", {2, false}}, {"\x1b[13~", {3, false}}, {"\x1b[14~", {4, false}},
        {"\x1b[15~", {5, false}}, {"\x1b[17~", {6, false}}, {"\x1b[18~", {7, false}}, {"\x1b[19~", {8, false}},
        {"\x1b[20~", {9, false}}, {"\x1b[21~", {10, false}}, {"\x1b[23~", {11, false}}, {"\x1b[24~", {12, false}},
        {"\x1b[15;2~", {5, true}}, {"\x1b[17;2~", {6, true}}, {"\x1b[18;2~", {7, true}}, {"\x1b[19;2~", {8, true}},
        {"\x1b[20;2~", {9, true}}, {"\x1b[21;2~", {10, true}},
        // the Linux console (its shifted keys are F13…F20)
        {"\x1b[[A", {1, false}}, {"\x1b[[B", {2, false}}, {"\x1b[[C", {3, false}}, {"\x1b[[D", {4, false}},
        {"\x1b[[E", {5, false}}, {"\x1b[25~", {1, true}}, {"\x1b[26~", {2, true}}, {"\x1b[28~", {3, true}},
        {"\x1b[29~", {4, true}}, {"\x1b[31~", {5, true}}, {"\x1b[32~", {6, true}}, {"\x1b[33~", {7, true}},
        {"\x1b[34~", {8, true}},
    };
    // The whole line must equal a sequence; one followed by other text is not a key.
    for (const auto& [seq, key] : sequences)
        if (line == seq) {
            const int slot = slotOfFunctionKey(key.first, key.second);
            // Zero differs from nullopt so that the caller can refuse F11 and F12 itself; with
            // nullopt the raw escape sequence would go on to the macro as typed input.
            if (slot == 0) return 0;
            return keyCodeByName(slotKeyName(slot));
        }
    return std::nullopt;
}

std::string plainNumberUnit(int32_t unitStyle) {
    switch (unitStyle) {
        case 2: return "feet";
        case 3: return "millimetres";
        case 6: return "centimetres";
        case 7: return "metres";
        default: return "inches";
    }
}

void runTerminalSession(MacroSession& session, std::istream& in, std::ostream& out, ShellDrawing drawing) {
    host::Host& h = session.host();
    bool hints = false;
    out << "Type a point (x,y or x,y,z), a key (F1…F0, S1…S0), a value, `help`, `hints`, `windows`, "
           "`undo`, `redo`, `save`, `finish` or `quit`.\n";
    std::string line;
    // Set only by a point that was both parsed and accepted, so a refused point does not move the
    // base. Keys and values in between leave it as it is.
    std::optional<point> lastPoint;  // for points typed relative to it
    while (session.running()) {
        out << menuText(h.menu(), hints) << std::flush;
        // End of input leaves the loop with the macro still running; the call after the loop then
        // finishes it.
        if (!platform::readTerminalLine(in, line)) break;
        line = trimmed(line);
        if (line.empty()) continue;
        // Done for each line before anything acts on it: calls such as PGSavevar() in the help
        // text are given no host.
        host::setCurrent(&h);
        // The session's own words are tested before the macro's request is looked at, so they
        // cannot be entered as a text value.
        if (line == "quit" || line == "finish") {
            session.call(kFinish);
            break;
        }
        if (line == "help") {
            out << helpText();
            continue;
        }
        if (line == "hints") {
            hints = !hints;
            continue;
        }
        if (line == "windows" || line.rfind("window ", 0) == 0) {
            windowCommand(line, out);
            h.history.commit();  // what a window's control did is a step of its own
            continue;
        }
        // True even when the command failed, so a refused `undo` or `save` is never handed to the
        // macro as an answer.
        if (drawingCommand(line, h, drawing, out)) continue;
        std::optional<int32_t> code = functionKeySequence(line);
        if (code && *code == 0) {
            out << "? F11 and F12 are not keys of the macro's menu\n";
            continue;
        }
        if (!code) {
            // Without the prefix only a slot's name counts as a key, so a bare 330 stays a value
            // while `key 330` is a key code.
            const bool keyed = line.rfind("key ", 0) == 0;
            const std::string keyName = keyed ? line.substr(4) : line;
            if (keyed || slotByName(keyName)) code = keyCodeByName(keyName);
        }
        std::string error;
        bool ok = false;
        // A key takes precedence over the kind of request, so it can be pressed while a point or a
        // value is asked for.
        if (code) {
            ok = host::answerKey(h, *code, error);
        } else if (h.request().kind == host::RequestKind::Point || h.request().kind == host::RequestKind::PointP) {
            point p{0, 0, 0};
            // The host is offered the point only if the text parsed; whichever step fails leaves
            // its reason in error.
            ok = parseTypedPoint(line, p, error, lastPoint ? &*lastPoint : nullptr) && host::answerPoint(h, p, error);
            if (ok) lastPoint = p;
        } else {
            ok = host::answerText(h, line, error);
        }
        // The macro is not called after a refused answer, so the next turn of the loop shows the
        // menu again for another try.
        if (!ok) {
            out << "? " << error << "\n";
            continue;
        }
        // Counted before the macro runs, so the difference is what this one input made: from 12 to
        // 15 prints "made 3 entities (15 in this session)".
        const size_t before = h.added.size();
        session.call(kAgain);
        if (!h.macroFailure.empty()) return;  // the caller reports it and asks about the outputs
        if (const size_t made = h.added.size() - before; made > 0)
            out << "made " << made << (made == 1 ? " entity" : " entities") << " (" << h.added.size()
                << " in this session)\n";
    }
    // Reached after `finish`, at the end of input or when the macro ended by itself; the test
    // keeps a macro that has already ended from being called again.
    if (session.running()) session.call(kFinish);
}

}  // namespace app
