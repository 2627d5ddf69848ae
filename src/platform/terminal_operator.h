// An operator for a person at a terminal: message boxes, file choosers and modal dialogs
// are printed and answered by typed lines.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

#include "platform/operator.h"

namespace platform {

// Lists the form's controls: name, kind, caption or value or state, enabled, one a line.
QELVANE_PLATFORM_API void listControls(Form& form, std::ostream& out);

// One line typed at the terminal, without its line end. A line longer than kLongestLine
// (an endless one from a pipe or device) is not kept: it ends the input, as the end of the
// input does, so it costs no memory. False at the end of the input.
inline constexpr size_t kLongestLine = size_t{64} << 10;
QELVANE_PLATFORM_API bool readTerminalLine(std::istream& in, std::string& line);

// Message box: prints its type, text and buttons, reads a button name (OK, Cancel, Yes,
// No; first letters do). File chooser: prints the request, reads a path (empty: cancel).
// Modal dialog: lists its controls and reads commands until the form closes:
//   set NAME VALUE | click NAME | press NAME CHAR | ok | cancel | show | help
// `ok` presses Enter; `cancel` presses Esc (the Cancel button), or closes by the title bar
// when the form has no cancel button. End of input closes with Cancel.
class QELVANE_PLATFORM_API TerminalOperator : public Operator {
public:
    TerminalOperator(std::istream& in, std::ostream& out) : in_(in), out_(out) {}
    ModalResult answerMessage(const MessageRequest& request) override;
    std::optional<std::string> chooseFile(const FileRequest& request) override;
    ModalResult runModal(Form& form) override;

private:
    std::istream& in_;
    std::ostream& out_;
};

}  // namespace platform
