// Main: checks the run mode and hands the call to the dispatcher. No exception leaves it.
#include "shell/main_entry.h"

#include <cstdio>
#include <exception>

#include "shell/dispatcher.h"
#include "shell/macro_state.h"

extern "C" __attribute__((visibility("default"))) int32_t Main(int32_t runMode, int32_t action,
                                                               MacroState* state, int32_t unused) {
    (void)unused;
    if (runMode != macroRunState) return 0;
    try {
        return Dispatch(action & 0xFF, state);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Qelvane: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Qelvane: unexpected failure\n");
    }
    return 0;
}
