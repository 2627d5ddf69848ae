// The Z treatment string of the saved variables.
#include "settings/z_flags.h"

#include "host/dcal.h"
#include "settings/saved_vars.h"
#include "shell/macro_state.h"

namespace {

struct Letter {
    char ch;
    uint8_t flag;
};
// Position k of the string holds letters[k] when its flag is set.
constexpr Letter letters[8] = {{'B', zAtBase},    {'H', zAtHeight},  {'S', zSlopeBaseToHeight},
                               {'R', zSlopeHeightToBase}, {'P', zProfile}, {'V', zVerticals},
                               {'M', zMid},       {'+', zBasePlus}};

// The first entity carrying the Z profile marker, when it is a polygon.
bool findZProfile(lgl_addr& found) {
    mode_type mode;
    mode_init(mode);
    mode_atr(mode, "vqQelZProfl");
    lgl_addr addr{};
    entity ent;
    if (!ent_first(mode, addr) || !ent_get(ent, addr) || ent.enttype != entPly) return false;
    found = addr;
    return true;
}

}  // namespace

std::string ZFlagsToString(uint8_t flags) {
    std::string s(8, ' ');
    for (int k = 0; k < 8; ++k)
        if (flags & letters[k].flag) s[k] = letters[k].ch;
    return s;
}

uint8_t ZFlagsFromString(const std::string& text, lgl_addr& zProfileAdr) {
    std::string s = text;
    if (s.size() < 8) s.resize(8, ' ');
    uint8_t flags = 0;
    for (int k = 0; k < 8; ++k) {
        if (s[k] != letters[k].ch) continue;
        switch (letters[k].flag) {
            case zSlopeBaseToHeight:
            case zSlopeHeightToBase:
                flags = letters[k].flag;
                break;
            case zProfile:
                flags = findZProfile(zProfileAdr) ? zProfile : 0;
                break;
            default:
                flags |= letters[k].flag;
                break;
        }
    }
    return flags == 0 ? static_cast<uint8_t>(zAtBase) : flags;
}

void SaveZFlags() {
    saveStrVar("vqQelZTrtmt", ZFlagsToString(ms().zFlags), false);
    saveRealVar("vqZBsPlusDis", ms().zBasePlusDis, true);
}

void SaveZPathMode() {
    saveBoolVar("vqQelFollowZ", ms().zPathMode == zpFollowZ, true);
    saveBoolVar("vqQel3DPath", ms().zPathMode == zp3DPath, true);
    // The Z treatment stays with its drawing: Follow Z's posts go to the settings file on
    // their own, so that a new drawing starts with them too.
    saveBoolVar("vqQelFZPosts", ms().zPathMode == zpFollowZ && (ms().zFlags & zVerticals) != 0, true);
}

uint8_t LoadZPathMode() {
    attrib atr{};
    const bool inDrawing = atr_sysfind("vqQelFollowZ", atr) || atr_sysfind("vqQel3DPath", atr);
    if (!inDrawing && atr_sysfind("vqQelZTrtmt", atr)) return zpNone;
    if (loadBoolVar("vqQel3DPath", false)) return zp3DPath;
    if (loadBoolVar("vqQelFollowZ", false)) return zpFollowZ;
    return zpNone;
}

uint8_t FollowZFlags(uint8_t drawingFlags) {
    attrib atr{};
    if (atr_sysfind("vqQelZTrtmt", atr)) return drawingFlags & zVerticals;
    return loadBoolVar("vqQelFZPosts", false) ? zVerticals : 0;
}
