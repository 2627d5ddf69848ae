// DXF input: the entities of a DXF file added to a host's drawing as host entities.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace app {

// false with an error naming the file and what is wrong (not DXF, binary DXF, truncated).
// Kinds it skips (text, hatches, …) are named once each in skipped.
bool importDxf(const std::string& path, host::Host& h, std::string& error,
               std::vector<std::string>* skipped = nullptr);

}  // namespace app
