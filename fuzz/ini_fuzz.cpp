// Fuzz target: INI files. Any file reads without harm; numbers read are finite; a write
// reads back as written and keeps every other key of the file as it was.
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "platform/ini_file.h"

namespace {

// Strips blanks at both ends and keeps inner ones: " a b " gives a = 1 and a last index of 3, so
// three characters, "a b". A text of blanks alone gives an empty string.
std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\f\v";
    auto a = s.find_first_not_of(blanks);
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

// Section and key names that occur in the text: the queries worth asking.
std::vector<std::pair<std::string, std::string>> candidates(const std::string& content) {
    std::vector<std::string> sections{""}, keys;
    size_t i = 0;
    // Each line adds at most one name, so the cap of 64 names keeps the pairs built below to 32 *
    // 32 = 1024 at most.
    while (i <= content.size() && sections.size() + keys.size() < 64) {
        size_t nl = content.find('\n', i);
        std::string line = trimmed(content.substr(i, nl == std::string::npos ? std::string::npos : nl - i));
        // For "[ab]" the bracket is at 3, so two characters are taken. Without a closing bracket
        // the count wraps to a huge number and the rest of the line is the name.
        if (!line.empty() && line[0] == '[') sections.push_back(trimmed(line.substr(1, line.find(']') - 1)));
        else if (auto eq = line.find('='); eq != std::string::npos) keys.push_back(trimmed(line.substr(0, eq)));
        if (nl == std::string::npos) break;
        i = nl + 1;
    }
    std::vector<std::pair<std::string, std::string>> out;
    // Keys are paired with every section, not just their own, so lookups of absent keys are
    // exercised as well.
    for (const auto& s : sections)
        for (const auto& k : keys) out.emplace_back(s, k);
    return out;
}

bool sameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ByteReader in(data, size);
    // The leading bytes choose the section, key, value and number; what remains becomes the file.
    const std::string section = in.take(in.byte() % 12);
    const std::string key = in.take(in.byte() % 12);
    const std::string value = in.take(in.byte() % 24);
    double number = 0;
    const std::string numberBytes = in.take(sizeof number);
    // A short input fills only part of the number and leaves its other bytes zero. The raw bits
    // may also form NaN or infinity, hence the isfinite test before writeFloat.
    std::memcpy(&number, numberBytes.data(), numberBytes.size());
    const std::string content = in.rest();

    const std::string path = fuzz::writeScratch("settings.ini", content);
    platform::IniFile ini(path);
    const auto queries = candidates(content);
    std::vector<std::string> before;
    for (const auto& [s, k] : queries) {
        // The odd default tells an absent key from one with an empty value.
        before.push_back(ini.readString(s, k, "\x01missing"));
        const double f = ini.readFloat(s, k, 0.5);
        FUZZ_CHECK(std::isfinite(f), "readFloat gave a number that is not finite");
        (void)ini.readInteger(s, k, -7);
    }

    if (!ini.writeString(section, key, value)) {
        FUZZ_CHECK(fuzz::readScratch("settings.ini") == content, "a refused write changed the file");
        return 0;
    }
    // Only the first line of the value is expected back: "ab\ncd" is compared as "ab".
    const std::string stored = value.substr(0, value.find_first_of("\r\n"));
    // Values with blanks at the ends or enclosed in matching quotes are left out of the exact
    // comparison.
    const bool plain = trimmed(stored) == stored &&
                       !(stored.size() >= 2 && (stored[0] == '"' || stored[0] == '\'') && stored.back() == stored[0]);
    if (plain) FUZZ_CHECK(ini.readString(section, key, "\x01missing") == stored, "a written value reads back otherwise");
    for (size_t i = 0; i < queries.size(); ++i) {
        const auto& [s, k] = queries[i];
        // The written key may rightly differ now, in whatever case the file spells it.
        if (sameNoCase(s, section) && sameNoCase(k, key)) continue;
        FUZZ_CHECK(ini.readString(s, k, "\x01missing") == before[i],
                   "writing [" + section + "] " + key + " changed [" + s + "] " + k);
    }
    if (std::isfinite(number) && ini.writeFloat(section, key, number))
        FUZZ_CHECK(ini.readFloat(section, key, number + 1) == number, "a written float reads back otherwise");
    // Refused writes returned earlier, so the key must exist here.
    FUZZ_CHECK(ini.deleteKey(section, key), "deleting a key that was just written failed");
    return 0;
}
