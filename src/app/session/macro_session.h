// One run of the macro as the host drives it: the size request, the zero-filled state
// record, the first call, then a call for every input until Main returns 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/session/macro_library.h"
#include "host/host.h"

namespace app {

class MacroSession {
public:
    MacroSession(host::Host& h, MainFunction main);
    MacroSession(const MacroSession&) = delete;
    MacroSession& operator=(const MacroSession&) = delete;
    ~MacroSession();

    // Asks for the size, allocates the record zero-filled and makes the first call.
    // false (with a reason) when the macro reports no usable size.
    bool start(std::string& error);
    // One call of Main with the action; then host-key requests are handed to the host and
    // Main called again, until the macro waits for the user or has ended. What the calls did
    // to the drawing becomes one step of the host's undo history. Gives Main's result.
    int32_t call(int32_t action);

    bool started() const { return record_ != nullptr; }
    bool running() const { return started() && lastResult_ != 0; }
    int32_t lastResult() const { return lastResult_; }
    // The macro's state number: the record's first field.
    int32_t state() const;
    host::Host& host() { return host_; }
    // The error line the macro showed after its first call (its greeting, if any).
    const std::string& greeting() const { return greeting_; }

    // Called after every call of Main (the transcript's menu event).
    std::function<void(int32_t result)> afterCall;

private:
    int32_t callOnce(int32_t action);
    host::Host& host_;
    MainFunction main_;
    void* record_ = nullptr;
    int32_t lastResult_ = 0;
    std::string greeting_;
};

}  // namespace app
