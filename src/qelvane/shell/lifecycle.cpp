// Start-up and finish steps of the macro.
#include "shell/lifecycle.h"

#include "host/dcal.h"
#include "platform/dialogs.h"
#include "settings/saved_vars.h"
#include "settings/settings_file.h"
#include "shell/dialog_calls.h"
#include "shell/macro_state.h"
#include "shell/menu_util.h"
#include "shell/profile_steps.h"

namespace {
template <typename T>
void create(T*& list) {
    if (list == nullptr) list = new T();
}
template <typename T>
void release(T*& list) {
    delete list;
    list = nullptr;
}
}  // namespace

bool StartUp() {
    MacroState& s = ms();
    s.state = stProfileMenu;
    if (!OpenSettingsStore("Qelvane")) return false;
    wrterr(versionTitle, 1);
    s.hostWindow = platform::GetForegroundWindow();
    LoadSettings();
    s.listsCreated = true;
    create(s.profile.profiles);
    create(s.prevProfile.profiles);
    create(s.pathEntities);
    create(s.profileArrays);
    create(s.tracePicks);
    create(s.tracePnts);
    s.profileArraysCreated = true;
    if (!s.profileFormExists) s.profileFormExists = s.pflWindowMode != 3 && CreateProfilePreview();
    LoadPreviousProfile();
    return true;
}

void Finish() {
    MacroState& s = ms();
    if (!s.listsCreated) return;
    // Finished while a pick waits for its reference point: the picked entities never became
    // the profile, so the one from before the pick is what is kept.
    if (s.state == stProfileRef) RestoreProfile();
    if (HasItems(s.profile)) SaveProfileDefinition();
    saveBoolVar("vqQelShwOptn", s.showConfirm, false);
    saveBoolVar("vqQelEnlRpt", s.enlRepeat, true);
    release(s.profile.profiles);
    release(s.prevProfile.profiles);
    release(s.pathEntities);
    release(s.tracePicks);
    release(s.tracePnts);
    if (s.profileFormExists) FreeProfilePreview();
    if (s.enlFormExists) FreeEnlargementWindow();
    if (s.profileArraysCreated) release(s.profileArrays);
    s.profileArraysCreated = false;
    FreeBackup();
    s.listsCreated = false;
}
