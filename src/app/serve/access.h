// Who may use the browser host, and which files the page may load. The server binds the
// loopback address only; on top of that every request must carry the session's random token
// (so other users of the machine cannot drive the session) and a Host header naming the
// loopback address or localhost (so a page whose name was rebound to 127.0.0.1 cannot).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace app::serve {

// 32 hex digits from the system's random source.
std::string randomToken();
// "127.0.0.1", "localhost" or "[::1]", with or without a port.
bool loopbackHost(const std::string& hostHeader);
// Compares in time that does not depend on where the texts differ.
bool sameToken(const std::string& given, const std::string& token);
// The token from a Cookie header: the value of the cookie named name, if any.
std::optional<std::string> cookieValue(const std::string& cookieHeader, const std::string& name);

// The file under root that a URL path names ("/" is index.html); nothing for a path that
// is not plain (empty, dot or hidden segments, backslashes, NUL) or leads outside root,
// also by a symbolic link, or is not a regular file.
std::optional<std::filesystem::path> fileUnder(const std::filesystem::path& root, const std::string& urlPath);

// The content type by extension (html, js, mjs, css, png, svg, json; others binary).
std::string contentTypeFor(const std::filesystem::path& file);

}  // namespace app::serve
