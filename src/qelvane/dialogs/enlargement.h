// TfmEnlargeProfile: the modeless "Enlargement Profile" window that draws the enlargement
// polyline as a graph of factor against path length, says which axes it applies to, and
// offers reverse, stretch or repeat (with the repeat length) and dropping the profile.
#pragma once

#include <cstdint>

#include "host/records.h"
#include "platform/toolkit.h"

class TfmEnlargeProfile : public platform::Form {
public:
    TfmEnlargeProfile();

    platform::Image& imgEnlProf;
    platform::Label& lblXYEnlargeMsg;
    platform::Button& btnReverse;
    platform::Button& btnCancel;
    platform::GroupBox& gbRepeat;
    platform::RadioButton& rbStretcb;
    platform::RadioButton& rbRepeat;
    platform::Button& btnRptDisReset;

    lgl_addr* pEnlPfl = nullptr;
    bool* pRepeat = nullptr;
    double* pRptDis = nullptr;
    int32_t* pDivs = nullptr;
    bool* pEqDivs = nullptr;
    bool* pRevers = nullptr;
    uint8_t* pXY = nullptr;
    int32_t* pState = nullptr;
    bool initialised = false;
    point firstpnt{}, lastpnt{};

    void SetEnlargePfl(lgl_addr* EnlPflAddr, bool* EnlRptAddr, double* EnlRptDisAddr, int32_t* StateAddr,
                       int32_t* DivsAddr, bool* EqDivsAddr, bool* RevAddr, uint8_t* XYAddr);
    void DrawProfile();
    void SetRepeat();
    void rbStretchRepeatClick();
    void btnReverseClick();
    void btnRptDisResetClick();
    void btnCancelClick();

private:
    bool endsDiffer() const;
};

// The factors at which grid lines are drawn for a highest factor, with their labels.
struct GridLine {
    double factor;
    std::string label;
};
std::vector<GridLine> EnlargementGrid(double highestFactor);
