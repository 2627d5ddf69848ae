// The browser host's HTTP side: the access checks on every request, the page's files, the
// three.js modules the set-up installed, and the JSON API (docs/serve.md) on the session.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace app::serve {

class SessionWorker;

struct ServerConfig {
    std::filesystem::path webRoot;   // the page's folder
    std::filesystem::path threeRoot; // the three package (build/, examples/jsm/)
    std::string token;
    std::string tempDir;             // downloads are written here first
    std::string baseName;            // downloads are named after the drawing
};

// Routes of the server; the server must outlive nothing but the worker's use.
void installRoutes(httplib::Server& server, SessionWorker& worker, const ServerConfig& config,
                   const int& port);

}  // namespace app::serve
