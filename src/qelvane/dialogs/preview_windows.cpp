// Preview windows owned by MacroState: stacking, showing, redraws and freeing.
#include "dialogs/preview_windows.h"

#include "dialogs/enlargement.h"
#include "dialogs/profile.h"
#include "geometry/process_profile.h"
#include "settings/settings_file.h"
#include "shell/macro_state.h"

namespace {

// Stacks, redraws, shows and frees the two preview windows that MacroState points to. Each window
// has a pointer and an exists flag: stacking and redrawing need both set, and freeing clears both
// so a later call finds no window. A hidden window or a mode above 2 leaves the stacking alone,
// which also keeps the index into orders within 0 to 2.
void restack(platform::Form& f, uint8_t mode) {
    if (!f.visible() || mode > 2) return;
    static constexpr platform::WindowOrder orders[] = {platform::WindowOrder::Top, platform::WindowOrder::TopMost,
                                                       platform::WindowOrder::NoTopMost};
    platform::StackOp op;
    op.order = orders[mode];
    f.setWindowPos(op);
}

}  // namespace

void ApplyWindowModes() {
    MacroState& s = ms();
    if (s.profileFormExists && s.profileForm) restack(*s.profileForm, s.pflWindowMode);
    if (s.enlFormExists && s.enlForm) restack(*s.enlForm, s.enlWindowMode);
}

void RebuildProfilePreview() {
    MacroState& s = ms();
    if (!s.profileFormExists || s.profileForm == nullptr) return;
    BuildProfileOutlines(false);
    s.profileForm->DrawProfile();
}

void ShowEnlargementForm() {
    MacroState& s = ms();
    if (s.enlWindowMode == 3 || s.profile.profiles == nullptr) return;
    if (!s.enlFormExists || s.enlForm == nullptr) {
        s.enlForm = new TfmEnlargeProfile();
        // The settings go in as addresses of MacroState fields, at creation; a window that already
        // exists goes straight to the redraw.
        s.enlForm->SetEnlargePfl(&s.enlProfileAdr, &s.enlRepeat, &s.enlRepeatDis, &s.state, &s.enlDivs,
                                 &s.enlEqualDivs, &s.enlReversed, &s.enlAxes);
        s.enlFormExists = true;
    }
    s.enlForm->DrawProfile();
    s.enlForm->show();
}

void FreeEnlargementForm() {
    MacroState& s = ms();
    if (s.enlForm != nullptr) {
        // The position comes from the live form, so it has to be stored before the delete.
        StoreFormPosition(*s.enlForm);
        delete s.enlForm;
    }
    s.enlForm = nullptr;
    s.enlFormExists = false;
}

void FreeProfileForm() {
    MacroState& s = ms();
    if (s.profileForm != nullptr) {
        StoreFormPosition(*s.profileForm);
        delete s.profileForm;
    }
    s.profileForm = nullptr;
    s.profileFormExists = false;
}
