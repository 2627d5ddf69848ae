// Who may use the browser host, and which files the page may load. The server binds the
// loopback address only. On top of that every API request must carry the session's random
// token in a header (other users of the machine do not know it, and a page of another origin
// cannot set the header without a CORS preflight, which is refused), must come from the
// session's own origin when a browser sends it (another port of 127.0.0.1 is another
// origin), and every request must name the loopback address or localhost as its one Host
// (a page whose name was rebound to 127.0.0.1 sends its own name). The page's own files are
// the same for everyone and need no token: a reload finds the token in the page's storage.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app::serve {

// bytes random bytes from the system's random source, as hex digits.
std::string randomHex(size_t bytes);
// The session's token: 64 hex digits.
std::string randomToken();
// "127.0.0.1", "localhost" or "[::1]", with or without a port.
bool loopbackHost(const std::string& hostHeader);
// Compares in time that does not depend on where the texts differ.
bool sameToken(const std::string& given, const std::string& token);
// An Origin header naming this server exactly: http, a loopback name, this port.
bool ownOrigin(const std::string& origin, int port);

// What the access checks look at in a request.
struct RequestFacts {
    std::string method;
    std::string path;
    std::vector<std::string> hosts;  // every Host header
    std::optional<std::string> token, origin, fetchSite, contentType;
};

struct Refusal {
    int status;
    std::string message;
};

// Why the request is refused, if it is: 400 for two Host headers, 403 for a foreign Host,
// any preflight, an API request without the token or from another origin, 415 for a
// body that is not JSON.
std::optional<Refusal> refusal(const RequestFacts& r, const std::string& token, int port);

// The file under root that a URL path names ("/" is index.html); nothing for a path that
// is not plain (empty, dot or hidden segments, backslashes, NUL) or leads outside root,
// also by a symbolic link, or is not a regular file.
std::optional<std::filesystem::path> fileUnder(const std::filesystem::path& root, const std::string& urlPath);

// The content type by extension (html, js, mjs, css, png, svg, ico, json; others binary).
std::string contentTypeFor(const std::filesystem::path& file);

// The values of a query parameter in a request target, in order, repeats included
// ("+" and %XX decoded); nothing for a malformed escape.
std::optional<std::vector<std::string>> queryValues(const std::string& target, const std::string& name);

}  // namespace app::serve
