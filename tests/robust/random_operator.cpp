// Random answers to the macro's boxes and dialogs.
#include "random_operator.h"

#include <functional>

#include "platform/control.h"
#include "platform/form.h"

namespace {

// Answers the program's message boxes, file choosers and dialogs with random choices. Each choice
// is an index drawn by pick, which gives 0 for an empty range, so callers check for an empty list
// before indexing. runModal gathers a form's controls with collect, acts on some of them, and
// makes sure the form has been told to close before it reads the result. Handlers may open further
// dialogs, so runModal can be entered again while it is running.
size_t pick(std::mt19937_64& rng, size_t n) { return n == 0 ? 0 : static_cast<size_t>(rng() % n); }

// Depth first, each parent before its children. Unnamed controls are left out, but the named ones
// inside them are still found.
void collect(platform::Control& c, std::vector<platform::Control*>& out) {
    for (platform::Control* child : c.children()) {
        if (!child->name.empty()) out.push_back(child);
        collect(*child, out);
    }
}

}  // namespace

std::string randomTypedValue(std::mt19937_64& rng) {
    static const char* const values[] = {"0", "1", "-1", "2", "12", "3.5", "-0.0001", "1/2", "6 1/2", "10'-6 1/2\"",
                                         "10'", "3213.1mm", "2m", "45.30.0", "90", "-45", "1e308", "99999999999", "",
                                         " ", "abc", "-", "/", ".", "1/0", "0.000000001", "360", "7", "128", "200"};
    // The cast comes before the subtraction because rng() is unsigned: a remainder of 0 must give
    // -1000, not wrap to a huge number.
    if (rng() % 5 == 0) return std::to_string(static_cast<long>(rng() % 2001) - 1000);
    return values[pick(rng, std::size(values))];
}

platform::ModalResult RandomOperator::answerMessage(const platform::MessageRequest& request) {
    ++messages;
    std::vector<platform::ModalResult> buttons;
    if (request.buttons & platform::mbOK) buttons.push_back(platform::ModalResult::OK);
    if (request.buttons & platform::mbCancel) buttons.push_back(platform::ModalResult::Cancel);
    if (request.buttons & platform::mbYes) buttons.push_back(platform::ModalResult::Yes);
    if (request.buttons & platform::mbNo) buttons.push_back(platform::ModalResult::No);
    // Without a known button there is nothing to index, so OK is the answer.
    if (buttons.empty()) return platform::ModalResult::OK;
    return buttons[pick(rng_, buttons.size())];
}

std::optional<std::string> RandomOperator::chooseFile(const platform::FileRequest& request) {
    ++files;
    switch (pick(rng_, 4)) {
        case 0: return std::nullopt;
        case 1: return request.initialDir + "/no-such-file.dsf";
        default:
            // With no files to offer, this branch cancels too.
            if (files_.empty()) return std::nullopt;
            return files_[pick(rng_, files_.size())];
    }
}

platform::ModalResult RandomOperator::runModal(platform::Form& form) {
    ++dialogs;
    ++depth_;
    // Dialogs nested deeper than three get no actions and are just closed, which keeps handlers
    // that open dialogs from nesting without end.
    if (depth_ <= 3) {
        const int actions = static_cast<int>(pick(rng_, 8));
        for (int i = 0; i < actions && !form.modalDone(); ++i) {
            // Gathered anew for each action, since the previous one may have changed the form's
            // controls.
            std::vector<platform::Control*> controls;
            collect(form, controls);
            if (controls.empty()) break;
            platform::Control& c = *controls[pick(rng_, controls.size())];
            switch (pick(rng_, 3)) {  // refused actions (hidden, disabled) are simply refused
                case 0: (void)c.userSet(randomTypedValue(rng_)); break;
                case 1: (void)c.userClick(); break;
                default: {
                    static const char keys[] = "0123456789-./ '\"am\b\r\x1b";
                    (void)c.userPress(keys[pick(rng_, sizeof keys - 1)]);
                    break;
                }
            }
        }
        if (!form.modalDone()) {
            switch (pick(rng_, 3)) {
                case 0: (void)form.userEnter(); break;
                case 1: (void)form.userEscape(); break;
                default: form.userCloseBox(); break;
            }
        }
    }
    // Enter or Escape may have left the form open, so the close box is the last resort.
    if (!form.modalDone()) form.userCloseBox();
    --depth_;
    return form.modalResult();
}
