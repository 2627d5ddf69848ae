// The host's function keys by name: F1…F9, F0 (codes 315…324) and S1…S9, S0 (340…349).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// "F1" … "S0" for a menu slot 1..20.
std::string slotKeyName(int slot);
// The key code of a name (F1…S0, case-insensitive) or of a raw code ("330").
std::optional<int32_t> keyCodeByName(const std::string& name);
// The menu slot 1..20 of a name F1…S0; nothing for other names.
std::optional<int> slotByName(const std::string& name);

}  // namespace app
