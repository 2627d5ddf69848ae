// Access checks of the browser host.
#include "app/serve/access.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace app::serve {

std::string randomToken() {
    std::random_device rd;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 8; ++i) {
        uint32_t v = rd();
        for (int k = 0; k < 4; ++k, v >>= 8) {
            out += hex[(v >> 4) & 15];
            out += hex[v & 15];
        }
    }
    return out;
}

bool loopbackHost(const std::string& hostHeader) {
    std::string name = hostHeader;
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
    return name.size() >= 2 && name.size() <= 6 && name[0] == ':' &&
           name.find_first_not_of("0123456789", 1) == std::string::npos;
}

bool sameToken(const std::string& given, const std::string& token) {
    if (given.size() != token.size() || token.empty()) return false;
    unsigned diff = 0;
    for (size_t i = 0; i < token.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ token[i]);
    return diff == 0;
}

std::optional<std::string> cookieValue(const std::string& cookieHeader, const std::string& name) {
    std::stringstream ss(cookieHeader);
    for (std::string part; std::getline(ss, part, ';');) {
        const size_t b = part.find_first_not_of(' ');
        if (b == std::string::npos) continue;
        part = part.substr(b);
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
            return part.substr(name.size() + 1);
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
    if (ext == ".json" || ext == ".map") return "application/json";
    return "application/octet-stream";
}

}  // namespace app::serve
