// The start-up load: every saved variable into MacroState, with the Z profile and the
// enlargement profile found again in the drawing.
#pragma once

// Loads every setting in its order with its default, then checks: profile divisions in
// 6..128 (else the host's circle divisions), pick modes in 0..2 (else 1), a twist with no
// count or length becomes no twist.
void LoadSettings();

// Finds the polyline marked with vqQelEnlProf and takes it as the enlargement profile when
// it still passes the enlargement-line check and its mark is a positive real (a mark of
// another kind or not above 0 is removed); enlRepeatDis comes with it. Otherwise the
// enlargement profile is nil.
void RestoreEnlargementProfile();
