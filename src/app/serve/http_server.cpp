// Routes of the browser host.
#include "app/serve/http_server.h"

#include <httplib.h>

#include <nlohmann/json.hpp>

#include "app/formats/file_io.h"
#include "app/serve/access.h"
#include "app/serve/session_api.h"
#include "app/serve/session_worker.h"

namespace app::serve {
namespace {

void send(httplib::Response& res, const Reply& r) {
    res.status = r.status;
    if (!r.fileName.empty())
        res.set_header("Content-Disposition", "attachment; filename=\"" + r.fileName + "\"");
    res.set_content(r.body, r.contentType.c_str());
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
    res.set_content(bytes, contentTypeFor(*file).c_str());
    return true;
}

std::string cookieName(int port) { return "qelvane-" + std::to_string(port); }

}  // namespace

void installRoutes(httplib::Server& server, SessionWorker& worker, const ServerConfig& config, const int& port) {
    server.set_payload_max_length(64 * 1024);
    server.set_default_headers({{"Cache-Control", "no-store"},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"Content-Security-Policy",
                                 "default-src 'self'; script-src 'self' 'unsafe-inline'; "
                                 "style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; connect-src 'self'"}});
    // Every request: a loopback Host header and the session's token (query, header or cookie).
    server.set_pre_routing_handler([&config, &port](const httplib::Request& req, httplib::Response& res) {
        if (!loopbackHost(req.get_header_value("Host"))) {
            refuse(res, 403, "forbidden: the Host header must name 127.0.0.1 or localhost");
            return httplib::Server::HandlerResponse::Handled;
        }
        const auto cookie = cookieValue(req.get_header_value("Cookie"), cookieName(port));
        const bool ok = sameToken(req.get_param_value("token"), config.token) ||
                        sameToken(req.get_header_value("X-Qelvane-Token"), config.token) ||
                        (cookie && sameToken(*cookie, config.token));
        if (!ok) {
            refuse(res, 403, "forbidden: open the address with its token that `qelvane serve` printed");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get("/api/state", [&worker](const httplib::Request&, httplib::Response& res) {
        res.set_content(worker.state(), "application/json");
    });
    server.Get("/api/plan", [&worker](const httplib::Request&, httplib::Response& res) {
        sendShared(res, worker.plan(), "application/json");
    });
    server.Get("/api/faces", [&worker](const httplib::Request&, httplib::Response& res) {
        sendShared(res, worker.faces(), "application/octet-stream");
    });
    server.Get("/api/picture", [&worker](const httplib::Request& req, httplib::Response& res) {
        sendShared(res, worker.picture(req.get_param_value("key")), "image/png");
    });
    server.Get("/api/format", [](const httplib::Request& req, httplib::Response& res) {
        std::vector<std::string> values;
        for (size_t i = 0; i < req.get_param_value_count("v"); ++i) values.push_back(req.get_param_value("v", i));
        send(res, getFormat(req.get_param_value("style"), req.get_param_value("precision"), values));
    });
    server.Get(R"(/api/download/([a-z]+))", [&worker, &config](const httplib::Request& req, httplib::Response& res) {
        send(res, getDownload(worker, req.matches[1], config.tempDir, config.baseName));
    });
    server.Get("/api/document", [&worker](const httplib::Request& req, httplib::Response& res) {
        send(res, getDocument(worker, req.get_param_value("n")));
    });
    server.Post("/api/input", [&worker](const httplib::Request& req, httplib::Response& res) {
        send(res, postInput(worker, req.body));
    });
    server.Post("/api/control", [&worker](const httplib::Request& req, httplib::Response& res) {
        send(res, postControl(worker, req.body));
    });
    server.Post("/api/message", [&worker](const httplib::Request& req, httplib::Response& res) {
        send(res, postMessage(worker, req.body));
    });
    server.Post("/api/file", [&worker](const httplib::Request& req, httplib::Response& res) {
        send(res, postFile(worker, req.body));
    });
    server.Post("/api/restart", [&worker](const httplib::Request&, httplib::Response& res) {
        send(res, postRestart(worker));
    });
    server.Get(R"(/api/.*)", [](const httplib::Request& req, httplib::Response& res) {
        refuse(res, 404, "no API call " + req.path);
    });
    // three.js, as the set-up installed it: its modules and the add-ons, nothing else.
    server.Get(R"(/vendor/three/((build|examples/jsm)/.+))", [&config](const httplib::Request& req, httplib::Response& res) {
        sendFile(res, config.threeRoot, "/" + std::string(req.matches[1]));
    });
    // The page. The first visit brings the token in the query; the cookie carries it after.
    server.Get(R"(/.*)", [&config, &port](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/node_modules/", 0) == 0 || req.path.rfind("/vendor/", 0) == 0)
            return refuse(res, 404, "no such file: " + req.path);
        if (sendFile(res, config.webRoot, req.path) && (req.path == "/" || req.path == "/index.html"))
            res.set_header("Set-Cookie", cookieName(port) + "=" + config.token + "; Path=/; HttpOnly; SameSite=Strict");
    });
    server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
        if (res.body.empty()) refuse(res, res.status, "cannot " + req.method + " " + req.path);
    });
}

}  // namespace app::serve
