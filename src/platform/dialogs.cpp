// The standard boxes, answered by the current operator and reported to the listeners.
#include "platform/dialogs.h"

#include "platform/files.h"
#include "platform/form.h"

namespace platform {

ModalResult MessageDlg(const std::string& text, MsgType type, unsigned buttons) {
    MessageRequest request{type, buttons, text};
    ModalResult r = currentOperator().answerMessage(request);
    for (PlatformListener* l : platformListeners()) l->message(request, r);
    return r;
}

std::optional<std::string> OpenFileDialog(const FileRequest& request) {
    std::optional<std::string> path = currentOperator().chooseFile(request);
    for (PlatformListener* l : platformListeners()) l->fileChosen(request, path);
    return path;
}

void MessageBeep(unsigned sound) {
    for (PlatformListener* l : platformListeners()) l->beep(sound);
}

uintptr_t GetForegroundWindow() { return hostWindowHandle; }

// Never launches a program: the listeners learn of the request and the host program
// decides what to do with it (a viewer, or printing the path).
bool ShellOpen(const std::string& path) {
    for (PlatformListener* l : platformListeners()) l->shellOpen(path);
    return fileExists(path);
}

}  // namespace platform
