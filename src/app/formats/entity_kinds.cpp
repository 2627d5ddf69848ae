// Entity kind names.
#include "app/formats/entity_kinds.h"

#include <array>
#include <utility>

#include "host/records.h"

namespace app {
namespace {
// One table serves both directions: code to name and name to code are linear scans that stop at
// the first match and report an unknown kind as absent, while the Matrix question is settled apart
// from it.
constexpr std::array<std::pair<uint8_t, const char*>, 16> kNames{{
    {entLin, "line"}, {entCrc, "circle"}, {entBez, "bezier"}, {entArc, "arc"},
    {entEll, "ellipse"}, {entTxt, "text"}, {entLn3, "line3d"}, {entBsp, "bspline"},
    {entAr3, "arc3d"}, {entPly, "polygon"}, {entCyl, "cylinder"}, {entCon, "cone"},
    {entBlk, "block"}, {entSlb, "slab"}, {entTrn, "trncone"}, {entPln, "polyline"},
}};
}  // namespace

const char* kindName(uint8_t kind) {
    for (const auto& [k, n] : kNames)
        if (k == kind) return n;
    return nullptr;
}

std::optional<uint8_t> kindByName(const std::string& name) {
    for (const auto& [k, n] : kNames)
        if (name == n) return k;
    return std::nullopt;
}

// A kind added to the table must be listed here too if its Matrix places it, or it counts as a
// plan kind.
bool kindHasMatrix(uint8_t kind) {
    switch (kind) {
        case entLn3: case entAr3: case entPly: case entCyl: case entCon: case entBlk:
        case entSlb: case entTrn: case entPln:
            return true;
        default:
            return false;
    }
}

}  // namespace app
