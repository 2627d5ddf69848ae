// Profile menus: entity, group and area picks, reference point, symbol file, parameter
// profiles and the previous profile.
#include "shell/profile_menus.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "geometry/process_profile.h"
#include "host/dcal.h"
#include "settings/saved_vars.h"
#include "shell/dialog_calls.h"
#include "shell/macro_state.h"
#include "shell/menu_util.h"
#include "shell/option_menus.h"
#include "shell/lifecycle.h"
#include "shell/profile_steps.h"

namespace {

// Kinds that make a profile, by the way they were picked.
constexpr uint8_t entityKinds[] = {entLin, entCrc, entBez, entArc, entEll, entBsp, entPly, entPln};
// Wider than entityKinds: an entLn3 is not found by a single pick, but is taken when it belongs to
// the group of a picked entity.
constexpr uint8_t groupKinds[] = {entLin, entCrc, entBez, entArc, entEll, entLn3, entBsp, entPly, 18, entPln};
constexpr uint8_t areaKinds[] = {entLin, entCrc, entBez, entArc, entEll, entLn3, entBsp, entPly, entPln};

// Taking the array by reference keeps its length in the type, so lists of different lengths share
// one test. A plain pointer would leave std::begin and std::end without an extent.
template <size_t N>
bool kindIn(uint8_t kind, const uint8_t (&kinds)[N]) {
    return std::find(std::begin(kinds), std::end(kinds), kind) != std::end(kinds);
}

// The item keeps the entity's address, not a copy of its data, and the entity is highlighted as it
// is added. UnhighlightProfile later goes through the same addresses to undo this.
void addEntityItem(const lgl_addr& addr) {
    tProfile item{};
    item.ProfileType = p_entity;
    item.adr = addr;
    ms().profile.profiles->push_back(item);
    HighlightAt(addr, true);
}

// Needs a non-empty previous profile, since front() is undefined on an empty list; the menu checks
// HasItems before calling. The first item is enough to choose the text, because symbol and
// parameter profiles are stored as a single item.
std::string prevProfileHint() {
    const std::vector<tProfile>& items = *ms().prevProfile.profiles;
    const tProfile& first = items.front();
    switch (first.ProfileType) {
    case p_symbol: return std::string("Use ") + first.name;
    case p_entity:
        return items.size() > 1 ? "Use previously selected entities" : "Use previously selected entity";
    case p_circle: return distanceText(first.radius) + " radius circle";
    case p_polygon:
        return distanceText(first.plyradius) + " radius polygon with " + std::to_string(first.numsides);
    case p_rectangle:
        return distanceText(first.width) + " x " + distanceText(first.height) + " rectangle";
    }
    return "";
}

// Collects the picked entity or its group as the new profile and moves on to the reference point.
// Until that point is given, the former profile exists only in the backup.
void pickEntityOrGroup(const point& p) {
    MacroState& s = ms();
    mode_type mode{};
    mode_init(mode);
    // The kinds go into the search mode itself, so unsuitable entities nearby are passed over.
    // pickPath works the other way round, judging the kind after the search.
    for (uint8_t k : entityKinds) mode_enttype(mode, k);
    entity found{};
    if (!ent_near(found, p, mode)) {
        error("No suitable entity found within miss distance");
        beep();
        return;
    }
    // Called only after a hit, so a pick that misses leaves the current profile and its list
    // untouched.
    StartProfilePick();
    if (s.profileSelMode == 1) {
        addEntityItem(found.addr);
    } else {
        mode_type group{};
        mode_init(group);
        mode_group(group, found);
        lgl_addr addr{};
        for (bool more = ent_first(group, addr); more; more = ent_next(group, addr)) {
            entity member{};
            // Unlike pickPath, the picked entity is not added separately; the items come from the
            // group scan alone, in its order.
            if (ent_get(member, addr) && kindIn(member.enttype, groupKinds)) addEntityItem(addr);
        }
    }
    s.state = stProfileRef;
}

// Both ways out, a cancelled choice and an unreadable or empty symbol, return before anything of
// the profile is changed.
void chooseSymbolFile() {
    MacroState& s = ms();
    std::optional<std::string> chosen = ChooseSymbol(s.symbolFolder);
    if (!chosen) return;
    // A file that cannot be read, or holds nothing to sweep, is reported; the profile stays.
    sym_type sym{};
    if (sym_read(chosen->c_str(), chosen->c_str(), sym) != 0 || sym.num < 1) {
        error("Symbol file could not be read: " + *chosen);
        beep();
        return;
    }
    // Must come before the push: RetireProfile copies the current list to the previous profile and
    // then empties it, so an item pushed earlier would land in the previous profile and vanish
    // from this one.
    RetireProfile();
    tProfile item{};
    item.ProfileType = p_symbol;
    // At most size minus one characters are copied into a zeroed item, so the last byte stays zero
    // and the name is terminated.
    std::strncpy(item.name, chosen->c_str(), sizeof item.name - 1);
    s.profile.profiles->push_back(item);
    s.profile.refPoint = point{0, 0, 0};
    s.profile.mods = 0;
    // A symbol takes the origin as its reference point, so the reference point step is skipped.
    s.state = stPathMenu;
    RefreshPreview();
    size_t sep = chosen->find_last_of("/\\");
    // The separator is kept: for "lib/tee.sym" it is found at index 3 and the first four
    // characters, "lib/", remain. A bare file name gives an empty folder.
    std::string folder = sep == std::string::npos ? std::string() : chosen->substr(0, sep + 1);
    std::strncpy(s.symbolFolder, folder.c_str(), sizeof s.symbolFolder - 1);
    // Set by hand because strncpy writes no terminator when the text fills the space, and this
    // buffer, unlike the new item above, is not zeroed first.
    s.symbolFolder[sizeof s.symbolFolder - 1] = 0;
    saveStrVar("vqQelSymPath", s.symbolFolder, true);
}

// The preset points into the current list, so it is valid only until RetireProfile empties that
// list. The dialog's result is a separate value and is pushed afterwards.
void parameterProfile() {
    MacroState& s = ms();
    const tProfile* preset = nullptr;
    // The test goes by the order of the ProfileType values: whatever ranks at or above p_circle is
    // offered as the preset. Keep this in mind when adding a type.
    if (HasItems(s.profile) && s.profile.profiles->front().ProfileType >= p_circle)
        preset = &s.profile.profiles->front();
    std::optional<tProfile> item = RunParameterProfile(preset);
    if (item) {
        RetireProfile();
        s.profile.mods = 0;
        s.profile.profiles->push_back(*item);
        s.state = stPathMenu;
    }
    // Runs after a cancelled dialog too, then rebuilding the preview from the unchanged profile.
    RefreshPreview();
}

// Swaps the two whole definitions, list pointers included, so choosing it again brings the first
// profile back. The caller has checked that the previous one has items; the current one may be
// empty and then becomes an empty previous profile.
void previousProfile() {
    MacroState& s = ms();
    std::swap(s.profile, s.prevProfile);
    s.state = stPathMenu;
    AskKeepSettings();
    if (s.profileFormExists) {
        SetPlnWarningGiven(true);
        RefreshPreview();
    }
}

// The reference point is set: the profile is complete.
void profileComplete(const point& ref) {
    MacroState& s = ms();
    // The current list already holds the new picks, so the profile to remember has to come from
    // the backup. This must happen before the path menu is displayed, which frees it.
    RetireBackup();
    s.state = stPathMenu;
    AskKeepSettings();
    UnhighlightProfile();
    s.profile.refPoint = ref;
    s.profile.mods = 0;
    if (s.profileFormExists) {
        SetPlnWarningGiven(false);
        RefreshPreview();
    }
}

}  // namespace

void ProfileMenuDisplay(int32_t& result) {
    MacroState& s = ms();
    FreeBackup();
    title("Section Profile");
    menuBegin();
    labelOnOff(fSlot(1), "Entity", s.profileSelMode == 1,
               "Select entity to define cross section profile of the extrusion");
    labelOnOff(fSlot(2), "Group", s.profileSelMode == 0,
               "Select group to define cross section profile of the extrusion");
    labelOnOff(fSlot(3), "Area", s.profileSelMode == 2,
               "Select first corner of area to define cross section profile of the extrusion");
    labelOnOff(fSlot(6), "Layer Search", GetLyrSearch());
    label(fSlot(8), "Symbol File", "Choose a symbol file to define cross section profile of the extrusion");
    label(fSlot(9), "Circle/Plygn", "Define a circle or simple polygon by parameters");
    if (HasItems(s.prevProfile)) label(fSlot(0), "Prev Profile", prevProfileHint());
    StartRotationLabel();
    label(sSlot(8), "Advanced", "Show Advanced Options (Pfl Divisions = " + std::to_string(s.pflDivs) + ")");
    label(sSlot(9), "Help/About");
    // ProfileMenuInput makes the same HasItems test for this key; change both together, or the
    // label will promise something the key does not do.
    if (HasItems(s.profile))
        label(sSlot(0), "Cancel", "Return to path menu without changing profile");
    else
        label(sSlot(0), "Exit");
    menuEnd();
    prompt("Select Profile to be qelvaned");
    getpoint(s.input, result);
}

// Points go to the area or to the entity pick and return early. Keys run through the chain below,
// where only an unknown one beeps.
void ProfileMenuInput() {
    MacroState& s = ms();
    if (!inputIsKey()) {
        error("");  // a new pick: an earlier pick's error is over
        point p = inputPointValue();
        if (s.profileSelMode == 2) {
            s.areaCorner = p;
            s.state = stProfileArea;
        } else {
            pickEntityOrGroup(p);
        }
        return;
    }
    int32_t key = inputKeyCode();
    if (key == fKey(1)) s.profileSelMode = 1;
    else if (key == fKey(2)) s.profileSelMode = 0;
    else if (key == fKey(3)) s.profileSelMode = 2;
    else if (key == fKey(6)) SetLyrSearch(!GetLyrSearch());
    else if (key == fKey(8)) chooseSymbolFile();
    else if (key == fKey(9)) parameterProfile();
    else if (key == fKey(0)) { if (HasItems(s.prevProfile)) previousProfile(); }
    else if (key == sKey(6)) s.state = stStartRotProfile;
    else if (key == sKey(8)) AdvancedOptions();
    else if (key == sKey(9)) HelpAndAbout();
    else if (key == sKey(0)) {
        if (HasItems(s.profile)) {
            s.state = stPathMenu;
        } else {
            Finish();
            s.state = stDone;
        }
    } else beep();
    // Reached after every key, not just the three mode keys, so the mode branches need no save of
    // their own.
    saveIntVar("vqQelProfSel", s.profileSelMode, true);
}

void ProfileAreaDisplay(int32_t& result) { AreaCornerDisplay("Select 2nd corner of profile area", result); }

// Uses the list itself as the test of success: it is emptied, filled from the area, and then
// checked for items.
void ProfileAreaInput() {
    MacroState& s = ms();
    if (inputIsKey()) {
        if (inputKeyCode() == sKey(0)) s.state = stProfileMenu;
        else beep();
        return;
    }
    point p = inputPointValue();
    // Backs up before emptying, which is what lets the empty case below bring the old profile
    // back.
    StartProfilePick();
    for (const entity& ent : EntitiesInArea(s.areaCorner, p))
        if (kindIn(ent.enttype, areaKinds)) addEntityItem(ent.addr);
    if (HasItems(s.profile)) {
        s.state = stProfileRef;
    } else {
        // The state stays stProfileArea, so another second corner can be tried; that attempt backs
        // up the restored profile again.
        RestoreProfile();
        error("No suitable entities found inside defined area");
        stopBeep();
    }
}

void ProfileRefDisplay(int32_t& result) {
    menuBegin();
    label(fSlot(0), "Middle", "Set Reference Point to middle of the bounding rectangle");
    label(sSlot(0), "Cancel", "Cancel Section Profile Definition");
    menuEnd();
    prompt("Select Reference Point for Profile");
    getpoint(ms().input, result);
}

// The pick ends here in one of two ways: a reference point completes it, or sKey(0) takes the
// backup back. Other input beeps and leaves the picks waiting.
void ProfileRefInput() {
    MacroState& s = ms();
    if (inputIsKey()) {
        int32_t key = inputKeyCode();
        if (key == fKey(0)) {
            profileComplete(MiddleReferencePoint(s.profile));
        } else if (key == sKey(0)) {
            // Restored here, while the backup still exists: the profile menu frees it as soon as
            // it is displayed.
            RestoreProfile();
            s.state = stProfileMenu;
        } else {
            beep();
        }
        return;
    }
    // Input that is not a key need not be a point either, so the kind is checked before the point
    // is read.
    if (inputResultKind(s.input) != resPoint) {
        beep();
        return;
    }
    profileComplete(inputPointValue());
}
