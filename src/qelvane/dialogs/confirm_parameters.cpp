// The confirm parameters dialog: layout, opening from MacroState, the Z, enlargement, twist
// and thickness handlers, the OK checks in order and the write-back.
#include "dialogs/confirm_parameters.h"

#include <cmath>

#include "dialogs/advanced_options.h"
#include "dialogs/enlargement.h"
#include "dialogs/preview_windows.h"
#include "dialogs/profile.h"
#include "host/dcal.h"
#include "host/settings_records.h"
#include "settings/saved_vars.h"
#include "shell/macro_state.h"

using namespace platform;

namespace {

// Shared tolerance for treating a thickness as zero, a factor as 1, or a trace Z as unchanged. The
// write-back uses the tighter 1e-12 where it only needs to tell a number from nothing.
constexpr double tol = 0.00001;

// The builders below only make and place a control inside its parent; fonts, hints and handlers
// are added in the constructor body. The returned reference stays valid only as long as the parent
// keeps the control.
CheckBox& box(Control& parent, const char* name, const char* caption, int x, int y, int w = 200) {
    CheckBox& c = parent.make<CheckBox>(name, caption);
    c.setBounds(x, y, w, 17);
    return c;
}
RadioButton& radio(Control& parent, const char* name, const char* caption, int x, int y, int w = 200) {
    RadioButton& r = parent.make<RadioButton>(name, caption);
    r.setBounds(x, y, w, 17);
    return r;
}
// Every field made here starts with negatives disallowed, so TDcadEdit drops the sign when it
// loads or reads a value. A field that needs a sign must be switched with SetAllowNegative before
// its first SetNumValue, as open() does.
TDcadEdit& edit(Control& parent, const char* name, FieldType type, int x, int y, int w, const char* text) {
    TDcadEdit& e = parent.make<TDcadEdit>(name, type, false);
    e.setBounds(x, y, w, 21);
    e.setText(text);
    return e;
}
Label& label(Control& parent, const char* name, const char* caption, int x, int y) {
    Label& l = parent.make<Label>(name, caption);
    l.setLeft(x);
    l.setTop(y);
    return l;
}
GroupBox& group(Control& parent, const char* name, const char* caption, int x, int y, int w, int h) {
    GroupBox& g = parent.make<GroupBox>(name, caption);
    g.setBounds(x, y, w, h);
    return g;
}

// The Z that a trace Z mode stands for (modes 0 to 3).
double modeZ(int mode) {
    switch (mode) {
        case 0: return zbase();
        case 1: return zhite();
        case 2: return recordGet<double>(PGSv(), pgsv::zUser1);
        case 3: return recordGet<double>(PGSv(), pgsv::zUser2);
        default: return ms().traceZ;
    }
}

// Guards each live thickness update in this dialog. Without a visible preview, MacroState's
// thickness stays untouched until writeBack. The pointer is tested before visible() is called on
// it.
bool previewShowing() {
    const MacroState& s = ms();
    return s.profileFormExists && s.profileForm != nullptr && s.profileForm->visible();
}

// Fills ent and atr only when both lookups succeed, so callers must use neither after a false
// result. The attribute is looked up only once the entity has been read.
bool markedEnlargementLine(entity& ent, attrib& atr) {
    return ent_get(ent, ms().enlProfileAdr) && atr_entfind(ent, "vqQelEnlProf", atr);
}

}  // namespace

// Members are initialised in their order of declaration in the class, not in the order written
// here, so each group box must be declared before the controls built inside it. The comma
// expression for dceRotationStart creates a label that has no member of its own and then yields
// the edit.
TfmConfirmParam::TfmConfirmParam()
    : Form("TfmConfirmParam", "fmConfirmParam"),
      gbZ(group(*this, "gbZ", "Z Settings", 8, 8, 260, 178)),
      cbZHite(box(gbZ, "cbZHite", "At Z- Height", 10, 20)),
      cbZBase(box(gbZ, "cbZBase", "At Z- Base", 10, 40)),
      cbZBaseHite(box(gbZ, "cbZBaseHite", "Slope Z- Base to Z- Height", 10, 60)),
      cbZHiteBase(box(gbZ, "cbZHiteBase", "Slope Z- Height to Z- Base", 10, 80)),
      cbMidZ(box(gbZ, "cbMidZ", "Mid Z", 10, 100)),
      cbZBasePlus(box(gbZ, "cbZBasePlus", "Bs+", 10, 122, 44)),
      dceZBasePlus(edit(gbZ, "dceZBasePlus", FieldType::Distance, 58, 120, 100, "0")),
      cbZVertical(box(gbZ, "cbZVertical", "Do Verticals", 10, 148)),
      cbZProfile(box(gbZ, "cbZProfile", "Use Selected Z Profile", 10, 160)),
      gbTraceZ(group(*this, "gbTraceZ", "Z Settings", 8, 8, 260, 178)),
      dceTraceZ(edit(gbTraceZ, "dceTraceZ", FieldType::Distance, 10, 44, 120, "")),
      gbEnl(group(*this, "gbEnl", "Enlargement", 276, 8, 268, 178)),
      lblEnlStart(label(gbEnl, "lblEnlStart", "At Path Start", 10, 23)),
      dceEnlStart(edit(gbEnl, "dceEnlStart", FieldType::DecimalNum, 100, 20, 80, "1.0")),
      lblEnlEnd(label(gbEnl, "lblEnlEnd", "At Path End", 10, 49)),
      dceEnlEnd(edit(gbEnl, "dceEnlEnd", FieldType::DecimalNum, 100, 46, 80, "1.0")),
      lblEnlWarn(label(gbEnl, "lblEnlWarn",
                       "Enlargement not available when using Verticals in conjunction with either Z-Base or Z-Height",
                       10, 22)),
      chEnlProfile(box(gbEnl, "chEnlProfile", "Use Selected Profile", 10, 74)),
      rbEnlStretch(radio(gbEnl, "rbEnlStretch", "Stretch", 26, 96, 80)),
      rbEnlRepeat(radio(gbEnl, "rbEnlRepeat", "Repeat", 26, 120, 70)),
      dceRepeatDis(edit(gbEnl, "dceRepeatDis", FieldType::Distance, 100, 118, 100, "")),
      sbEnlReset(gbEnl.make<Button>("sbEnlReset", "R")),
      cbEnlX(box(gbEnl, "cbEnlX", "Enlarge X", 10, 150, 100)),
      cbEnlY(box(gbEnl, "cbEnlY", "Enlarge Y", 130, 150, 100)),
      gbDivisions(group(*this, "gbDivisions", "Circle Divisions", 8, 372, 260, 80)),
      lblPflDivs(label(gbDivisions, "lblPflDivs", "", 10, 20)),
      lblPthDivs(label(gbDivisions, "lblPthDivs", "", 10, 38)),
      lblPth3Divs(label(gbDivisions, "lblPth3Divs", "", 10, 56)),
      btnAdvancedOpt(gbDivisions.make<Button>("btnAdvancedOpt", "Advanced Options")),
      gbEnd(group(*this, "gbEnd", "End Treatment", 8, 272, 260, 94)),
      chbCap(box(gbEnd, "chbCap", "Cap Ends", 10, 20)),
      rbPerpEnd(radio(gbEnd, "rbPerpEnd", "Perpencicular", 10, 44)),
      rbVertEnd(radio(gbEnd, "rbVertEnd", "Vertical", 10, 68)),
      gbThick(group(*this, "gbThick", "Thickness", 8, 192, 260, 74)),
      rbNoThickness(radio(gbThick, "rbNoThickness", "No Thickness", 10, 20)),
      rbThickness(radio(gbThick, "rbThickness", "Thickness: ", 10, 46, 84)),
      dceThickness(edit(gbThick, "dceThickness", FieldType::Distance, 98, 44, 110, "0")),
      gbTwist(group(*this, "gbTwist", "Rotate / Twist Section Profile", 276, 192, 268, 174)),
      dceRotationStart((label(gbTwist, "Label5", "Rotation at Path Start", 10, 23),
                        edit(gbTwist, "dceRotationStart", FieldType::DegMinSec, 150, 20, 100, "0.0.0"))),
      rbNoTwist(radio(gbTwist, "rbNoTwist", "No Twist", 10, 56)),
      rbNumTwist(radio(gbTwist, "rbNumTwist", "Num Twists along Path", 10, 84, 150)),
      dceNumTwists(edit(gbTwist, "dceNumTwists", FieldType::DecimalNum, 164, 82, 94, "0")),
      rbDistTwist(radio(gbTwist, "rbDistTwist", "Distance for Full Twist", 10, 112, 150)),
      dceTwistDist(edit(gbTwist, "dceTwistDist", FieldType::Distance, 164, 110, 94, "0")),
      pnlTwistVert(gbTwist.make<Panel>("pnlTwistVert", "Twist not available when using Verticals")),
      Button1(make<Button>("Button1", "Cancel Qelvane")),
      btnOK(make<Button>("btnOK", "OK  (Create Extrusions)")) {
    setCaption("Confirm Qelvane Parameters");
    borderStyle = BorderStyle::Dialog;
    borderIcons = biSystemMenu;
    position = FormPosition::HostCenter;
    setClientSize(552, 494);

    dceZBasePlus.tabStop = false;
    // Hidden, but still part of the data flow: open() ticks it from zProfile and writeBack() reads
    // it again, so the flag survives an unchanged OK. Ticking another Z box clears it.
    cbZProfile.setVisible(false);
    cbZProfile.setEnabled(false);
    gbTraceZ.setVisible(false);
    label(gbTraceZ, "Label6", "Z value to use with traced path:", 10, 24);
    lblEnlWarn.autoSize = false;
    lblEnlWarn.wordWrap = true;
    lblEnlWarn.setBounds(10, 22, 248, 60);
    lblEnlWarn.setVisible(false);
    dceRepeatDis.hint = "Distance over which profile will repeat";
    dceRepeatDis.showHint = true;
    sbEnlReset.setBounds(204, 118, 21, 21);
    sbEnlReset.font.bold = true;
    sbEnlReset.hint = "Reset to width of Profile";
    sbEnlReset.showHint = true;
    sbEnlReset.tabStop = false;
    for (Label* l : {&lblPthDivs, &lblPth3Divs}) {
        l->hint = "Applicable to 2D paths only (3D entities use DCad settings)";
        l->showHint = true;
    }
    btnAdvancedOpt.setBounds(140, 18, 110, 23);
    rbPerpEnd.hint = "The ends of the extrusion will be perpendicular to the path";
    rbVertEnd.hint = "The ends of the extrusion will be vertical (unless the path itself is vertical)";
    rbNumTwist.hint = "Specify the number of twists that will occur over the total length of the path (can include fractions)";
    for (Control* c : {static_cast<Control*>(&rbPerpEnd), static_cast<Control*>(&rbVertEnd),
                       static_cast<Control*>(&rbNumTwist)})
        c->showHint = true;
    dceNumTwists.maxLength = 6;
    // Covers the three twist radios and their fields, which sit between y 56 and 133 of the group;
    // the start rotation at y 20 stays reachable.
    pnlTwistVert.setBounds(4, 50, 260, 84);
    pnlTwistVert.setVisible(false);
    Button1.setBounds(276, 460, 110, 25);
    Button1.isCancel = true;
    // Cancel closes through its modal result, whereas btnOK has none on purpose: btnOKClick sets
    // it only after the checks pass, so a refused entry keeps the dialog open.
    Button1.modalResult = ModalResult::Cancel;
    btnOK.setBounds(394, 460, 150, 25);
    btnOK.isDefault = true;

    for (CheckBox* c : {&cbZHite, &cbZBase, &cbZVertical}) c->onClick = [this] { zHeightBaseVerticalClick(); };
    // c is captured by value because the loop variable is gone by the time a click runs the
    // handler; the check box it points to lives as long as the form.
    for (CheckBox* c : {&cbZBaseHite, &cbZHiteBase, &cbMidZ, &cbZBasePlus, &cbZProfile})
        c->onClick = [this, c] { zExclusiveClick(*c); };
    chEnlProfile.onClick = [this] { EnableEnlProfileStuff(chEnlProfile.checked()); };
    // Takes the repeat distance from the X extent of the marked profile line: from x 10 to x 394
    // gives 384. State and saved variable change at once, so cancelling the dialog afterwards does
    // not bring the old distance back. Without a marked line nothing happens.
    sbEnlReset.onClick = [this] {
        entity ent{};
        attrib atr{};
        if (!markedEnlargementLine(ent, atr)) return;
        point lo{}, hi{};
        ent_extent(ent, lo, hi);
        ms().enlRepeatDis = std::fabs(hi.x - lo.x);
        dceRepeatDis.SetNumValue(ms().enlRepeatDis);
        saveRealVar("vqEnlPRptDis", ms().enlRepeatDis, false);
    };
    // Typing a count selects its radio button. The initialised test keeps open() from switching
    // the twist type while it loads the fields; the distance field below follows the same pattern.
    dceNumTwists.onChange = [this] {
        if (initialised && dceNumTwists.NumValue() != 0) rbNumTwist.setChecked(true);
    };
    dceTwistDist.onChange = [this] {
        if (initialised && dceTwistDist.NumValue() > 0) rbDistTwist.setChecked(true);
    };
    dceThickness.onChange = [this] { thicknessChange(); };
    // Leaving the field settles the choice: thicknessChange clears rbThickness at zero but does
    // not tick the other button, so an emptied or zero field gets "No Thickness" here.
    dceThickness.onExit = [this] {
        if (std::fabs(dceThickness.NumValue()) < tol) rbNoThickness.setChecked(true);
    };
    // Live preview only. When the preview is not showing, the number stays in the field, and
    // writeBack still stores 0 because this button is checked.
    rbNoThickness.onClick = [this] {
        if (!initialised || !previewShowing()) return;
        dceThickness.SetNumValue(0);
        ms().shellThickness = 0;
        RebuildProfilePreview();
    };
    btnAdvancedOpt.onClick = [this] {
        TfmAdvanced dlg;
        if (dlg.showModal() != ModalResult::OK) return;
        // ApplyAdvancedOptions must stay the first operand: it writes the values back, and the &&
        // would skip it if the window tests came first. What it writes is kept even if this dialog
        // is then cancelled, as cancelClick restores only the thickness.
        if (ApplyAdvancedOptions(dlg) && ms().enlFormExists && ms().enlForm) ms().enlForm->DrawProfile();
        FillDivisionLabels();
    };
    Button1.onClick = [this] { cancelClick(); };
    // Closed by the title bar the run is abandoned just the same: the previewed thickness goes too.
    onClose = [this] { cancelClick(); };
    btnOK.onClick = [this] { btnOKClick(); };
    // open() is bound, along with the other handlers, before create() is called, so the controls
    // and their handlers are complete when the values are loaded.
    onCreate = [this] { open(); };
    create();
}

// Loads the controls from MacroState. initialised stays false until the last line so that change
// handlers fired by the loading neither pick a twist type nor rebuild the preview.
void TfmConfirmParam::open() {
    MacroState& s = ms();
    initialised = false;
    // Signs must be allowed before any value is loaded, because SetNumValue takes the absolute
    // value otherwise: a stored thickness of -4 would appear as 4 and be written back as 4.
    dceThickness.SetAllowNegative(true);
    dceZBasePlus.SetAllowNegative(true);
    // A level below zero and a turn the other way are values like any other: a negative
    // Z base or start rotation must come back as it went in.
    dceTraceZ.SetAllowNegative(true);
    dceRotationStart.SetAllowNegative(true);
    // A traced path needs at least two points. Its single Z field then takes the place of the Z
    // group, which has the same bounds, and checksPass skips the Z combinations while it is
    // visible.
    const bool traced = s.tracePnts != nullptr && s.tracePnts->size() > 1;
    gbTraceZ.setVisible(traced);
    if (traced) {
        gbZ.setVisible(false);
        dceTraceZ.SetNumValue(modeZ(s.traceZMode));
    }
    const uint8_t z = s.zFlags;
    cbZHite.setChecked(z & zAtHeight);
    cbZBase.setChecked(z & zAtBase);
    cbZBaseHite.setChecked(z & zSlopeBaseToHeight);
    cbZHiteBase.setChecked(z & zSlopeHeightToBase);
    cbZProfile.setChecked(z & zProfile);
    cbMidZ.setChecked(z & zMid);
    cbZBasePlus.setChecked(z & zBasePlus);
    cbZVertical.setChecked(z & zVerticals);
    // Enabled only if the flag was already set on opening.
    cbZProfile.setEnabled(cbZProfile.checked());
    dceZBasePlus.SetNumValue(s.zBasePlusDis);

    pnlTwistVert.setVisible(z & zVerticals);
    rbNoTwist.setVisible(!(z & zVerticals));
    updateEnlargementGroup();

    dceRotationStart.SetNumValue(s.startRotation);
    // The field of the twist type not in use is set to zero, so only the active type shows a
    // number; the radio is ticked after its fields are loaded.
    switch (s.twistType) {
        case 1:
            dceTwistDist.SetNumValue(0);
            dceNumTwists.SetNumValue(s.numTwists);
            rbNumTwist.setChecked(true);
            break;
        case 2:
            dceTwistDist.SetNumValue(s.twistDis);
            dceNumTwists.SetNumValue(0);
            rbDistTwist.setChecked(true);
            break;
        default:
            dceTwistDist.SetNumValue(0);
            dceNumTwists.SetNumValue(0);
            rbNoTwist.setChecked(true);
    }
    FillDivisionLabels();
    dceEnlStart.SetNumValue(s.enlStart);
    dceEnlEnd.SetNumValue(s.enlEnd);

    entity ent{};
    // A profile counts only if its address is set, the entity can still be read and it is an
    // entPln. If any test fails, the box is unticked and disabled, the plain factors apply, and OK
    // clears the stale address.
    const bool profile = !isnil(s.enlProfileAdr) && ent_get(ent, s.enlProfileAdr) && ent.enttype == entPln;
    chEnlProfile.setChecked(profile);
    chEnlProfile.setEnabled(profile);
    // Must follow the loading of the two factors, since with a profile it blanks them again.
    EnableEnlProfileStuff(chEnlProfile.enabled());
    if (profile)
        dceRepeatDis.SetNumValue(s.enlRepeatDis);
    else
        dceRepeatDis.setText("");

    rbEnlStretch.setChecked(!s.enlRepeat);
    rbEnlRepeat.setChecked(s.enlRepeat);
    // enlAxes codes: 0 is both axes, 1 is X only, 2 is Y only and 3 is neither. writeBack builds
    // the same codes from the two boxes.
    cbEnlX.setChecked(s.enlAxes == 0 || s.enlAxes == 1);
    cbEnlY.setChecked(s.enlAxes == 0 || s.enlAxes == 2);
    chbCap.setChecked(s.capEnds);
    (s.verticalEnds ? rbVertEnd : rbPerpEnd).setChecked(true);

    // Snapshot for cancelClick, taken before the user can change the thickness, because the live
    // preview writes straight into MacroState.
    svThick = s.shellThickness;
    if (std::fabs(s.shellThickness) <= 1e-12) {
        rbNoThickness.setChecked(true);
        dceThickness.SetNumValue(0);
    } else {
        rbThickness.setChecked(true);
        dceThickness.SetNumValue(s.shellThickness);
    }
    initialised = true;
}

// Height, base and verticals may be combined with each other but with none of the other five
// boxes. Their states are read first and set again after the clearing, so these three come out as
// the user left them.
void TfmConfirmParam::zHeightBaseVerticalClick() {
    if (cbZHite.checked() || cbZBase.checked() || cbZVertical.checked()) {
        const bool h = cbZHite.checked(), b = cbZBase.checked(), v = cbZVertical.checked();
        for (CheckBox* c : {&cbZHiteBase, &cbZBaseHite, &cbZProfile, &cbMidZ, &cbZBasePlus}) c->setChecked(false);
        cbZHite.setChecked(h);
        cbZBase.setChecked(b);
        cbZVertical.setChecked(v);
    }
    // Follows the Verticals box in both directions, so unticking it brings the twist choices back.
    pnlTwistVert.setVisible(cbZVertical.checked());
    rbNoTwist.setVisible(!cbZVertical.checked());
    updateEnlargementGroup();
}

// Used by the boxes that stand alone: ticking one clears the other seven. Unticking it clears
// nothing, so no Z box at all is a possible state, which writeBack stores as zero flags.
void TfmConfirmParam::zExclusiveClick(CheckBox& own) {
    if (own.checked()) {
        for (CheckBox* c : {&cbZHite, &cbZBase, &cbZBaseHite, &cbZHiteBase, &cbMidZ, &cbZBasePlus, &cbZVertical,
                            &cbZProfile})
            if (c != &own) c->setChecked(false);
        // Set again last so that own ends up ticked even if clearing a height, base or verticals
        // box runs zHeightBaseVerticalClick, which unticks the exclusive boxes while one of its
        // three is still on.
        own.setChecked(true);
    }
    updateEnlargementGroup();
}

void TfmConfirmParam::updateEnlargementGroup() {
    // Verticals alone leaves enlargement available; only together with height or base is it
    // blocked. The warning shares the space of the hidden controls, so exactly one of the two is
    // visible. The disabled group also silences the axis question in checksPass.
    const bool on = !(cbZVertical.checked() && (cbZHite.checked() || cbZBase.checked()));
    gbEnl.setEnabled(on);
    for (Control* c : {static_cast<Control*>(&lblEnlStart), static_cast<Control*>(&lblEnlEnd),
                       static_cast<Control*>(&dceEnlStart), static_cast<Control*>(&dceEnlEnd),
                       static_cast<Control*>(&chEnlProfile), static_cast<Control*>(&rbEnlStretch),
                       static_cast<Control*>(&rbEnlRepeat), static_cast<Control*>(&dceRepeatDis),
                       static_cast<Control*>(&sbEnlReset)})
        c->setVisible(on);
    lblEnlWarn.setVisible(!on);
}

// Switches between the profile and the two plain factors. With a profile the factor fields are
// blanked; without one they are refilled from MacroState, so factors typed before ticking the box
// are replaced by the stored ones when it is unticked.
void TfmConfirmParam::EnableEnlProfileStuff(bool on) {
    for (Control* c : {static_cast<Control*>(&rbEnlStretch), static_cast<Control*>(&rbEnlRepeat),
                       static_cast<Control*>(&dceRepeatDis), static_cast<Control*>(&sbEnlReset)})
        c->setEnabled(on);
    dceEnlStart.setEnabled(!on);
    dceEnlEnd.setEnabled(!on);
    if (on) {
        dceEnlStart.setText("");
        dceEnlEnd.setText("");
    } else {
        dceEnlStart.SetNumValue(ms().enlStart);
        dceEnlEnd.SetNumValue(ms().enlEnd);
    }
}

// Runs on each edit of the field, so the preview follows the typing. The radio is updated even
// while loading or without a preview; MacroState is not, and cancelClick can undo what is written
// here.
void TfmConfirmParam::thicknessChange() {
    const double v = dceThickness.NumValue();
    rbThickness.setChecked(v != 0);
    if (!initialised || !previewShowing()) return;
    ms().shellThickness = v;
    RebuildProfilePreview();
}

// Called on opening and after the advanced options are accepted. A 3D count outside 3 to 128 means
// the host's own setting applies: 2 gives "3D Path: DCAD Setting", while 36 with equal divisions
// gives "3D Path: 36 (Eq)".
void TfmConfirmParam::FillDivisionLabels() {
    const MacroState& s = ms();
    const std::string eq = " (Eq)";
    lblPflDivs.setCaption("Profile: " + std::to_string(s.pflDivs) + (s.pflEqualDivs ? eq : ""));
    lblPthDivs.setCaption("2D Path: " + std::to_string(s.pthDivs) + (s.pthEqualDivs ? eq : ""));
    if (s.pth3DDivs < 3 || s.pth3DDivs > 128)
        lblPth3Divs.setCaption("3D Path: DCAD Setting");
    else
        lblPth3Divs.setCaption("3D Path: " + std::to_string(s.pth3DDivs) + (s.pthEqualDivs ? eq : ""));
}

void TfmConfirmParam::cancelClick() {
    MacroState& s = ms();
    // An exact comparison is enough, since svThick is a plain copy: any difference means a live
    // edit. Running this twice is harmless, because after the first pass the values match and no
    // second rebuild follows.
    if (s.shellThickness != svThick) {
        s.shellThickness = svThick;
        if (initialised && previewShowing()) RebuildProfilePreview();
    }
}

// Stops at the first problem, puts the focus on the control concerned and returns false. It
// changes no stored values, so writeBack must run only after it returns true.
bool TfmConfirmParam::checksPass() {
    auto refuse = [](const char* text, Control& focus) {
        MessageDlg(text, MsgType::Error, mbOK);
        focus.setFocus();
        return false;
    };
    const double start = dceEnlStart.NumValue(), end = dceEnlEnd.NumValue();
    // Asks only when an enlargement would have an effect: with both axes off, factors 1 and 2
    // trigger the question, factors 1 and 1 without a profile do not. Yes keeps the entries and
    // goes on to the remaining checks.
    if (!cbEnlX.checked() && !cbEnlY.checked() && gbEnl.enabled() &&
        (std::fabs(start - 1) >= tol || std::fabs(end - 1) >= tol || chEnlProfile.checked())) {
        const ModalResult r = MessageDlg(
            "You selected an enlargement, but it is disabled on both X & Y axis.\r\n\r\nDo you wish to proceed without enlargment?",
            MsgType::Confirmation, mbYes | mbNo);
        if (r != ModalResult::Yes) {
            cbEnlX.setFocus();
            return false;
        }
    }
    // With a traced path the Z group is hidden, so its boxes must not be able to refuse an entry
    // the user cannot see.
    if (!gbTraceZ.visible()) {
        const bool hbv = cbZHite.checked() || cbZBase.checked() || cbZVertical.checked();
        const bool slope = cbZHiteBase.checked() || cbZBaseHite.checked();
        const char* slopeMsg =
            "Z Settings: Slope selections can only be used individually (not in combination with other options)";
        const char* profileMsg = "Z Settings: Z Profile cannot be used in combination with any other options";
        if (hbv && slope) return refuse(slopeMsg, cbZHiteBase.checked() ? cbZHiteBase : cbZBaseHite);
        if (hbv && cbZProfile.checked()) return refuse(profileMsg, cbZProfile);
        if (cbZProfile.checked() && slope) return refuse(profileMsg, cbZProfile);
        if (cbZHiteBase.checked() && cbZBaseHite.checked()) return refuse(slopeMsg, cbZHiteBase);
    }
    // Selecting a twist radio without a usable number is refused here. Otherwise writeBack would
    // find a zero and quietly store no twist.
    if (rbDistTwist.checked() && dceTwistDist.NumValue() < 0.1)
        return refuse("Invalid twist option specified", dceTwistDist);
    if (rbNumTwist.checked() && dceNumTwists.NumValue() < 0.00001)
        return refuse("Invalid twist option specified", dceNumTwists);
    // With a profile the factor fields are blank and unused, so they are not judged.
    if (!chEnlProfile.checked()) {
        if (start < 0 || end < 0)
            return refuse("Enlargement Factor cannot be less than zero", start < 0 ? dceEnlStart : dceEnlEnd);
        // One zero is allowed, such as 0 at the start and 1 at the end, which grows from a point;
        // two zeros would leave no section anywhere.
        if (start <= 1e-12 && end <= 1e-12)
            return refuse("Starting and Ending Enlargements cannot both be zero", dceEnlStart);
    }
    return true;
}

// Copies the controls into MacroState and the saved variables. It relies on checksPass having
// accepted them and does no refusing of its own.
void TfmConfirmParam::writeBack() {
    MacroState& s = ms();
    if (gbTraceZ.visible()) {
        const double v = dceTraceZ.NumValue();
        // The chosen mode is kept while the field still matches its level. With mode 0 and a base
        // of 0, leaving 0 keeps mode 0, while typing 96 switches to mode 4 and stores 96. Once in
        // mode 4, each OK stores the field again.
        if (s.traceZMode < 4 && std::fabs(v - modeZ(s.traceZMode)) >= tol) s.traceZMode = 4;
        if (s.traceZMode == 4) {
            s.traceZ = v;
            saveRealVar("vqQelTraceZ", s.traceZ, false);
        }
    }
    // Rebuilt from zero so that flags of unticked boxes disappear.
    uint8_t z = 0;
    if (cbZHite.checked()) z |= zAtHeight;
    if (cbZBase.checked()) z |= zAtBase;
    if (cbZHiteBase.checked()) z |= zSlopeHeightToBase;
    if (cbZBaseHite.checked()) z |= zSlopeBaseToHeight;
    if (cbZProfile.checked()) z |= zProfile;
    if (cbMidZ.checked()) z |= zMid;
    if (cbZBasePlus.checked()) z |= zBasePlus;
    if (cbZVertical.checked()) z |= zVerticals;
    s.zFlags = z;
    // A level chosen here replaces a path mode of the Z menu; Verticals goes with Follow Z only.
    if ((z & ~zVerticals) != 0 || (z != 0 && s.zPathMode == zp3DPath)) s.zPathMode = zpNone;
    // The offset is taken over only while its box is ticked; otherwise the earlier distance is
    // kept for the next time.
    if (cbZBasePlus.checked()) s.zBasePlusDis = dceZBasePlus.NumValue();
    SaveZFlags();
    SaveZPathMode();

    s.startRotation = dceRotationStart.NumValue();
    saveRealVar("vqQelStrtRot", s.startRotation, false);
    const double dist = dceTwistDist.NumValue(), count = dceNumTwists.NumValue();
    // Only the value of the active twist type is stored; the number of the other type stays in
    // MacroState as it was.
    if (rbDistTwist.checked() && dist > 1e-12) {
        s.twistType = 2;
        s.twistDis = dist;
        saveRealVar("vqQelTwistDi", s.twistDis, false);
    } else if (rbNumTwist.checked() && count > 1e-12) {
        s.twistType = 1;
        s.numTwists = count;
        saveRealVar("vqQelTwistNu", s.numTwists, false);
    } else {
        s.twistType = 0;
    }
    saveIntVar("vqQelTwistTy", s.twistType, true);

    // Remembered before the overwrite, so that the enlargement window is redrawn below only when
    // the axes really changed.
    const uint8_t oldAxes = s.enlAxes;
    s.enlAxes = cbEnlX.checked() ? (cbEnlY.checked() ? 0 : 1) : (cbEnlY.checked() ? 2 : 3);
    if (chEnlProfile.checked()) {
        const double rpt = dceRepeatDis.NumValue();
        if (rpt > 1e-12) {
            // Differences under 0.01 count as the same distance: with 384 stored, 384.005 leaves
            // 384 in place. An empty or zero distance does not reach this line and leaves the
            // stored one alone.
            if (std::fabs(rpt - s.enlRepeatDis) >= 0.01) s.enlRepeatDis = rpt;
            saveRealVar("vqEnlPRptDis", s.enlRepeatDis, false);
        }
        s.enlRepeat = rbEnlRepeat.checked();
        if (s.enlFormExists && s.enlForm) {
            s.enlForm->SetRepeat();
            if (s.enlAxes != oldAxes) s.enlForm->DrawProfile();
        }
    } else {
        entity ent{};
        attrib atr{};
        // The marker must go before the address is cleared, because markedEnlargementLine finds
        // the line through enlProfileAdr. After that the enlargement window has no profile to show
        // and is freed.
        if (markedEnlargementLine(ent, atr)) atr_delent(ent, atr);
        setnil(s.enlProfileAdr);
        if (s.enlFormExists) FreeEnlargementForm();
        s.enlStart = dceEnlStart.NumValue();
        s.enlEnd = dceEnlEnd.NumValue();
        saveIntVar("vqQelEnlXY", s.enlAxes, false);
        saveRealVar("vqQelEnlStrt", s.enlStart, false);
        saveRealVar("vqQelEnlEnd", s.enlEnd, false);
    }
    s.capEnds = chbCap.checked();
    saveBoolVar("vqQelCapEnd", s.capEnds, true);
    s.verticalEnds = rbVertEnd.checked();
    saveBoolVar("vqQelVertEnd", s.verticalEnds, true);
    const double thick = dceThickness.NumValue();
    // "No Thickness" wins over a number still in the field, as when it was chosen with no preview
    // showing: a leftover 4 is stored as 0. Negative values pass, since only the magnitude is
    // tested.
    s.shellThickness = !rbNoThickness.checked() && std::fabs(thick) > 1e-12 ? thick : 0;
    saveRealVar("vqQelShelTk", s.shellThickness, false);
}

// The result is set last, so the dialog reports OK only after the checks have passed and
// MacroState holds the new values.
void TfmConfirmParam::btnOKClick() {
    if (!checksPass()) return;
    writeBack();
    setModalResult(ModalResult::OK);
}

// The dialog lives only for this call; callers read the outcome from MacroState, which writeBack
// has filled when the result is true.
bool RunConfirmDialog() {
    TfmConfirmParam dlg;
    return dlg.showModal() == ModalResult::OK;
}
