// Whole-file reads and atomic writes: an output is written to a temporary file beside it and
// renamed, so a reader never sees half a file.
#pragma once

#include <string>

namespace app {

// false with a reason (the system's message) in error.
bool readWholeFile(const std::string& path, std::string& out, std::string& error);
bool writeFileAtomic(const std::string& path, const std::string& bytes, std::string& error);
// A temporary path beside path for writers that need a file name (libraries that write
// files themselves); commitTempFile renames it over path, or removes it when ok is false.
std::string tempPathFor(const std::string& path);
bool commitTempFile(const std::string& temp, const std::string& path, bool ok, std::string& error);

}  // namespace app
