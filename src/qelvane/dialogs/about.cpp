// The about window: version, distribution terms, and the reference manual opened through the
// platform's shell.
#include "dialogs/about.h"

#include "platform/files.h"

using namespace platform;

namespace {

const char* const terms[] = {
    "Qelvane Macro is provided to you under licence for use with your CAD program. The licence "
    "lets you install and use the macro on the computers on which you use that program.",
    "You may make copies of the macro and of its reference manual for backup and for use within "
    "your own organisation. You may not sell, rent or sub-license the macro or the manual.",
    "The drawings, symbols and models you make with the macro are your own; no rights in them "
    "are claimed.",
    "The macro is provided as it is, without any warranty, express or implied, including any "
    "warranty of fitness for a particular purpose. Check every result before you rely on it.",
    "In no event shall the authors be liable for any damages arising from the use of, or the "
    "inability to use, the macro, even when advised of the possibility of such damages.",
};

}  // namespace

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
    Memo1.setBounds(8, 34, cw - 16, ch - 34 - 41);
    Memo1.anchors = akLeft | akTop | akRight | akBottom;
    btnHelp.setBounds(8, ch - 33, 180, 25);
    btnHelp.anchors = akLeft | akBottom;
    Button1.setBounds(cw - 83, ch - 33, 75, 25);
    Button1.anchors = akRight | akBottom;
    Button1.isDefault = Button1.isCancel = true;
    Button1.modalResult = ModalResult::OK;
    Memo1.onClick = [this] { btnHelp.setFocus(); };
    btnHelp.onClick = [this] { btnHelpClick(); };
    onCreate = [this] { FillTerms(); };
    onResize = [this] { FillTerms(); };
    create();
}

void TfmAbout::FillTerms() {
    Memo1.lines.clear();
    for (const char* paragraph : terms) {
        if (!Memo1.lines.empty()) Memo1.lines.emplace_back();
        Memo1.lines.emplace_back(paragraph);
    }
}

void TfmAbout::btnHelpClick() {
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
    dlg.lblVersion.setCaption("Qelvane Macro v1.2.0.7");
    dlg.showModal();
}
