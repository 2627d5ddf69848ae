// The enlargement menus: start and end factors, the enlarged axes, and the enlargement
// profile polyline with its reference (marked by the vqQelEnlProf entity attribute).
#pragma once

#include <cstdint>

// Deletes vqQelEnlProf from the enlargement profile entity when it carries it; true if so.
bool DeleteEnlargementAttribute();
// Deletes the attribute (when present) and forgets the enlargement profile.
void DropEnlargementProfile();

void EnlMenuDisplay(int32_t& result);
void EnlMenuInput();
// stEnlStart, stEnlEnd and stEnlBoth.
void EnlFactorDisplay(int32_t& result);
void EnlFactorInput();
void EnlProfilePickDisplay(int32_t& result);
void EnlProfilePickInput();
void EnlProfileRefDisplay(int32_t& result);
void EnlProfileRefInput();
