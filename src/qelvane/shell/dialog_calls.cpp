// The shell's calls into the macro's windows.
#include "shell/dialog_calls.h"

#include <exception>

#include "dialogs/about.h"
#include "dialogs/advanced_options.h"
#include "dialogs/confirm_parameters.h"
#include "dialogs/enlargement.h"
#include "dialogs/poly_param.h"
#include "dialogs/preview_windows.h"
#include "dialogs/profile.h"
#include "dialogs/save_symbol.h"
#include "platform/form.h"
#include "settings/settings_file.h"
#include "shell/macro_state.h"

// Passes the shell's requests on to the preview windows and dialogs, finding the windows and their
// flags in the current MacroState. Redrawing or hiding a preview needs both its exists flag and
// its pointer, so such a call does nothing until both are set. The profile form is given pointers
// to the state's own profile and thickness, so that state must stay in place while the form uses
// them.
bool CreateProfilePreview() {
    MacroState& s = ms();
    auto* form = new TFmProfile();
    form->SetProfileData(&s.profile, &s.shellThickness, s.symbolFolder, s.profileArrays, s.hostWindow);
    s.profileForm = form;
    return true;
}

void FreeProfilePreview() {
    MacroState& s = ms();
    if (s.profileForm != nullptr) {
        // The position is read from the live window, so it is stored before the delete.
        StoreFormPosition(*s.profileForm);
        try {
            delete s.profileForm;
        } catch (const std::exception&) {
            // a failure while freeing the preview must not stop the finish step
        }
    }
    // Cleared even when there was no window, so a repeated call finds nothing to free and later
    // redraws are skipped.
    s.profileForm = nullptr;
    s.profileFormExists = false;
}

void RedrawProfilePreview() {
    MacroState& s = ms();
    if (s.profileFormExists && s.profileForm != nullptr) s.profileForm->DrawProfile();
}

void SetPlnWarningGiven(bool given) {
    MacroState& s = ms();
    if (s.profileFormExists && s.profileForm != nullptr) s.profileForm->plnWarningGiven = given;
}

void ShowEnlargementWindow() { ShowEnlargementForm(); }

void HideEnlargementWindow() {
    MacroState& s = ms();
    if (s.enlFormExists && s.enlForm != nullptr) s.enlForm->hide();
}

void RedrawEnlargementWindow() {
    MacroState& s = ms();
    if (s.enlFormExists && s.enlForm != nullptr) s.enlForm->DrawProfile();
}

void FreeEnlargementWindow() { FreeEnlargementForm(); }

void StackPreviewWindows() { ApplyWindowModes(); }

bool RunConfirm() { return RunConfirmDialog(); }

std::optional<tProfile> RunParameterProfile(const tProfile* preset) { return RunPolyParamDialog(preset); }

void RunAdvanced() { RunAdvancedOptions(); }

void RunHelpAbout() { RunAbout(); }

// Turns the chooser's success flag and output string into one optional, so a cancelled choice
// cannot be mistaken for a name.
std::optional<std::string> ChooseSymbol(const std::string& initialFolder) {
    std::string name;
    if (!ChooseSymbolFile(name, initialFolder, ms().hostWindow, true)) return std::nullopt;
    return name;
}
