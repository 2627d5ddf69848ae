// The platform's standard boxes: message boxes, the file-open chooser, the system beep,
// the foreground window and the shell's "open" verb. All go through the current operator
// and are reported to the platform listeners.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/operator.h"

namespace platform {

// A modal message box; gives the button the operator chose.
ModalResult MessageDlg(const std::string& text, MsgType type, unsigned buttons);
// The file-open chooser; nothing when cancelled.
std::optional<std::string> OpenFileDialog(const FileRequest& request);
// The system beep: 0 default sound, 16 stop sound.
void MessageBeep(unsigned sound);
// The window in the foreground (the host's window while the macro runs).
uintptr_t GetForegroundWindow();
// Opens a document with its default program (recorded; see the implementation).
bool ShellOpen(const std::string& path);

}  // namespace platform
