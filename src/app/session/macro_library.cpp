// Loading the macro library.
#include "app/session/macro_library.h"

#include <dlfcn.h>

#include <cstdlib>

#ifndef QELVANE_DMX_DIR
// Loads the macro library, hands out its Main and works out the library's default path; once load
// returns, handle_ and main_ are either both set or both null.
#define QELVANE_DMX_DIR "."
#endif

namespace app {

MacroLibrary::~MacroLibrary() {
    if (handle_ != nullptr) dlclose(handle_);
}

bool MacroLibrary::load(const std::string& path, std::string& error) {
    // A second load closes the earlier library before opening the new one, so a Main pointer taken
    // earlier must no longer be called, even if this load fails.
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
        main_ = nullptr;
    }
    // RTLD_NOW: a host operation the program does not provide fails here, not mid-session.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        error = path + ": cannot load the macro library (" + (why ? why : "unknown reason") + ")";
        return false;
    }
    main_ = reinterpret_cast<MainFunction>(dlsym(handle_, "Main"));
    if (main_ == nullptr) {
        error = path + ": the macro library exports no Main";
        dlclose(handle_);
        handle_ = nullptr;
        return false;
    }
    return true;
}

std::string defaultMacroPath() {
    // An empty variable counts as unset.
    if (const char* env = std::getenv("QELVANE_DMX"); env != nullptr && *env != '\0') return env;
    return std::string(QELVANE_DMX_DIR) + "/Qelvane.dmx";
}

}  // namespace app
