// Session script parser.
#include "app/session/session_script.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "app/echo_text.h"
#include "app/session/key_names.h"

namespace app {
namespace {

// Turns the text of a session script into ScriptLine records. Each line loses its comment and
// outer blanks and is split into a command word and the rest, which small readers for numbers,
// points, quoted text and key names then check. A dialog or window line opens a block, and the
// lines up to `end` are added to it as actions instead of becoming records. Parsing stops at the
// first bad line with an error that gives its number, so the runner can rely on such things as
// slots from 1 to 20.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The line without its comment: `#` outside double quotes.
std::string stripComment(const std::string& s) {
    bool quoted = false;
    for (size_t i = 0; i < s.size(); ++i) {
        // An escaped quote does not end the quoted part: in `type "a\"#b"` the # stays text.
        if (quoted && s[i] == '\\') ++i;
        else if (s[i] == '"') quoted = !quoted;
        else if (!quoted && s[i] == '#') return s.substr(0, i);
    }
    return s;
}

// Expects text without leading blanks, otherwise word comes out empty. `key  F1 on` gives `key`
// and `F1 on`.
void splitWord(const std::string& s, std::string& word, std::string& rest) {
    size_t i = 0;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    word = s.substr(0, i);
    rest = trim(s.substr(i));
}

bool parseNumber(const std::string& s, double& out) {
    const std::string t = trim(s);
    // Without this, empty text would pass as 0, since strtod would stop at the end of the text
    // without having read anything.
    if (t.empty()) return false;
    char* end = nullptr;
    // strtod reads as far as it can, so the test of end turns down `12mm`; inf and nan fall to
    // isfinite. out is overwritten even when the result is false.
    out = std::strtod(t.c_str(), &end);
    // Beyond 1e15 drawing units a value is nonsense and overflows the geometry.
    return end == t.c_str() + t.size() && std::isfinite(out) && std::fabs(out) <= 1e15;
}

bool parseCount(const std::string& s, long& out) {
    const std::string t = trim(s);
    if (t.empty()) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would turn down a good
    // number.
    errno = 0;
    out = std::strtol(t.c_str(), &end, 10);
    return end == t.c_str() + t.size() && out >= 0 && errno != ERANGE;
}

// Text that may be quoted: quoted text is taken as it stands, otherwise the trimmed rest.
bool textArg(const std::string& rest, std::string& out) {
    // Anything after the closing quote is refused; text that does not begin with a quote keeps the
    // quotes inside it.
    if (!rest.empty() && rest[0] == '"') {
        std::string after;
        return parseQuoted(rest, out, after) && after.empty();
    }
    out = rest;
    return true;
}

std::optional<platform::ModalResult> resultByName(const std::string& s) {
    using platform::ModalResult;
    for (ModalResult r : {ModalResult::OK, ModalResult::Cancel, ModalResult::Yes, ModalResult::No})
        if (s == platform::modalResultName(r)) return r;
    return std::nullopt;
}

}  // namespace

bool parseQuoted(const std::string& s, std::string& out, std::string& rest) {
    if (s.empty() || s[0] != '"') return false;
    // s and out must be different strings, as out is emptied before s is read. On failure out may
    // hold part of the text and rest is untouched.
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            // A backslash only makes the next character plain: `\"` gives a quote and `\n` the
            // letter n, not a line break.
            out += s[++i];
        } else if (s[i] == '"') {
            rest = trim(s.substr(i + 1));
            return true;
        } else {
            out += s[i];
        }
    }
    return false;
}

bool parsePointText(const std::string& s, point& out) {
    std::vector<std::string> parts;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) parts.push_back(part);
    // getline gives no empty part after a final comma, so `1,2,` would count as two parts; the
    // last test refuses it. `1,,2` passes here and fails below at its empty part.
    if (parts.size() < 2 || parts.size() > 3 || (!s.empty() && s.back() == ',')) return false;
    // A point without Z gets 0: `1,2` becomes (1, 2, 0).
    double v[3] = {0, 0, 0};
    for (size_t i = 0; i < parts.size(); ++i)
        if (!parseNumber(parts[i], v[i])) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// Gives true only when the whole text parses; on false, out still holds the records read before
// the bad line.
bool parseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error) {
    out.clear();
    std::stringstream in(text);
    std::string raw;
    int lineNo = 0;
    ScriptLine* dialog = nullptr;  // the open dialog or window block
    auto fail = [&](int n, const std::string& what) {
        error = "line " + std::to_string(n) + ": " + what;
        return false;
    };
    while (std::getline(in, raw)) {
        // Counts blank and comment lines too, so the numbers in messages match the text.
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const std::string body = trim(stripComment(raw));
        if (body.empty()) continue;
        std::string word, rest;
        splitWord(body, word, rest);
        // Inside a block only set, click, press and end are known; a command such as `point` is an
        // error until `end` is reached.
        if (dialog != nullptr) {
            if (word == "end" && rest.empty()) {
                dialog = nullptr;
                continue;
            }
            platform::FormAction act{platform::FormAction::Set, {}, {}};
            std::string control, value;
            splitWord(rest, control, value);
            if (control.empty()) return fail(lineNo, "expected `" + word + " CONTROL …` inside a block");
            act.control = control;
            if (word == "set") {
                // `set NAME` with nothing after it is allowed and gives an empty value.
                if (!textArg(value, act.value)) return fail(lineNo, "bad quoted value");
            } else if (word == "click") {
                if (!value.empty()) return fail(lineNo, "`click` takes only a control name");
                act.kind = platform::FormAction::Click;
            } else if (word == "press") {
                act.kind = platform::FormAction::Press;
                if (!textArg(value, act.value) || !platform::parseKeyStroke(act.value))
                    return fail(lineNo, "`press` takes a control name and one character or key name "
                                        "(Enter, Tab, Esc, Backspace, Delete, Left, Right, Up, Down, Home, "
                                        "End, F1 … F12)");
            } else {
                return fail(lineNo, "expected set, click, press or end inside a block, not `" + echoed(word) + "`");
            }
            dialog->actions.push_back(act);
            continue;
        }
        ScriptLine s{};
        s.line = lineNo;
        if (word == "point") {
            s.kind = ScriptLine::Point;
            if (!parsePointText(rest, s.pnt)) return fail(lineNo, "expected `point X,Y` or `point X,Y,Z`");
        } else if (word == "key") {
            s.kind = ScriptLine::Key;
            std::string name, state;
            splitWord(rest, name, state);
            const auto code = keyCodeByName(name);
            if (!code) return fail(lineNo, "expected a key F1…F9, F0, S1…S9, S0 or a key code, not `" + echoed(rest) + "`");
            s.key = *code;
            if (!state.empty()) {
                // Only names pass here: `key 315 on` is refused although 315 is the code of F1,
                // because the runner finds the on/off state by slot.
                const auto slot = slotByName(name);
                if (!slot || (state != "on" && state != "off"))
                    return fail(lineNo, "expected `key F1…S0 on` or `key F1…S0 off`");
                s.keySlot = *slot;
                s.wantOn = state == "on";
            }
        } else if (word == "type") {
            s.kind = ScriptLine::Type;
            // `type` alone is refused, but `type ""` gives empty text.
            if (rest.empty() || !textArg(rest, s.text)) return fail(lineNo, "expected `type TEXT`");
        } else if (word == "finish") {
            s.kind = ScriptLine::Finish;
            if (!rest.empty()) return fail(lineNo, "`finish` takes nothing after it");
        } else if (word == "answer") {
            s.kind = ScriptLine::Answer;
            std::string button, after;
            splitWord(rest, button, after);
            const auto r = resultByName(button);
            if (!r) return fail(lineNo, "expected `answer OK|Cancel|Yes|No [\"TEXT\"]`");
            s.result = *r;
            if (!after.empty()) {
                std::string tail;
                // `if asked` needs a text before it: `answer Yes "Replace" if asked` passes,
                // `answer Yes if asked` does not.
                if (!parseQuoted(after, s.text, tail) || !(tail.empty() || tail == "if asked"))
                    return fail(lineNo, "the text of `answer` must be one double-quoted string, "
                                        "optionally followed by `if asked`");
                s.ifAsked = tail == "if asked";
            }
        } else if (word == "choose") {
            s.kind = ScriptLine::Choose;
            std::string path;
            if (rest.empty() || !textArg(rest, path)) return fail(lineNo, "expected `choose PATH` or `choose cancel`");
            // Compares rest, not path, so `choose "cancel"` picks a file of that name while plain
            // `choose cancel` leaves the path unset.
            if (rest != "cancel") s.path = path;
        } else if (word == "undo" || word == "redo") {
            s.kind = word == "undo" ? ScriptLine::Undo : ScriptLine::Redo;
            if (!rest.empty()) return fail(lineNo, "`" + word + "` takes nothing after it");
        } else if (word == "save") {
            s.kind = ScriptLine::Save;
            std::string path;
            if (rest.empty() || !textArg(rest, path) || path.empty()) return fail(lineNo, "expected `save FILE`");
            s.path = path;
        } else if (word == "dialog" || word == "window") {
            s.kind = word == "dialog" ? ScriptLine::Dialog : ScriptLine::Window;
            if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
                return fail(lineNo, "expected `" + word + " NAME`");
            s.dialogName = rest;
        } else if (word == "expect") {
            std::string what, after;
            splitWord(rest, what, after);
            if (what == "entities" || what == "state") {
                s.kind = what == "entities" ? ScriptLine::ExpectEntities : ScriptLine::ExpectState;
                if (!parseCount(after, s.count)) return fail(lineNo, "expected `expect " + what + " N`");
            } else {
                s.kind = ScriptLine::ExpectMenu;
                s.what = what;
                // rfind from position 0 only matches at the start; label:S3 leaves `S3`, which is
                // slot 13.
                if (what.rfind("label:", 0) == 0) {
                    const auto slot = slotByName(what.substr(6));
                    if (!slot) return fail(lineNo, "expected a label key F1…S0 after `label:`");
                    s.slot = *slot;
                } else if (what != "title" && what != "prompt" && what != "error") {
                    return fail(lineNo, "expected `expect title|prompt|error|label:KEY \"TEXT\"`, "
                                        "`expect entities N` or `expect state N`");
                }
                std::string tail;
                if (!parseQuoted(after, s.text, tail) || !tail.empty())
                    return fail(lineNo, "the text of `expect` must be one double-quoted string");
            }
        } else if (word == "end" || word == "set" || word == "click" || word == "press") {
            return fail(lineNo, "`" + echoed(word) + "` outside a dialog block");
        } else {
            return fail(lineNo, "unknown command `" + echoed(word) + "`");
        }
        out.push_back(s);
        // The pointer into out stays valid because nothing is pushed to out while a block is open;
        // code that adds records inside a block would break it.
        if (s.kind == ScriptLine::Dialog || s.kind == ScriptLine::Window) dialog = &out.back();
    }
    // The error names the line that opened the block, not the last line of the text.
    if (dialog != nullptr)
        return fail(dialog->line, std::string(dialog->kind == ScriptLine::Window ? "`window " : "`dialog ") +
                                      dialog->dialogName + "` has no `end`");
    return true;
}

}  // namespace app
