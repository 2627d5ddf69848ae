// Enlargement menus: factors with quick keys, axis keys, reset, enlargement profile pick and
// its reference.
#include "shell/enlargement_menus.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "geometry/extents.h"
#include "geometry/pln_util.h"
#include "host/dcal.h"
#include "platform/dialogs.h"
#include "settings/saved_vars.h"
#include "shell/dialog_calls.h"
#include "shell/macro_state.h"
#include "shell/menu_util.h"
#include "shell/option_menus.h"
#include "shell/profile_steps.h"

namespace {

// Runs the enlargement menus, where a section grows along its path either by a start and an end
// factor or by a polyline's shape. The polyline is held by address in the MacroState, while its
// reference Y, the height that stands for a factor of 1, lives in a real attribute on the polyline
// itself. Picking a polyline resets both factors to 1, and accepting a typed factor drops the
// polyline. The pick step attaches a provisional reference and remembers the previous one, so the
// reference step can either replace the value or cancel back to the earlier polyline.
constexpr const char* enlAttr = "vqQelEnlProf";

// The factor quick keys F3..F0, S1..S6 and their values, in label order.
constexpr struct {
    int32_t slot;
    const char* text;
    double value;
} quickFactors[] = {{3, "0.1", 0.1},  {4, "0.25", 0.25}, {5, "0.5", 0.5},  {6, "0.75", 0.75}, {7, "1.0", 1.0},
                    {8, "2.0", 2.0},  {9, "3.0", 3.0},   {10, "4.0", 4.0}, {11, "5.0", 5.0},  {12, "6.0", 6.0},
                    {13, "7.0", 7.0}, {14, "8.0", 8.0},  {15, "9.0", 9.0}, {16, "10.0", 10.0}};

// Slots 1 to 10 are the F keys and slots from 11 on the S keys: slot 3 gives keyF1 + 2, slot 10 is
// F0 and slot 11 gives keyS1.
int32_t keyOfSlot(int32_t slot) { return slot <= 10 ? keyF1 + slot - 1 : keyS1 + slot - 11; }

// A nil address is refused before the host is asked; ent may be used only when this gives true.
bool readEntity(const lgl_addr& addr, entity& ent) { return !isnil(addr) && ent_get(ent, addr); }

void attachReference(entity& ent, double value) {
    attrib atr{};
    atr_init(atr, atr_rl);
    std::snprintf(atr.name, sizeof atr.name, "%s", enlAttr);
    atr.rl = value;
    atr_add2ent(ent, atr);
}

void retainedNotice() {
    if (!isnil(ms().enlProfileAdr)) error("Prev Pfl retained - use F0 Reset to clear it");
}

void axisLabels() {
    // enlAxes holds 0 for both axes, 1 for X only, 2 for Y only and 3 for neither, so X is on for
    // 0 and 1, and Y for 0 and 2.
    uint8_t a = ms().enlAxes;
    labelOnOff(fSlot(7), "Enlrg X", a == 0 || a == 1, "Enlarge X-axis of section profile");
    labelOnOff(fSlot(8), "Enlrg Y", a == 0 || a == 2, "Enlarge Y-axis of section profile");
}

// F7 and F8 of the enlargement menus; false for any other key.
bool axisKey(int32_t key) {
    MacroState& s = ms();
    // Indexed by the current code, each table flips one axis and keeps the other. From 0 (both),
    // F7 gives 2 (Y only) and a further F8 gives 3 (neither).
    static const uint8_t toggleX[] = {2, 3, 0, 1};
    static const uint8_t toggleY[] = {1, 0, 3, 2};
    if (key != fKey(7) && key != fKey(8)) return false;
    // Masked to 0..3 so that the code always indexes within the four-entry tables.
    uint8_t a = s.enlAxes & 3;
    s.enlAxes = key == fKey(7) ? toggleX[a] : toggleY[a];
    saveIntVar("vqQelEnlXY", s.enlAxes, false);
    if (s.enlFormExists) RedrawEnlargementWindow();
    return true;
}

// Throws away a refused entry by going back to the last saved factors, or to 1 where none is
// saved.
void reloadFactors() {
    MacroState& s = ms();
    s.enlStart = loadRealVar("vqQelEnlStrt", 1.0);
    s.enlEnd = loadRealVar("vqQelEnlEnd", 1.0);
}

void saveFactors() {
    MacroState& s = ms();
    saveRealVar("vqQelEnlEnd", s.enlEnd, false);
    saveRealVar("vqQelEnlStrt", s.enlStart, false);
}

// Sets the reference Y of the picked polyline's attribute; false when it has none.
bool setReference(double y) {
    entity ent{};
    attrib atr{};
    if (!readEntity(ms().enlProfileAdr, ent) || !atr_entfind(ent, enlAttr, atr)) return false;
    // Changes only the copy in memory; atr_update below writes it back to the drawing.
    atr.rl = y;
    atr_update(atr);
    return true;
}

}  // namespace

// Takes the reference off the polyline but leaves enlProfileAdr as it was, so a caller can still
// restore or clear the address itself. False when the polyline cannot be read or has no reference.
bool DeleteEnlargementAttribute() {
    entity ent{};
    attrib atr{};
    if (!readEntity(ms().enlProfileAdr, ent) || !atr_entfind(ent, enlAttr, atr)) return false;
    atr_delent(ent, atr);
    return true;
}

void DropEnlargementProfile() {
    // The attribute is found through the address, so it must go before the address is cleared. The
    // polyline itself stays in the drawing.
    DeleteEnlargementAttribute();
    setnil(ms().enlProfileAdr);
}

void EnlMenuDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Enlargement");
    menuBegin();
    entity ent{};
    // The entity is read afresh each time, so an address that no longer leads to a polyline shows
    // the factor labels instead.
    if (readEntity(s.enlProfileAdr, ent) && ent.enttype == entPln) {
        labelOnOff(fSlot(1), "Enlrg Strt", false,
                   "Disable Enlargement Profile and set Enlargement factor at start of path");
        labelOnOff(fSlot(2), "Enlrg End", false, "Disable Enlargement Profile and set Enlargement factor at end of path");
        labelOnOff(fSlot(5), "Enlrg Pfl", true, "An enlargement profile has been specified");
    } else {
        std::string startHint = "Enlargement factor at start of path (" + generalText(s.enlStart) + ")";
        std::string endHint = "Enlargement factor at end of path (" + generalText(s.enlEnd) + ")";
        // A factor of exactly 1 enlarges nothing, so its key gets a plain label; another value is
        // marked as on, with the number in the hint.
        if (s.enlStart == 1.0) label(fSlot(1), "Enlrg Strt", startHint);
        else labelOnOff(fSlot(1), "Enlrg Strt", true, startHint);
        if (s.enlEnd == 1.0) label(fSlot(2), "Enlrg End", endHint);
        else labelOnOff(fSlot(2), "Enlrg End", true, endHint);
        labelOnOff(fSlot(5), "Enlrg Pfl", false, "Specify an enlargement profile to use along the path");
    }
    label(fSlot(3), "Set Both", "Set Starting and Ending Enlargement to the same value");
    axisLabels();
    label(fSlot(0), "Reset", "Reset enlargement to 1");
    label(sSlot(9), "Help/About");
    label(sSlot(0), "Exit");
    menuEnd();
    prompt("Select Enlargement Option");
    getpointp(s.input, 5, 0, result);
}

void EnlMenuInput() {
    MacroState& s = ms();
    if (!inputIsKey()) {
        beep();
        return;
    }
    int32_t key = inputKeyCode();
    // Axis keys are tried first and leave the state alone, so the same menu comes up again with
    // its new labels.
    if (axisKey(key)) return;
    if (key == fKey(1)) s.state = stEnlStart;
    else if (key == fKey(2)) s.state = stEnlEnd;
    else if (key == fKey(3)) s.state = stEnlBoth;
    else if (key == fKey(5)) s.state = stEnlProfilePick;
    else if (key == fKey(0)) {
        // Reset clears every source of enlargement: both factors, the axis choice and the
        // polyline. The first two are also saved, so the old values do not return on a later load.
        s.enlStart = 1;
        s.enlEnd = 1;
        s.enlAxes = 0;
        saveFactors();
        saveIntVar("vqQelEnlXY", s.enlAxes, false);
        DropEnlargementProfile();
        if (s.enlFormExists) HideEnlargementWindow();
    } else if (key == sKey(9)) HelpAndAbout();
    else if (key == sKey(0)) {
        // An enlargement counts as set when either factor differs from 1 or a polyline is held.
        // With factors 1 and 2 and both axes off the user is asked, and No keeps this menu; with
        // nothing set the path menu opens without a question.
        bool set = differs(s.enlStart, 1) || differs(s.enlEnd, 1) || !isnil(s.enlProfileAdr);
        if (s.enlAxes == 3 && set) {
            if (platform::MessageDlg("You selected an enlargement, but it is disabled on both X & Y axis.\r\n\r\n"
                                     "Do you wish to proceed without enlargment?",
                                     platform::MsgType::Confirmation,
                                     platform::mbYes | platform::mbNo) == platform::ModalResult::Yes)
                s.state = stPathMenu;
        } else {
            s.state = stPathMenu;
        }
    } else if (key == keyShader) shaderMessage();
    else keyToHostOrBeep(key);
}

// Offers the quick factors beside typed entry. The value is edited directly in enlStart or enlEnd,
// so a refused entry has already overwritten the field and the input step must reload it.
void EnlFactorDisplay(int32_t& result) {
    MacroState& s = ms();
    menuBegin();
    for (const auto& q : quickFactors) label(q.slot, q.text);
    label(sSlot(0), "Cancel");
    menuEnd();
    if (s.state == stEnlStart) {
        title("Start Enlarge");
        prompt("Starting Enlargement Factor:");
        callDGetReal(s.enlStart, 6, s.input, result);
    } else if (s.state == stEnlEnd) {
        title("End Enlarge");
        prompt("Ending Enlargement Factor:");
        callDGetReal(s.enlEnd, 6, s.input, result);
    } else {
        title("Enlargement");
        prompt("Enlargement Factor:");
        // Set Both edits enlStart alone; the input step copies it to enlEnd once it has been
        // accepted.
        callDGetReal(s.enlStart, 6, s.input, result);
    }
}

void EnlFactorInput() {
    MacroState& s = ms();
    int32_t key = valueEndKey();
    // Key 0 means that a value was entered rather than a key pressed.
    if (key == 0) {
        if (s.enlStart < 0 || s.enlEnd < 0) {
            beep();
            error("Enlargement may not be less than zero");
            reloadFactors();
        } else if (nearZero(s.enlStart) && (nearZero(s.enlEnd) || s.state == stEnlBoth)) {
            beep();
            error("Beginning and ending enlargement cannot both be zero");
            reloadFactors();
        } else {
            if (s.state == stEnlBoth) s.enlEnd = s.enlStart;
            saveFactors();
            s.state = stEnlMenu;
            DropEnlargementProfile();
            if (s.enlFormExists) HideEnlargementWindow();
        }
        return;
    }
    double v = 0;
    bool quick = false;
    // The table that drew the labels also gives the values, so a key and its text cannot drift
    // apart.
    for (const auto& q : quickFactors)
        if (key == keyOfSlot(q.slot)) {
            v = q.value;
            quick = true;
        }
    if (!quick) {
        if (key == sKey(0)) s.state = stEnlMenu;
        else beep();
    }
    if (v != 1.0) DropEnlargementProfile();
    if (v > 0) {
        if (s.state == stEnlEnd) {
            s.enlEnd = v;
            saveRealVar("vqQelEnlEnd", s.enlEnd, false);
        } else {
            s.enlStart = v;
            saveRealVar("vqQelEnlStrt", s.enlStart, false);
        }
    }
}

void EnlProfilePickDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Enl Profile");
    menuBegin();
    axisLabels();
    label(sSlot(0), "Cancel");
    menuEnd();
    prompt("Select polyline to define enlargement profile (relative to x-axis)");
    getpoint(s.input, result);
}

void EnlProfilePickInput() {
    MacroState& s = ms();
    if (inputIsKey()) {
        int32_t key = inputKeyCode();
        if (axisKey(key)) return;
        if (key == sKey(0)) {
            s.state = stEnlMenu;
            retainedNotice();
        } else {
            beep();
        }
        return;
    }
    mode_type mode{};
    mode_init(mode);
    mode_lyr(mode, GetLyrSearch() ? 1 : 0);
    mode_enttype(mode, entPln);
    entity picked{};
    // With no polyline near the point, or one that CheckProfileLine refuses, the state stays and
    // the pick is asked for again.
    if (!ent_near(picked, inputPointValue(), mode) || !CheckProfileLine(picked, true)) return;

    entity current{};
    attrib atr{};
    // The earlier polyline and its reference are remembered before anything is changed, since
    // cancelling the reference step needs both to put them back.
    bool carries = readEntity(s.enlProfileAdr, current) && atr_entfind(current, enlAttr, atr);
    if (carries && atr.atrtype == atr_rl) {
        s.prevEnlProfileAdr = s.enlProfileAdr;
        s.prevEnlRef = atr.rl;
    } else {
        setnil(s.prevEnlProfileAdr);
    }
    // Removed before the new reference is attached, so that picking the same polyline again does
    // not leave it with two.
    if (carries) atr_delent(current, atr);

    point lo{}, hi{};
    ent_extent(picked, lo, hi);
    s.enlProfileAdr = picked.addr;
    // A provisional reference halfway up the polyline: with Y from 2 to 6 it is 4. The reference
    // step overwrites it through setReference, which needs an attribute to be there already.
    attachReference(picked, (lo.y + hi.y) / 2);
    s.state = stEnlProfileRef;
    HighlightAt(picked.addr, true);
    s.enlStart = 1;
    s.enlEnd = 1;
    saveFactors();
    // The repeat distance is the polyline's extent in X, so one running from 10 to 35 repeats
    // every 25.
    s.enlRepeatDis = hi.x - lo.x;
}

void EnlProfileRefDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Enl Pfl Ref");
    menuBegin();
    label(fSlot(1), "Pfl Min", "Set min Y of profile entity as 1");
    label(fSlot(2), "Pfl Mid", "Set 1 as midway between min and max Y falues of profile entity");
    label(fSlot(3), "Pfl Max", "Set max Y of profile entity as 1");
    axisLabels();
    label(sSlot(0), "Cancel");
    menuEnd();
    prompt("Select a point representing enlargement factor of 1 (relative to y=0)");
    getpoint(s.input, result);
}

void EnlProfileRefInput() {
    MacroState& s = ms();
    if (inputIsKey()) {
        int32_t key = inputKeyCode();
        if (axisKey(key)) return;
        if (key == fKey(1) || key == fKey(2) || key == fKey(3)) {
            entity ent{};
            if (!readEntity(s.enlProfileAdr, ent)) return;
            point lo{}, hi{};
            ent_extent(ent, lo, hi);
            // With Y from 2 to 6, F1 puts the reference at 2, F2 at 4 and F3 at 6.
            double y = key == fKey(1) ? lo.y : key == fKey(2) ? (lo.y + hi.y) / 2 : hi.y;
            if (!setReference(y)) return;
            ShowEnlargementWindow();
            HighlightAt(s.enlProfileAdr, false);
            s.state = stEnlMenu;
        } else if (key == sKey(0)) {
            s.state = stEnlMenu;
            // The address is kept because the highlight must be taken off the new polyline after
            // its attribute has gone and before enlProfileAdr changes.
            lgl_addr picked = s.enlProfileAdr;
            if (DeleteEnlargementAttribute()) HighlightAt(picked, false);
            entity prev{};
            // Brings back the earlier polyline with its old reference if it can still be read;
            // otherwise no polyline is held.
            if (readEntity(s.prevEnlProfileAdr, prev)) {
                attachReference(prev, s.prevEnlRef);
                s.enlProfileAdr = s.prevEnlProfileAdr;
                retainedNotice();
                if (s.enlFormExists) RedrawEnlargementWindow();
            } else {
                setnil(s.enlProfileAdr);
            }
        } else {
            beep();
        }
        return;
    }
    point p = inputPointValue();
    // Heights under 0.01 are refused, negative ones included, and the state stays so that another
    // point can be picked.
    if (p.y < 0.01) {
        error("Y value of selected point must be greater than zero");
        beep();
        return;
    }
    if (setReference(p.y)) {
        HighlightAt(s.enlProfileAdr, false);
        entity ent{};
        ent_get(ent, s.enlProfileAdr);
        point lo{}, hi{};
        EntityExtents(ent, lo, hi);
        // Measured again from the polyline as it is now and saved, so the stored repeat distance
        // matches the accepted profile.
        s.enlRepeatDis = hi.x - lo.x;
        saveRealVar("vqEnlPRptDis", s.enlRepeatDis, false);
        ShowEnlargementWindow();
    }
    s.state = stEnlMenu;
}
