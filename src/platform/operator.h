// The operator: the only way the macro meets a person. Message boxes, file choosers and
// modal dialogs are answered by the current operator, which may be a script, a terminal
// or (later) a browser. A modal nobody answers is a failure the operator records, never a hang.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/control.h"

namespace platform {

class Form;

enum class MsgType { Warning, Error, Information, Confirmation };

// Buttons of a message box (a set).
enum MsgButtons : unsigned { mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8 };

// Stacking order changes of a window (see platform/form.h).
enum class WindowOrder { Top, TopMost, NoTopMost, Bottom };

enum class ModalResult { None = 0, OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

QELVANE_PLATFORM_API const char* modalResultName(ModalResult r);  // "OK", "Cancel", "Yes", "No", …

struct MessageRequest {
    MsgType type = MsgType::Information;
    unsigned buttons = mbOK;
    std::string text;
};

struct FileRequest {
    std::string title;
    std::string filter;      // e.g. "Symbol files (*.dsf)|*.dsf"
    std::string initialDir;
    std::string defaultExt;
    std::string fileName;    // proposed file name
    bool mustExist = false;  // the chosen file must exist
};

class QELVANE_PLATFORM_API Operator {
public:
    virtual ~Operator() = default;
    virtual ModalResult answerMessage(const MessageRequest& request) = 0;
    // The chosen path, or nothing when the chooser was cancelled.
    virtual std::optional<std::string> chooseFile(const FileRequest& request) = 0;
    // Acts on the shown modal form as a user would until it closes; gives its modal result.
    virtual ModalResult runModal(Form& form) = 0;
};

// What happened at the platform, for transcripts and tests.
struct QELVANE_PLATFORM_API PlatformListener {
    virtual ~PlatformListener() = default;
    virtual void message(const MessageRequest&, ModalResult) {}
    virtual void fileChosen(const FileRequest&, const std::optional<std::string>&) {}
    virtual void dialog(const std::string& /*formClassName*/, ModalResult) {}
    virtual void beep(unsigned /*sound*/) {}
    virtual void formShown(Form&) {}   // modal or modeless, when it is shown
    virtual void formClosed(Form&) {}  // when it closes or is hidden
    virtual void windowOrder(uintptr_t /*window*/, WindowOrder) {}  // stacking changed
    virtual void shellOpen(const std::string& /*path*/) {}  // a document asked to be opened
};

// The current operator and listeners (process-wide, as the real platform is).
QELVANE_PLATFORM_API Operator& currentOperator();
QELVANE_PLATFORM_API void setOperator(Operator* op);   // nullptr: no operator; every modal then fails
QELVANE_PLATFORM_API void addPlatformListener(PlatformListener* l);
QELVANE_PLATFORM_API void removePlatformListener(PlatformListener* l);
QELVANE_PLATFORM_API const std::vector<PlatformListener*>& platformListeners();

// One user action on a dialog control, as a script gives it.
struct FormAction {
    enum Kind { Set, Click, Press } kind = Set;
    std::string control;
    std::string value;  // Set: the value; Press: one character or a key name
};
// A key by name: one character stands for itself; "Enter", "Tab", "Esc", "Backspace",
// "Space" (any case) and "#N" (a code) for the others.
QELVANE_PLATFORM_API std::optional<char> parseKeyName(const std::string& name);
// A typed character or a key without one.
struct KeyStroke {
    std::optional<char> character;  // set for the keys parseKeyName knows
    NamedKey named = NamedKey::Delete;  // otherwise
};
// Every key a script or the terminal may name: parseKeyName's, and "Delete" ("Del"),
// "Left", "Right", "Up", "Down", "Home", "End" and "F1" … "F12" (any case).
QELVANE_PLATFORM_API std::optional<KeyStroke> parseKeyStroke(const std::string& name);
// Performs one action on the form as a user would (Form::findControl, then the control's
// userSet / userClick / userPress). Fails for an unknown control or a refused action.
QELVANE_PLATFORM_API bool applyFormAction(Form& form, const FormAction& action, std::string& error);

// A scripted answer to the next modal of its kind.
struct ScriptedAnswer {
    enum Kind { Message, File, Dialog } kind = Message;
    ModalResult result = ModalResult::None;  // Message
    std::string mustContain;                 // Message: the box must contain this text
    std::optional<std::string> path;         // File: nothing means cancel
    std::string dialogName;                  // Dialog: form class or name
    std::vector<FormAction> actions;         // Dialog
    int line = 0;                            // script line, for messages
    // Message: used only when a box containing mustContain comes during the call it was
    // queued for; passed over by other boxes and dropped when that call ends.
    bool optional = false;
};

// Answers modals from a queue. A modal without a matching answer at the front of the queue
// is a failure: it is recorded (failures()) and the modal ends with Cancel (or its only button).
// A message answer must be one of the box's buttons and, with mustContain, the box's text
// must contain it. A dialog answer matches the form's class name or its name; its actions
// are performed in order on the live form; if the form is still open afterwards, Enter is
// pressed (its default button); a form still open after that is a failure and is closed
// with Cancel. A refused action is a failure: the rest is skipped and the form cancelled.
class QELVANE_PLATFORM_API ScriptedOperator : public Operator {
public:
    void push(ScriptedAnswer answer) { queue_.push_back(std::move(answer)); }
    const std::deque<ScriptedAnswer>& pending() const { return queue_; }
    const std::vector<std::string>& failures() const { return failures_; }
    void clearFailures() { failures_.clear(); }
    void clearPending() { queue_.clear(); }
    // Drops the optional answers no box took.
    void dropOptional();

    ModalResult answerMessage(const MessageRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    ModalResult runModal(Form& form) override;

private:
    void fail(std::string what);
    std::deque<ScriptedAnswer> queue_;
    std::vector<std::string> failures_;
};

}  // namespace platform
