// INI file access by section and key (see ini_file.h).
#include "platform/ini_file.h"

#include <sys/stat.h>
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
#include <unordered_map>
#include <vector>

namespace platform {
namespace {

// Edits an INI file as a list of text lines, so comments and unknown lines survive a write. Reads
// and edits first go through parsed(), which reloads the lines when the file's stamp differs from
// the stored one, and then through an Index, built on first need, that turns names into line
// numbers. Edits change the lines in memory, drop the index if line numbers shifted, and end in
// save(), which replaces the file by rename and takes its new stamp. Line numbers from a lookup
// hold only until lines are inserted or erased.
struct Lines {
    std::vector<std::string> lines;  // without their line ends
    std::string eol = "\r\n";        // the file's own line end; new files get the Windows one
    bool tooLarge = false;           // past kLargestFile: read as empty and never written over
};

// No settings file of ours comes near this; a larger one is not ours to read or rewrite.
constexpr size_t kLargestFile = size_t{1} << 20;

std::string trim(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    auto a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    auto b = s.find_last_not_of(blanks);
    return s.substr(a, b - a + 1);
}

std::string lowered(const std::string& s) {
    std::string out = s;
    // The cast matters because tolower is undefined for negative values, which bytes above 127
    // have where char is signed.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What tells one state of a file from another: missing, or its identity, size and times.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0, ctimeNs = 0;
    // All six fields count: a file replaced by rename shows in ino, and one rewritten at the same
    // size shows in its times.
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    struct stat st;
    FileStamp f;
    // A missing path and a directory both give the default stamp. Two of these compare equal, so
    // an absent file is not parsed afresh on each call.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
    f.exists = true;
    f.dev = st.st_dev, f.ino = st.st_ino, f.size = st.st_size;
    f.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    f.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return f;
}

Lines load(const std::string& path) {
    Lines out;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return out;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) > kLargestFile) {
        out.tooLarge = true;
        return out;
    }
    std::string text;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return out;
        // At most one byte past the limit: a file that grew since is caught as well.
        text.resize(kLargestFile + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
    } catch (...) {
        return out;  // an unreadable file reads as an empty one
    }
    if (text.size() > kLargestFile) {
        out.tooLarge = true;
        return out;
    }
    // "a=1\r\nb=2" gives the lines "a=1" and "b=2": a last line without a line end is kept, and a
    // final line end adds no empty line.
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
    // One CRLF is enough to keep the Windows line end, so a file with mixed ends is saved with
    // CRLF throughout.
    if (sawLf && !sawCrLf) out.eol = "\n";
    return out;
}

// The section name of a header line, or nothing for any other line.
std::optional<std::string> headerName(const std::string& line) {
    std::string t = trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    auto close = t.find(']');
    // "[ Main ] x" gives "Main". For "[ab]" the bracket is at 3, so 2 characters are taken from
    // index 1; without a closing bracket the rest of the line is the name.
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

// Where each section is (the first of each name; it ends at the next header) and the first
// line of each key in it, by lower-case name.
struct Index {
    struct Section {
        size_t header = 0, insertAt = 0;
        std::unordered_map<std::string, size_t> keys;
    };
    std::unordered_map<std::string, Section> sections;

    explicit Index(const Lines& f) {
        Section* current = nullptr;
        for (size_t i = 0; i < f.lines.size(); ++i) {
            if (auto h = headerName(f.lines[i])) {
                // A repeated header inserts nothing and leaves current null, so the lines below it
                // are skipped until a header with a new name. The pointer stays valid as the map
                // grows, because unordered_map does not move its elements.
                auto [it, fresh] = sections.try_emplace(lowered(*h));
                current = fresh ? &it->second : nullptr;
                if (current) current->header = i, current->insertAt = i + 1;
                continue;
            }
            if (!current) continue;
            if (!trim(f.lines[i]).empty()) current->insertAt = i + 1;
            // try_emplace keeps the first line of a duplicate key.
            if (auto k = keyName(f.lines[i])) current->keys.try_emplace(lowered(*k), i);
        }
    }

    Place find(const std::string& section, const std::string& key) const {
        Place p;
        const auto s = sections.find(lowered(section));
        if (s == sections.end()) return p;
        p.header = s->second.header;
        p.insertAt = s->second.insertAt;
        if (const auto k = s->second.keys.find(lowered(key)); k != s->second.keys.end()) p.key = k->second;
        return p;
    }
};

// Accepts only names that headerName and keyName would give back unchanged. Padded names are
// refused because the index holds trimmed ones, and a key starting with ';' or '[' would be read
// as a comment or a header.
bool validName(const std::string& name, bool isKey) {
    std::string t = trim(name);
    if (t.empty() || t != name) return false;
    if (name.find_first_of("\r\n") != std::string::npos) return false;
    if (isKey) return name.find('=') == std::string::npos && name[0] != ';' && name[0] != '[';
    return name.find(']') == std::string::npos;
}

bool saveLines(const std::string& path, const Lines& f) {
    std::string text;
    for (const auto& line : f.lines) text += line + f.eol;
    // The temporary file sits beside the target because a rename cannot cross file systems, and
    // the process id keeps two processes from sharing one.
    std::string tmp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << text;
        // Flushing brings out a write error, such as a full disk, while the old file is still in
        // place.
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

std::optional<std::string> valueAt(const Lines& f, const Place& p) {
    if (!p.key) return std::nullopt;
    const std::string& line = f.lines[*p.key];
    std::string v = trim(line.substr(line.find('=') + 1));
    // The size check keeps a lone quote from counting as both ends of a pair. Blanks inside the
    // quotes survive, since trimming came first.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

struct IniFile::Parsed {
    FileStamp stamp;
    Lines file;
    std::optional<Index> index;  // none until asked for, and after lines move

    // Code that inserts or erases lines must reset index afterwards, or the next lookup gives
    // stale line numbers.
    const Index& indexed() {
        if (!index) index.emplace(file);
        return *index;
    }
    std::optional<std::string> value(const std::string& section, const std::string& key) {
        return valueAt(file, indexed().find(section, key));
    }
};

IniFile::Parsed& IniFile::parsed() const {
    // Taken before the lines are read, so that a change during the read can still be noticed at
    // the next call; a stamp taken afterwards would hide it.
    const FileStamp now = stampOf(path_);
    if (!parsed_ || !(parsed_->stamp == now)) {
        auto p = std::make_shared<Parsed>();
        p->stamp = now;
        if (now.exists) p->file = load(path_);
        parsed_ = std::move(p);
    }
    return *parsed_;
}

bool IniFile::save(Parsed& p) {
    const bool ok = !p.file.tooLarge && saveLines(path_, p.file);
    // With the new stamp, our own write does not cause a reload.
    if (ok) p.stamp = stampOf(path_);
    else parsed_.reset();  // the file on disk is the old one: read it again next time
    return ok;
}

bool IniFile::exists() const {
    std::error_code ec;
    return std::filesystem::is_regular_file(path_, ec);
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& def) const {
    // A key with an empty value gives the empty string; def is only for a missing one.
    return parsed().value(section, key).value_or(def);
}

int32_t IniFile::readInteger(const std::string& section, const std::string& key, int32_t def) const {
    auto v = parsed().value(section, key);
    if (!v || v->empty()) return def;
    std::string s = *v;
    bool negative = false;
    // The sign comes off before the base is chosen, so "-$10" gives -16.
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
    // from_chars accepts a minus sign itself, so without this check "--5" would be read as 5. A
    // bare "$" ends here as well.
    if (s.empty() || s[0] == '+' || s[0] == '-') return def;
    int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n, base);
    if (ec != std::errc() || end != s.data() + s.size()) return def;
    if (negative) n = -n;
    // Checked after negation, so "-2147483648" is accepted while "$FFFFFFFF", which is 4294967295,
    // gives def.
    if (n < INT32_MIN || n > INT32_MAX) return def;
    return static_cast<int32_t>(n);
}

double IniFile::readFloat(const std::string& section, const std::string& key, double def) const {
    auto v = parsed().value(section, key);
    if (!v || v->empty()) return def;
    std::string s = *v;
    if (s[0] == '+') s.erase(0, 1);
    if (s.empty() || s[0] == '+') return def;
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // from_chars also reads "inf" and "nan", which isfinite turns away; text left after the number
    // gives def too.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return def;
    return d;
}

bool IniFile::valueExists(const std::string& section, const std::string& key) const {
    return parsed().value(section, key).has_value();
}

bool IniFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    if (!validName(section, false) || !validName(key, true)) return false;
    std::string v = value.substr(0, value.find_first_of("\r\n"));
    Parsed& parsedFile = parsed();
    Lines& f = parsedFile.file;
    Place p = parsedFile.indexed().find(section, key);
    if (p.key) {
        // Keeps the key's spelling from the file but not the blanks around '=': "Name = 1" becomes
        // "Name=2". No line moves, so the index stays valid.
        f.lines[*p.key] = *keyName(f.lines[*p.key]) + "=" + v;
    } else if (p.header) {
        f.lines.insert(f.lines.begin() + static_cast<std::ptrdiff_t>(p.insertAt), key + "=" + v);
        parsedFile.index.reset();
    } else {
        f.lines.push_back("[" + section + "]");
        f.lines.push_back(key + "=" + v);
        parsedFile.index.reset();
    }
    return save(parsedFile);
}

bool IniFile::writeInteger(const std::string& section, const std::string& key, int32_t value) {
    return writeString(section, key, std::to_string(value));
}

bool IniFile::writeFloat(const std::string& section, const std::string& key, double value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating zero, so the text is bounded by end.
    if (ec != std::errc()) return false;
    return writeString(section, key, std::string(buf, end));
}

bool IniFile::deleteKey(const std::string& section, const std::string& key) {
    Parsed& parsedFile = parsed();
    Place p = parsedFile.indexed().find(section, key);
    // A key that is not there counts as deleted, and the file is not touched.
    if (!p.key) return true;
    parsedFile.file.lines.erase(parsedFile.file.lines.begin() + static_cast<std::ptrdiff_t>(*p.key));
    parsedFile.index.reset();
    return save(parsedFile);
}

}  // namespace platform
