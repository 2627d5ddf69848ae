// The session thread's objects.
#include "app/serve/session.h"

#include <algorithm>

#include "app/serve/access.h"
#include "host/settings_records.h"
#include "platform/form.h"

namespace app::serve {

Session::Session(host::Host& h, MainFunction m, BrowserOperator::Serve serve)
    : host(h), main(m), transcript(h), op(std::move(serve)) {
    host.addListener(this);
    platform::addPlatformListener(this);
}

Session::~Session() {
    host.removeListener(this);
    platform::removePlatformListener(this);
    platform::setOperator(nullptr);
}

void Session::newMacroSession() {
    endWritten_ = false;
    macro = std::make_unique<MacroSession>(host, main);
    macro->afterCall = [this](int32_t) {
        ++calls;
        transcript.menu(macro->state());
    };
}

bool Session::start(std::string& error) {
    platform::setOperator(&op);
    newMacroSession();
    return macro->start(error);
}

bool Session::restart(std::string& error) {
    if (macro && macro->running()) return error = "the macro is still running", false;
    highlighted.clear();
    newMacroSession();
    return macro->start(error);
}

void Session::finish() {
    if (macro && macro->running()) macro->call(1);
    noteEnd();
}

void Session::noteEnd() {
    if (!macro || macro->running() || endWritten_) return;
    transcript.end(macro->lastResult());
    endWritten_ = true;
}

// A highlight is the entity drawn (mode 1, with the host's highlight byte set) in other
// than its own colour or line type; the same drawing in its own ones takes it back.
void Session::display(const host::DisplayEvent& ev) {
    if (ev.kind == host::DisplayEvent::RubberOrigin) rubberOrigin = ev.p1;
    if (ev.kind != host::DisplayEvent::Draw || ev.mode != 1) return;
    if (host.savedSettings()[pgsavevar::highlightDraw] == 0) return;
    entity stored;
    const AddressKey key{ev.ent.addr.page, ev.ent.addr.ofs};
    if (!host.drawing().get(ev.ent.addr, stored)) return;
    if (ev.ent.color != stored.color || ev.ent.ltype != stored.ltype) highlighted.insert(key);
    else highlighted.erase(key);
}

void Session::entityAdded(const entity&) {
    if (onAdded) onAdded();
}

void Session::beep(unsigned) { ++beeps; }

void Session::formShown(platform::Form& form) {
    if (form.isModal()) return;
    std::erase(windows, form.handle());
    windows.push_back(form.handle());
}

void Session::formClosed(platform::Form& form) {
    std::erase(windows, form.handle());
    windowIds_.erase(form.handle());
}

const std::string& Session::windowId(uintptr_t handle) {
    auto [it, added] = windowIds_.try_emplace(handle);
    if (added) it->second = randomHex(16);
    return it->second;
}

}  // namespace app::serve
