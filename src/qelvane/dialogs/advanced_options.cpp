// The advanced options dialog: layout, opening from MacroState, list shortcuts, window
// position resets, and the write-back its callers share.
#include "dialogs/advanced_options.h"

#include "dialogs/enlargement.h"
#include "dialogs/preview_windows.h"
#include "dialogs/profile.h"
#include "host/dcal.h"
#include "host/settings_records.h"
#include "settings/saved_vars.h"
#include "settings/settings_file.h"
#include "shell/macro_state.h"

using namespace platform;

namespace {

// Lets the user edit window modes and curve divisions held in the shared macro state. The dialog
// copies the state into its controls on creation and changes nothing there while it is open; after
// OK, ApplyAdvancedOptions writes the values back, saves them and reports whether the enlargement
// needs showing again. The reset buttons are the exception, since they store a window position at
// once. List positions are stored as numbers, so changing the order of these items changes what
// saved settings mean.
const std::vector<std::string> windowItems = {"Bring to front with DataCAD Actions", "Always at Front",
                                              "No Special Treatment", "Do not show window"};
// The position is what gets saved, and the digits accepted in bezierList follow this order too, so
// the two must change together.
const std::vector<std::string> bezierItems = {"Default",     "Default / 2", "Default / 3",
                                              "Default / 4", "Default / 6", "Default / 8"};

// The value 36 is only a start; the dialog's onCreate handler replaces it with the stored or host
// setting.
SpinEdit& divisionSpin(Control& parent, const char* name, int x, int y) {
    SpinEdit& se = parent.make<SpinEdit>(name);
    se.minValue = 6;
    se.maxValue = 128;
    se.maxLength = 3;
    se.setValue(36);
    se.setBounds(x, y, 50, 21);
    return se;
}

Label& label(Control& parent, const char* name, const char* caption, int x, int y, int w = 0) {
    Label& l = parent.make<Label>(name, caption);
    // With a width the label becomes a fixed box 28 high that wraps its caption; without one only
    // its position is set.
    if (w > 0) {
        l.autoSize = false;
        l.wordWrap = true;
        l.setBounds(x, y, w, 28);
    } else {
        l.setLeft(x);
        l.setTop(y);
    }
    return l;
}

ComboBox& bezierList(Control& parent, const char* name, int x, int y) {
    ComboBox& cb = parent.make<ComboBox>(name);
    cb.items = bezierItems;
    cb.setItemIndex(0);
    cb.setBounds(x, y, 90, 21);
    // Digits and D pick their entry; every other character is swallowed.
    cb.onKeyPress = [&cb](char& key) {
        // Tab is let through unchanged so that it can still move the focus.
        if (key == '\t') return;
        static constexpr char digits[] = "23468";
        // The digit's place gives the entry after "Default": '6' is at place 3 and picks entry 4,
        // "Default / 6". A digit such as '5' has no entry and changes nothing.
        for (int i = 0; i < 5; ++i)
            if (key == digits[i]) cb.setItemIndex(i + 1);
        if (key == 'D' || key == 'd') cb.setItemIndex(0);
        // Zeroing the key drops the character, so it is not typed into the list's text.
        key = 0;
    };
    return cb;
}

// Moves a preview window (a temporary one when it does not exist) to the top left corner
// and stores that position.
template <class Window>
void resetPosition(Window* existing) {
    Window* w = existing;
    // Owns the window made below until the function returns, after the position is stored; w
    // itself never owns anything, so an existing window is left alive.
    std::unique_ptr<Window> temporary;
    if (w == nullptr) {
        temporary = std::make_unique<Window>();
        w = temporary.get();
    }
    w->setLeft(0);
    w->setTop(0);
    StoreFormPosition(*w);
}

}  // namespace

// Members are initialised in the order the class declares them, not the order of this list, so
// each group box must be declared before the controls made inside it.
TfmAdvanced::TfmAdvanced()
    : Form("TfmAdvanced", "fmAdvanced"),
      rgPflWdw(make<RadioGroup>("rgPflWdw", "Section Profile Window")),
      btnResetSection(make<Button>("btnResetSection", "Reset Window Position")),
      rgEnlWdw(make<RadioGroup>("rgEnlWdw", "Enlargement Profile Window")),
      btnResetEnlargement(make<Button>("btnResetEnlargement", "Reset  Window Position")),
      gbPflDivisions(make<GroupBox>("gbPflDivisions", "Profile Curve Divisions")),
      chbEqPflDivs(gbPflDivisions.make<CheckBox>("chbEqPflDivs", "Equal Divisions in Arcs")),
      sePflCrcArcDivs(divisionSpin(gbPflDivisions, "sePflCrcArcDivs", 150, 42)),
      cbPflBezSpline(bezierList(gbPflDivisions, "cbPflBezSpline", 110, 76)),
      gbPthDivisions(make<GroupBox>("gbPthDivisions", "Path Curve Divisions")),
      chbEqual(gbPthDivisions.make<CheckBox>("chbEqual", "Equal Divisions in Arcs")),
      seCrcArcDivs(divisionSpin(gbPthDivisions, "seCrcArcDivs", 150, 42)),
      cbBezSpline(bezierList(gbPthDivisions, "cbBezSpline", 110, 76)),
      rbDcadDivs(gbPthDivisions.make<RadioButton>("rbDcadDivs", "DataCAD Setting")),
      rbCustomDivs(gbPthDivisions.make<RadioButton>("rbCustomDivs", "")),
      se3Ddivs(divisionSpin(gbPthDivisions, "se3Ddivs", 110, 128)),
      GroupBox1(make<GroupBox>("GroupBox1", "Enlargement Curve Divisions")),
      chbEqEnlDivs(GroupBox1.make<CheckBox>("chbEqEnlDivs", "Equal Divisions in Arcs")),
      seEnlDivs(divisionSpin(GroupBox1, "seEnlDivs", 150, 40)),
      btnOK(make<Button>("btnOK", "OK")),
      btnCancel(make<Button>("btnCancel", "Cancel")) {
    setCaption("Qelvane Macro Advanced Options");
    borderStyle = BorderStyle::Dialog;
    borderIcons = biSystemMenu;
    position = FormPosition::HostCenter;
    setBounds(0, 0, 444, 391);

    // The first item is wider than the group that two of them fit side by side in: it wraps.
    rgPflWdw.wordWrap = rgEnlWdw.wordWrap = true;
    // The items are filled in before an index is set, so that index 0 has an entry to point at.
    rgPflWdw.items = windowItems;
    rgPflWdw.setBounds(8, 8, 210, 100);
    rgPflWdw.setItemIndex(0);
    btnResetSection.setBounds(38, 112, 150, 23);
    rgEnlWdw.items = windowItems;
    rgEnlWdw.setBounds(224, 8, 204, 100);
    rgEnlWdw.setItemIndex(0);
    // Centred under its group: 251 + 75 and 224 + 102 both give 326. The section button is centred
    // on 113 in the same way.
    btnResetEnlargement.setBounds(251, 112, 150, 23);

    gbPflDivisions.setBounds(8, 144, 210, 110);
    // Positions inside a group box count from the group's corner, so this box lies at 16, 162 in
    // the dialog.
    chbEqPflDivs.setBounds(8, 18, 190, 17);
    // The width of 138 ends the label at 146, just before the spin edit at 150, so the long
    // caption has to wrap.
    label(gbPflDivisions, "Label2", "2D Circles, Arcs, Ellipses, Polyline Curves", 8, 40, 138);
    label(gbPflDivisions, "Label6", "Bezier/B-Spline", 8, 79);

    gbPthDivisions.setBounds(224, 144, 204, 160);
    chbEqual.setBounds(8, 18, 188, 17);
    label(gbPthDivisions, "Label1", "2D Circles, Arcs, Ellipses, Polyline Curves", 8, 40, 138);
    label(gbPthDivisions, "Label4", "Bezier/B-Spline", 8, 79);
    label(gbPthDivisions, "Label3", "3D Entities:", 8, 106);
    rbDcadDivs.setBounds(90, 105, 110, 17);
    rbDcadDivs.setChecked(true);
    // This button has no caption and is only 17 wide; the spin edit at 110 stands beside it in
    // place of one.
    rbCustomDivs.setBounds(90, 130, 17, 17);

    GroupBox1.setBounds(8, 260, 210, 70);
    chbEqEnlDivs.setBounds(8, 18, 190, 17);
    label(GroupBox1, "Label5", "Curve Divisions", 8, 43);

    btnOK.setBounds(268, 326, 75, 25);
    btnCancel.setBounds(353, 326, 75, 25);
    btnOK.isDefault = true;
    btnOK.modalResult = ModalResult::OK;
    btnCancel.isCancel = true;
    btnCancel.modalResult = ModalResult::Cancel;

    // The state is looked up at the click, so a window opened or closed since the dialog was built
    // is handled correctly. The new position is stored right away, and Cancel does not take it
    // back.
    btnResetSection.onClick = [] {
        MacroState& s = ms();
        // The flag decides, not the pointer: when the flag is false, null is passed whatever the
        // pointer holds.
        resetPosition<TFmProfile>(s.profileFormExists ? s.profileForm : nullptr);
    };
    btnResetEnlargement.onClick = [] {
        MacroState& s = ms();
        resetPosition<TfmEnlargeProfile>(s.enlFormExists ? s.enlForm : nullptr);
    };

    // Assigned before create() below, so that the handler is in place when the form is created.
    onCreate = [this] {
        const MacroState& s = ms();
        rgPflWdw.setItemIndex(s.pflWindowMode);
        rgEnlWdw.setItemIndex(s.enlWindowMode);
        chbEqPflDivs.setChecked(s.pflEqualDivs);
        sePflCrcArcDivs.setValue(s.pflDivs);
        cbPflBezSpline.setItemIndex(s.pflBezDivs);
        chbEqual.setChecked(s.pthEqualDivs);
        seCrcArcDivs.setValue(s.pthDivs);
        cbBezSpline.setItemIndex(s.pthBezDivs);
        // A value outside 3 to 128 means "use the DataCAD setting"; ApplyAdvancedOptions stores 0
        // for that choice, which leads back here.
        if (s.pth3DDivs < 3 || s.pth3DDivs > 128) {
            rbDcadDivs.setChecked(true);
            // Shows the host's current number for information. It is not written back while the
            // DataCAD button stays chosen.
            se3Ddivs.setValue(recordGet<int32_t>(PGSv(), pgsv::threeDDivs));
        } else {
            rbCustomDivs.setChecked(true);
            se3Ddivs.setValue(s.pth3DDivs);
        }
        chbEqEnlDivs.setChecked(s.enlEqualDivs);
        seEnlDivs.setValue(s.enlDivs);
    };
    create();
}

// Returns true only when the enlargement's divisions changed, leaving the caller to show it again.
// A change to the profile divisions is dealt with here.
bool ApplyAdvancedOptions(TfmAdvanced& dlg) {
    MacroState& s = ms();
    // No selection is -1, which would turn into 255 as a uint8_t, so it is raised to 0 first.
    s.pflWindowMode = static_cast<uint8_t>(std::max(0, dlg.rgPflWdw.itemIndex()));
    s.enlWindowMode = static_cast<uint8_t>(std::max(0, dlg.rgEnlWdw.itemIndex()));

    // Must be compared before the assignments below, which overwrite the old values.
    const bool pflChanged = dlg.chbEqPflDivs.checked() != s.pflEqualDivs ||
                            dlg.sePflCrcArcDivs.value() != s.pflDivs ||
                            dlg.cbPflBezSpline.itemIndex() != s.pflBezDivs;
    s.pflEqualDivs = dlg.chbEqPflDivs.checked();
    s.pflDivs = dlg.sePflCrcArcDivs.value();
    s.pflBezDivs = dlg.cbPflBezSpline.itemIndex();
    // Called after the new divisions are stored, so a rebuild that reads the state finds them, and
    // skipped when none of the three changed.
    if (pflChanged) RebuildProfilePreview();

    s.pthEqualDivs = dlg.chbEqual.checked();
    s.pthDivs = dlg.seCrcArcDivs.value();
    s.pthBezDivs = dlg.cbBezSpline.itemIndex();
    // The spin edit counts only with the custom button chosen: 36 is stored as 36 then, but as 0
    // with the DataCAD button.
    s.pth3DDivs = dlg.rbDcadDivs.checked() ? 0 : dlg.se3Ddivs.value();

    const bool enlChanged = dlg.chbEqEnlDivs.checked() != s.enlEqualDivs || dlg.seEnlDivs.value() != s.enlDivs;
    s.enlEqualDivs = dlg.chbEqEnlDivs.checked();
    s.enlDivs = dlg.seEnlDivs.value();

    // Everything is saved on each OK, changed or not, from the state just updated.
    saveIntVar("vqQelSPflWdw", s.pflWindowMode, true);
    saveIntVar("vqQelEPflWdw", s.enlWindowMode, true);
    saveBoolVar("vqQelPflEqDv", s.pflEqualDivs, true);
    saveIntVar("vqQelPflDivs", s.pflDivs, true);
    saveIntVar("vqQelPflBDiv", s.pflBezDivs, true);
    saveBoolVar("vqQelEqDivs", s.pthEqualDivs, true);
    saveIntVar("vqQelCrcDivs", s.pthDivs, true);
    saveIntVar("vqQelBezDivs", s.pthBezDivs, true);
    saveIntVar("vqQel3DDivs", s.pth3DDivs, true);
    saveBoolVar("vqQelEnlEqDv", s.enlEqualDivs, true);
    saveIntVar("vqQelEnlDivs", s.enlDivs, true);
    return enlChanged;
}

void RunAdvancedOptions() {
    ApplyWindowModes();
    TfmAdvanced dlg;
    // Any result but OK drops the edits, which until then exist only in the dialog's controls.
    if (dlg.showModal() != ModalResult::OK) return;
    // Changing only a window mode, profile or path setting does not show the enlargement again.
    if (ApplyAdvancedOptions(dlg)) ShowEnlargementForm();
}
