// INI file access by section and key (see ini_file.h).
#include "platform/ini_file.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace platform {
namespace {

struct Lines {
    std::vector<std::string> lines;  // without their line ends
    std::string eol = "\r\n";        // the file's own line end; new files get the Windows one
};

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    auto a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    auto b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[i]);
        if (std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

Lines load(const std::string& path) {
    Lines out;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return out;
    std::string text;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return out;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        return out;  // an unreadable file reads as an empty one
    }
    bool sawCrLf = false, sawLf = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (end < text.size()) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                sawCrLf = true;
            } else {
                sawLf = true;
            }
        }
        out.lines.push_back(std::move(line));
        start = end + 1;
    }
    if (sawLf && !sawCrLf) out.eol = "\n";
    return out;
}

// The section name of a header line, or nothing for any other line.
std::optional<std::string> headerName(const std::string& line) {
    std::string t = trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    auto close = t.find(']');
    return trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// The key of a "key=value" line, or nothing for comments, headers and other lines.
std::optional<std::string> keyName(const std::string& line) {
    std::string t = trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return std::nullopt;
    auto eq = t.find('=');
    if (eq == std::string::npos) return std::nullopt;
    return trim(t.substr(0, eq));
}

// Where a section and a key are: the header's line (nothing if the section is missing),
// the key's line (nothing if missing) and the line after the section's last non-blank line.
struct Place {
    std::optional<size_t> header, key;
    size_t insertAt = 0;
};

Place find(const Lines& f, const std::string& section, const std::string& key) {
    Place p;
    for (size_t i = 0; i < f.lines.size(); ++i) {
        auto h = headerName(f.lines[i]);
        if (h) {
            if (p.header) break;  // the first section of that name is the one used
            if (sameName(*h, section)) {
                p.header = i;
                p.insertAt = i + 1;
            }
            continue;
        }
        if (!p.header) continue;
        if (!trim(f.lines[i]).empty()) p.insertAt = i + 1;
        auto k = keyName(f.lines[i]);
        if (k && !p.key && sameName(*k, key)) p.key = i;
    }
    return p;
}

std::optional<std::string> rawValue(const std::string& path, const std::string& section,
                                    const std::string& key) {
    Lines f = load(path);
    Place p = find(f, section, key);
    if (!p.key) return std::nullopt;
    const std::string& line = f.lines[*p.key];
    std::string v = trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

bool validName(const std::string& name, bool isKey) {
    std::string t = trim(name);
    if (t.empty() || t != name) return false;
    if (name.find_first_of("\r\n") != std::string::npos) return false;
    if (isKey) return name.find('=') == std::string::npos && name[0] != ';' && name[0] != '[';
    return name.find(']') == std::string::npos;
}

bool save(const std::string& path, const Lines& f) {
    std::string text;
    for (const auto& line : f.lines) text += line + f.eol;
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        out.flush();
        if (!out) {
            out.close();
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

bool IniFile::exists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path_, ec);
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    return rawValue(path_, section, key).value_or(def);
}

int32_t IniFile::readInteger(const std::string& section, const std::string& key, int32_t def) const {
    auto v = rawValue(path_, section, key);
    if (!v || v->empty()) return def;
    std::string s = *v;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.erase(0, 1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.erase(0, 1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.erase(0, 2);
    }
    if (s.empty() || s[0] == '+' || s[0] == '-') return def;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n, base);
    if (ec != std::errc() || end != s.data() + s.size()) return def;
    if (negative) n = -n;
    if (n < INT32_MIN || n > INT32_MAX) return def;
    return static_cast<int32_t>(n);
}

double IniFile::readFloat(const std::string& section, const std::string& key, double def) const {
    auto v = rawValue(path_, section, key);
    if (!v || v->empty()) return def;
    std::string s = *v;
    if (s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+') return def;
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return def;
    return d;
}

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
    return rawValue(path_, section, key).has_value();
}

bool IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    if (!validName(section, false) || !validName(key, true)) return false;
    std::string v = value.substr(0, value.find_first_of("\r\n"));
    Lines f = load(path_);
    Place p = find(f, section, key);
    if (p.key) {
        f.lines[*p.key] = *keyName(f.lines[*p.key]) + "=" + v;
    } else if (p.header) {
        f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(p.insertAt), key + "=" + v);
    } else {
        f.lines.push_back("[" + section + "]");
        f.lines.push_back(key + "=" + v);
    }
    return save(path_, f);
}

bool IniFile::writeInteger(const std::string& section, const std::string& key, int32_t value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeFloat(const std::string& section, const std::string& key, double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return false;
    return writeString(section, key, std::string(buf, end));
}

bool IniFile::deleteKey(const std::string& section, const std::string& key) {
    Lines f = load(path_);
    Place p = find(f, section, key);
    if (!p.key) return true;
    f.lines.erase(f.lines.begin() + static_cast<std::ptrdiff_t>(*p.key));
    return save(path_, f);
}

}  // namespace platform
