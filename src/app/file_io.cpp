// Whole-file reads and atomic writes.
#include "app/file_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app {

// Reads a file into one string, or writes one by filling a temporary neighbour and renaming it
// over the target. Writers take a name from tempPathFor, close their file, then call
// commitTempFile. A failed read leaves out as it was.
bool readWholeFile(const std::string& path, std::string& out, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return error = "is a folder", false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = std::strerror(errno), false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return error = "read error", false;
    out = ss.str();
    return true;
}

std::string tempPathFor(const std::string& path) {
    const std::filesystem::path p(path);
    // Staying in the same folder keeps the rename within one file system. For process 42,
    // out/a.dxf gives out/.a.dxf.tmp42.
    return (p.parent_path() / ("." + p.filename().string() + ".tmp" + std::to_string(::getpid()))).string();
}

bool commitTempFile(const std::string& temp, const std::string& path, bool ok, std::string& error) {
    std::error_code ec;
    if (!ok) {
        // The error is left alone here, so the caller's own reason stands.
        std::filesystem::remove(temp, ec);
        return false;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // The message is taken first because the removal below reuses ec.
        error = ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool writeFileAtomic(const std::string& path, const std::string& bytes, std::string& error) {
    const std::string temp = tempPathFor(path);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) return error = std::strerror(errno), false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Flushing brings out errors that buffering hid; it comes before && so that it runs even after
    // a short write.
    ok = (std::fflush(f) == 0) && ok;
    if (!ok) error = std::strerror(errno);
    ok = (std::fclose(f) == 0) && ok;
    return commitTempFile(temp, path, ok, error);
}

}  // namespace app
