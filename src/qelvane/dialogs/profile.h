// TFmProfile: the modeless "Section Profile" window that shows the built outlines of the
// current profile with its reference point, mirrors and turns the picture with four check
// boxes (the profile's mods), and saves the profile as a symbol file.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/common_types.h"
#include "platform/toolkit.h"

class TFmProfile : public platform::Form {
public:
    TFmProfile();
    ~TFmProfile() override;

    platform::Image& Image1;
    platform::CheckBox& cbHorizFlip;
    platform::CheckBox& cbVertFlip;
    platform::CheckBox& cbRotate90;
    platform::CheckBox& cbRotate180;
    platform::Button& btnSaveSymbol;

    bool NoResize = false;     // set while DrawProfile shows the form
    bool initialised = false;  // SetProfileData has run
    ProfileDef* pProfile = nullptr;
    double* pThickness = nullptr;
    char* pSymPath = nullptr;  // 256 bytes
    std::vector<tProfileArray>* pProfileArrays = nullptr;
    uintptr_t dchandle = 0;
    // The shell's note that the polyline warning of this profile was already given.
    bool plnWarningGiven = false;

    void SetProfileData(ProfileDef* pPfl, double* pThick, char* pSymbolPath, std::vector<tProfileArray>* pPflArrays,
                        uintptr_t dchndl);
    // Redraws the picture; true when at least one outline segment was drawn.
    bool DrawProfile();
    void chChange();
    void btnSaveSymbolClick();

private:
    bool settingBoxes_ = false;  // DrawProfile is setting the boxes from mods
};

// The preview's own mirror and turn of an outline point.
point TransformPoint(point p, uint8_t mods);
// The text of the size of a circle, polygon or rectangle item; empty for other kinds.
std::string SizeCaption(const tProfile& item);
