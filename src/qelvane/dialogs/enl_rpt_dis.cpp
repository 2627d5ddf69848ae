// The repeat distance dialog.
#include "dialogs/enl_rpt_dis.h"

using namespace platform;

// Builds a modal box around one length field that is created with negative values disallowed. The
// caller sets PflWidth and the starting length before showing it, the reset button copies PflWidth
// into the field, and GetWidth gives the length to use once the box has closed with OK.
TfmEnlRptDis::TfmEnlRptDis()
    : Form("TfmEnlRptDis", "fmEnlRptDis"),
      dceRptDis(make<TDcadEdit>("dceRptDis", FieldType::Distance, false)),
      Button1(make<Button>("Button1", "Reset to Pfl Width")),
      Button2(make<Button>("Button2", "OK")),
      Button3(make<Button>("Button3", "Cancel")) {
    setCaption("Repeat Distance");
    borderStyle = BorderStyle::SizeToolWin;
    borderIcons = 0;
    constraints.minWidth = 140;
    constraints.minHeight = constraints.maxHeight = 119;
    setBounds(0, 0, 260, 119);
    const int cw = clientWidth();
    dceRptDis.setBounds(8, 8, cw - 16, 21);
    dceRptDis.anchors = akLeft | akTop | akRight;
    dceRptDis.hint = "Length of each repeat";
    dceRptDis.showHint = true;
    Button1.setBounds(8, 34, cw - 16, 23);
    Button1.anchors = akLeft | akTop | akRight;
    Button2.setBounds(cw - 158, 62, 75, 23);
    Button3.setBounds(cw - 80, 62, 72, 23);
    for (Button* b : {&Button2, &Button3}) b->anchors = akRight | akTop;
    Button2.isDefault = true;
    Button2.modalResult = ModalResult::OK;
    Button3.isCancel = true;
    Button3.modalResult = ModalResult::Cancel;
    // PflWidth is read at the click, so a value set after construction still counts.
    Button1.onClick = [this] { SetWidth(PflWidth); };
    create();
}
