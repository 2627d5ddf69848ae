// The start-up load of every saved variable, the Z flags, and the enlargement profile.
#include "settings/load_settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "host/dcal.h"
#include "host/settings_records.h"
#include "settings/saved_vars.h"
#include "settings_fixture.h"

namespace {

using settings_test::SettingsWorld;

// Checks what the start-up load leaves in the macro state when values come from the drawing, from
// the settings file or from neither. A test puts values into one or both stores, calls
// LoadSettings and compares fields of the state; the first three tests do this from one shared
// table of variables, the later ones from case tables of their own. Between cases the fixture
// replaces the drawing and the state but leaves the settings file alone, so a value written to the
// file outlives the drawing it was saved with. The Z tests also call the text conversions and the
// save functions directly, and the enlargement tests build marked polylines for the load to find.
enum class Kind { Int, Bool, Real, Str };

// One saved variable: its name, type, the field it loads into, its default when nothing is
// saved (with the host as set up by the fixture) and a value that differs from it.
struct Var {
    const char* name;
    Kind kind;
    // Returns a double whatever the field's own type, so integers, booleans (as 0 or 1) and reals
    // can share one table and one comparison.
    std::function<double(const MacroState&)> field;
    // Some defaults follow the host: the 40 of vqQelPflDivs matches the circleDivs set in SetUp,
    // and the 2 of both selection modes matches pickMode.
    double dflt;
    // Must pass the checks made after loading, or the state would hold the corrected value instead
    // of this one. The reals are exact in binary (0.25, 3.5, 0.75), so they can be compared with
    // EXPECT_EQ.
    double sample;
};

// The samples are saved all together, so they must also agree with one another. Twist type 1
// survives because the twist count beside it is 2.5 and not zero, and the 0 for vqQelEqDivs fits
// the 24 for vqQel3DDivs, which turns equal divisions off by itself.
const Var vars[] = {
    {"vqQelSPflWdw", Kind::Int, [](const MacroState& s) { return s.pflWindowMode; }, 0, 2},
    {"vqQelEPflWdw", Kind::Int, [](const MacroState& s) { return s.enlWindowMode; }, 0, 3},
    {"vqQelPflEqDv", Kind::Bool, [](const MacroState& s) { return s.pflEqualDivs; }, 1, 0},
    {"vqQelPflDivs", Kind::Int, [](const MacroState& s) { return s.pflDivs; }, 40, 72},
    {"vqQelPflBDiv", Kind::Int, [](const MacroState& s) { return s.pflBezDivs; }, 1, 4},
    {"vqQelCrcDivs", Kind::Int, [](const MacroState& s) { return s.pthDivs; }, 36, 48},
    {"vqQelBezDivs", Kind::Int, [](const MacroState& s) { return s.pthBezDivs; }, 1, 5},
    {"vqQel3DDivs", Kind::Int, [](const MacroState& s) { return s.pth3DDivs; }, 0, 24},
    {"vqQelEqDivs", Kind::Bool, [](const MacroState& s) { return s.pthEqualDivs; }, 1, 0},
    {"vqQelEnlEqDv", Kind::Bool, [](const MacroState& s) { return s.enlEqualDivs; }, 1, 0},
    {"vqQelEnlDivs", Kind::Int, [](const MacroState& s) { return s.enlDivs; }, 36, 20},
    {"vqQelProfSel", Kind::Int, [](const MacroState& s) { return s.profileSelMode; }, 2, 0},
    {"vqQelPathSel", Kind::Int, [](const MacroState& s) { return s.pathSelMode; }, 2, 1},
    {"vqQelShwOptn", Kind::Bool, [](const MacroState& s) { return s.showConfirm; }, 1, 0},
    {"vqQelCapEnd", Kind::Bool, [](const MacroState& s) { return s.capEnds; }, 0, 1},
    {"vqQelVertEnd", Kind::Bool, [](const MacroState& s) { return s.verticalEnds; }, 0, 1},
    {"vqQelEnlStrt", Kind::Real, [](const MacroState& s) { return s.enlStart; }, 1, 0.25},
    {"vqQelEnlEnd", Kind::Real, [](const MacroState& s) { return s.enlEnd; }, 1, 3.5},
    {"vqQelEnlXY", Kind::Int, [](const MacroState& s) { return s.enlAxes; }, 0, 2},
    {"vqQelTwistTy", Kind::Int, [](const MacroState& s) { return s.twistType; }, 0, 1},
    {"vqQelTwistNu", Kind::Real, [](const MacroState& s) { return s.numTwists; }, 1, 2.5},
    {"vqQelTwistDi", Kind::Real, [](const MacroState& s) { return s.twistDis; }, 0, 960},
    {"vqQelTwistDv", Kind::Int, [](const MacroState& s) { return s.twistDivs; }, 36, 64},
    {"vqZBsPlusDis", Kind::Real, [](const MacroState& s) { return s.zBasePlusDis; }, 0, 48},
    {"vqQelShelTk", Kind::Real, [](const MacroState& s) { return s.shellThickness; }, 0, 4},
    {"vqQelEnlRpt", Kind::Bool, [](const MacroState& s) { return s.enlRepeat; }, 0, 1},
    {"vqQelClkRot", Kind::Bool, [](const MacroState& s) { return s.twistClockwise; }, 1, 0},
    {"vqQelStrtRot", Kind::Real, [](const MacroState& s) { return s.startRotation; }, 0, 0.75},
    {"vqQelTraceZ", Kind::Real, [](const MacroState& s) { return s.traceZ; }, 0, -96},
};

class LoadSettingsTest : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        // Differs from the 36 that the other division counts default to, so a test can tell which
        // default was taken.
        recordSet<int32_t>(PGSv(), pgsv::circleDivs, 40);
        // Gives the selection modes their default of 2, which is distinct from the 1 they get when
        // the saved value is out of range.
        PGSv()[pgsv::pickMode] = 2;
        openStore();
    }
    // Picks the save function by kind so that the attribute gets the type its loader expects; a
    // real stored as an integer would count as missing. With toFile set, the value goes to the
    // settings file as well as to the drawing.
    void save(const Var& v, double value, bool toFile) {
        switch (v.kind) {
            case Kind::Int: saveIntVar(v.name, static_cast<int32_t>(value), toFile); break;
            case Kind::Bool: saveBoolVar(v.name, value != 0, toFile); break;
            case Kind::Real: saveRealVar(v.name, value, toFile); break;
            // Text does not fit in the double parameter, so tests call saveStrVar for strings
            // themselves.
            case Kind::Str: break;
        }
    }
    // Stands for opening a new drawing. The settings file is not touched, so after a save with
    // toFile set the next load has to take the value from the file.
    void fresh() {
        host.drawing() = host::Drawing();
        *state = MacroState{};
    }
};

// The expected values hold only while both stores are empty, so nothing may be saved before the
// load.
TEST_F(LoadSettingsTest, NothingSavedGivesEveryDefault) {
    LoadSettings();
    for (const Var& v : vars) EXPECT_EQ(v.field(*state), v.dflt) << v.name;
    EXPECT_EQ(std::string(state->symbolFolder), home + "/symbols/");
    EXPECT_EQ(state->zFlags, zAtBase);
    EXPECT_FALSE(state->enlRepeatSaved);
    EXPECT_TRUE(isnil(state->enlProfileAdr));
}

TEST_F(LoadSettingsTest, EveryVariableLoadsFromTheDrawing) {
    for (const Var& v : vars) save(v, v.sample, false);
    // The symbol folder is a string and has no row in the table, so it is saved and checked
    // separately.
    saveStrVar("vqQelSymPath", "/drawing/symbols/", false);
    LoadSettings();
    for (const Var& v : vars) EXPECT_EQ(v.field(*state), v.sample) << v.name;
    EXPECT_EQ(std::string(state->symbolFolder), "/drawing/symbols/");
    // The sample for vqQelEnlRpt is 1, so this shows that the saved copy follows the loaded value
    // and does not just keep its initial false.
    EXPECT_EQ(state->enlRepeatSaved, state->enlRepeat);
}

TEST_F(LoadSettingsTest, EveryVariableFallsBackToTheSettingsFile) {
    for (const Var& v : vars) save(v, v.sample, true);
    saveStrVar("vqQelSymPath", "/file/symbols/", true);
    // Written to the drawing alone and then dropped by fresh(). Had it reached the file too, the
    // flags below would be zAtHeight.
    saveStrVar("vqQelZTrtmt", " H      ", false);
    fresh();
    LoadSettings();
    for (const Var& v : vars) EXPECT_EQ(v.field(*state), v.sample) << v.name;
    EXPECT_EQ(std::string(state->symbolFolder), "/file/symbols/");
    EXPECT_EQ(state->zFlags, zAtBase);  // the Z treatment lives in the drawing only
}

// Out-of-range values are handled in different ways. Profile divisions outside 6 to 128 go back to
// the default of 40, selection modes become 1, and 3D divisions of 100000000 become 0. The other
// counts move to the nearest limit: 6 or 128 for divisions, 0 or 5 for the Bezier counts, so 9
// becomes 5 and -1 becomes 0.
TEST_F(LoadSettingsTest, ChecksAfterLoading) {
    struct Case {
        const char* name;
        Kind kind;
        double value;
        // May read another field than the one the variable loads into: saving 24 in vqQel3DDivs is
        // checked through pthEqualDivs, which drops from its default of 1 to 0.
        std::function<double(const MacroState&)> field;
        double expected;
    } cases[] = {
        {"vqQelPflDivs", Kind::Int, 5, [](const MacroState& s) { return s.pflDivs; }, 40},
        {"vqQelPflDivs", Kind::Int, 129, [](const MacroState& s) { return s.pflDivs; }, 40},
        {"vqQelPflDivs", Kind::Int, 6, [](const MacroState& s) { return s.pflDivs; }, 6},
        {"vqQelPflDivs", Kind::Int, 128, [](const MacroState& s) { return s.pflDivs; }, 128},
        {"vqQelProfSel", Kind::Int, 3, [](const MacroState& s) { return s.profileSelMode; }, 1},
        {"vqQelPathSel", Kind::Int, -1, [](const MacroState& s) { return s.pathSelMode; }, 1},
        {"vqQel3DDivs", Kind::Int, 24, [](const MacroState& s) { return s.pthEqualDivs; }, 0},
        // Counts beyond what the macro takes when typed are moved into its range.
        {"vqQelTwistDv", Kind::Int, 100000000, [](const MacroState& s) { return s.twistDivs; }, 128},
        {"vqQelTwistDv", Kind::Int, 0, [](const MacroState& s) { return s.twistDivs; }, 6},
        {"vqQelTwistDv", Kind::Int, 1, [](const MacroState& s) { return s.twistDivs; }, 6},
        {"vqQelTwistDv", Kind::Int, -5, [](const MacroState& s) { return s.twistDivs; }, 6},
        {"vqQelCrcDivs", Kind::Int, 100000000, [](const MacroState& s) { return s.pthDivs; }, 128},
        {"vqQelEnlDivs", Kind::Int, 0, [](const MacroState& s) { return s.enlDivs; }, 6},
        {"vqQelPflBDiv", Kind::Int, 9, [](const MacroState& s) { return s.pflBezDivs; }, 5},
        {"vqQelBezDivs", Kind::Int, -1, [](const MacroState& s) { return s.pthBezDivs; }, 0},
        {"vqQel3DDivs", Kind::Int, 100000000, [](const MacroState& s) { return s.pth3DDivs; }, 0},
    };
    for (const auto& c : cases) {
        fresh();
        // Saved to the drawing only, so no case leaves a value in the settings file for the next
        // one to pick up.
        saveIntVar(c.name, static_cast<int32_t>(c.value), false);
        LoadSettings();
        EXPECT_EQ(c.field(*state), c.expected) << c.name << " = " << c.value;
    }
}

TEST_F(LoadSettingsTest, CountsMovedIntoRangeAreSaidOnTheErrorLine) {
    const struct {
        int32_t value;
        const char* error;
    } cases[] = {{100000000, "Divisions changed to maximum value (128)"},
                 {-5, "Divisions changed to minimum value (6)"},
                 {64, ""}};
    for (const auto& c : cases) {
        fresh();
        // The message of the case before would otherwise remain, and the value 64, which is in
        // range, has to leave the line empty.
        host.menu().error.clear();
        saveIntVar("vqQelTwistDv", c.value, true);
        LoadSettings();
        EXPECT_EQ(host.menu().error, c.error) << c.value;
    }
    // A real that is not a finite number within the limit is its default.
    saveRealVar("vqQelEnlStrt", 1e300, true);
    // Drops the drawing's copy, so the 1e300 is read from the settings file. It is finite but
    // beyond the limit, and it is replaced by the default instead of being moved to the limit as a
    // count would be.
    fresh();
    LoadSettings();
    EXPECT_EQ(state->enlStart, 1);
}

// Type 1 depends on the twist count and type 2 on the length; the other value does not matter. So
// type 1 with count 0 and length 100 becomes no twist, while type 2 with count 0 and length 48
// stays. Tiny values count as zero: a count of 0.000009 and a length of -0.000001 both cancel the
// twist.
TEST_F(LoadSettingsTest, TwistWithoutCountOrLengthIsNoTwist) {
    struct Case {
        int type;
        double count, length;
        int expected;
    } cases[] = {{1, 0, 100, 0}, {1, 0.000009, 0, 0}, {1, 0.5, 0, 1}, {2, 3, 0, 0},
                 {2, 1, -0.000001, 0}, {2, 0, 48, 2}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        fresh();
        saveIntVar("vqQelTwistTy", c.type, false);
        saveRealVar("vqQelTwistNu", c.count, false);
        saveRealVar("vqQelTwistDi", c.length, false);
        LoadSettings();
        EXPECT_EQ(state->twistType, c.expected) << c.type << " " << c.count << " " << c.length;
    }
}

// Adds a triangle and, if a marker name is given, an attribute of that name by which it can be
// found again. The polygon's points are numbered from 1, so index 0 is left alone.
lgl_addr addPolygon(const char* marker) {
    entity e;
    ent_init(e, entPly);
    e.polygon.plynpnt = 3;
    e.polygon.plypnt[1] = {0, 0, 0};
    e.polygon.plypnt[2] = {10, 0, 0};
    e.polygon.plypnt[3] = {0, 10, 0};
    // Has to come before the attribute is attached and the address returned, since both refer to
    // the stored entity.
    ent_add(e);
    if (marker) {
        attrib a;
        atr_init(a, atr_int);
        std::snprintf(a.name, sizeof a.name, "%s", marker);
        atr_add2ent(e, a);
    }
    return e.addr;
}

// Each letter counts only in its own column: B 0x02, H 0x01, S 0x04, R 0x08, P 0x10, V 0x20, M
// 0x40 and + 0x80. R replaces B, H and S, and S replaces B and H, so "BHS" gives 0x04 and "BHSR"
// 0x08. P replaces all four, but needs a marked polygon: "BH  PVM+" then gives 0xF0. If no bit is
// set at all the result is 0x02, whereas "+" alone stays 0x80. Characters after the eighth are
// ignored.
TEST_F(LoadSettingsTest, ZTreatmentStringDecodes) {
    struct Case {
        const char* text;
        bool profileEntity;
        uint8_t expected;
    } cases[] = {
        {"", false, 0x02},         {"B       ", false, 0x02}, {" H   V  ", false, 0x21},
        {"  S  V  ", false, 0x24}, {"BH", false, 0x03},       {"BHS", false, 0x04},
        {"BHSR", false, 0x08},     {"   R MM", false, 0x48},   {"       +", false, 0x80},
        {"      M", false, 0x40},  {"bh", false, 0x02},       {"    P   ", false, 0x02},
        {"    PV  ", false, 0x20}, {"BH  P   ", true, 0x10},   {"BH  PVM+", true, 0xF0},
        {"HB", false, 0x02},       {"BHSRPVM+X", true, 0xF0},
    };
    for (const auto& c : cases) {
        fresh();
        lgl_addr marked{};
        if (c.profileEntity) marked = addPolygon("vqQelZProfl");
        lgl_addr got{};
        // Besides returning the flags, the call fills in the address of the marked polygon, which
        // is compared below.
        EXPECT_EQ(ZFlagsFromString(c.text, got), c.expected) << '"' << c.text << '"';
        if (c.profileEntity) {
            EXPECT_TRUE(got.page == marked.page && got.ofs == marked.ofs) << c.text;
        }
    }
    // The marker on an entity that is not a polygon gives no Z profile.
    fresh();
    entity line;
    ent_init(line, entLin);
    ent_add(line);
    attrib a;
    atr_init(a, atr_int);
    std::snprintf(a.name, sizeof a.name, "%s", "vqQelZProfl");
    atr_add2ent(line, a);
    lgl_addr got{};
    // The P is dropped because its marker sits on a line. No other letter is present, so the flags
    // fall back to 0x02 and the address stays nil.
    EXPECT_EQ(ZFlagsFromString("    P   ", got), 0x02);
    EXPECT_TRUE(isnil(got));
}

// Writing puts one letter in the column of each set bit and a blank elsewhere, always eight
// characters: 0xC2 is 0x80, 0x40 and 0x02, hence "B     M+". Nothing is left out on writing, so
// 0xFF gives all eight letters even though reading them back would reduce them.
TEST_F(LoadSettingsTest, ZFlagsAreSavedAsLettersToTheDrawingAndTheDistanceToBoth) {
    struct Case {
        uint8_t flags;
        const char* text;
    } cases[] = {{0x02, "B       "}, {0x21, " H   V  "}, {0x04, "  S     "}, {0x08, "   R    "},
                 {0x10, "    P   "}, {0xC2, "B     M+"}, {0x00, "        "}, {0xFF, "BHSRPVM+"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZFlagsToString(c.flags), c.text);
        fresh();
        state->zFlags = c.flags;
        state->zBasePlusDis = 36.5;
        SaveZFlags();
        EXPECT_EQ(loadStrVar("vqQelZTrtmt", "", false), c.text);
        // The letters must stay out of the settings file, while the distance on the next line has
        // to be in it.
        EXPECT_FALSE(settingsIni().valueExists("Qelvane", "vqQelZTrtmt"));
        EXPECT_EQ(settingsIni().readFloat("Qelvane", "vqZBsPlusDis", 0), 36.5);
        if (c.flags == 0x21 || c.flags == 0xC2) {  // strings without S, R or P read back as saved
            LoadSettings();
            EXPECT_EQ(state->zFlags, c.flags);
        }
    }
}

TEST_F(LoadSettingsTest, PathModeIsSavedToBothAndANewDrawingStartsWithIt) {
    struct Case {
        uint8_t mode, flags;
        // The mode is stored as two booleans: Follow Z is true and false, 3D path is false and
        // true, and no path mode is false for both.
        bool followZ, path3D;
        uint8_t reopened;  // zFlags when the drawing reopens
    } cases[] = {{zpFollowZ, 0x00, true, false, 0x00}, {zpFollowZ, zVerticals, true, false, zVerticals},
                 {zp3DPath, 0x00, false, true, 0x00}, {zpNone, zAtHeight, false, false, zAtHeight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        fresh();
        state->zPathMode = c.mode;
        state->zFlags = c.flags;
        SaveZFlags();
        SaveZPathMode();
        // The default passed is the opposite of the expected value, so a variable that was never
        // saved fails the check.
        EXPECT_EQ(loadBoolVar("vqQelFollowZ", !c.followZ), c.followZ);
        EXPECT_EQ(loadBoolVar("vqQel3DPath", !c.path3D), c.path3D);
        // The -1 tells a missing entry from a stored 0.
        EXPECT_EQ(settingsIni().readInteger("Qelvane", "vqQelFollowZ", -1), c.followZ ? 1 : 0);
        EXPECT_EQ(settingsIni().readInteger("Qelvane", "vqQel3DPath", -1), c.path3D ? 1 : 0);
        // The same drawing reopens with it.
        LoadSettings();
        EXPECT_EQ(state->zPathMode, c.mode);
        // With a path mode, flags of 0x00 reopen as 0x00, although text that sets no bit decodes
        // to 0x02 by itself.
        EXPECT_EQ(state->zFlags, c.reopened);
        // Holds whether Follow Z was used with verticals; the case with zAtHeight stores 0 here.
        EXPECT_EQ(settingsIni().readInteger("Qelvane", "vqQelFZPosts", -1), c.reopened == zVerticals ? 1 : 0);
        // A new drawing takes the path mode from the settings file, with Follow Z's posts;
        // the other Z options live in the drawing only.
        fresh();
        LoadSettings();
        EXPECT_EQ(state->zPathMode, c.mode);
        EXPECT_EQ(state->zFlags, c.mode == zpNone ? uint8_t{zAtBase} : c.reopened);
    }
    // A drawing last used without a path mode (its Z treatment saved before there were path
    // modes) keeps its own Z treatment whatever the settings file says.
    fresh();
    // The new drawing gets a Z treatment but no path mode variables of its own. The load has to
    // notice this and keep zAtHeight instead of taking anything from the file.
    saveStrVar("vqQelZTrtmt", " H      ", false);
    LoadSettings();
    EXPECT_EQ(state->zPathMode, zpNone);
    EXPECT_EQ(state->zFlags, zAtHeight);
}

// A polyline from (0, y0) rising to the right; closed or not.
entity addPolyline(const std::vector<point>& pts, bool closed) {
    entity e;
    ent_init(e, entPln);
    e.polyline.plnclose = closed;
    // The vertices are stored under the entity's address, so the entity has to be in the drawing
    // first.
    ent_add(e);
    std::vector<host::StoredVertex> vs;
    for (const point& p : pts) vs.push_back(host::StoredVertex{p, 0, false});
    host::current().drawing().setVertices(e.addr, vs);
    // Reads the entity again so that the returned copy agrees with what is stored after the
    // vertices were set.
    ent_get(e, e.addr);
    return e;
}

// Fills both the real and the integer field with the value, so in the "integer mark" case the 30
// is present and the attribute type alone makes the mark unfit.
void mark(entity& e, uint8_t type, double value) {
    attrib a;
    atr_init(a, type);
    std::snprintf(a.name, sizeof a.name, "%s", "vqQelEnlProf");
    a.rl = value;
    a.ival = static_cast<int32_t>(value);
    atr_add2ent(e, a);
}

// A polyline fits if it is open and x never turns back; y may fall, as from 40 to 20 in the rising
// one. The turning one goes from x 480 back to 100.
TEST_F(LoadSettingsTest, EnlargementProfileIsRestoredWhenStillFit) {
    const std::vector<point> rising = {{0, 10, 0}, {480, 40, 0}, {960, 20, 0}};
    const std::vector<point> turning = {{0, 10, 0}, {480, 40, 0}, {100, 20, 0}};
    struct Case {
        const char* name;
        std::vector<point> pts;
        bool closed;
        uint8_t type;
        double value;
        // A mark that is itself wrong (not a real, zero or negative) is removed by the load. A
        // good mark on a polyline that does not fit is kept, though the profile is not restored.
        bool restored, markKept;
    } cases[] = {
        {"fit", rising, false, atr_rl, 30, true, true},
        {"turns back", turning, false, atr_rl, 30, false, true},
        {"closed", rising, true, atr_rl, 30, false, true},
        {"integer mark", rising, false, atr_int, 30, false, false},
        {"zero mark", rising, false, atr_rl, 0, false, false},
        {"negative mark", rising, false, atr_rl, -5, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        entity e = addPolyline(c.pts, c.closed);
        mark(e, c.type, c.value);
        state->enlProfileAdr = lgl_addr{7, 7};  // whatever was there goes
        LoadSettings();
        EXPECT_EQ(!isnil(state->enlProfileAdr), c.restored);
        if (c.restored) {
            EXPECT_EQ(state->enlProfileAdr.ofs, e.addr.ofs);
            // No repeat length is saved in these cases, so it comes from the polyline: 960 - 0 =
            // 960.
            EXPECT_EQ(state->enlRepeatDis, 960);  // the polyline's length in x
        }
        attrib a;
        EXPECT_EQ(atr_entfind(e, "vqQelEnlProf", a), c.markKept);
    }
    fresh();
    entity e = addPolyline(rising, false);
    mark(e, atr_rl, 30);
    saveRealVar("vqEnlPRptDis", 240, false);
    LoadSettings();
    EXPECT_EQ(state->enlRepeatDis, 240);  // a saved repeat length wins
}

TEST_F(LoadSettingsTest, SettingsFileWithGarbageGivesDefaults) {
    // Written as raw text because the save functions would produce well-formed entries. A value
    // has to be a number as a whole: 64abc gives the default 36 and not 64, and an empty entry
    // counts as missing. The broken lines after them must not stop the load.
    settings_test::writeText(settingsFile(), "[Qelvane]\nvqQelCapEnd=yes\nvqQelEnlStrt=1,5\nvqQelCrcDivs=\n"
                                             "vqQelTwistDv=64abc\n\x01\x02garbage\n[Qelvane\n");
    LoadSettings();
    EXPECT_FALSE(state->capEnds);
    EXPECT_EQ(state->enlStart, 1);
    EXPECT_EQ(state->pthDivs, 36);
    EXPECT_EQ(state->twistDivs, 36);
}

}  // namespace
