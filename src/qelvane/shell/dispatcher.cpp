// The dispatcher and the state table: which display and input step each state runs.
#include "shell/dispatcher.h"

#include "host/dcal.h"
#include "settings/saved_vars.h"
#include "shell/dialog_calls.h"
#include "shell/enlargement_menus.h"
#include "shell/lifecycle.h"
#include "shell/macro_state.h"
#include "shell/option_menus.h"
#include "shell/path_menus.h"
#include "shell/profile_menus.h"
#include "shell/trace_menus.h"

namespace {

// Runs one call of Main: the input step of the current state first, then the display step of
// whatever state that left behind. A table links each state number to its two steps, and the steps
// move the macro on by changing the state in the MacroState. A state without a row ends the macro,
// which frees its resources through Finish and returns 0 to the host.
struct StateSteps {
    int32_t state;
    void (*display)(int32_t& result);
    void (*input)();
};

void hostKeyDisplay(int32_t& result) { callGlobalesc(ms().input, result); }

// Goes back to the state remembered in returnState, which must be set before stHostKey is entered.
// The trace is drawn again when that state is the trace menu.
void hostKeyInput() {
    MacroState& s = ms();
    s.state = s.returnState;
    if (s.state == stTraceMenu) DrawTrace();
}

// Several states share one pair of steps, such as stEnlStart, stEnlEnd and stEnlBoth; those steps
// read the state again to tell them apart. stDone has no row, and that is what ends the macro.
constexpr StateSteps stateTable[] = {
    {stProfileMenu, ProfileMenuDisplay, ProfileMenuInput},
    {stProfileArea, ProfileAreaDisplay, ProfileAreaInput},
    {stProfileRef, ProfileRefDisplay, ProfileRefInput},
    {stPathMenu, PathMenuDisplay, PathMenuInput},
    {stPathArea, PathAreaDisplay, PathAreaInput},
    {stZMenu, ZMenuDisplay, ZMenuInput},
    {stEnlMenu, EnlMenuDisplay, EnlMenuInput},
    {stEnlStart, EnlFactorDisplay, EnlFactorInput},
    {stEnlEnd, EnlFactorDisplay, EnlFactorInput},
    {stEnlBoth, EnlFactorDisplay, EnlFactorInput},
    {stEnlProfilePick, EnlProfilePickDisplay, EnlProfilePickInput},
    {stEnlProfileRef, EnlProfileRefDisplay, EnlProfileRefInput},
    {stThickness, ThicknessDisplay, ThicknessInput},
    {stTwistMenu, TwistMenuDisplay, TwistMenuInput},
    {stNumTwists, NumTwistsDisplay, NumTwistsInput},
    {stTwistDis, TwistDisDisplay, TwistDisInput},
    {stTwistDivs, TwistDivsDisplay, TwistDivsInput},
    {stTraceMenu, TraceMenuDisplay, TraceMenuInput},
    {stTraceZ, TraceZDisplay, TraceZInput},
    {stZUser1, TraceZDisplay, TraceZInput},
    {stZUser2, TraceZDisplay, TraceZInput},
    {stBasePlus, BasePlusDisplay, BasePlusInput},
    {stStartRotTwist, StartRotationDisplay, StartRotationInput},
    {stStartRotProfile, StartRotationDisplay, StartRotationInput},
    {stOffsetMenu, OffsetMenuDisplay, OffsetMenuInput},
    {stOffsetDis, OffsetDisDisplay, OffsetDisInput},
    {stHostKey, hostKeyDisplay, hostKeyInput},
};

// Gives null for a number without a row, which both callers take as the end of the macro.
const StateSteps* stepsOf(int32_t state) {
    for (const StateSteps& steps : stateTable)
        if (steps.state == state) return &steps;
    return nullptr;
}

}  // namespace

void InputStep() {
    MacroState& s = ms();
    if (const StateSteps* steps = stepsOf(s.state)) {
        steps->input();
        return;
    }
    // stDone and every number without a display step end the macro.
    Finish();
    s.state = stDone;
}

int32_t DisplayStep() {
    MacroState& s = ms();
    int32_t result = 0;
    if (const StateSteps* steps = stepsOf(s.state)) {
        steps->display(result);
        return result;
    }
    // No display step: the host ends the macro on 0, so what the start-up step created is
    // freed now rather than left behind.
    Finish();
    s.state = stDone;
    return 0;
}

int32_t Dispatch(int32_t action, MacroState* state) {
    setCurrentMacroState(state);
    // Answered before the null check, because the size needs no record.
    if (action == actSize) {
        SetLocalSize(static_cast<int32_t>(sizeof(MacroState)));
        return 0;
    }
    if (state == nullptr) return 0;  // no record to work on
    MacroState& s = *state;
    // Input comes before the display step, so the request returned below already belongs to the
    // new state.
    if (action == actAgain) InputStep();
    if (action == actFirst) {
        if (!StartUp()) return 0;
    } else if (action == actFinish) {
        // DisplayStep finds no row for stDone and calls Finish again, so Finish must tolerate
        // being run twice.
        Finish();
        s.state = stDone;
    }
    StackPreviewWindows();
    if (s.enlRepeat != s.enlRepeatSaved) saveBoolVar("vqQelEnlRpt", s.enlRepeat, false);
    return DisplayStep();
}
