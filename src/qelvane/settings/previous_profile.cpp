// Restoring the previous profile at start-up.
#include "settings/previous_profile.h"

#include <cstring>

#include "host/dcal.h"
#include "platform/files.h"
#include "settings/saved_vars.h"
#include "shell/macro_state.h"

namespace {

// Kinds an entity profile can be made of.
bool profileKind(uint8_t kind) {
    // Marked entities of other kinds are skipped by loadEntityProfile without being counted, so
    // one of them makes the count fall short and the profile is refused.
    switch (kind) {
        case entLin: case entCrc: case entBez: case entArc: case entEll: case entBsp: case entPly: case entPln:
            return true;
        default:
            return false;
    }
}

// The integer is checked before it becomes an enum value. On failure out is left untouched, so
// callers must test the result before using the portion.
bool portionOf(int32_t value, tPortion& out) {
    if (value < complete || value > righthalf) return false;
    out = static_cast<tPortion>(value);
    return true;
}

// Value-initialising the item keeps stray memory out of the fields its kind does not fill.
tProfile item(tProfileType type) {
    tProfile p{};
    p.ProfileType = type;
    return p;
}

// Collects the marked entities in the order of the drawing walk and accepts them only as a
// complete set. Each mark holds the item count written by saveEntityProfile, so if three were
// saved and one has since been deleted, two are found against an expected three and the list is
// emptied.
void loadEntityProfile(ProfileDef& prev) {
    std::vector<tProfile>& list = *prev.profiles;
    mode_type mode;
    mode_init(mode);
    mode_lyr(mode, 2);
    mode_atr(mode, "vqQelProfEnt");
    int32_t count = 0, expected = 0;
    lgl_addr addr{};
    for (bool more = ent_first(mode, addr); more; more = ent_next(mode, addr)) {
        entity ent;
        if (!ent_get(ent, addr) || !profileKind(ent.enttype)) continue;
        tProfile p = item(p_entity);
        p.adr = addr;
        list.push_back(p);
        // The expected count is read from the first accepted entity alone; later ones are just
        // added and counted.
        if (++count > 1) continue;
        attrib atr;
        // Leaving here keeps expected at 0 while count is already 1, so the comparison after the
        // loop empties the list.
        if (!atr_entfind(ent, "vqQelProfEnt", atr) || atr.atrtype != atr_int) break;
        expected = atr.ival;
    }
    if (count != expected) list.clear();
}

bool symbolFileExists(const std::string& name) { return platform::fileExists(name + ".dsf"); }

}  // namespace

// The list must already exist, as it is refilled in place. Clearing it before any check means that
// every later exit without a valid definition leaves it empty.
void LoadPreviousProfile() {
    ProfileDef& prev = ms().prevProfile;
    if (prev.profiles == nullptr) return;
    prev.profiles->clear();
    const int32_t type = loadIntVar("vqQelProfTyp", -1);
    if (type < p_entity || type > p_rectangle) return;
    if (type == p_entity) {
        point ref;
        // Without the reference point an entity profile is given up before its entities are
        // searched for, and the mirrors and turns keep their earlier value.
        if (!loadPointVar("vqQelRefPnt", ref)) return;
        prev.refPoint = ref;
    }
    // The default of four blanks matches no letter and so means no mirror and no turn.
    prev.mods = ModsFromString(loadStrVar("vqQelProfMod", "    ", false));

    switch (type) {
        case p_entity:
            loadEntityProfile(prev);
            break;
        case p_symbol: {
            const std::string name = loadStrVar("vqQelProfSym", "", true);
            tProfile p = item(p_symbol);
            // A name the item cannot hold whole would name another file.
            if (name.empty() || name.size() >= sizeof p.name || !symbolFileExists(name)) break;
            // The extra byte is the closing zero; the size check above guarantees room for it.
            std::memcpy(p.name, name.c_str(), name.size() + 1);
            prev.profiles->push_back(p);
            break;
        }
        case p_circle: {
            tProfile p = item(p_circle);
            p.radius = loadRealVar("vqQelCircRad", 0);
            // A missing radius loads as 0 and fails the last test, so an incomplete definition
            // adds no item.
            if (portionOf(loadIntVar("vqQelPortion", 0), p.cportion) && p.radius > 0) prev.profiles->push_back(p);
            break;
        }
        case p_polygon: {
            tProfile p = item(p_polygon);
            p.plyradius = loadRealVar("vqQelPlyRad", 0);
            // The portion is stored in the item by this call, and its result is kept for the joint
            // test once the side count is loaded.
            const bool portionOk = portionOf(loadIntVar("vqQelPortion", 0), p.pportion);
            p.numsides = loadIntVar("vqQelPlyNSid", 0);
            if (portionOk && p.plyradius > 0 && p.numsides >= 3 && p.numsides <= 20) prev.profiles->push_back(p);
            break;
        }
        case p_rectangle: {
            tProfile p = item(p_rectangle);
            p.width = loadRealVar("vqQelRWidth", 0);
            p.height = loadRealVar("vqQelRHeight", 0);
            if (portionOf(loadIntVar("vqQelPortion", 0), p.rportion) && p.width > 0 && p.height > 0)
                prev.profiles->push_back(p);
            break;
        }
        default:
            break;
    }
}
