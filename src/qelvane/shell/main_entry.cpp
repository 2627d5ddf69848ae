// Main: checks the run mode and hands the call to the dispatcher. No exception leaves it: a
// failed call is reported to the host, which ends the run as failed.
#include "shell/main_entry.h"

#include <exception>
#include <new>
#include <string>

#include "host/dcal.h"
#include "shell/dispatcher.h"
#include "shell/macro_state.h"

namespace {

void reportFailure(int32_t action, const MacroState* state, const std::string& what) {
    const std::string where = state != nullptr ? " in state " + std::to_string(state->state) : std::string();
    const std::string message = "Qelvane failed" + where + " (action " + std::to_string(action) + "): " + what;
    host_macro_failed(message.c_str());
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t Main(int32_t runMode, int32_t action,
                                                               MacroState* state, int32_t unused) {
    (void)unused;
    if (runMode != macroRunState) return 0;
    try {
        return Dispatch(action & 0xFF, state);
    } catch (const std::bad_alloc&) {
        reportFailure(action & 0xFF, state, "out of memory");
    } catch (const std::exception& e) {
        reportFailure(action & 0xFF, state, e.what());
    } catch (...) {
        reportFailure(action & 0xFF, state, "an unknown failure");
    }
    return 0;
}
