// The profile menus: the section profile menu, the second corner of a profile area and the
// reference point of a picked profile.
#pragma once

#include <cstdint>

void ProfileMenuDisplay(int32_t& result);
void ProfileMenuInput();
void ProfileAreaDisplay(int32_t& result);
void ProfileAreaInput();
void ProfileRefDisplay(int32_t& result);
void ProfileRefInput();
