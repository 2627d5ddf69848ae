// The host object: defaults of the settings records, folders, listeners and angle handles.
#include "host/host.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "host/settings_records.h"

namespace host {

namespace {
// Joins the drawing, its undo history and the settings records to the listeners that observe them.
// The constructor fills in default settings and passes the drawing's rewrite notices on; the
// notify methods call the listeners in the order they were added, and undo and redo tell them only
// when a step was really moved. The home folder comes from XDG_DATA_HOME, then HOME, then a
// relative name, until setHome replaces it, and folder builds paths from it. Pointers to doubles
// travel as small numbers that handleFor gives out and resolve turns back.
std::string defaultHome() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x != nullptr && *x != '\0')
        return std::string(x) + "/qelvane";
    if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0')
        return std::string(h) + "/.local/share/qelvane";
    return "qelvane-home";
}
}  // namespace

Host::Host() {
    // The lambda reads listeners_ at each call, so listeners added later are reached too.
    drawing_.watchRewrites([this](const lgl_addr& addr) {
        for (HostListener* l : listeners_) l->beforeRewrite(addr);
    });
    uint8_t* g = pgsv_.data();
    recordSet<int32_t>(g, pgsv::circleDivs, 36);
    recordSet<int32_t>(g, pgsv::threeDDivs, 36);
    g[pgsv::useThreeDDivs] = 0;
    g[pgsv::pickMode] = 1;  // entity
    recordSet<double>(g, pgsv::zUser1, 0.0);
    recordSet<double>(g, pgsv::zUser2, 0.0);
    recordSet<double>(g, pgsv::zBase, 0.0);
    recordSet<double>(g, pgsv::zHeight, 3072.0);  // 8 feet
    uint8_t* s = pgsave_.data();
    recordSet<int32_t>(s, pgsavevar::unitStyle, 0);
    recordSet<int32_t>(s, pgsavevar::precision, 4);  // 4 decimals, or sixteenths of an inch
    recordSet<int32_t>(s, pgsavevar::angleStyle, 1);
    home_ = defaultHome();
}

bool Host::setHome(const std::string& dir, std::string* error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The folder need not exist yet: links are resolved in the part that does. An empty dir means
    // the current folder.
    fs::path p = fs::weakly_canonical(fs::absolute(dir.empty() ? fs::path(".") : fs::path(dir), ec), ec);
    // If that fails, the path is only tidied as text, with links left unresolved.
    if (ec) p = fs::absolute(dir, ec).lexically_normal();
    std::string normal = p.string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    // Tested before home_ is touched, so a refusal keeps the old home; 223 characters pass, 224
    // don't.
    if (normal.size() > longestHome) {
        if (error)
            *error = "the home folder " + normal + " is " + std::to_string(normal.size()) +
                     " characters long; the host's paths allow at most " + std::to_string(longestHome);
        return false;
    }
    home_ = normal;
    return true;
}

// With the home /data/q, 4 gives "/data/q/macros/" and an unlisted number such as 1 gives
// "/data/q/".
std::string Host::folder(int which) const {
    const char* sub = nullptr;
    switch (which) {
        case 2: sub = "symbols"; break;
        case 4: sub = "macros"; break;
        case 6: sub = "support"; break;
        default: sub = nullptr; break;
    }
    std::string base = home_;
    if (!base.empty() && base.back() != '/') base += '/';
    std::string dir = sub == nullptr ? base : base + sub + "/";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);  // on demand; a failure shows at use
    return dir;
}

// Null and repeated listeners are ignored. watchesDisplay is asked only here, so a later change of
// its answer has no effect until the listener is removed and added again.
void Host::addListener(HostListener* l) {
    if (l == nullptr || std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) return;
    listeners_.push_back(l);
    if (l->watchesDisplay()) displayListeners_.push_back(l);
}

void Host::removeListener(HostListener* l) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    displayListeners_.erase(std::remove(displayListeners_.begin(), displayListeners_.end(), l), displayListeners_.end());
}

void Host::notifyAdded(const entity& e) {
    // Pushed first, so a listener already finds the entity in the added list.
    added.push(e.addr);
    for (HostListener* l : listeners_) l->entityAdded(e);
}

std::optional<StepSummary> Host::undo() {
    const auto s = history.undo();
    if (s)
        for (HostListener* l : listeners_) l->undone(*s);
    return s;
}

std::optional<StepSummary> Host::redo() {
    const auto s = history.redo();
    if (s)
        for (HostListener* l : listeners_) l->redone(*s);
    return s;
}

void Host::notifyWarning(const std::string& text) {
    for (HostListener* l : listeners_) l->warning(text);
}

void Host::notifyGroup() {
    for (HostListener* l : listeners_) l->groupClosed();
}

void Host::notifyDisplay(const DisplayEvent& ev) {
    if (recordDisplay) {
        DisplayRecord& r = displayLog.emplace_back(DisplayRecord{ev});
        if (ev.drawn) r.ent = *ev.drawn;
        // The entity is lent for this call only, so the log keeps its own copy and drops the
        // pointer; listeners still get the event with the pointer set.
        r.drawn = nullptr;
    }
    for (HostListener* l : displayListeners_) l->display(ev);
}

// Handles are the index plus one: the first pointer gets 1, and asking again for the same pointer
// gives the same number. That leaves 0 free to mean no target, which resolve answers with null.
uint32_t Host::handleFor(double* target) {
    for (size_t i = 0; i < handles_.size(); ++i)
        if (handles_[i] == target) return static_cast<uint32_t>(i + 1);
    handles_.push_back(target);
    return static_cast<uint32_t>(handles_.size());
}

double* Host::resolve(uint32_t handle) const {
    if (handle == 0 || handle > handles_.size()) return nullptr;
    return handles_[handle - 1];
}

}  // namespace host
