// TfmConfirmParam: the modal "Confirm Qelvane Parameters" dialog shown before a run. It shows
// every option of the run (Z treatment, enlargement, twist, thickness, ends, divisions),
// refuses contradictory combinations, and on OK writes the result into MacroState and the
// saved settings.
#pragma once

#include "dialogs/dcad_edit.h"
#include "platform/toolkit.h"

class TfmConfirmParam : public platform::Form {
public:
    TfmConfirmParam();

    platform::GroupBox& gbZ;
    platform::CheckBox &cbZHite, &cbZBase, &cbZBaseHite, &cbZHiteBase, &cbMidZ, &cbZBasePlus;
    TDcadEdit& dceZBasePlus;
    platform::CheckBox &cbZVertical, &cbZProfile;
    platform::GroupBox& gbTraceZ;
    TDcadEdit& dceTraceZ;
    platform::GroupBox& gbEnl;
    platform::Label& lblEnlStart;
    TDcadEdit& dceEnlStart;
    platform::Label& lblEnlEnd;
    TDcadEdit& dceEnlEnd;
    platform::Label& lblEnlWarn;
    platform::CheckBox& chEnlProfile;
    platform::RadioButton &rbEnlStretch, &rbEnlRepeat;
    TDcadEdit& dceRepeatDis;
    platform::Button& sbEnlReset;
    platform::CheckBox &cbEnlX, &cbEnlY;
    platform::GroupBox& gbDivisions;
    platform::Label &lblPflDivs, &lblPthDivs, &lblPth3Divs;
    platform::Button& btnAdvancedOpt;
    platform::GroupBox& gbEnd;
    platform::CheckBox& chbCap;
    platform::RadioButton &rbPerpEnd, &rbVertEnd;
    platform::GroupBox& gbThick;
    platform::RadioButton &rbNoThickness, &rbThickness;
    TDcadEdit& dceThickness;
    platform::GroupBox& gbTwist;
    TDcadEdit& dceRotationStart;
    platform::RadioButton& rbNoTwist;
    platform::RadioButton& rbNumTwist;
    TDcadEdit& dceNumTwists;
    platform::RadioButton& rbDistTwist;
    TDcadEdit& dceTwistDist;
    platform::Panel& pnlTwistVert;
    platform::Button& Button1;
    platform::Button& btnOK;

    void FillDivisionLabels();
    void EnableEnlProfileStuff(bool on);
    void btnOKClick();

private:
    void open();
    void zHeightBaseVerticalClick();
    void zExclusiveClick(platform::CheckBox& box);
    void updateEnlargementGroup();
    void thicknessChange();
    void cancelClick();
    bool checksPass();
    void writeBack();

    double svThick = 0;
    bool initialised = false;
};

// Creates, shows and frees the dialog; true when it closed with OK.
bool RunConfirmDialog();
