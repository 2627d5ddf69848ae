// Documents the macro asks to open (the reference manual from the About window): with a
// display, the desktop's viewer is started with xdg-open; without one, the path is printed
// for the person at the terminal. The transcript records the request either way.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "platform/operator.h"

namespace app {

class DocumentOpener : public platform::PlatformListener {
public:
    // Starts a viewer for the path; true when it could be started.
    using Launcher = std::function<bool(const std::string& path)>;
    // Listens to the platform from construction to destruction.
    DocumentOpener(std::ostream& out, Launcher launch = xdgOpen, bool display = displayPresent());
    ~DocumentOpener() override;
    DocumentOpener(const DocumentOpener&) = delete;
    DocumentOpener& operator=(const DocumentOpener&) = delete;

    void shellOpen(const std::string& path) override;

    // DISPLAY or WAYLAND_DISPLAY is set and not empty.
    static bool displayPresent();
    // xdg-open PATH, started and left to run on its own.
    static bool xdgOpen(const std::string& path);

private:
    std::ostream& out_;
    Launcher launch_;
    bool display_;
};

}  // namespace app
