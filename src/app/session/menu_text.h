// The host's menu as terminal text: title, the 20 function keys (F1…F0 then S1…S0) with
// their on/off state, prompt and error line.
#pragma once

#include <string>

#include "host/host.h"

namespace app {

std::string menuText(const host::Menu& menu, bool withHints);

}  // namespace app
