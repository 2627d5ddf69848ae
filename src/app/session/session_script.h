// Session scripts: one command a line, `#` starts a comment. Parsed completely before the
// session starts, so a bad line fails the run before the macro is called.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/records.h"
#include "platform/operator.h"

namespace app {

struct ScriptLine {
    enum Kind {
        Point,           // point X,Y[,Z]
        Key,             // key F1 | key 330
        Type,            // type TEXT
        Finish,          // finish
        Answer,          // answer OK|Cancel|Yes|No ["TEXT"]
        Choose,          // choose PATH | choose cancel
        Dialog,          // dialog NAME … end
        ExpectMenu,      // expect title|prompt|error|label:F1 "TEXT"
        ExpectEntities,  // expect entities N
        ExpectState,     // expect state N
        Window,          // window NAME … end
        Undo,            // undo
        Redo,            // redo
        Save,            // save FILE
    } kind;
    int line = 0;
    point pnt{};                             // Point
    int32_t key = 0;                         // Key
    std::optional<bool> wantOn;              // Key with on|off: pressed only when the label differs
    int keySlot = 0;                         // Key with on|off: the label's slot 1..20
    bool ifAsked = false;                    // Answer: optional (`if asked`)
    std::string text;                        // Type; ExpectMenu; Answer: text the box must contain
    std::string what;                        // ExpectMenu: title, prompt, error or label:F1
    int slot = 0;                            // ExpectMenu of a label: its slot 1..20
    platform::ModalResult result = platform::ModalResult::None;  // Answer
    std::optional<std::string> path;         // Choose (nothing for cancel); Save
    std::string dialogName;                  // Dialog, Window
    std::vector<platform::FormAction> actions;  // Dialog, Window
    long count = 0;                          // ExpectEntities, ExpectState

    // Input lines make the macro run; answers wait for the call that follows them.
    // A window block acts between two calls, as a person does on a window beside the menu;
    // answers that follow it are for the boxes its controls open.
    bool isInput() const { return kind == Point || kind == Key || kind == Type || kind == Finish || kind == Window; }
    bool isAnswer() const { return kind == Answer || kind == Choose || kind == Dialog; }
};

// false with `line N: what is wrong` in error.
bool parseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error);

// A double-quoted string at the start of s (\" and \\ escaped); gives the rest after it.
bool parseQuoted(const std::string& s, std::string& out, std::string& rest);
// "x,y" or "x,y,z".
bool parsePointText(const std::string& s, point& out);

}  // namespace app
