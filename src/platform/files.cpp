// File operations and the module file name (dladdr on an address inside the module).
#include "platform/files.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

// Wraps std::filesystem so that file system errors come back as false or an empty string instead
// of exceptions. The module name comes from dladdr, made canonical; a null address, a failed
// lookup or a path that can't be resolved falls through to the link of the running program. The
// copy, move and delete calls check their paths first, then act.
std::string moduleFileName(const void* addressInModule) {
    Dl_info info{};
    if (addressInModule && dladdr(addressInModule, &info) && info.dli_fname && *info.dli_fname) {
        std::error_code ec;
        fs::path p = fs::canonical(info.dli_fname, ec);
        if (!ec) return p.string();
        // The main program may be named as it was started; /proc knows its real path.
    }
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

bool directoryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool forceDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories returns false for a folder that was already there, so the result is
    // checked on the disk instead.
    return directoryExists(path);
}

bool copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    if (!fileExists(from)) return false;
    std::error_code ec;
    if (fs::exists(to, ec)) {
        if (failIfExists) return false;
    }
    // Overwriting is acceptable here because failIfExists has already returned for an existing
    // target.
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

bool moveFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    // A POSIX rename silently replaces an existing file, hence the check on the target.
    if (!fs::exists(from, ec) || fs::exists(to, ec)) return false;
    fs::rename(from, to, ec);
    return !ec;
}

bool deleteFile(const std::string& path) {
    // fs::remove would also take an empty folder; this check limits it to files.
    if (!fileExists(path)) return false;
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

// "/a/b.txt" gives "/a/".
std::string extractFilePath(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string extractFileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace platform
