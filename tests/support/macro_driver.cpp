// The host's loop around Main, for tests.
#include "support/macro_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>

#include "host/dcal.h"
#include "host/input_answer.h"
#include "shell/main_entry.h"

namespace {
// The record is raw memory, so each delete must pass the same alignment as the new that made it.
constexpr std::align_val_t recordAlign{alignof(std::max_align_t)};
}

MacroDriver::MacroDriver() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/qelvane-driver-XXXXXX";
    if (mkdtemp(dir) == nullptr) ADD_FAILURE() << "no temporary home";
    home_ = dir;
    host_.setHome(home_);
    host::setCurrent(&host_);
    platform::setOperator(&op_);
    platform::addPlatformListener(this);
}

MacroDriver::~MacroDriver() {
    if (record_ != nullptr) {
        // Finishing comes first, while host, operator and listener are still in place for Main to
        // use. A record whose lists were never created is only freed.
        if (record_->listsCreated) finish();
        ::operator delete(record_, recordAlign);
    }
    platform::removePlatformListener(this);
    platform::setOperator(nullptr);
    host::setCurrent(nullptr);
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
}

int32_t MacroDriver::size() {
    // Cleared first, so that a size left from an earlier request cannot pass for an answer to this
    // one.
    host_.localSize = 0;
    result_ = Main(macroRunState, actSize, record_, 0);
    recordSize_ = host_.localSize;
    return recordSize_;
}

int32_t MacroDriver::start() {
    if (size() <= 0) {
        ADD_FAILURE() << "the macro reported no size";
        return 0;
    }
    if (record_ != nullptr) ::operator delete(record_, recordAlign);
    void* raw = ::operator new(static_cast<size_t>(recordSize_), recordAlign);
    // No constructor runs for MacroState; the macro's first call finds nothing but zeros.
    std::memset(raw, 0, static_cast<size_t>(recordSize_));
    record_ = static_cast<MacroState*>(raw);
    return call(actFirst);
}

int32_t MacroDriver::call(int32_t action) {
    result_ = Main(macroRunState, action, record_, 0);
    return result_;
}

int32_t MacroDriver::again() { return call(actAgain); }

// If the host refuses the answer, the test fails with the reason, Main is not called and the
// previous result is returned. The type is written ::point because this method hides its name.
int32_t MacroDriver::point(double x, double y, double z) {
    std::string why;
    if (!host::answerPoint(host_, ::point{x, y, z}, why)) {
        ADD_FAILURE() << why << " (title \"" << title() << "\", prompt \"" << prompt() << "\")";
        return result_;
    }
    return again();
}

int32_t MacroDriver::key(int32_t code) {
    std::string why;
    if (!host::answerKey(host_, code, why)) {
        ADD_FAILURE() << why << " (title \"" << title() << "\")";
        return result_;
    }
    return again();
}

int32_t MacroDriver::key(const std::string& name) { return key(keyCode(name)); }

int32_t MacroDriver::type(const std::string& text) {
    std::string why;
    if (!host::answerText(host_, text, why)) {
        ADD_FAILURE() << why << " (prompt \"" << prompt() << "\")";
        return result_;
    }
    return again();
}

int32_t MacroDriver::resumeHostKey() {
    host::performHostKey(host_);
    return again();
}

int32_t MacroDriver::finish() {
    // The macro may need more than one call to wind up; three without a 0 count as a failure.
    for (int i = 0; i < 3; ++i)
        if (call(actFinish) == 0) return 0;
    ADD_FAILURE() << "the macro did not end on the finish action";
    return result_;
}

// Numbers the keys from 1: F1 to F9 are 1 to 9, F0 is 10, S1 is 11 and S0 is 20. Any other name
// gives 0.
int32_t MacroDriver::slotOf(const std::string& name) {
    if (name.size() != 2 || (name[0] != 'F' && name[0] != 'S') || name[1] < '0' || name[1] > '9') return 0;
    int n = name[1] == '0' ? 10 : name[1] - '0';
    return name[0] == 'F' ? n : 10 + n;
}

int32_t MacroDriver::keyCode(const std::string& name) {
    int32_t slot = slotOf(name);
    if (slot == 0) return 0;
    // F0 is slot 10 and gives 324; S4 is slot 14 and gives 343.
    return slot <= 10 ? 315 + slot - 1 : 340 + slot - 11;
}

const host::Label& MacroDriver::label(const std::string& name) const {
    int32_t slot = slotOf(name);
    // Static, because the caller gets a reference that must outlive this call.
    static const host::Label none{};
    if (slot == 0) {
        ADD_FAILURE() << "no key " << name;
        return none;
    }
    return host_.menu().labels[static_cast<size_t>(slot - 1)];
}

// Queue the answer before the input that brings up the box, since Main runs within that input's
// call.
void MacroDriver::answerMessage(platform::ModalResult r, const std::string& mustContain) {
    platform::ScriptedAnswer a;
    a.kind = platform::ScriptedAnswer::Message;
    a.result = r;
    a.mustContain = mustContain;
    op_.push(a);
}

void MacroDriver::answerFile(std::optional<std::string> path) {
    platform::ScriptedAnswer a;
    a.kind = platform::ScriptedAnswer::File;
    a.path = std::move(path);
    op_.push(a);
}

lgl_addr MacroDriver::addLine(::point a, ::point b) {
    entity e{};
    ent_init(e, entLin);
    e.line.linpt1 = a;
    e.line.linpt2 = b;
    return addEntity(e);
}

lgl_addr MacroDriver::addEntity(entity& ent) {
    host_.drawing().add(ent);  // straight into the drawing: not counted as the macro's output
    return ent.addr;
}
