// The about window: version, distribution terms, and the reference manual opened through the
// platform's shell.
#include "dialogs/about.h"

#include "platform/files.h"

using namespace platform;

namespace {

// The program is distributed under the GNU General Public License, version 2 or later; the
// terms shown must say the same and claim nothing that licence does not allow.
const char* const terms[] = {
    "Qelvane Macro is free software: you can redistribute it and/or modify it under the terms of "
    "the GNU General Public License as published by the Free Software Foundation, either version 2 "
    "of the License, or (at your option) any later version.",
    "You may copy, share and sell copies of the macro and of its reference manual, changed or "
    "unchanged, provided that you pass them on under the same licence, with their source code.",
    "The drawings, symbols and models you make with the macro are your own; the licence claims no "
    "rights in them.",
    "The macro is distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without "
    "even the implied warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. Check every "
    "result before you rely on it.",
    "See the GNU General Public License for more details. You should have received a copy of it "
    "with the macro; if not, see https://www.gnu.org/licenses/.",
};

}  // namespace

// Shows a modal window with the version and the distribution terms, and opens the reference manual
// from a button. RunAbout builds the window, sets the version and waits; the terms are refilled on
// creation and on each resize. The manual's path starts from the module that holds this function,
// found through the function's own address, and the file name is appended without a separator, so
// the folder text must end with one. If no file is there, an error message names the path instead.
std::string ManualPath() {
    return extractFilePath(moduleFileName(reinterpret_cast<const void*>(&ManualPath))) + "QelvaneMacro.pdf";
}

TfmAbout::TfmAbout()
    : Form("TfmAbout", "fmAbout"),
      lblVersion(make<Label>("lblVersion", "")),
      Memo1(make<Memo>("Memo1")),
      btnHelp(make<Button>("btnHelp", "View Help / Reference Manual")),
      Button1(make<Button>("Button1", "Close")) {
    setCaption("About Qelvane Macro");
    borderStyle = BorderStyle::Sizeable;
    borderIcons = biSystemMenu;
    position = FormPosition::HostCenter;
    constraints.minWidth = 428;
    constraints.minHeight = 252;
    setBounds(0, 0, 480, 330);
    // Read after the border and size are set, because the layout below is worked out from the
    // client area.
    const int cw = clientWidth(), ch = clientHeight();
    lblVersion.font.bold = true;
    lblVersion.font.size = 10;
    lblVersion.autoSize = false;
    lblVersion.setBounds(8, 8, cw - 16, 20);
    lblVersion.anchors = akLeft | akTop | akRight;
    Memo1.readOnly = true;
    Memo1.borderless = true;
    Memo1.color = clWindow;
    Memo1.verticalScrollBar = true;
    Memo1.tabStop = false;
    // The memo ends 41 pixels above the bottom: 33 for the button row, which starts at ch - 33,
    // and a gap of 8.
    Memo1.setBounds(8, 34, cw - 16, ch - 34 - 41);
    Memo1.anchors = akLeft | akTop | akRight | akBottom;
    btnHelp.setBounds(8, ch - 33, 180, 25);
    btnHelp.anchors = akLeft | akBottom;
    Button1.setBounds(cw - 83, ch - 33, 75, 25);
    Button1.anchors = akRight | akBottom;
    // Enter and Esc both press Close, so either key ends the dialog with OK.
    Button1.isDefault = Button1.isCancel = true;
    Button1.modalResult = ModalResult::OK;
    // A click in the terms moves the focus on to the help button, in keeping with the memo being
    // no tab stop.
    Memo1.onClick = [this] { btnHelp.setFocus(); };
    btnHelp.onClick = [this] { btnHelpClick(); };
    // The handlers are assigned before create() so that they are in place when the form is
    // created.
    onCreate = [this] { FillTerms(); };
    onResize = [this] { FillTerms(); };
    create();
}

void TfmAbout::FillTerms() {
    // Clearing first keeps repeated resizes from piling up copies of the text.
    Memo1.lines.clear();
    for (const char* paragraph : terms) {
        // Puts an empty line between paragraphs but not before the first, so the five paragraphs
        // make nine lines. Each paragraph is one line here; breaking it to the width is left to
        // the memo.
        if (!Memo1.lines.empty()) Memo1.lines.emplace_back();
        Memo1.lines.emplace_back(paragraph);
    }
}

void TfmAbout::btnHelpClick() {
    // One path is tested, shown in the message and opened, so the three cannot differ.
    const std::string path = ManualPath();
    if (!fileExists(path)) {
        MessageDlg("REFERENCE MANUAL WAS NOT FOUND at the following location:\r\n\r\n" + path +
                       "\r\n\r\nPlease copy the manual (QelvaneMacro.pdf) to this location.",
                   MsgType::Error, mbOK);
        return;
    }
    ShellOpen(path);
}

void RunAbout() {
    TfmAbout dlg;
    // The label is created empty, so the version must be set before the window is shown.
    dlg.lblVersion.setCaption("Qelvane Macro v1.2.0.7");
    dlg.showModal();
}
