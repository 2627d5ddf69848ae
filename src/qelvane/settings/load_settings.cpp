// Loading the saved variables at start-up.
#include "settings/load_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/extents.h"
#include "geometry/pln_util.h"
#include "host/dcal.h"
#include "host/number_limits.h"
#include "host/settings_records.h"
#include "settings/saved_vars.h"
#include "shell/macro_state.h"

namespace {

// Magnitudes below this count as zero when LoadSettings decides whether a twist has a count or a
// distance.
constexpr double tolerance = 0.00001;

// A value outside 0..2 becomes 1 rather than the nearest limit, so 7 gives 1 and not 2. The range
// is tested before the cast, since 256 narrowed first would wrap to 0 and pass.
uint8_t pickMode(int32_t value) { return value < 0 || value > 2 ? 1 : static_cast<uint8_t>(value); }

// The last byte is set to zero after the call, so building the string stops inside the buffer even
// when the path fills it.
std::string hostSymbolFolder() {
    char buf[256] = {};
    getpath(buf, 2);
    buf[255] = '\0';
    return buf;
}

// A division count from the settings file, kept to the range the macro allows when it is
// typed, and said on the error line as a typed value is.
int32_t divisionsInRange(int32_t v) {
    constexpr int32_t lo = 6, hi = 128;
    if (v < lo) wrterr(("Divisions changed to minimum value (" + std::to_string(lo) + ")").c_str(), 0);
    else if (v > hi) wrterr(("Divisions changed to maximum value (" + std::to_string(hi) + ")").c_str(), 0);
    return std::clamp(v, lo, hi);
}

// A list index (the curve division choices 0..5).
int32_t choiceInRange(int32_t v) { return std::clamp(v, 0, 5); }

// A real from the settings file: not finite, or beyond the limit of numbers, is the default.
double realVar(const char* key, double def) {
    const double v = loadRealVar(key, def);
    return host::numberInRange(v) ? v : def;
}

// The target is cleared first and at most 255 bytes are copied, so the text stays zero-terminated;
// a longer one is cut.
void copyText(char (&to)[256], const std::string& from) {
    std::memset(to, 0, sizeof to);
    std::memcpy(to, from.data(), std::min(from.size(), sizeof to - 1));
}

}  // namespace

// The address is set to nil before the search, so each early return leaves no enlargement profile.
// Those returns also leave enlRepeatDis as it was, because it is set only once a line has been
// accepted.
void RestoreEnlargementProfile() {
    MacroState& s = ms();
    setnil(s.enlProfileAdr);
    mode_type mode;
    mode_init(mode);
    mode_lyr(mode, 2);
    mode_atr(mode, "vqQelEnlProf");
    lgl_addr addr{};
    entity ent;
    if (!ent_first(mode, addr) || !ent_get(ent, addr)) return;
    attrib atr;
    if (!atr_entfind(ent, "vqQelEnlProf", atr)) return;
    // The type is tested before the real is read. Writing the test as !(rl > 0) also rejects a
    // NaN, which rl <= 0 would let through. Only the mark is deleted; the entity itself stays.
    if (atr.atrtype != atr_rl || !(atr.rl > 0)) {
        atr_delent(ent, atr);
        return;
    }
    // A line that fails here keeps its mark, unlike one with a bad mark, so a later start can take
    // it again once it passes.
    if (!CheckProfileLine(ent, false)) return;
    s.enlProfileAdr = addr;
    point lo{}, hi{};
    EntityExtents(ent, lo, hi);
    // Without a usable saved distance the profile repeats at its own length in x: a line from x =
    // 2 to x = 10 gives 8.
    s.enlRepeatDis = realVar("vqEnlPRptDis", std::fabs(hi.x - lo.x));
}

// Several steps depend on earlier ones: the host's values serve as defaults, the twist check needs
// the count and the distance, and the Z path mode adjusts flags that are already loaded.
void LoadSettings() {
    MacroState& s = ms();
    const uint8_t* hostSettings = PGSv();
    const int32_t hostCircleDivs = recordGet<int32_t>(hostSettings, pgsv::circleDivs);
    const int32_t hostPickMode = hostSettings[pgsv::pickMode];

    s.pflWindowMode = static_cast<uint8_t>(loadIntVar("vqQelSPflWdw", 0));
    s.enlWindowMode = static_cast<uint8_t>(loadIntVar("vqQelEPflWdw", 0));
    s.pflEqualDivs = loadBoolVar("vqQelPflEqDv", true);
    s.pflDivs = loadIntVar("vqQelPflDivs", 36);
    s.pflDivs = loadIntVar("vqQelPflDivs", hostCircleDivs);
    // An out-of-range count falls back to the host's value instead of the nearest limit. That
    // value may itself be out of range, so the next line still clamps it: a saved 200 with a host
    // value of 4 becomes 4, then 6 with a message.
    if (s.pflDivs < 6 || s.pflDivs > 128) s.pflDivs = hostCircleDivs;
    s.pflDivs = divisionsInRange(s.pflDivs);
    s.pflBezDivs = choiceInRange(loadIntVar("vqQelPflBDiv", 1));
    s.pthDivs = divisionsInRange(loadIntVar("vqQelCrcDivs", 36));
    s.pthBezDivs = choiceInRange(loadIntVar("vqQelBezDivs", 1));
    s.pth3DDivs = loadIntVar("vqQel3DDivs", 0);
    if (s.pth3DDivs < 3 || s.pth3DDivs > 128) s.pth3DDivs = 0;  // the host's setting
    // The default depends on the range check above: a saved 2 has become 0 and gives true, while
    // 24 gives false. A saved vqQelEqDivs overrides either.
    s.pthEqualDivs = loadBoolVar("vqQelEqDivs", s.pth3DDivs == 0);
    s.enlEqualDivs = loadBoolVar("vqQelEnlEqDv", true);
    s.enlDivs = divisionsInRange(loadIntVar("vqQelEnlDivs", 36));
    s.profileSelMode = pickMode(loadIntVar("vqQelProfSel", hostPickMode));
    s.pathSelMode = pickMode(loadIntVar("vqQelPathSel", hostPickMode));
    copyText(s.symbolFolder, loadStrVar("vqQelSymPath", hostSymbolFolder(), true));
    s.showConfirm = loadBoolVar("vqQelShwOptn", true);
    s.capEnds = loadBoolVar("vqQelCapEnd", false);
    s.verticalEnds = loadBoolVar("vqQelVertEnd", false);
    s.enlStart = realVar("vqQelEnlStrt", 1);
    s.enlEnd = realVar("vqQelEnlEnd", 1);
    s.enlAxes = static_cast<uint8_t>(loadIntVar("vqQelEnlXY", 0));
    s.twistType = static_cast<uint8_t>(loadIntVar("vqQelTwistTy", 0));
    s.numTwists = realVar("vqQelTwistNu", 1);
    s.twistDis = realVar("vqQelTwistDi", 0);
    s.twistDivs = divisionsInRange(loadIntVar("vqQelTwistDv", 36));
    // Type 1 needs a count and type 2 a distance. Type 2 with the default distance of 0 therefore
    // becomes 0, while fabs lets negative values keep their twist.
    if ((s.twistType == 1 && std::fabs(s.numTwists) < tolerance) ||
        (s.twistType == 2 && std::fabs(s.twistDis) < tolerance))
        s.twistType = 0;
    s.zFlags = ZFlagsFromString(loadStrVar("vqQelZTrtmt", "B       ", false), s.zProfileAdr);
    s.zPathMode = LoadZPathMode();
    // The path mode has the last word over the saved flags: following Z passes them through
    // FollowZFlags, and a 3D path drops them all. Reading the flags after this point would undo
    // that.
    if (s.zPathMode == zpFollowZ) s.zFlags = FollowZFlags(s.zFlags);
    if (s.zPathMode == zp3DPath) s.zFlags = 0;
    s.zBasePlusDis = realVar("vqZBsPlusDis", 0);
    s.shellThickness = realVar("vqQelShelTk", 0);
    s.enlRepeat = loadBoolVar("vqQelEnlRpt", false);
    s.enlRepeatSaved = s.enlRepeat;
    RestoreEnlargementProfile();
    s.twistClockwise = loadBoolVar("vqQelClkRot", true);
    s.startRotation = realVar("vqQelStrtRot", 0);
    s.traceZ = realVar("vqQelTraceZ", 0);
}
