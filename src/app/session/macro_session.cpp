// The host's call loop.
#include "app/session/macro_session.h"

#include <cstdlib>
#include <cstring>

#include "host/input_answer.h"

namespace app {
namespace {
constexpr int32_t kRunMode = 8100;
constexpr int32_t kFirst = 0, kSize = 3, kAgain = 2;
// More than a state record could ever need: a larger answer is a broken macro.
constexpr int32_t kLargestRecord = 64 * 1024 * 1024;
}  // namespace

MacroSession::MacroSession(host::Host& h, MainFunction main) : host_(h), main_(main) {}

MacroSession::~MacroSession() { std::free(record_); }

int32_t MacroSession::callOnce(int32_t action) {
    host::setCurrent(&host_);
    lastResult_ = main_(kRunMode, action, record_, 0);
    if (afterCall) afterCall(lastResult_);
    return lastResult_;
}

bool MacroSession::start(std::string& error) {
    host::setCurrent(&host_);
    host_.localSize = 0;
    main_(kRunMode, kSize, nullptr, 0);
    const int32_t size = host_.localSize;
    if (size <= 0 || size > kLargestRecord) {
        error = "the macro reported no usable size for its state record (" + std::to_string(size) + ")";
        return false;
    }
    record_ = std::calloc(1, static_cast<size_t>(size));
    if (record_ == nullptr) return error = "out of memory", false;
    // Undo goes back as far as the drawing this session started on. The macro keeps its
    // settings in attributes named vq...: undo leaves them as they are.
    host_.history.setSettingsPrefix("vq");
    host_.history.record();
    call(kFirst);
    greeting_ = host_.menu().error;
    return true;
}

int32_t MacroSession::call(int32_t action) {
    if (record_ == nullptr) return 0;
    callOnce(action);
    while (lastResult_ != 0 && host_.request().kind == host::RequestKind::HostKey) {
        host::performHostKey(host_);
        callOnce(kAgain);
    }
    host_.history.commit();  // what one input did is one step of the undo history
    return lastResult_;
}

int32_t MacroSession::state() const {
    if (record_ == nullptr) return 0;
    int32_t s;
    std::memcpy(&s, record_, sizeof s);
    return s;
}

}  // namespace app
