// File services of the platform: the file name of a loaded module and the small file
// operations (folders, existence, copy, move, delete). Paths use '/'.
#pragma once

#include <string>

#include "platform/api.h"

namespace platform {

// The path of the module (shared library or program) whose code holds the address: pass
// the address of one of the module's own functions. The macro library gets its own file
// this way even though the platform code lives in the program. Empty when unknown.
QELVANE_PLATFORM_API std::string moduleFileName(const void* addressInModule);

QELVANE_PLATFORM_API bool fileExists(const std::string& path);       // a regular file
QELVANE_PLATFORM_API bool directoryExists(const std::string& path);
// Creates the folder and any missing parents; true when it exists afterwards.
QELVANE_PLATFORM_API bool forceDirectories(const std::string& path);
// Copies a file; with failIfExists an existing target is left alone and false returned.
QELVANE_PLATFORM_API bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
// Moves (renames) a file; an existing target is not replaced.
QELVANE_PLATFORM_API bool moveFile(const std::string& from, const std::string& to);
QELVANE_PLATFORM_API bool deleteFile(const std::string& path);
// The folder part with its closing '/' ("" when none), and the name part.
QELVANE_PLATFORM_API std::string extractFilePath(const std::string& path);
QELVANE_PLATFORM_API std::string extractFileName(const std::string& path);

}  // namespace platform
