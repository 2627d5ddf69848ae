// Path menu: path picks by entity, group or area, the options it leads to, and the run.
#include "shell/path_menus.h"

#include <algorithm>
#include <cmath>

#include "host/dcal.h"
#include "settings/saved_vars.h"
#include "shell/extrusion_run.h"
#include "shell/lifecycle.h"
#include "shell/macro_state.h"
#include "shell/menu_util.h"
#include "shell/option_menus.h"
#include "shell/profile_steps.h"

namespace {

// The one filter for paths: a single pick, the members of a picked group and the entities of an
// area all pass through this list by way of IsPathKind, so a kind added here becomes a path in all
// three modes.
constexpr uint8_t pathKinds[] = {entLin, entCrc, entBez, entArc, entEll, entTxt, entLn3, entBsp,
                                 entAr3, entPly, entCyl, entCon, entBlk, entSlb, entTrn, entPln};

// The part brings its own leading space, so the hint reads "Add a thickness to the Section
// Profile." when the value is within 1e-12 of zero, and takes the bracketed distance in the middle
// otherwise.
std::string thicknessPart(double t) {
    if (std::fabs(t) <= 1e-12) return "";
    return " (" + std::string(t < 0 ? "-" : "") + distanceText(t) + ")";
}

// Turns one picked point into the path list and runs the extrusion at once. The search mode
// carries no kind filter, so the nearest entity is found first and its kind judged afterwards;
// that is how the user gets a message about an unsuitable type instead of a more distant entity
// being taken silently.
void pickPath(const point& p) {
    MacroState& s = ms();
    mode_type mode{};
    mode_init(mode);
    entity found{};
    if (!ent_near(found, p, mode)) {
        error("The point entered is too far from an entity");
        return;
    }
    // Cleared only after a hit: a pick that finds nothing returns above and leaves the earlier
    // path list as it was.
    s.pathEntities->clear();
    if (s.pathSelMode == 1) {
        if (IsPathKind(found.enttype)) s.pathEntities->push_back(found);
        else error("Not a suitable type of entity");
    } else {
        // The picked entity goes in first, ahead of the group order. If its own kind is unsuitable
        // it is left out, but the suitable members of its group are still collected.
        if (IsPathKind(found.enttype)) s.pathEntities->push_back(found);
        mode_type group{};
        mode_init(group);
        mode_group(group, found);
        lgl_addr addr{};
        for (bool more = ent_first(group, addr); more; more = ent_next(group, addr)) {
            entity member{};
            // The group scan meets the picked entity again. It is recognised by page and offset
            // and skipped, or the same path would be in the list twice.
            if (addr.page == found.addr.page && addr.ofs == found.addr.ofs) continue;
            if (ent_get(member, addr) && IsPathKind(member.enttype)) s.pathEntities->push_back(member);
        }
    }
    RunExtrusion();
}

}  // namespace

bool IsPathKind(uint8_t kind) { return std::find(std::begin(pathKinds), std::end(pathKinds), kind) != std::end(pathKinds); }

// The flags are tested one by one and may combine, except the two slopes, where base to height
// wins if both bits are set. For example, zAtHeight with zVerticals gives "Z-Hite,verticals".
std::string ZDescription() {
    uint8_t z = ms().zFlags;
    std::string parts;
    if (z & zAtHeight) parts += "Z-Hite,";
    if (z & zAtBase) parts += "Z-Base,";
    if (z & zSlopeBaseToHeight) parts += "Hite/Base Slope,";
    else if (z & zSlopeHeightToBase) parts += "Base/Hite Slope,";
    if (z & zProfile) parts += "specified profile,";
    if (ms().zPathMode == zpFollowZ) parts += "Z of each point,";
    if (ms().zPathMode == zp3DPath) parts += "3D path,";
    if (z & zVerticals) parts += "verticals";
    // Every part but "verticals" ends in a comma, so a text that stops earlier has one too many:
    // with zAtHeight alone "Z-Hite," becomes "Z-Hite". The empty test must come first, because
    // back() on an empty string is undefined.
    if (!parts.empty() && parts.back() == ',') parts.pop_back();
    return "Currently  extruding at " + parts;
}

// Sets both outputs on every route, so the caller's initial values do not matter. An enlargement
// profile counts as a setting even when both factors are 1.
void EnlargeLabelStyle(int32_t& style, std::string& suffix) {
    MacroState& s = ms();
    bool hasProfile = !isnil(s.enlProfileAdr);
    // The exact comparison works because the reset in AskKeepSettings assigns exactly 1 to both
    // factors. A value that is merely close to 1 counts as set.
    if (s.enlStart == 1.0 && s.enlEnd == 1.0 && !hasProfile) {
        style = 2;
        suffix = "(not set)";
        return;
    }
    // With start 1, end 2, no profile and enlAxes 0, the style is 1 and the suffix shows the two
    // factors with an arrow between them. With enlAxes 1 or 2 the suffix names the axis instead
    // and no longer shows the factors.
    switch (s.enlAxes) {
    case 0:
        style = 1;
        suffix = hasProfile ? "(profile selected)"
                            : "(" + generalText(s.enlStart) + " --> " + generalText(s.enlEnd) + ")";
        break;
    case 1: style = 3; suffix = "(set for pfl X-axis only)"; break;
    case 2: style = 3; suffix = "(set for pfl Y-axis only)"; break;
    default: style = 11; suffix = "(set, but disabled in both directions)"; break;
    }
}

void PathMenuDisplay(int32_t& result) {
    MacroState& s = ms();
    // A profile pick is over once this menu is shown, so its backup is dropped. From here on
    // RestoreProfile has nothing to bring back.
    FreeBackup();
    title("Qelvane Path");
    menuBegin();
    labelOnOff(fSlot(1), "Entity", s.pathSelMode == 1, "Select entity to define extrusion path");
    labelOnOff(fSlot(2), "Group", s.pathSelMode == 0, "Select group to define extrusion paths");
    labelOnOff(fSlot(3), "Area", s.pathSelMode == 2,
               "Select first corner of area containing entities that define extrusion path");
    label(fSlot(4), "Trace", "Select points to define extrusion path");
    labelOnOff(fSlot(6), "Layer Search", GetLyrSearch());
    labelOnOff(fSlot(7), "Confirm Dlg", s.showConfirm, "Show a confirmation dialog before creating extrusion");
    label(fSlot(9), "Path Z", ZDescription());
    labelOnOff(sSlot(1), "Cap Ends", s.capEnds, "Cap Ends");
    labelOnOff(sSlot(2), "Vertical Ends", s.verticalEnds,
               "Model the ends of sloped extrusions vertically. Applicable to 2D paths only");
    int32_t style = 0;
    std::string suffix;
    EnlargeLabelStyle(style, suffix);
    labelStyled(sSlot(3), "Enlarge", style, "Specify enlargement applied to section pfl along sweep path " + suffix);
    // A start rotation alone is enough to light the label; no twist type need be chosen.
    labelOnOff(sSlot(4), "Twist", differs(s.startRotation, 0) || s.twistType != 0,
               "Specify Twist/Rotation to be applied to the Section Profile");
    labelOnOff(sSlot(5), "Thickness", std::fabs(s.shellThickness) > 1e-12,
               "Add a thickness" + thicknessPart(s.shellThickness) + " to the Section Profile.");
    label(sSlot(7), "Chg Profile", "Select a new Profile");
    label(sSlot(8), "Advanced", "Show Advanced Options");
    label(sSlot(9), "Help/About");
    label(sSlot(0), "Exit");
    menuEnd();
    prompt("Select Extrusion Path");
    // Each showing of this menu empties the picks and the offset path, so a trace always starts
    // afresh. Code that still needs the traced points must use them before control returns here.
    if (s.tracePicks) s.tracePicks->clear();
    if (s.tracePnts) s.tracePnts->clear();
    if (s.pathSelMode == 2) getpointp(s.input, 0, 0, result);
    else getpointp(s.input, 5, 0, result);
}

// A point is handled by the selection mode and returns early; anything after that is a key. A key
// either changes s.state to lead elsewhere, or changes a setting and leaves the state alone.
void PathMenuInput() {
    MacroState& s = ms();
    if (!inputIsKey()) {
        // A new pick: the error of an earlier one must not stand beside its result.
        error("");
        point p = inputPointValue();
        if (s.pathSelMode == 2) {
            // Only the first corner is known yet. It waits in areaCorner until PathAreaInput pairs
            // it with the second.
            s.areaCorner = p;
            s.state = stPathArea;
        } else {
            pickPath(p);
        }
        return;
    }
    error("");
    int32_t key = inputKeyCode();
    // Shared by the three selection keys: sets the mode, saves it and drops any trace picks.
    auto selMode = [&](uint8_t mode) {
        s.pathSelMode = mode;
        saveIntVar("vqQelPathSel", s.pathSelMode, false);
        s.tracePicks->clear();
    };
    if (key == fKey(1)) selMode(1);
    else if (key == fKey(2)) selMode(0);
    else if (key == fKey(3)) selMode(2);
    else if (key == fKey(4)) s.state = stTraceMenu;
    else if (key == fKey(6)) SetLyrSearch(!GetLyrSearch());
    else if (key == fKey(7)) {
        s.showConfirm = !s.showConfirm;
        saveBoolVar("vqQelShwOptn", s.showConfirm, true);
    } else if (key == fKey(9)) s.state = stZMenu;
    else if (key == sKey(1)) {
        // The switch is flipped first and then saved, so the stored value is the new one.
        s.capEnds = !s.capEnds;
        saveBoolVar("vqQelCapEnd", s.capEnds, true);
    } else if (key == sKey(2)) {
        s.verticalEnds = !s.verticalEnds;
        saveBoolVar("vqQelVertEnd", s.verticalEnds, true);
    } else if (key == sKey(3)) s.state = stEnlMenu;
    else if (key == sKey(4)) s.state = stTwistMenu;
    else if (key == sKey(5)) s.state = stThickness;
    else if (key == sKey(7)) s.state = stProfileMenu;
    else if (key == sKey(8)) AdvancedOptions();
    else if (key == sKey(9)) HelpAndAbout();
    else if (key == sKey(0)) {
        Finish();
        s.state = stDone;
    } else if (key == keyShader) shaderMessage();
    else keyToHostOrBeep(key);
}

void PathAreaDisplay(int32_t& result) { AreaCornerDisplay("Select 2nd corner of path area", result); }

// Takes the second corner, or sKey(0) to go back; other keys beep and change nothing.
void PathAreaInput() {
    MacroState& s = ms();
    if (inputIsKey()) {
        if (inputKeyCode() == sKey(0)) s.state = stPathMenu;
        else beep();
        return;
    }
    error("");
    point p = inputPointValue();
    // The list is emptied before the search, so it holds entities of this area only and the empty
    // test below tells whether the area gave any.
    s.pathEntities->clear();
    for (const entity& ent : EntitiesInArea(s.areaCorner, p))
        if (IsPathKind(ent.enttype)) s.pathEntities->push_back(ent);
    // The state stays stPathArea, so the user can try another second corner against the same first
    // one.
    if (s.pathEntities->empty()) {
        error("No suitable entities found inside defined area");
        stopBeep();
        return;
    }
    RunExtrusion();
}
