// Backup, retire, restore, highlight, preview refresh and keep-settings questions.
#include "shell/profile_steps.h"

#include "geometry/extents.h"
#include "geometry/process_profile.h"
#include "host/dcal.h"
#include "platform/dialogs.h"
#include "settings/saved_vars.h"
#include "shell/dialog_calls.h"
#include "shell/enlargement_menus.h"
#include "shell/macro_state.h"

bool HasItems(const ProfileDef& def) { return def.profiles != nullptr && !def.profiles->empty(); }

// Safe to repeat: a later call reuses the existing list and overwrites it, so only the latest
// state can be restored. The items are copied, so emptying the current list does not touch the
// backup.
void BackupProfile() {
    MacroState& s = ms();
    if (s.profile.profiles == nullptr) return;
    if (!s.backupCreated) {
        // The flag says that no list is in use, so whatever the pointer holds is released before
        // it is replaced; deleting null does nothing.
        delete s.backupProfile.profiles;
        s.backupProfile.profiles = new std::vector<tProfile>();
        s.backupCreated = true;
    }
    s.backupProfile.refPoint = s.profile.refPoint;
    s.backupProfile.mods = s.profile.mods;
    *s.backupProfile.profiles = *s.profile.profiles;
}

namespace {
// prevProfile takes the whole definition, so "Prev Profile" brings it back where it was.
void makePrevious(const ProfileDef& def) {
    MacroState& s = ms();
    // An empty definition must not push out a usable previous profile. What follows copies the
    // items and not the pointer, so each definition goes on owning its own list.
    if (!HasItems(def) || s.prevProfile.profiles == nullptr) return;
    *s.prevProfile.profiles = *def.profiles;
    s.prevProfile.refPoint = def.refPoint;
    s.prevProfile.mods = def.mods;
}
}  // namespace

void RetireProfile() {
    MacroState& s = ms();
    if (s.profile.profiles == nullptr) return;
    // The copy has to precede the clear, or there would be nothing left to remember.
    makePrevious(s.profile);
    s.profile.profiles->clear();
}

void StartProfilePick() {
    MacroState& s = ms();
    BackupProfile();
    if (s.profile.profiles != nullptr) s.profile.profiles->clear();
}

void RetireBackup() {
    if (ms().backupCreated) makePrevious(ms().backupProfile);
}

void UnhighlightProfile() {
    MacroState& s = ms();
    if (s.profile.profiles == nullptr) return;
    for (const tProfile& item : *s.profile.profiles)
        if (item.ProfileType == p_entity) HighlightAt(item.adr, false);
}

void RestoreProfile() {
    MacroState& s = ms();
    // Done first because the list still names the cancelled picks. Once the backup is copied over
    // it, their addresses are gone and they would stay highlighted.
    UnhighlightProfile();
    if (s.backupCreated && s.profile.profiles != nullptr) {
        s.profile.refPoint = s.backupProfile.refPoint;
        s.profile.mods = s.backupProfile.mods;
        *s.profile.profiles = *s.backupProfile.profiles;
    }
}

void FreeBackup() {
    MacroState& s = ms();
    if (!s.backupCreated) return;
    delete s.backupProfile.profiles;
    // Pointer and flag are reset together, so a repeated call returns early and the next
    // BackupProfile makes a new list.
    s.backupProfile.profiles = nullptr;
    s.backupCreated = false;
}

void HighlightAt(const lgl_addr& addr, bool on) {
    entity ent{};
    if (isnil(addr) || !ent_get(ent, addr)) return;
    HighlightEntity(ent, on ? 8 : 0, 3);
}

void RefreshPreview() {
    if (!ms().profileFormExists) return;
    BuildProfileOutlines(false);
    RedrawProfilePreview();
}

// The two questions are independent, and each is asked only when its setting differs from the
// default. With no enlargement profile, both factors at 1 and twistType 0, nothing is asked.
void AskKeepSettings() {
    MacroState& s = ms();
    if (!isnil(s.enlProfileAdr) || s.enlStart != 1.0 || s.enlEnd != 1.0) {
        platform::ModalResult keep =
            platform::MessageDlg("Do you wish to keep previously specified enlargement settings?",
                                 platform::MsgType::Confirmation, platform::mbYes | platform::mbNo);
        if (keep == platform::ModalResult::Yes) {
            // Keeping plain start and end factors needs no window; it is shown only when an
            // enlargement profile is set.
            if (!isnil(s.enlProfileAdr)) ShowEnlargementWindow();
        } else {
            s.enlStart = 1;
            s.enlEnd = 1;
            saveRealVar("vqQelEnlStrt", s.enlStart, false);
            saveRealVar("vqQelEnlEnd", s.enlEnd, false);
            if (DeleteEnlargementAttribute()) HideEnlargementWindow();
            setnil(s.enlProfileAdr);
        }
    }
    if (s.twistType != 0) {
        platform::ModalResult keep =
            platform::MessageDlg("Do you wish to keep previously specified twist settings?",
                                 platform::MsgType::Confirmation, platform::mbYes | platform::mbNo);
        // Any answer other than Yes drops the twist. Only twistType is reset; the start rotation
        // is kept.
        if (keep != platform::ModalResult::Yes) {
            s.twistType = 0;
            saveIntVar("vqQelTwistTy", s.twistType, true);
        }
    }
}
