// How many faces one sweep may add: what the program allows (--max-faces), by default as many
// as fit in half the machine's memory. The macro asks through host_face_budget (dcal.h).
#pragma once

#include <cstdint>

namespace host {

// What one face costs the host, on the average of triangles and quads: its entity record,
// its points, the added-entity list and the share of what the exports build from it.
inline constexpr uint64_t kBytesPerFace = 115;

// Half the memory the process may have (the machine's, or less where a limit is set),
// divided by kBytesPerFace.
uint64_t defaultFaceBudget();

}  // namespace host
