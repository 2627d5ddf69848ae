// The shell's calls into the macro's windows. Windows that do not exist yet in this build
// are marked TODO below; each such call does nothing that pretends the window ran.
#include "shell/dialog_calls.h"

#include "host/dcal.h"
#include "platform/dialogs.h"
#include "shell/macro_state.h"

bool CreateProfilePreview() {
    // TODO(dialogs): create TFmProfile hidden, SetProfileData(&profile, &shellThickness,
    // symbolFolder, profileArrays, hostWindow). Until it exists there is no preview.
    return false;
}

void FreeProfilePreview() {
    MacroState& s = ms();
    // TODO(dialogs): store the form position and free TFmProfile (errors swallowed).
    s.profileForm = nullptr;
    s.profileFormExists = false;
}

void RedrawProfilePreview() {
    // TODO(dialogs): TFmProfile::DrawProfile.
}

void SetPlnWarningGiven(bool given) {
    (void)given;  // TODO(dialogs): TFmProfile::plnWarningGiven.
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
    // TODO(dialogs): SetWindowPos of the visible preview windows by pflWindowMode and
    // enlWindowMode (0 on top, 1 topmost, 2 non-topmost). No window exists yet.
}

bool RunConfirm() {
    // TODO(dialogs): RunConfirmDialog(). Without the dialog the run is abandoned, as a
    // Cancel would; nothing is created.
    return false;
}

std::optional<tProfile> RunParameterProfile(const tProfile* preset) {
    (void)preset;
    // TODO(dialogs): the profile parameters dialog. Without it nothing changes, as a Cancel.
    return std::nullopt;
}

void RunAdvanced() {
    // TODO(dialogs): RunAdvancedOptions().
}

void RunHelpAbout() {
    // TODO(dialogs): RunAbout().
}

std::optional<std::string> ChooseSymbol(const std::string& initialFolder) {
    // The platform's file chooser with the symbol file chooser's title, filter and extension.
    platform::FileRequest request;
    request.title = "Select Symbol File";
    request.filter = "DataCAD Symbol Files|*.dsf";
    request.initialDir = initialFolder;
    request.defaultExt = "dsf";
    request.mustExist = true;
    std::optional<std::string> path = platform::OpenFileDialog(request);
    if (path && path->size() >= 4 && path->compare(path->size() - 4, 4, ".dsf") == 0)
        path->resize(path->size() - 4);
    if (path && path->size() > 255) path->resize(255);
    return path;
}
