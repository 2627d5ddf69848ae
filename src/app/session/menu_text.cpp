// Menu text for the terminal.
#include "app/session/menu_text.h"

#include "app/session/key_names.h"

namespace app {

// Lays the menu out as ten rows of two keys, with the hints, if asked for, under the row they
// belong to, then the error line, if there is one, and the prompt.
std::string menuText(const host::Menu& menu, bool withHints) {
    std::string s = "== " + (menu.title.empty() ? std::string("(no title)") : menu.title) + " ==\n";
    for (int row = 0; row < 10; ++row) {
        std::string line;
        for (int col = 0; col < 2; ++col) {
            // Row 2 holds slot 3 (F3) and slot 13 (S3), found at labels[2] and labels[12].
            const int slot = row + 1 + col * 10;
            const host::Label& l = menu.labels[static_cast<size_t>(slot - 1)];
            std::string cell = slotKeyName(slot) + " ";
            if (l.hasState) cell += l.on ? "[x] " : "[ ] ";
            cell += l.text;
            // Pads the left cell to 34 bytes so the right column lines up; longer text is kept
            // whole and pushes it along.
            if (col == 0) cell.resize(std::max<size_t>(cell.size(), 34), ' ');
            line += cell;
        }
        s += line + "\n";
        for (int col = 0; col < 2 && withHints; ++col) {
            const host::Label& l = menu.labels[static_cast<size_t>(row + col * 10)];
            if (!l.hint.empty()) s += "    " + slotKeyName(row + 1 + col * 10) + ": " + l.hint + "\n";
        }
    }
    if (!menu.error.empty()) s += "! " + menu.error + "\n";
    s += "> " + menu.prompt + "\n";
    return s;
}

}  // namespace app
