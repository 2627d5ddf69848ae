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
QELVANE_PLATFORM_API ModalResult MessageDlg(const std::string& text, MsgType type, unsigned buttons);
// The file-open chooser; nothing when cancelled.
QELVANE_PLATFORM_API std::optional<std::string> OpenFileDialog(const FileRequest& request);
// The system beep: 0 default sound, 16 stop sound.
QELVANE_PLATFORM_API void MessageBeep(unsigned sound);
// The window in the foreground (the host's window while the macro runs).
QELVANE_PLATFORM_API uintptr_t GetForegroundWindow();
// Asks for a document to be opened with its default program. The platform only tells the
// listeners (the host program decides whether to launch a viewer); true when the file exists.
QELVANE_PLATFORM_API bool ShellOpen(const std::string& path);

}  // namespace platform
