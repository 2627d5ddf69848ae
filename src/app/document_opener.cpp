// Opening documents: xdg-open with a display, the path on the terminal without one.
#include "app/document_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ostream>
#include <utility>

extern char** environ;

namespace app {

DocumentOpener::DocumentOpener(std::ostream& out, Launcher launch, bool display)
    : out_(out), launch_(std::move(launch)), display_(display) {
    platform::addPlatformListener(this);
}

DocumentOpener::~DocumentOpener() { platform::removePlatformListener(this); }

bool DocumentOpener::displayPresent() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v != nullptr && *v != '\0') return true;
    return false;
}

bool DocumentOpener::xdgOpen(const std::string& path) {
    // xdg-open hands the file to the viewer and returns; it is waited for so that no child
    // is left behind, while the viewer itself runs on.
    pid_t pid = 0;
    std::string program = "xdg-open", file = path;
    char* argv[] = {program.data(), file.data(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void DocumentOpener::shellOpen(const std::string& path) {
    if (display_ && launch_ && launch_(path)) {
        out_ << "opened " << path << "\n";
        return;
    }
    out_ << (display_ ? "could not open a viewer; the document is " : "no display to show it on; the document is ")
         << path << "\n";
}

}  // namespace app
