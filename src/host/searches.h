// The filters of a search, shared by the walk (ent_first/ent_next) and ent_near.
#pragma once

#include <vector>

#include "host/records.h"

namespace host {

bool modeAccepts(const mode_type& mode, const entity& e);
std::vector<lgl_addr> modeCandidates(const mode_type& mode);

}  // namespace host
