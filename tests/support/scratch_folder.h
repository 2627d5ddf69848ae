// Scratch files for tests that run the program: one folder per process and prefix in the
// system's temporary folder, emptied when first asked for — one left behind by an earlier
// process with the same id must not lend a test its files or settings — and removed when the
// process ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>

namespace test_support {

class ScratchFolder {
public:
    explicit ScratchFolder(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// <temporary folder>/<prefix><process id>, made.
inline std::filesystem::path scratchFolder(const std::string& prefix) {
    static std::map<std::string, ScratchFolder> folders;
    auto it = folders.find(prefix);
    if (it == folders.end())
        it = folders.try_emplace(prefix, std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
                 .first;
    std::filesystem::create_directories(it->second.path());
    return it->second.path();
}

inline std::filesystem::path scratchPath(const std::string& prefix, const std::string& name) {
    return scratchFolder(prefix) / name;
}

}  // namespace test_support
