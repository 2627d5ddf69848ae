// Names of the entity kinds as drawing files, transcripts and exports write them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The kind's name ("line", "polygon", …), or nullptr for a kind the host model does not know.
const char* kindName(uint8_t kind);
std::optional<uint8_t> kindByName(const std::string& name);
// Kinds placed by their Matrix (3D kinds and polylines); plan kinds keep the identity.
bool kindHasMatrix(uint8_t kind);

}  // namespace app
