// The two modeless preview windows as MacroState owns them: their stacking by window mode,
// the showing of the enlargement window, redraws after a change and freeing at finish.
#pragma once

// Window step: each existing, visible preview window is restacked by its mode (0 on top,
// 1 topmost, 2 not topmost) without moving or activating it.
void ApplyWindowModes();
// Outlines rebuilt from the profile and the preview redrawn, when the preview exists.
void RebuildProfilePreview();
// The enlargement window created on first use (unless its mode is 3 or there is no
// profile list), handed the settings, drawn and shown.
void ShowEnlargementForm();
// Stores the window's position, destroys it and clears its flag.
void FreeEnlargementForm();
void FreeProfileForm();
