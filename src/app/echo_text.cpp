// Echoed input, cut to a message's length.
#include "app/echo_text.h"

namespace app {

std::string echoed(std::string_view text) {
    if (text.size() <= kLongestEcho) return std::string(text);
    size_t cut = kLongestEcho;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // a continuation byte
    return std::string(text.substr(0, cut)) + "… (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace app
