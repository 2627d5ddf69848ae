// Parametric profile outlines (circle, regular polygon, rectangle), whole or as a half,
// centred on the origin, with an inner wall when a shell thickness is given.
#pragma once

#include "geometry/common_types.h"

// shell: |thickness| > 1e-12 adds the wall at that thickness inside the outline.
tProfileArray CircleOutline(const tProfile& item, bool shell, double thickness, int divisions, bool equal);
tProfileArray PolygonOutline(const tProfile& item, bool shell, double thickness);
tProfileArray RectangleOutline(const tProfile& item, bool shell, double thickness);
