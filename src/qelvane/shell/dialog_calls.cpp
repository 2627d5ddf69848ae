// The shell's calls into the macro's windows. Windows that do not exist yet in this build
// are marked TODO below; each such call does nothing that pretends the window ran.
#include "shell/dialog_calls.h"

#include <exception>

#include "dialogs/poly_param.h"
#include "dialogs/profile.h"
#include "dialogs/save_symbol.h"
#include "host/dcal.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "settings/settings_file.h"
#include "shell/macro_state.h"

// TODO(dialogs): include these directly once they are all in the tree.
#if __has_include("dialogs/confirm_parameters.h")
#include "dialogs/confirm_parameters.h"
#define QELVANE_HAS_CONFIRM 1
#endif
#if __has_include("dialogs/advanced_options.h")
#include "dialogs/advanced_options.h"
#define QELVANE_HAS_ADVANCED 1
#endif
#if __has_include("dialogs/about.h")
#include "dialogs/about.h"
#define QELVANE_HAS_ABOUT 1
#endif

namespace {

// Stacking of one preview window by its window mode: 0 on top, 1 topmost, 2 non-topmost.
void stack(platform::Form& form, uint8_t mode) {
    if (!form.visible()) return;
    platform::StackOp op;
    if (mode == 0) op.order = platform::WindowOrder::Top;
    else if (mode == 1) op.order = platform::WindowOrder::TopMost;
    else if (mode == 2) op.order = platform::WindowOrder::NoTopMost;
    else return;
    form.setWindowPos(op);
}

}  // namespace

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
        StoreFormPosition(*s.profileForm);
        try {
            delete s.profileForm;
        } catch (const std::exception&) {
            // a failure while freeing the preview must not stop the finish step
        }
    }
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

void ShowEnlargementWindow() {
    MacroState& s = ms();
    if (s.enlWindowMode == 3 || s.profile.profiles == nullptr) return;
    // TODO(dialogs): create TfmEnlargeProfile on first use with SetEnlargePfl(&enlProfileAdr,
    // &enlRepeat, &enlRepeatDis, &s, &enlDivs, &enlEqualDivs, &enlReversed, &enlAxes),
    // set enlFormExists, DrawProfile and Show.
}

void HideEnlargementWindow() {
    // TODO(dialogs): hide TfmEnlargeProfile when it exists.
}

void RedrawEnlargementWindow() {
    // TODO(dialogs): TfmEnlargeProfile::DrawProfile when it exists.
}

void FreeEnlargementWindow() {
    MacroState& s = ms();
    // TODO(dialogs): store the form position and free TfmEnlargeProfile.
    s.enlForm = nullptr;
    s.enlFormExists = false;
}

void StackPreviewWindows() {
    MacroState& s = ms();
    if (s.profileFormExists && s.profileForm != nullptr) stack(*s.profileForm, s.pflWindowMode);
    // TODO(dialogs): the enlargement window by enlWindowMode once TfmEnlargeProfile exists.
}

bool RunConfirm() {
#ifdef QELVANE_HAS_CONFIRM
    return RunConfirmDialog();
#else
    // TODO(dialogs): RunConfirmDialog(). Without the dialog the run is abandoned, as a
    // Cancel would; nothing is created.
    return false;
#endif
}

std::optional<tProfile> RunParameterProfile(const tProfile* preset) { return RunPolyParamDialog(preset); }

void RunAdvanced() {
#ifdef QELVANE_HAS_ADVANCED
    RunAdvancedOptions();
#else
    // TODO(dialogs): RunAdvancedOptions().
#endif
}

void RunHelpAbout() {
#ifdef QELVANE_HAS_ABOUT
    RunAbout();
#else
    // TODO(dialogs): RunAbout().
#endif
}

std::optional<std::string> ChooseSymbol(const std::string& initialFolder) {
    std::string name;
    if (!ChooseSymbolFile(name, initialFolder, ms().hostWindow, true)) return std::nullopt;
    return name;
}
