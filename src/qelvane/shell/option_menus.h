// The option menus: Z options and the base-plus distance, thickness, twist with its entries,
// start rotation, and the advanced options and help actions the other menus share.
#pragma once

#include <cstdint>

// S6 "Start Rot" of the profile and twist menus.
void StartRotationLabel();
void AdvancedOptions();
void HelpAndAbout();

void ZMenuDisplay(int32_t& result);
void ZMenuInput();
void BasePlusDisplay(int32_t& result);
void BasePlusInput();
void ThicknessDisplay(int32_t& result);
void ThicknessInput();
void TwistMenuDisplay(int32_t& result);
void TwistMenuInput();
void NumTwistsDisplay(int32_t& result);
void NumTwistsInput();
void TwistDisDisplay(int32_t& result);
void TwistDisInput();
void TwistDivsDisplay(int32_t& result);
void TwistDivsInput();
// stStartRotProfile and stStartRotTwist.
void StartRotationDisplay(int32_t& result);
void StartRotationInput();
