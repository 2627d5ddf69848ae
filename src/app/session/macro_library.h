// The macro library file (Qelvane.dmx) loaded as the host loads it: opened by path and its
// one export `Main` looked up by name.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// Main's signature. The host of the original is a 32-bit program; here the third argument,
// the address of the state record, is pointer-sized and the others stay 32-bit.
using MainFunction = int32_t (*)(int32_t runMode, int32_t action, void* state, int32_t unused);

class MacroLibrary {
public:
    MacroLibrary() = default;
    MacroLibrary(const MacroLibrary&) = delete;
    MacroLibrary& operator=(const MacroLibrary&) = delete;
    ~MacroLibrary();

    // false with a reason naming the file.
    bool load(const std::string& path, std::string& error);
    MainFunction main() const { return main_; }

private:
    void* handle_ = nullptr;
    MainFunction main_ = nullptr;
};

// Where the macro library is: $QELVANE_DMX when set, else Qelvane.dmx in the build folder.
std::string defaultMacroPath();

}  // namespace app
