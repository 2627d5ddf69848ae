// The current operator and listeners, form actions, and the scripted operator.
#include "platform/operator.h"

#include <algorithm>
#include <cctype>

#include "platform/files.h"
#include "platform/form.h"

namespace platform {

namespace {
// Keeps the process-wide operator and listeners, turns scripted actions into calls on form
// controls, and answers modals from a queue. ScriptedOperator looks only at the front of its
// queue, after passing over optional answers, so the order of the answers must match the order of
// the modals. A front answer of the wrong kind stays queued while the modal fails; one that is
// taken is used up even if it proves unsuitable. With no operator set, a static NoOperator, to
// which nothing here adds answers, records the failures.
Operator* current = nullptr;
// Being a local static, the list is built at first use, so listeners can register during static
// initialization in any order. It holds plain pointers and does not own them.
std::vector<PlatformListener*>& listeners() {
    static std::vector<PlatformListener*> all;
    return all;
}

// Stands in when nobody answers: every modal is recorded as unanswered and cancelled.
class NoOperator : public ScriptedOperator {};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string lineTag(int line) { return line > 0 ? " (line " + std::to_string(line) + ")" : ""; }

// A box with only OK ends with OK; any other ends with Cancel, even one offering just Yes and No.
ModalResult fallbackResult(unsigned buttons) { return buttons == mbOK ? ModalResult::OK : ModalResult::Cancel; }

// Results and button bits are numbered differently (Yes is 6, mbYes is 4), so they are paired by
// name. Abort, Retry and Ignore have no bit and are refused.
bool isButtonOf(ModalResult r, unsigned buttons) {
    switch (r) {
        case ModalResult::OK: return buttons & mbOK;
        case ModalResult::Cancel: return buttons & mbCancel;
        case ModalResult::Yes: return buttons & mbYes;
        case ModalResult::No: return buttons & mbNo;
        default: return false;
    }
}
}  // namespace

const char* modalResultName(ModalResult r) {
    switch (r) {
        case ModalResult::None: return "None";
        case ModalResult::OK: return "OK";
        case ModalResult::Cancel: return "Cancel";
        case ModalResult::Abort: return "Abort";
        case ModalResult::Retry: return "Retry";
        case ModalResult::Ignore: return "Ignore";
        case ModalResult::Yes: return "Yes";
        case ModalResult::No: return "No";
    }
    return "?";
}

Operator& currentOperator() {
    static NoOperator nobody;
    return current ? *current : nobody;
}
// The operator is not owned: it must outlive its use here, or be replaced before it is destroyed.
void setOperator(Operator* op) { current = op; }
void addPlatformListener(PlatformListener* l) {
    // Null and repeated listeners are ignored, so one listener is not told twice of the same
    // event.
    if (l && std::find(listeners().begin(), listeners().end(), l) == listeners().end()) listeners().push_back(l);
}
void removePlatformListener(PlatformListener* l) { std::erase(listeners(), l); }
// This is the live list, not a copy; adding or removing a listener while walking it can invalidate
// the iterators.
const std::vector<PlatformListener*>& platformListeners() { return listeners(); }

std::optional<char> parseKeyName(const std::string& name) {
    // Comes first so that "#" or a single letter stands for itself and keeps its case.
    if (name.size() == 1) return name[0];
    std::string n = lower(name);
    if (n == "enter" || n == "return") return '\r';
    if (n == "tab") return '\t';
    if (n == "esc" || n == "escape") return static_cast<char>(27);
    if (n == "backspace") return static_cast<char>(8);
    if (n == "space") return ' ';
    // At most three digits reach stoi, so it cannot overflow. "#13" gives the same character as
    // "Enter", and "#256" gives nothing.
    if (n.size() > 1 && n[0] == '#' && std::all_of(n.begin() + 1, n.end(), ::isdigit) && n.size() <= 4) {
        int code = std::stoi(n.substr(1));
        if (code < 256) return static_cast<char>(code);
    }
    return std::nullopt;
}

std::optional<KeyStroke> parseKeyStroke(const std::string& name) {
    // The Delete here is only a filler; named has meaning only when character is empty.
    if (auto c = parseKeyName(name)) return KeyStroke{c, NamedKey::Delete};
    const std::string n = lower(name);
    static const std::pair<const char*, NamedKey> named[] = {
        {"delete", NamedKey::Delete}, {"del", NamedKey::Delete}, {"left", NamedKey::Left},
        {"right", NamedKey::Right},   {"up", NamedKey::Up},      {"down", NamedKey::Down},
        {"home", NamedKey::Home},     {"end", NamedKey::End}};
    for (const auto& [text, key] : named)
        if (n == text) return KeyStroke{std::nullopt, key};
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && std::all_of(n.begin() + 1, n.end(), ::isdigit)) {
        const int f = std::stoi(n.substr(1));
        // "F5" becomes F1 + 4, which needs F1 to F12 to be consecutive in NamedKey.
        if (f >= 1 && f <= 12) return KeyStroke{std::nullopt, static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + f - 1)};
    }
    return std::nullopt;
}

// error is written only on failure, so callers should read it only when the result is false.
bool applyFormAction(Form& form, const FormAction& action, std::string& error) {
    Control* c = form.findControl(action.control);
    if (!c) {
        error = form.className() + " has no control " + action.control;
        return false;
    }
    ActionStatus s;
    switch (action.kind) {
        case FormAction::Set: s = c->userSet(action.value); break;
        case FormAction::Click: s = c->userClick(); break;
        case FormAction::Press: {
            auto key = parseKeyStroke(action.value);
            if (!key) {
                error = "\"" + action.value + "\" is not one key";
                return false;
            }
            s = key->character ? c->userPress(*key->character) : c->userKeyDown(key->named);
            break;
        }
    }
    if (!s) error = s.error;
    return s.ok;
}

void ScriptedOperator::fail(std::string what) { failures_.push_back(std::move(what)); }

void ScriptedOperator::dropOptional() {
    // Removes optional answers anywhere in the queue, not just at the front.
    std::erase_if(queue_, [](const ScriptedAnswer& a) { return a.optional; });
}

ModalResult ScriptedOperator::answerMessage(const MessageRequest& request) {
    ModalResult fallback = fallbackResult(request.buttons);
    // Optional answers for other boxes are passed over.
    while (!queue_.empty() && queue_.front().optional &&
           request.text.find(queue_.front().mustContain) == std::string::npos)
        queue_.pop_front();
    // The answer at the front is left in place, so it can still serve the modal it was meant for.
    if (queue_.empty() || queue_.front().kind != ScriptedAnswer::Message) {
        fail("unanswered message box: \"" + request.text + "\"" +
             (queue_.empty() ? "" : lineTag(queue_.front().line) + " was waiting for another kind"));
        return fallback;
    }
    ScriptedAnswer a = std::move(queue_.front());
    queue_.pop_front();
    // A wrong text is recorded as a failure, but the answer is still given if it is one of the
    // buttons.
    if (!a.mustContain.empty() && request.text.find(a.mustContain) == std::string::npos)
        fail("message box \"" + request.text + "\" does not contain \"" + a.mustContain + "\"" + lineTag(a.line));
    if (!isButtonOf(a.result, request.buttons)) {
        fail(std::string("answer ") + modalResultName(a.result) + " is not a button of the message box \"" +
             request.text + "\"" + lineTag(a.line));
        return fallback;
    }
    return a.result;
}

std::optional<std::string> ScriptedOperator::chooseFile(const FileRequest& request) {
    while (!queue_.empty() && queue_.front().optional) queue_.pop_front();
    if (queue_.empty() || queue_.front().kind != ScriptedAnswer::File) {
        fail("unanswered file chooser \"" + request.title + "\"" +
             (queue_.empty() ? "" : lineTag(queue_.front().line) + " was waiting for another kind"));
        return std::nullopt;
    }
    ScriptedAnswer a = std::move(queue_.front());
    queue_.pop_front();
    // An answer without a path means cancel and needs no check. A missing file ends as a cancel
    // too, but with a failure recorded.
    if (a.path && request.mustExist && !fileExists(*a.path)) {
        fail("file chooser \"" + request.title + "\": " + *a.path + " does not exist" + lineTag(a.line));
        return std::nullopt;
    }
    return a.path;
}

ModalResult ScriptedOperator::runModal(Form& form) {
    while (!queue_.empty() && queue_.front().optional) queue_.pop_front();
    // The class name or the form's own name will do, in any case. The check for an empty form name
    // keeps an answer without a dialog name from matching unnamed forms.
    const bool matches = !queue_.empty() && queue_.front().kind == ScriptedAnswer::Dialog &&
                         (lower(queue_.front().dialogName) == lower(form.className()) ||
                          (!form.name.empty() && lower(queue_.front().dialogName) == lower(form.name)));
    if (!matches) {
        fail("unanswered dialog " + form.className() +
             (queue_.empty() ? "" : lineTag(queue_.front().line) + " was waiting for another answer"));
        form.userCloseBox();
        return ModalResult::Cancel;
    }
    // Taken off the queue before the actions run, so a further modal that an action raises through
    // this operator finds the next answer at the front.
    ScriptedAnswer a = std::move(queue_.front());
    queue_.pop_front();
    for (size_t i = 0; i < a.actions.size(); ++i) {
        const FormAction& act = a.actions[i];
        // A form that closed early keeps its own result; only the first action left over is
        // recorded.
        if (form.modalDone()) {
            fail("dialog " + form.className() + " closed before its action on " + act.control + lineTag(a.line));
            return form.modalResult();
        }
        std::string error;
        if (!applyFormAction(form, act, error)) {
            fail("dialog " + form.className() + ": " + error + lineTag(a.line));
            form.userCloseBox();
            return ModalResult::Cancel;
        }
    }
    // Enter is pressed only if the actions left the form open, so a script need not click the
    // default button.
    if (!form.modalDone()) {
        ActionStatus s = form.userEnter();
        if (!s) fail("dialog " + form.className() + ": " + s.error + lineTag(a.line));
    }
    // Checked again because Enter may be refused or may not close the form; closing it here keeps
    // the modal from hanging.
    if (!form.modalDone()) {
        fail("dialog " + form.className() + " is still open after its actions" + lineTag(a.line));
        form.userCloseBox();
    }
    return form.modalResult();
}

}  // namespace platform
