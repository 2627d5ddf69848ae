// Access checks of the browser host.
#include "app/serve/access.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace app::serve {

// Decides whether the server answers a request and which file a page may load. refusal runs the
// checks in a fixed order, calling loopbackHost for each request that names one Host, and
// sameToken and ownOrigin only for paths under /api/. fileUnder maps a URL path to a file inside a
// root, and queryValues decodes parameters; both give nothing for input they do not accept.
// Nothing is kept between calls, so token and port come in as arguments.
std::string randomHex(size_t bytes) {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string out;
    while (out.size() < 2 * bytes) {
        uint32_t v = rd();
        // Each draw gives four bytes, lowest first, so 0x1234abcd becomes cdab3412; the size test
        // stops partway when bytes is not a multiple of four.
        for (int k = 0; k < 4 && out.size() < 2 * bytes; ++k, v >>= 8) {
            out += hex[(v >> 4) & 15];
            out += hex[v & 15];
        }
    }
    return out;
}

std::string randomToken() { return randomHex(32); }

bool loopbackHost(const std::string& hostHeader) {
    std::string name = hostHeader;
    // The address itself holds colons, so it is cut off here before the search for a port's colon.
    if (name.rfind("[::1]", 0) == 0) name = name.substr(5);
    else {
        const size_t colon = name.find(':');
        const std::string host = name.substr(0, colon);
        std::string h = host;
        std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return std::tolower(c); });
        if (h != "127.0.0.1" && h != "localhost") return false;
        name = colon == std::string::npos ? std::string() : name.substr(colon);
    }
    if (name.empty()) return true;
    // What is left must be a colon and one to five digits: "localhost:8080" passes, "localhost:"
    // and "localhost:123456" do not.
    return name.size() >= 2 && name.size() <= 6 && name[0] == ':' &&
           name.find_first_not_of("0123456789", 1) == std::string::npos;
}

bool sameToken(const std::string& given, const std::string& token) {
    // An empty token matches nothing, not even an empty given.
    if (given.size() != token.size() || token.empty()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
    return diff == 0;
}

bool ownOrigin(const std::string& origin, int port) {
    const std::string p = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + p || origin == "http://localhost" + p || origin == "http://[::1]" + p;
}

std::optional<Refusal> refusal(const RequestFacts& r, const std::string& token, int port) {
    if (r.hosts.size() > 1) return Refusal{400, "a request names one Host"};
    if (r.hosts.empty() || !loopbackHost(r.hosts.front()))
        return Refusal{403, "forbidden: the Host header must name 127.0.0.1 or localhost"};
    // A preflight asks whether another origin may send what a page cannot send on its own.
    if (r.method == "OPTIONS") return Refusal{403, "forbidden: requests from other origins are refused"};
    // The Host and preflight checks stand above this line so that they cover the page's files too.
    // An API route must lie under /api/ to get the checks below.
    if (r.path.rfind("/api/", 0) != 0) return std::nullopt;
    if (!r.token || !sameToken(*r.token, token))
        return Refusal{403, "forbidden: the page sends the session's token; open the address `qelvane serve` printed"};
    // A missing Origin passes, as browsers leave it out of some requests; the token has been
    // checked by then.
    if (r.origin && !ownOrigin(*r.origin, port))
        return Refusal{403, "forbidden: the request comes from another origin (" + *r.origin + ")"};
    if (r.fetchSite && *r.fetchSite != "same-origin")
        return Refusal{403, "forbidden: the request comes from another origin (" + *r.fetchSite + ")"};
    if (r.method == "POST") {
        const std::string type = r.contentType.value_or("");
        // Drops parameters, so "application/json; charset=utf-8" passes; a missing type is empty
        // and is refused.
        const std::string mime = type.substr(0, type.find(';'));
        if (mime != "application/json") return Refusal{415, "the request body must be application/json"};
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> fileUnder(const std::filesystem::path& root, const std::string& urlPath) {
    namespace fs = std::filesystem;
    if (urlPath.empty() || urlPath[0] != '/') return std::nullopt;
    std::string rel = urlPath.substr(1);
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    if (rel.find('\\') != std::string::npos || rel.find('\0') != std::string::npos) return std::nullopt;
    std::stringstream ss(rel);
    // A leading dot covers ".", ".." and hidden names. Refusing empty segments also keeps rel from
    // starting with a slash, which would make base / rel drop base.
    for (std::string seg; std::getline(ss, seg, '/');)
        if (seg.empty() || seg[0] == '.') return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::canonical(root, ec);
    if (ec) return std::nullopt;
    const fs::path file = fs::canonical(base / rel, ec);
    if (ec || !fs::is_regular_file(file, ec)) return std::nullopt;
    // Inside the root after symbolic links are followed.
    const auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (b != base.end()) return std::nullopt;
    return file;
}

std::string contentTypeFor(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".json" || ext == ".map") return "application/json";
    return "application/octet-stream";
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> decodeQueryPart(const std::string& t) {
    std::string out;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '+') out += ' ';
        else if (t[i] != '%') out += t[i];
        else {
            // A digit past the end counts as -1, so a final "%4" is malformed.
            const int hi = i + 1 < t.size() ? hexDigit(t[i + 1]) : -1, lo = i + 2 < t.size() ? hexDigit(t[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        }
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> queryValues(const std::string& target, const std::string& name) {
    std::vector<std::string> out;
    const size_t q = target.find('?');
    if (q == std::string::npos) return out;
    // Splits before decoding, so an escaped & or = stays in its value: "f=a%26b" gives "a&b".
    std::stringstream ss(target.substr(q + 1));
    for (std::string pair; std::getline(ss, pair, '&');) {
        const size_t eq = pair.find('=');
        const auto key = decodeQueryPart(pair.substr(0, eq));
        const auto value = decodeQueryPart(eq == std::string::npos ? std::string() : pair.substr(eq + 1));
        // A bad escape in another parameter refuses the whole query too.
        if (!key || !value) return std::nullopt;
        if (*key == name) out.push_back(*value);
    }
    return out;
}

}  // namespace app::serve
