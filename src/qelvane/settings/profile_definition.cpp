// Saving the profile definition to the drawing.
#include "settings/profile_definition.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "host/dcal.h"
#include "settings/saved_vars.h"
#include "shell/macro_state.h"

namespace {

// One letter of the saved text and the bit it stands for. The index in the table is also the
// character's position in the text.
struct ModLetter {
    char ch;
    uint8_t bit;
};
// ModsToString and ModsFromString share this order, so changing it would make texts already saved
// in drawings unreadable.
constexpr ModLetter modLetters[4] = {{'v', modVertMirror}, {'h', modHorizMirror}, {'r', modRotate90},
                                     {'R', modRotate180}};

// Every entity of the drawing that carries the entity-profile marker.
std::vector<lgl_addr> markedEntities() {
    std::vector<lgl_addr> found;
    mode_type mode;
    mode_init(mode);
    mode_lyr(mode, 2);
    mode_atr(mode, "vqQelProfEnt");
    lgl_addr addr{};
    for (bool more = ent_first(mode, addr); more; more = ent_next(mode, addr)) found.push_back(addr);
    return found;
}

// Old marks are removed first because the loader counts every marked entity of a usable kind;
// leftovers from an earlier profile would spoil the total.
void saveEntityProfile(const ProfileDef& def) {
    // Marks are gathered before any is removed: the walk must not run over a changing list.
    for (const lgl_addr& addr : markedEntities()) {
        entity ent;
        attrib atr;
        if (ent_get(ent, addr) && atr_entfind(ent, "vqQelProfEnt", atr)) atr_delent(ent, atr);
    }
    // This is the size of the whole list, even if some entities cannot be read below. With three
    // items and one unreadable, two are marked with 3, and the loader then refuses the incomplete
    // set.
    const auto count = static_cast<int32_t>(def.profiles->size());
    for (const tProfile& item : *def.profiles) {
        entity ent;
        if (!ent_get(ent, item.adr)) continue;
        attrib atr;
        atr_init(atr, atr_int);
        std::snprintf(atr.name, sizeof atr.name, "%s", "vqQelProfEnt");
        atr.ival = count;
        atr_add2ent(ent, atr);
    }
    // Needed for the restore: LoadPreviousProfile drops an entity profile that has no reference
    // point.
    savePointVar("vqQelRefPnt", def.refPoint);
}

}  // namespace

// Unset bits stay blank so that each letter keeps its place: vertical mirror with rotate 90 gives
// "v r ".
std::string ModsToString(uint8_t mods) {
    std::string s(4, ' ');
    for (int k = 0; k < 4; ++k)
        if (mods & modLetters[k].bit) s[k] = modLetters[k].ch;
    return s;
}

// A letter counts only at its own position, so "h" as the first character is ignored while " h"
// sets the horizontal mirror. Shorter text is accepted, and characters after the fourth are not
// read.
uint8_t ModsFromString(const std::string& text) {
    uint8_t mods = 0;
    for (size_t k = 0; k < 4 && k < text.size(); ++k)
        if (text[k] == modLetters[k].ch) mods |= modLetters[k].bit;
    return mods;
}

void SaveProfileDefinition() {
    const ProfileDef& def = ms().profile;
    // Returning here leaves a definition saved earlier in the drawing as it was.
    if (def.profiles == nullptr || def.profiles->empty()) return;
    const tProfile& first = def.profiles->front();
    saveIntVar("vqQelProfTyp", first.ProfileType, false);
    // The three parametric kinds share vqQelPortion; the loader interprets it by the saved type.
    // Values belonging to other kinds are not cleared, since the loader reads only those of the
    // saved type.
    switch (first.ProfileType) {
        case p_circle:
            saveRealVar("vqQelCircRad", first.radius, false);
            saveIntVar("vqQelPortion", first.cportion, false);
            break;
        case p_polygon:
            saveRealVar("vqQelPlyRad", first.plyradius, false);
            saveIntVar("vqQelPlyNSid", first.numsides, false);
            saveIntVar("vqQelPortion", first.pportion, false);
            break;
        case p_rectangle:
            saveRealVar("vqQelRWidth", first.width, false);
            saveRealVar("vqQelRHeight", first.height, false);
            saveIntVar("vqQelPortion", first.rportion, false);
            break;
        case p_entity:
            saveEntityProfile(def);
            break;
        case p_symbol:
            // strnlen keeps the read inside the field even if the name fills it without a closing
            // zero.
            saveStrVar("vqQelProfSym", std::string(first.name, strnlen(first.name, sizeof first.name)), false);
            break;
    }
    saveStrVar("vqQelProfMod", ModsToString(def.mods), false);
}
