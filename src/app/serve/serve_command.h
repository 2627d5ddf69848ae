// `qelvane serve`: the macro session in a web page, served on the loopback address.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace app {

struct ServeOptions {
    std::string drawing;  // .json or .dxf; empty: an empty drawing
    std::string home;     // the host's folders; empty: defaultHome()
    std::string macro;    // the macro library; empty: the default
    int port = 0;         // 0: a free port
    bool open = false;    // open the address with xdg-open
    uint64_t maxFaces = 0;  // the most faces one sweep may add; 0: host::defaultFaceBudget()
};

// Serves until SIGINT or SIGTERM; gives the exit status. The address with its token is
// printed on out as soon as the server listens.
int serveCommand(const ServeOptions& o, std::ostream& out, std::ostream& err);

// The page's folder: $QELVANE_WEB when set, else web/ of the sources.
std::string defaultWebRoot();

}  // namespace app
