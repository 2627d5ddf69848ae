// The operator answered from the browser. Each message box, file chooser and modal dialog
// goes on a stack the page sees; while it is open the session thread keeps serving the
// page's commands (through serve), so the page answers it as a person would. When the
// session stops, every open modal ends as its close box would end it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/operator.h"

namespace app::serve {

struct OpenModal {
    enum Kind { Message, File, Dialog } kind = Message;
    platform::MessageRequest message;                   // Message
    platform::FileRequest file;                         // File
    platform::Form* form = nullptr;                     // Dialog
    std::optional<platform::ModalResult> answer;        // Message: the button chosen
    std::optional<std::optional<std::string>> chosen;   // File: the path, or nothing (cancel)
};

class BrowserOperator : public platform::Operator {
public:
    // Serves the page's commands until done() holds or the session stops.
    using Serve = std::function<void(const std::function<bool()>& done)>;
    explicit BrowserOperator(Serve serve) : serve_(std::move(serve)) {}

    // The open modals, outermost first; the page acts on the last.
    const std::vector<OpenModal*>& modals() const { return open_; }
    OpenModal* top() const { return open_.empty() ? nullptr : open_.back(); }

    platform::ModalResult answerMessage(const platform::MessageRequest& request) override;
    std::optional<std::string> chooseFile(const platform::FileRequest& request) override;
    platform::ModalResult runModal(platform::Form& form) override;

private:
    void await(OpenModal& m, const std::function<bool()>& done);
    Serve serve_;
    std::vector<OpenModal*> open_;
};

}  // namespace app::serve
