// Text from an input echoed in a message (a key, a name, a value, a script word): cut to a
// length a message can carry, saying how much was left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

inline constexpr size_t kLongestEcho = 80;

// The text itself when it is at most kLongestEcho bytes; else its start (not splitting a
// UTF-8 character) and "… (N bytes)".
std::string echoed(std::string_view text);

}  // namespace app
