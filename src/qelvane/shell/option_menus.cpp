// Option menus: Z options, base plus, thickness, twist, start rotation, advanced, help.
#include "shell/option_menus.h"

#include <cmath>
#include <string>

#include "host/dcal.h"
#include "platform/dialogs.h"
#include "settings/saved_vars.h"
#include "shell/dialog_calls.h"
#include "shell/macro_state.h"
#include "shell/menu_util.h"
#include "shell/profile_steps.h"

namespace {

// The twist hints say "360" followed by a ring above; in the host's 8-bit text the ring
// is written as the degree sign of Latin-1.
const std::string turn = "360\xB0";

// The bits that do not stay on beside another Z option, 0xDC in all. Clearing them with
// ~zExclusive leaves 0x23: Z height, Z base and Verticals, which may be combined.
constexpr uint8_t zExclusive = zSlopeBaseToHeight | zSlopeHeightToBase | zProfile | zMid | zBasePlus;

void saveTwistType() { saveIntVar("vqQelTwistTy", ms().twistType, true); }

// Menu with only S0 and the given text.
void onlyS0(const char* text) {
    menuBegin();
    label(sSlot(0), text);
    menuEnd();
}

}  // namespace

void StartRotationLabel() {
    MacroState& s = ms();
    bool on = !nearZero(s.startRotation);
    std::string hint = "Set Profile rotation at start of path";
    if (on) hint += " (" + angleText(s.startRotation) + ")";
    labelOnOff(sSlot(6), "Start Rot", on, hint);
}

void AdvancedOptions() { RunAdvanced(); }

void HelpAndAbout() { RunHelpAbout(); }

void ZMenuDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Path Z");
    menuBegin();
    labelOnOff(fSlot(1), "At Z-Height", s.zFlags & zAtHeight, "Create extrusion at Z-Height of applicable entities");
    labelOnOff(fSlot(2), "At Z-Base", s.zFlags & zAtBase, "Create extrusion at Z-Base of applicable entities");
    labelOnOff(fSlot(3), "Slope Bs/Ht", s.zFlags & zSlopeBaseToHeight,
               "Extrusion will slope from Z-Base to Z-Height of applicable entities");
    labelOnOff(fSlot(4), "Slope Ht/Bs", s.zFlags & zSlopeHeightToBase,
               "Extrusion will slope from Z-Height to Z-Base of applicable entities");
    labelOnOff(fSlot(5), "Mid Z", s.zFlags & zMid,
               "Extrusion will be at midpoint between Z-Height and Z-Base of applicable entities");
    const char* plusHint = "Extrusion will be at Z-Base of applicable entities PLUS Specified Distance";
    if (s.zFlags & zBasePlus)
        labelOnOff(fSlot(6), std::string(s.zBasePlusDis < 0 ? "Bs-" : "Bs+") + distanceText(s.zBasePlusDis), true,
                   plusHint);
    else
        labelOnOff(fSlot(6), "Base PLUS", false, plusHint);
    labelOnOff(fSlot(7), "Follow Z", s.zPathMode == zpFollowZ,
               "Extrusion will follow the Z of each point of applicable entities, sections kept plumb");
    labelOnOff(fSlot(8), "3D Path", s.zPathMode == zp3DPath,
               "Extrusion will follow applicable entities in 3D, sections square to the path");
    labelOnOff(fSlot(0), "Verticals", s.zFlags & zVerticals,
               "Create vertical extrusions at corners of applicable entities");
    label(sSlot(0), "Exit");
    menuEnd();
    prompt("Select Z options");
    getpointp(s.input, 5, 1, result);
}

void ZMenuInput() {
    MacroState& s = ms();
    if (!inputIsKey()) {
        beep();
        return;
    }
    int32_t key = inputKeyCode();
    // Makes the given bit the whole of zFlags, or clears everything when it was already on,
    // Verticals included: 0x23 with F3 becomes 0x04, and a second F3 gives 0.
    auto only = [&](uint8_t bit) { s.zFlags = (s.zFlags & bit) ? 0 : bit; };
    // Every option but Verticals leaves a path mode behind; Follow Z keeps Verticals (posts
    // standing on a stair), 3D Path stands alone.
    const uint8_t mode = s.zPathMode;
    // Cleared ahead of the key tests, so the branches that must keep the old mode, S0 and an
    // unhandled key, put it back from the saved copy.
    if (key != fKey(0)) s.zPathMode = zpNone;
    // Toggles height while base and Verticals stay as they are, and drops the exclusive bits: 0x04
    // becomes 0x01, 0x22 becomes 0x23.
    if (key == fKey(1)) s.zFlags = (s.zFlags ^ zAtHeight) & ~zExclusive;
    else if (key == fKey(2)) s.zFlags = (s.zFlags ^ zAtBase) & ~zExclusive;
    else if (key == fKey(3)) only(zSlopeBaseToHeight);
    else if (key == fKey(4)) only(zSlopeHeightToBase);
    else if (key == fKey(5)) only(zMid);
    else if (key == fKey(6)) {
        only(zBasePlus);
        if (s.zFlags & zBasePlus) s.state = stBasePlus;
    } else if (key == fKey(7)) {
        s.zFlags &= zVerticals;
        // The mode is already zpNone here, so a second press just leaves it off; only a change
        // from another mode sets it.
        if (mode != zpFollowZ) s.zPathMode = zpFollowZ;
    } else if (key == fKey(8)) {
        s.zFlags = 0;
        if (mode != zp3DPath) s.zPathMode = zp3DPath;
    } else if (key == fKey(0)) {
        s.zFlags ^= zVerticals;
        // Switching Verticals on removes what cannot go with it; switching it off leaves height
        // and base alone.
        if (s.zFlags & zVerticals) {
            s.zFlags &= ~zExclusive;
            if (s.zPathMode == zp3DPath) s.zPathMode = zpNone;
        }
    } else if (key == sKey(0)) {
        s.zPathMode = mode;
        s.state = stPathMenu;
        // Follow Z or 3D Path alone is a valid choice with zFlags at 0, so the fallback to Z base
        // needs both to be empty.
        if (s.zFlags == 0 && s.zPathMode == zpNone) {
            error("No Z Setting selected: Z-Base enabled by default");
            beep();
            s.zFlags = zAtBase;
        }
        return;
    } else {
        s.zPathMode = mode;
        beep();
        return;
    }
    SaveZFlags();
    SaveZPathMode();
}

void BasePlusDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Base PLUS");
    onlyS0("Exit");
    prompt("Distance above Z-Base of Path Entities: ");
    callGetDis(s.zBasePlusDis, s.input, result);
}

// The request works on zBasePlusDis itself, so whatever it holds afterwards is saved, however the
// entry ended.
void BasePlusInput() {
    MacroState& s = ms();
    s.state = stZMenu;
    saveRealVar("vqZBsPlusDis", s.zBasePlusDis, false);
}

void ThicknessDisplay(int32_t& result) {
    MacroState& s = ms();
    onlyS0("Cancel");
    prompt("Enter Extrusion thickness: ");
    callGetDis(s.shellThickness, s.input, result);
}

// The thickness keeps its sign, because RunExtrusion reverses the outlines when it is negative.
// The preview is refreshed last, once the new value is in place.
void ThicknessInput() {
    MacroState& s = ms();
    s.state = stPathMenu;
    saveRealVar("vqQelShelTk", s.shellThickness, false);
    prompt("");
    RefreshPreview();
}

void TwistMenuDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Twist");
    menuBegin();
    labelOnOff(fSlot(1), "No Twist", s.twistType == 0, "Do not twist profile");
    labelOnOff(fSlot(3), "Num Twist", s.twistType == 1,
               "Number of " + turn + " twists along path (" + generalText(s.numTwists) + ")");
    labelOnOff(fSlot(4), "Twist Dis", s.twistType == 2,
               "Path distance for a " + turn + " Twist (" + distanceText(s.twistDis) + ")");
    labelOnOff(fSlot(5), "Clkwise", s.twistClockwise, "Rotate profile in a clockwise direction");
    labelOnOff(fSlot(6), "CntrClk", !s.twistClockwise, "Rotate profile in a counterclockwise direction");
    label(fSlot(7), "Twist Divs", "Twist divisions per complete rotation (" + std::to_string(s.twistDivs) + ")");
    StartRotationLabel();
    label(sSlot(9), "Help/About");
    label(sSlot(0), "Exit");
    menuEnd();
    prompt("Select Rotation Options");
    getpointp(s.input, 5, 0, result);
}

// Choosing a twist by number or distance sets twistType at once but leaves the saving to
// NumTwistsInput or TwistDisInput, which may still set it back to 0 when the value is near zero.
void TwistMenuInput() {
    MacroState& s = ms();
    if (!inputIsKey()) {
        beep();
        return;
    }
    int32_t key = inputKeyCode();
    if (key == fKey(1)) {
        s.twistType = 0;
        saveTwistType();  // kept like every other twist choice, or the twist returns next time
    } else if (key == fKey(3)) { s.twistType = 1; s.state = stNumTwists; }
    else if (key == fKey(4)) { s.twistType = 2; s.state = stTwistDis; }
    else if (key == fKey(5)) s.twistClockwise = true;
    else if (key == fKey(6)) s.twistClockwise = false;
    else if (key == fKey(7)) s.state = stTwistDivs;
    else if (key == sKey(6)) s.state = stStartRotTwist;
    else if (key == sKey(9)) HelpAndAbout();
    else if (key == sKey(0)) s.state = stPathMenu;
}

void NumTwistsDisplay(int32_t& result) {
    MacroState& s = ms();
    // The labels fill slots 1 to 10, F1 to F0, and must keep the order of the values in
    // NumTwistsInput, which picks by the same index.
    static const char* quick[] = {"1/4", "1/2", "1", "2", "3", "4", "5", "6", "7", "8"};
    title("Num Twist");
    menuBegin();
    for (int i = 0; i < 10; ++i) label(i + 1, quick[i]);
    label(sSlot(0), "Exit");
    menuEnd();
    prompt("Num rotations along qelvane length: ");
    callDGetReal(s.numTwists, 8, s.input, result);
}

// Takes a typed value, a quick key or S0. S0 is handled like a typed value, so the number already
// held goes through the same checks.
void NumTwistsInput() {
    MacroState& s = ms();
    static const double quick[] = {0.25, 0.5, 1, 2, 3, 4, 5, 6, 7, 8};
    int32_t key = valueEndKey();
    if (key == 0 || key == sKey(0)) {
        s.state = stTwistMenu;
        if (nearZero(s.numTwists)) {
            s.twistType = 0;
        } else {
            // The sign is dropped because the direction has its own setting, twistClockwise; -3 is
            // kept as 3.
            s.numTwists = std::fabs(s.numTwists);
            // Exactly 100 passes without a question. Answering No sets the state back to
            // stNumTwists, so the number is asked for again.
            if (s.numTwists > 100) {
                std::string text = generalText(s.numTwists) + " is a lot of turns." + "\r\n" +
                                   "Are you sure this is correct?";
                if (platform::MessageDlg(text, platform::MsgType::Confirmation, platform::mbYes | platform::mbNo) ==
                    platform::ModalResult::No)
                    s.state = stNumTwists;
            }
        }
    } else if (key >= fKey(1) && key <= fKey(0)) {
        // F1 to F0 are consecutive codes, 315 to 324, so the difference is the index: F3 is 317,
        // index 2, one turn.
        s.numTwists = quick[key - fKey(1)];
        s.state = stTwistMenu;
    } else {
        beep();
    }
    saveTwistType();
    saveRealVar("vqQelTwistNu", s.numTwists, false);
}

void TwistDisDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Twist Dis");
    onlyS0("Exit");
    prompt("Path Length per Complete Rotation: ");
    callGetDis(s.twistDis, s.input, result);
}

void TwistDisInput() {
    MacroState& s = ms();
    // A full turn needs some path length, so a distance near zero switches the twist off;
    // otherwise only the size counts, and -500 is taken as 500.
    if (nearZero(s.twistDis)) s.twistType = 0;
    s.twistDis = std::fabs(s.twistDis);
    s.state = stTwistMenu;
    saveTwistType();
    saveRealVar("vqQelTwistDi", s.twistDis, false);
}

void TwistDivsDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Twist Divisions");
    onlyS0("Exit");
    prompt("Enter Twist divisions per full rotation: (6-128)");
    getint(s.twistDivs, s.input, result);
}

void TwistDivsInput() {
    MacroState& s = ms();
    // The request works on twistDivs directly, so the range is enforced here before the value is
    // saved: 5 becomes 6, 200 becomes 128, and both limits pass unchanged.
    if (s.twistDivs < 6) {
        s.twistDivs = 6;
        error("Divisions changed to minimum value (6)");
    } else if (s.twistDivs > 128) {
        s.twistDivs = 128;
        error("Divisions changed to maximum value (128)");
    }
    saveIntVar("vqQelTwistDv", s.twistDivs, true);
    s.state = stTwistMenu;
}

void StartRotationDisplay(int32_t& result) {
    MacroState& s = ms();
    title("Start Angl");
    prompt("Starting Profile Rotation: ");
    // The getang call takes this same input record, so its two prime fields must be filled
    // beforehand.
    writeInt32(s.input, input_layout::anglePrimeIntAt, 10);
    s.input.bytes[input_layout::anglePrimeByteAt] = 0;
    // Editing a copy leaves startRotation untouched, so StartRotationInput can tell whether the
    // angle changed.
    s.entryValue = s.startRotation;
    getang(s.entryValue, s.input, result);
}

void StartRotationInput() {
    MacroState& s = ms();
    // An angle less than 0.00001 radians from the old one is treated as unchanged: no preview
    // refresh and no save.
    if (differs(s.entryValue, s.startRotation)) {
        s.startRotation = s.entryValue;
        RefreshPreview();
        saveRealVar("vqQelStrtRot", s.startRotation, false);
    }
    // Both start-rotation states share this step; the one still in s.state tells which menu to
    // return to, so it has to be read before it is replaced.
    s.state = s.state == stStartRotProfile ? stProfileMenu : stTwistMenu;
}
