// The shell's calls into the macro's own windows: the profile and enlargement preview
// windows, the modal dialogs and the symbol file chooser. Kept in one place so the menus
// do not depend on how each window is built.
#pragma once

#include <optional>
#include <string>

#include "geometry/common_types.h"

// Profile preview window (start-up and finish steps, refresh of the preview).
bool CreateProfilePreview();        // created hidden with the profile data; false if none
void FreeProfilePreview();          // stores its position and frees it
void RedrawProfilePreview();
void SetPlnWarningGiven(bool given);

// Enlargement profile window.
void ShowEnlargementWindow();       // creates it on first use, redraws and shows it
void HideEnlargementWindow();
void RedrawEnlargementWindow();
void FreeEnlargementWindow();       // stores its position and frees it

// Window step: stacking order of the visible preview windows by their window modes.
void StackPreviewWindows();

// Modal dialogs. Each is created, shown and freed within the call.
bool RunConfirm();                  // true on OK
// The profile parameters dialog, preset from preset when it is a parameter item;
// the new item on OK.
std::optional<tProfile> RunParameterProfile(const tProfile* preset);
void RunAdvanced();
void RunHelpAbout();
// The symbol file chooser: the chosen path without ".dsf", or nothing when cancelled.
std::optional<std::string> ChooseSymbol(const std::string& initialFolder);
