// The previous profile: the definition the last session saved in the drawing, offered
// again at start-up when it still holds.
#pragma once

// Refills the list of prevProfile from the drawing. It stays empty when no definition
// was saved, when an entity profile lost entities or its reference point, when the symbol
// file is gone, and when parameters are impossible (no positive size, a polygon without
// 3..20 sides, a portion outside the known ones). Only entity profiles set refPoint.
void LoadPreviousProfile();
