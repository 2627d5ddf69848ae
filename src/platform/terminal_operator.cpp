// The terminal operator: prints each modal and reads a person's answers.
#include "platform/terminal_operator.h"

#include <cctype>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/form.h"

namespace platform {

namespace {
// Lets a person answer message boxes, file requests and modal dialogs by typing lines. Each
// request is printed to the output stream, then answers come through readTerminalLine, which also
// reports the end of the input. Message boxes and dialogs prompt again until they have an answer
// or the input ends, while a file request reads a single line. Dialog commands act on the live
// form, whose own state decides when the loop stops and what result is returned.
const char* typeName(MsgType t) {
    switch (t) {
        case MsgType::Warning: return "Warning";
        case MsgType::Error: return "Error";
        case MsgType::Information: return "Information";
        case MsgType::Confirmation: return "Confirmation";
    }
    return "Message";
}

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Parents come before their children, each level indented two more spaces: 2 at depth 0, 4 at
// depth 1. Hidden and disabled controls are listed too, with a mark.
void listTree(Control& c, std::ostream& out, int depth) {
    for (Control* k : c.children()) {
        out << std::string(2 * depth + 2, ' ') << k->name << " (" << controlKindName(k->kind()) << ") "
            << k->stateText();
        if (!k->enabledInTree()) out << " [disabled]";
        if (!k->visible()) out << " [hidden]";
        if (k->focused()) out << " <focus>";
        out << "\n";
        listTree(*k, out, depth + 1);
    }
}
}  // namespace

void listControls(Form& form, std::ostream& out) {
    out << "Dialog " << form.className() << " \"" << form.caption() << "\"\n";
    listTree(form, out, 0);
}

ModalResult TerminalOperator::answerMessage(const MessageRequest& request) {
    struct B { unsigned bit; ModalResult r; };
    // The order here is the order the buttons are printed in, and the first fitting entry wins
    // when an answer fits several.
    const B all[] = {{mbOK, ModalResult::OK}, {mbYes, ModalResult::Yes}, {mbNo, ModalResult::No}, {mbCancel, ModalResult::Cancel}};
    out_ << "[" << typeName(request.type) << "] " << request.text << "\n  buttons:";
    for (const B& b : all)
        if (request.buttons & b.bit) out_ << " " << modalResultName(b.r);
    out_ << "\n";
    std::string line;
    while (true) {
        out_ << "answer> " << std::flush;
        // At the end of the input a box with OK alone gives OK, its only answer. Any other box
        // gives Cancel, even if it shows no such button.
        if (!readTerminalLine(in_, line)) return request.buttons == mbOK ? ModalResult::OK : ModalResult::Cancel;
        std::string a = lower(line);
        // The answer must be the beginning of a button's name in any case: "c" fits Cancel, "okay"
        // fits nothing. An empty line is ruled out because it would begin every name.
        for (const B& b : all)
            if ((request.buttons & b.bit) && !a.empty() && lower(modalResultName(b.r)).rfind(a, 0) == 0) return b.r;
        out_ << "  one of the buttons, please\n";
    }
}

// Reads the stream's buffer directly, so it has to set the stream's state bits itself. A last line
// without a line feed is still returned as true; the next call then finds nothing and returns
// false.
bool readTerminalLine(std::istream& in, std::string& line) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    for (;;) {
        const int c = buf->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (line.empty()) in.setstate(std::ios::failbit);
            return !line.empty();
        }
        if (c == '\n') return true;
        // Tested after the line feed, so a line of exactly 65536 characters is accepted when its
        // end follows; one more character fails.
        if (line.size() == kLongestLine) {
            line.clear();
            in.setstate(std::ios::failbit);
            return false;
        }
        line.push_back(static_cast<char>(c));
    }
}

// The path is returned as typed; mustExist only adds a note to the prompt.
std::optional<std::string> TerminalOperator::chooseFile(const FileRequest& request) {
    out_ << "[File] " << request.title << "  filter " << request.filter << "  folder " << request.initialDir;
    if (!request.fileName.empty()) out_ << "  name " << request.fileName;
    if (request.mustExist) out_ << "  (must exist)";
    out_ << "\npath (empty: cancel)> " << std::flush;
    std::string line;
    if (!readTerminalLine(in_, line) || line.empty()) return std::nullopt;
    return line;
}

ModalResult TerminalOperator::runModal(Form& form) {
    listControls(form, out_);
    std::string line;
    while (!form.modalDone()) {
        out_ << form.className() << "> " << std::flush;
        // The end of the input counts as a click on the close box, so the loop cannot wait
        // forever.
        if (!readTerminalLine(in_, line)) {
            form.userCloseBox();
            break;
        }
        std::istringstream words(line);
        std::string cmd, name;
        words >> cmd >> name;
        std::string rest;
        std::getline(words, rest);
        // Removes only the separating space, so a value may itself begin with spaces. With no
        // value, rest is empty and `set` passes an empty text.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        std::string error;
        bool ok = true;
        if (cmd == "set") ok = applyFormAction(form, {FormAction::Set, name, rest}, error);
        else if (cmd == "click") ok = applyFormAction(form, {FormAction::Click, name, {}}, error);
        else if (cmd == "press") ok = applyFormAction(form, {FormAction::Press, name, rest}, error);
        else if (cmd == "ok") {
            ActionStatus s = form.userEnter();
            ok = s.ok;
            error = s.error;
        } else if (cmd == "cancel") {
            // As a person cancels: the Cancel button (Esc) where there is one, so that the
            // dialog puts back what it changed; the title bar's close box otherwise.
            if (form.cancelButton() != nullptr) form.userEscape();
            else form.userCloseBox();
        }
        else if (cmd == "show") listControls(form, out_);
        else if (cmd.empty()) continue;
        else {
            // Any unknown word ends up here, "help" included.
            out_ << "commands: set NAME VALUE | click NAME | press NAME CHAR | ok | cancel | show\n";
            continue;
        }
        // A refused action prints its reason and the dialog stays open for another command.
        if (!ok) out_ << "  " << error << "\n";
    }
    return form.modalResult();
}

}  // namespace platform
