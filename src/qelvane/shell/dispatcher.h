// The dispatcher behind Main: input step of the current state, start-up, size, finish,
// window step, the display step of the new state, and the state table that links them.
#pragma once

#include <cstdint>

struct MacroState;

// One call of Main with a valid run mode; gives the request code, 0 when the macro ends.
int32_t Dispatch(int32_t action, MacroState* state);

// The display step of the current state: menu, prompt and one input request. 0 when the
// state has no display step.
int32_t DisplayStep();
// The input step of the current state.
void InputStep();
