// TfmEnlRptDis: the small modal "Repeat Distance" dialog in which the length of one repeat of
// the enlargement profile is typed or reset to the profile's own length.
#pragma once

#include "dialogs/dcad_edit.h"
#include "platform/toolkit.h"

class TfmEnlRptDis : public platform::Form {
public:
    TfmEnlRptDis();

    TDcadEdit& dceRptDis;
    platform::Button& Button1;
    platform::Button& Button2;
    platform::Button& Button3;
    double PflWidth = 0;

    void SetWidth(double width) { dceRptDis.SetNumValue(width); }
    double GetWidth() { return dceRptDis.NumValue(); }
};
