// Whole-file reads with a size limit: a regular file is measured before it is read, a pipe or
// device is counted as it streams, so no input can make a reader hold more than its limit.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// The largest file of each kind that is read (docs/limits.md lists them).
inline constexpr uint64_t kMiB = uint64_t{1} << 20;
inline constexpr uint64_t kDrawingFileLimit = 1024 * kMiB;
inline constexpr uint64_t kDxfFileLimit = 512 * kMiB;
inline constexpr uint64_t kScriptFileLimit = 16 * kMiB;
inline constexpr uint64_t kSymbolFileLimit = 64 * kMiB;
inline constexpr uint64_t kOwnFileLimit = 4096 * kMiB;  // the program's page, manual, exports read back

// "16 MiB", "1 GiB", "300 bytes".
std::string byteSizeText(uint64_t bytes);
// The reason given for a file past its limit, e.g. "larger than 16 MiB, the limit for a
// session script".
std::string tooLargeText(uint64_t limit, const std::string& kind);

enum class ReadOutcome { Read, Failed, TooLarge };

// Reads the whole file into out. Failed and TooLarge leave the reason in error (the system's
// message, "is a folder", or tooLargeText(limit, kind)); out is then empty.
ReadOutcome readFileLimited(const std::string& path, uint64_t limit, const std::string& kind, std::string& out,
                            std::string& error);

}  // namespace host
