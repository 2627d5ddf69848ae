// Routes of the browser host.
#include "app/serve/http_server.h"

#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/formats/file_io.h"
#include "app/serve/access.h"
#include "app/serve/session_api.h"
#include "app/serve/session_worker.h"

namespace app::serve {
namespace {

// A file sent as it is read, with its length known (so it goes out as it is, never
// gathered or compressed in memory first).
void sendFileBody(httplib::Response& res, const Reply& r) {
    res.set_content_provider(r.fileSize, r.contentType.c_str(),
                             [file = r.file](size_t offset, size_t length, httplib::DataSink& sink) {
                                 char chunk[1 << 16];
                                 const ssize_t n = ::pread(*file, chunk, std::min(length, sizeof chunk),
                                                           static_cast<off_t>(offset));
                                 if (n <= 0) return false;
                                 return sink.write(chunk, static_cast<size_t>(n));
                             });
}

void send(httplib::Response& res, const Reply& r) {
    res.status = r.status;
    if (!r.fileName.empty())
        res.set_header("Content-Disposition", "attachment; filename=\"" + r.fileName + "\"");
    if (r.file) return sendFileBody(res, r);
    res.set_content(r.body, r.contentType.c_str());
}

// A command's answer with the time the server took over it, as Server-Timing (the browser's
// tools show it beside the request's whole time; the page bench reads it).
template <class Command>
void sendTimed(httplib::Response& res, Command&& command) {
    const auto start = std::chrono::steady_clock::now();
    const Reply r = command();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char timing[48];
    std::snprintf(timing, sizeof timing, "session;dur=%.1f", ms);
    res.set_header("Server-Timing", timing);
    send(res, r);
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    send(res, Reply::error(status, message));
}

// A shared body sent as it is, without a copy.
void sendShared(httplib::Response& res, std::shared_ptr<const std::string> body, const char* type) {
    if (!body) return refuse(res, 404, "nothing yet");
    const size_t size = body->size();
    res.set_content_provider(size, type, [body](size_t offset, size_t length, httplib::DataSink& sink) {
        sink.write(body->data() + offset, length);
        return true;
    });
}

bool sendFile(httplib::Response& res, const std::filesystem::path& root, const std::string& path) {
    const auto file = fileUnder(root, path);
    std::string bytes, error;
    if (!file || !readWholeFile(file->string(), bytes, error)) {
        refuse(res, 404, "no such file: " + path);
        return false;
    }
    // Sent as it is: compressing three.js on every load costs seconds and gains nothing on
    // this machine's own loopback.
    sendShared(res, std::make_shared<const std::string>(std::move(bytes)), contentTypeFor(*file).c_str());
    return true;
}

std::optional<std::string> header(const httplib::Request& req, const char* name) {
    if (!req.has_header(name)) return std::nullopt;
    return req.get_header_value(name);
}

RequestFacts factsOf(const httplib::Request& req) {
    RequestFacts f;
    f.method = req.method;
    f.path = req.path;
    for (size_t i = 0; i < req.get_header_value_count("Host"); ++i) f.hosts.push_back(req.get_header_value("Host", i));
    f.token = header(req, "X-Qelvane-Token");
    f.origin = header(req, "Origin");
    f.fetchSite = header(req, "Sec-Fetch-Site");
    f.contentType = header(req, "Content-Type");
    return f;
}

// The one value of a query parameter; nothing when it is missing or repeated.
std::optional<std::string> oneValue(const httplib::Request& req, const char* name) {
    const auto values = queryValues(req.target, name);
    if (!values || values->size() != 1) return std::nullopt;
    return values->front();
}

}  // namespace

void installRoutes(httplib::Server& server, SessionWorker& worker, const ServerConfig& config, const int& port) {
    server.set_payload_max_length(64 * 1024);
    server.set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Content-Security-Policy",
                                 "default-src 'self'; script-src 'self' 'unsafe-inline'; "
                                 "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src 'self'"}});
    // Every request: one loopback Host header; every API request: the token in its header,
    // from the session's own origin.
    server.set_pre_routing_handler([&config, &port](const httplib::Request& req, httplib::Response& res) {
        if (const auto no = refusal(factsOf(req), config.token, port)) {
            refuse(res, no->status, no->message);
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        refuse(res, 500, "the server failed on " + req.method + " " + req.path);
    });

    // With after=N: once the state's version is past N (or after a while), so that every
    // tab on the session follows it.
    server.Get("/api/state", [&worker](const httplib::Request& req, httplib::Response& res) {
        const auto after = queryValues(req.target, "after");
        if (!after || after->size() > 1) return refuse(res, 400, "give at most one \"after\"");
        if (after->empty()) return res.set_content(worker.state(), "application/json");
        const std::string& v = after->front();
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
            return refuse(res, 400, "\"after\" must be a state version");
        res.set_content(worker.stateAfter(std::stoull(v), std::chrono::seconds(20)), "application/json");
    });
    server.Get("/api/plan", [&worker](const httplib::Request&, httplib::Response& res) {
        sendShared(res, worker.plan(), "application/json");
    });
    server.Get("/api/faces", [&worker](const httplib::Request&, httplib::Response& res) {
        std::shared_ptr<const std::string> faces;
        try {
            faces = worker.faces();
        } catch (const std::exception&) {
            return refuse(res, 503, "the faces could not be laid out for the page (out of memory); the session goes on");
        }
        sendShared(res, faces, "application/octet-stream");
    });
    server.Get("/api/picture", [&worker](const httplib::Request& req, httplib::Response& res) {
        const auto key = oneValue(req, "key");
        if (!key) return refuse(res, 400, "give one \"key\"");
        sendShared(res, worker.picture(*key), "image/png");
    });
    // The values are read from the request as sent: the same value twice is two values.
    server.Get("/api/format", [](const httplib::Request& req, httplib::Response& res) {
        const auto style = oneValue(req, "style"), precision = oneValue(req, "precision");
        const auto values = queryValues(req.target, "v");
        if (!style || !precision || !values) return refuse(res, 400, "give one \"style\", one \"precision\" and the values \"v\"");
        send(res, getFormat(*style, *precision, *values));
    });
    server.Get(R"(/api/download/([a-z]+))", [&worker, &config](const httplib::Request& req, httplib::Response& res) {
        send(res, getDownload(worker, req.matches[1], config.tempDir, config.baseName));
    });
    server.Get("/api/document", [&worker](const httplib::Request& req, httplib::Response& res) {
        const auto n = oneValue(req, "n");
        if (!n) return refuse(res, 400, "give one \"n\"");
        send(res, getDocument(worker, *n));
    });
    server.Post("/api/input", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postInput(worker, req.body); });
    });
    server.Post("/api/control", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postControl(worker, req.body); });
    });
    server.Post("/api/message", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postMessage(worker, req.body); });
    });
    server.Post("/api/file", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postFile(worker, req.body); });
    });
    server.Post("/api/restart", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postRestart(worker, req.body); });
    });
    server.Post("/api/undo", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postUndo(worker, req.body); });
    });
    server.Post("/api/redo", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postRedo(worker, req.body); });
    });
    server.Post("/api/save", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendTimed(res, [&] { return postSave(worker, req.body); });
    });
    server.Get(R"(/api/.*)", [](const httplib::Request& req, httplib::Response& res) {
        refuse(res, 404, "no API call " + req.path);
    });
    // three.js, as the set-up installed it: its modules and the add-ons, nothing else.
    server.Get(R"(/vendor/three/((build|examples/jsm)/.+))", [&config](const httplib::Request& req, httplib::Response& res) {
        sendFile(res, config.threeRoot, "/" + std::string(req.matches[1]));
    });
    // The page: the same files for everyone; the token stays in the page's own storage.
    server.Get(R"(/.*)", [&config](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/node_modules/", 0) == 0 || req.path.rfind("/vendor/", 0) == 0)
            return refuse(res, 404, "no such file: " + req.path);
        sendFile(res, config.webRoot, req.path);
    });
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (res.body.empty()) refuse(res, res.status, "cannot " + req.method + " " + req.path);
    });
}

}  // namespace app::serve
