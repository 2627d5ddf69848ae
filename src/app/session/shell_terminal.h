// The terminal side of `qelvane shell`: a person's lines (points, keys by name or by the
// terminal's own function keys, values, the windows beside the menu) answered with the menu.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "app/session/macro_session.h"

namespace app {

class Transcript;

// The drawing the terminal's `save` writes: the file the session was opened from, then the
// last one named; the transcript (if any) records each save.
struct ShellDrawing {
    std::string path;
    Transcript* transcript = nullptr;
};

// Reads lines until the macro ends or the input does; the session must be started. Besides
// the macro's input: `undo`, `redo` and `save [FILE]` on the drawing.
void runTerminalSession(MacroSession& session, std::istream& in, std::ostream& out, ShellDrawing drawing = {});

// The escape sequence a terminal sends for a function key (xterm, VT220 and the Linux
// console): F1…F10 give the host's F1…F9, F0 and Shift+F1…F10 its S1…S9, S0. F11 and F12
// are known but stand for no menu key: they give 0. Nothing for any other text.
std::optional<int32_t> functionKeySequence(const std::string& line);

// What a plain number typed as a length means in a unit style ("inches", "feet", …).
std::string plainNumberUnit(int32_t unitStyle);

}  // namespace app
