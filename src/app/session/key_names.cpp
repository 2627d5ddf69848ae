// Function key names and codes.
#include "app/session/key_names.h"

#include <cctype>
#include <charconv>

namespace app {

// Converts between menu slots 1 to 20, key names and key codes; names reach their codes through
// the slot, so both lookups accept the same names.
std::string slotKeyName(int slot) {
    if (slot < 1 || slot > 20) return {};
    // Slot 13 gives n = 3 and "S3"; slot 10 gives n = 10, whose last digit makes "F0".
    const int n = (slot - 1) % 10 + 1;
    return std::string(1, slot <= 10 ? 'F' : 'S') + std::to_string(n % 10);
}

std::optional<int> slotByName(const std::string& name) {
    if (name.size() != 2 || !std::isdigit(static_cast<unsigned char>(name[1]))) return std::nullopt;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (c != 'F' && c != 'S') return std::nullopt;
    const int digit = name[1] - '0';
    const int n = digit == 0 ? 10 : digit;
    return c == 'F' ? n : n + 10;
}

std::optional<int32_t> keyCodeByName(const std::string& name) {
    // F0 is slot 10 and code 324, S1 is slot 11 and code 340; "33" is no slot name and is read as
    // a number below.
    if (const auto slot = slotByName(name)) return *slot <= 10 ? 314 + *slot : 339 + (*slot - 10);
    int32_t code = 0;
    const auto* end = name.data() + name.size();
    const auto [p, ec] = std::from_chars(name.data(), end, code);
    if (name.empty() || ec != std::errc() || p != end || code < 0) return std::nullopt;
    return code;
}

}  // namespace app
