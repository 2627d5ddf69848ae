// The process-wide current host that the host operations act on.
#include <cstdio>
#include <cstdlib>

#include "host/host.h"

namespace host {
namespace {
Host* currentHost = nullptr;
}

Host& current() {
    if (currentHost == nullptr) {
        std::fprintf(stderr, "qelvane: a host operation was called with no current host\n");
        std::abort();
    }
    return *currentHost;
}

void setCurrent(Host* h) { currentHost = h; }

}  // namespace host
