// INI files with the semantics of the Windows profile API: "[section]" headers and
// "key=value" lines, names compared without regard to case, a missing file, section or key
// gives the caller's default. The file is read and indexed once and read again only when
// it has changed on disk since; every write goes to the file at once (written through).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/api.h"

namespace platform {

class QELVANE_PLATFORM_API IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool exists() const;

    // The value with surrounding blanks and one pair of matching quotes removed.
    std::string readString(const std::string& section, const std::string& key,
                           const std::string& def) const;
    // A whole decimal number (or "$"/"0x" hexadecimal) that fits 32 bits; anything else,
    // an empty value included, gives def.
    int32_t readInteger(const std::string& section, const std::string& key, int32_t def) const;
    // A finite decimal number ("." as the separator); anything else gives def.
    double readFloat(const std::string& section, const std::string& key, double def) const;
    bool valueExists(const std::string& section, const std::string& key) const;

    // Writes replace the first key of that name in place or append it to the section,
    // creating the file and the section when missing; the rest of the file is kept. The
    // new file replaces the old one by rename, so a failed write leaves the old file whole.
    // A value is cut at its first line break (it could not be read back otherwise).
    // False when the file could not be written.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);
    bool writeInteger(const std::string& section, const std::string& key, int32_t value);
    // Written in the shortest form that reads back to the same double.
    bool writeFloat(const std::string& section, const std::string& key, double value);
    bool deleteKey(const std::string& section, const std::string& key);

private:
    struct Parsed;
    // The file's lines and index, read again when the file is not the one read last.
    Parsed& parsed() const;
    bool save(Parsed& p);
    std::string path_;
    mutable std::shared_ptr<Parsed> parsed_;
};

}  // namespace platform
