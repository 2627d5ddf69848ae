// The serve command: the worker, the server, the signals that stop them.
#include "app/serve/serve_command.h"

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>

#include "app/commands.h"
#include "app/exit_status.h"
#include "app/serve/access.h"
#include "app/serve/http_server.h"
#include "app/serve/session_worker.h"

#ifndef QELVANE_SOURCE_DIR
#define QELVANE_SOURCE_DIR "."
#endif

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

// Opens the address in the desktop's browser, without waiting for it.
void openInBrowser(const std::string& url, std::ostream& err) {
    pid_t pid = 0;
    const char* argv[] = {"xdg-open", url.c_str(), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        err << "qelvane: could not run xdg-open; open the address yourself\n";
    else
        std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

// A folder of its own for the session's downloads, removed at the end.
struct TempDir {
    std::string path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "qelvane-serve-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

std::string defaultWebRoot() {
    if (const char* env = std::getenv("QELVANE_WEB"); env != nullptr && *env != '\0') return env;
    return (fs::path(QELVANE_SOURCE_DIR) / "web").string();
}

int serveCommand(const ServeOptions& o, std::ostream& out, std::ostream& err) {
    serve::ServerConfig config;
    config.webRoot = defaultWebRoot();
    config.threeRoot = config.webRoot / "node_modules" / "three";
    if (!fs::is_regular_file(config.webRoot / "index.html"))
        return err << "qelvane: " << config.webRoot.string() << ": the page is missing (set QELVANE_WEB)\n", exitBadInput;
    if (!fs::is_regular_file(config.threeRoot / "build" / "three.module.js"))
        err << "qelvane: " << config.threeRoot.string()
            << ": three.js is not installed, so the page has no 3D view (run `make deps`)\n";
    if (o.port < 0 || o.port > 65535) return err << "qelvane: --port " << o.port << ": use 1…65535\n", exitUsage;

    // The signals are taken by one thread; every other thread (the session's, the server's)
    // inherits them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    TempDir temp;
    if (temp.path.empty()) return err << "qelvane: cannot make a temporary folder\n", exitBadInput;
    config.tempDir = temp.path;
    config.baseName = o.drawing.empty() ? "qelvane" : fs::path(o.drawing).stem().string();
    config.token = serve::randomToken();

    serve::SessionWorker worker;
    std::string error;
    std::vector<std::string> warnings;
    const bool started =
        worker.start({o.drawing, o.home.empty() ? defaultHome() : o.home, o.macro, o.maxFaces}, error, warnings);
    for (const auto& w : warnings) err << "qelvane: " << w << "\n";
    if (!started) return err << "qelvane: " << error << "\n", exitBadInput;

    httplib::Server server;
    int port = 0;
    serve::installRoutes(server, worker, config, port);
    if (o.port == 0) port = server.bind_to_any_port("127.0.0.1");
    else port = server.bind_to_port("127.0.0.1", o.port) ? o.port : -1;
    if (port <= 0) {
        worker.stop();
        return err << "qelvane: cannot listen on 127.0.0.1" << (o.port ? ":" + std::to_string(o.port) : "") << "\n",
               exitUsage;
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/?token=" + config.token;
    out << "Qelvane is served at " << url << "\n"
        << "Open it in a browser on this machine; Ctrl+C ends the session." << std::endl;
    if (o.open) openInBrowser(url, err);

    std::atomic<bool> done{false};
    std::thread signals([&] {
        const timespec tick{0, 200'000'000};
        while (!done) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                // The session first: requests waiting for it are answered, so the server's
                // threads are free to end.
                worker.stop();
                server.stop();
                return;
            }
        }
    });
    server.listen_after_bind();
    done = true;
    signals.join();
    worker.stop();
    out << "The session has ended." << std::endl;
    return exitDone;
}

}  // namespace app
