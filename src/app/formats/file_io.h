// Whole-file reads and honest writes. A regular file (or a new one) is written to a temporary
// file beside it, synced and renamed over it, so a reader never sees half a file; a symbolic
// link is followed and its target replaced, keeping the target's mode. A character device or
// FIFO is written straight into. Anything else (a folder, a socket, a read-only file) is
// refused with a reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

// Writes all n bytes to fd (again after an interrupted call); false with the system's reason.
bool writeAll(int fd, const char* data, size_t n, std::string& error);
// The whole file, refused past limit bytes (host/file_read.h has the limits of each kind):
// false with a reason in error (the system's message, or what the limit is and whose).
bool readWholeFile(const std::string& path, std::string& out, std::string& error, uint64_t limit,
                   const std::string& kind);
// A file of the program's own making (its page, its manual, an export read back to be sent),
// within host::kOwnFileLimit.
bool readWholeFile(const std::string& path, std::string& out, std::string& error);
bool writeFileAtomic(const std::string& path, const std::string& bytes, std::string& error);
// A temporary path for writers that need a file name (libraries that write files themselves):
// beside the file path finally names, or in the system's temporary folder when path is a
// device or FIFO. commitTempFile puts it in place (renames it, or copies it into a device or
// FIFO), or removes it when ok is false; error is left as given when ok is false.
std::string tempPathFor(const std::string& path);
bool commitTempFile(const std::string& temp, const std::string& path, bool ok, std::string& error);

// The file name's extension in lower case, with its dot ("" when it has none).
std::string lowerExtension(const std::string& path);

// Temporary files of earlier runs that were killed while writing path: removed, and their
// names given (none when there were none).
std::vector<std::string> removeStaleTempFiles(const std::string& path);

}  // namespace app
