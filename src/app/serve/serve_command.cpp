// The serve command: the worker, the server, the signals that stop them.
#include "app/serve/serve_command.h"

#include <fcntl.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/commands.h"
#include "app/exit_status.h"
#include "app/serve/access.h"
#include "app/serve/connections.h"
#include "app/serve/http_server.h"
#include "app/serve/session_worker.h"

#ifndef QELVANE_SOURCE_DIR
#define QELVANE_SOURCE_DIR "."
#endif

extern char** environ;

namespace app {
namespace {

namespace fs = std::filesystem;

// A page that sends the browser on to the address, in a file only this user can read, so
// that the token is on no command line (other users can read those).
std::string writeRedirect(const std::string& folder, const std::string& url, std::string& error) {
    const std::string path = (fs::path(folder) / "open.html").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return error = path + ": " + std::strerror(errno), std::string();
    const std::string page = "<!doctype html><meta charset=\"utf-8\"><title>Qelvane</title>"
                             "<meta http-equiv=\"refresh\" content=\"0;url=" + url + "\">"
                             "<script>location.replace(" + nlohmann::json(url).dump() + ");</script>\n";
    const bool ok = ::write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size());
    ::close(fd);
    if (!ok) return error = path + ": cannot write", std::string();
    return path;
}

// Opens the file in the desktop's browser, without waiting for it.
void openInBrowser(const std::string& file, std::ostream& err) {
    pid_t pid = 0;
    const std::string url = "file://" + file;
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
        worker.start({o.drawing, o.home.empty() ? defaultHome() : o.home, o.macro, o.maxFaces,
                      (fs::path(temp.path) / "transcript.jsonl").string()},
                     error, warnings);
    for (const auto& w : warnings) err << "qelvane: " << w << "\n";
    if (!started) return err << "qelvane: " << error << "\n", exitBadInput;

    serve::GatedServer server;
    int port = 0;
    serve::installRoutes(server, worker, config, port);
    port = server.bindLoopback(o.port);
    if (port <= 0) {
        worker.stop();
        return err << "qelvane: cannot listen on 127.0.0.1" << (o.port ? ":" + std::to_string(o.port) : "") << "\n",
               exitUsage;
    }
    // The token after the #: the browser keeps it in the page and sends it in no request line.
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/#token=" + config.token;
    out << "Qelvane is served at " << url << "\n"
        << "Open it in a browser on this machine; Ctrl+C ends the session." << std::endl;
    if (o.open) {
        std::string error;
        const std::string file = writeRedirect(temp.path, url, error);
        if (file.empty()) err << "qelvane: " << error << "; open the address yourself\n";
        else openInBrowser(file, err);
    }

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
    server.closeConnections();
    signals.join();
    worker.stop();
    // Work is never lost silently: changes nobody saved go to a recovery file, said on stderr.
    if (worker.unsavedChanges()) {
        std::string why;
        const std::string kept = worker.saveRecovery(why);
        if (kept.empty()) err << "qelvane: the drawing's changes were not saved and could not be kept: " << why << "\n";
        else err << "qelvane: the drawing had changes that were not saved; they are kept in " << kept << "\n";
    }
    out << "The session has ended." << std::endl;
    return exitDone;
}

}  // namespace app
