// The MacroState of the current call of Main, the one process-wide pointer of the macro.
#include <cstdio>
#include <cstdlib>

#include "shell/macro_state.h"

namespace {
MacroState* currentState = nullptr;
}

MacroState& ms() {
    if (currentState == nullptr) {
        std::fprintf(stderr, "Qelvane: no current MacroState\n");
        std::abort();
    }
    return *currentState;
}

void setCurrentMacroState(MacroState* state) { currentState = state; }
