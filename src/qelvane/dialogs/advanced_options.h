// TfmAdvanced: the modal "Qelvane Macro Advanced Options" dialog: behaviour of the two preview
// windows and the curve divisions of profiles, paths and the enlargement profile. The dialog
// only shows and collects; its callers write the values back with ApplyAdvancedOptions.
#pragma once

#include "platform/toolkit.h"

class TfmAdvanced : public platform::Form {
public:
    TfmAdvanced();

    platform::RadioGroup& rgPflWdw;
    platform::Button& btnResetSection;
    platform::RadioGroup& rgEnlWdw;
    platform::Button& btnResetEnlargement;
    platform::GroupBox& gbPflDivisions;
    platform::CheckBox& chbEqPflDivs;
    platform::SpinEdit& sePflCrcArcDivs;
    platform::ComboBox& cbPflBezSpline;
    platform::GroupBox& gbPthDivisions;
    platform::CheckBox& chbEqual;
    platform::SpinEdit& seCrcArcDivs;
    platform::ComboBox& cbBezSpline;
    platform::RadioButton& rbDcadDivs;
    platform::RadioButton& rbCustomDivs;
    platform::SpinEdit& se3Ddivs;
    platform::GroupBox& GroupBox1;
    platform::CheckBox& chbEqEnlDivs;
    platform::SpinEdit& seEnlDivs;
    platform::Button& btnOK;
    platform::Button& btnCancel;
};

// Writes the dialog's values into MacroState and the saved variables (window modes, the
// three division groups), rebuilding and redrawing the profile preview when the profile
// divisions changed. True when the enlargement divisions changed (the caller redraws).
bool ApplyAdvancedOptions(TfmAdvanced& dlg);

// The menus' Advanced key: window modes applied, the dialog shown, its values written back
// on OK, and the enlargement window shown again when its divisions changed.
void RunAdvancedOptions();
