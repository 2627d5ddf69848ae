// The server's connections, kept so that idle and slow clients cost a socket and nothing
// more: a connection waits in one poll loop until it holds a whole request (head and body),
// and only then takes one of a few workers, which answers it and hands the connection back
// for the next request. A connection that brings no whole request within the wait limit is
// closed, and when too many wait, the one that has waited longest is closed to make room,
// so the page's own requests are answered whatever other clients hold open.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace app::serve {

struct ConnectionLimits {
    size_t waiting = 512;                                // connections waiting for a request
    std::chrono::milliseconds requestWithin{10'000};     // from connecting or the last answer
    std::chrono::milliseconds ioTimeout{5'000};          // a read or write that makes no progress
    size_t workers = 8;                                  // requests answered at once
    size_t requestsPerConnection = 100;
    size_t largestHead = 16 * 1024;
};

class GatedServer : public httplib::Server {
public:
    explicit GatedServer(ConnectionLimits limits = {});
    ~GatedServer() override;
    GatedServer(const GatedServer&) = delete;
    GatedServer& operator=(const GatedServer&) = delete;

    // Binds the loopback address at port (0: a free one) with room for many connections
    // waiting to be accepted; gives the port, or -1.
    int bindLoopback(int port);
    // Closes every connection and ends the workers; once listen_after_bind has returned.
    void closeConnections();

private:
    struct Connection;
    struct Gate;
    // Takes a new connection from the accept loop into the gate.
    bool process_and_close_socket(socket_t sock) override;
    void work();
    void answer(Connection& c);

    std::unique_ptr<Gate> gate_;
};

}  // namespace app::serve
