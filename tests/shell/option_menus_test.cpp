// Option menus: Z options, base plus, thickness, twist entries, divisions, start rotation.
#include <gtest/gtest.h>

#include <cmath>

#include "host/dcal.h"
#include "shell_session.h"

namespace {
// Reaches the wanted state by pressing the menu key from the path menu, so the tests pass through
// the real menu change before they touch any state. A failed ASSERT returns from this helper
// alone; the calling test carries on in whatever state it has.
void startAt(MacroDriver& d, const char* key, int32_t state) {
    startAtPathMenu(d);
    d.key(key);
    ASSERT_EQ(d.state().state, state);
}
}  // namespace

// The on state of a label is compared with the current zFlags bit instead of a fixed value, so the
// test holds for whatever Z setting the macro starts with.
TEST(OptionMenus, ZMenuLabels) {
    MacroDriver d;
    startAt(d, "F9", stZMenu);
    EXPECT_EQ(d.title(), "Path Z");
    EXPECT_EQ(d.prompt(), "Select Z options");
    EXPECT_EQ(d.host().request().arg1, 5);
    EXPECT_EQ(d.host().request().arg2, 1);
    struct Case {
        const char* key;
        const char* text;
        uint8_t bit;
    };
    for (const Case& c : {Case{"F1", "At Z-Height", 0x01}, Case{"F2", "At Z-Base", 0x02}, Case{"F3", "Slope Bs/Ht", 0x04},
                          Case{"F4", "Slope Ht/Bs", 0x08}, Case{"F5", "Mid Z", 0x40}, Case{"F0", "Verticals", 0x20}}) {
        EXPECT_EQ(d.label(c.key).text, c.text);
        EXPECT_EQ(d.label(c.key).on, (d.state().zFlags & c.bit) != 0) << c.key;
    }
    EXPECT_EQ(d.label("F6").text, "Base PLUS");
    EXPECT_EQ(d.label("S0").text, "Exit");
}

// Height (0x01) and base (0x02) may be set together, and verticals (0x20) may accompany them.
// Slopes (0x04, 0x08), mid Z (0x40) and base plus (0x80) give way when another setting is chosen.
// From 0x03, F3 leaves just 0x04; from 0x22, F1 adds its bit and gives 0x23. Pressing the key of a
// set bit clears it.
TEST(OptionMenus, ZMenuExclusivity) {
    struct Case {
        uint8_t before;
        const char* key;
        uint8_t after;
    };
    // Mid Z also drops verticals, so 0x21 becomes 0x40. In the other direction, F0 on 0x84 clears
    // both the base plus and the slope bit before setting 0x20.
    for (const Case& c : {Case{0x01 | 0x20, "F5", 0x40}, Case{0x40, "F5", 0x00}, Case{0x22, "F1", 0x23},
                          Case{0x23, "F1", 0x22}, Case{0x44, "F2", 0x02}, Case{0x03, "F3", 0x04}, Case{0x04, "F3", 0x00},
                          Case{0x03, "F4", 0x08}, Case{0x84, "F0", 0x20}, Case{0x23, "F0", 0x03}, Case{0x80, "F6", 0x00}}) {
        MacroDriver d;
        startAt(d, "F9", stZMenu);
        // Written straight into the state after the menu is open, which allows mixed values such
        // as 0x44 that the keys themselves would not leave behind.
        d.state().zFlags = c.before;
        d.key(c.key);
        EXPECT_EQ(d.state().zFlags, c.after) << int(c.before) << " " << c.key;
        attrib atr{};
        ASSERT_TRUE(savedVar("vqQelZTrtmt", atr));
        // The saved string has eight characters whatever the flags are, even when they are all
        // clear.
        EXPECT_EQ(std::strlen(atr.str), 8u);
    }
}

// Follow Z clears height, base and mid Z but keeps verticals: 0x23 becomes 0x20. 3D Path clears
// verticals too, so 0x23 becomes 0x00. Choosing base, a slope or mid Z ends the path mode.
// Verticals can be switched while Follow Z stays on, but switching them on ends 3D Path. Pressing
// the key of the active mode returns to zpNone.
TEST(OptionMenus, PathModesAreExclusiveLikeTheSlopes) {
    struct Case {
        uint8_t flagsBefore, modeBefore;
        const char* key;
        uint8_t flags, mode;
    };
    for (const Case& c : {Case{0x23, zpNone, "F7", 0x20, zpFollowZ}, Case{0x42, zpNone, "F7", 0x00, zpFollowZ},
                          Case{0x20, zpFollowZ, "F7", 0x20, zpNone}, Case{0x23, zpNone, "F8", 0x00, zp3DPath},
                          Case{0x00, zp3DPath, "F8", 0x00, zpNone}, Case{0x00, zpFollowZ, "F8", 0x00, zp3DPath},
                          Case{0x00, zp3DPath, "F7", 0x00, zpFollowZ}, Case{0x00, zpFollowZ, "F0", 0x20, zpFollowZ},
                          Case{0x20, zpFollowZ, "F0", 0x00, zpFollowZ}, Case{0x00, zp3DPath, "F0", 0x20, zpNone},
                          Case{0x00, zpFollowZ, "F2", 0x02, zpNone}, Case{0x00, zp3DPath, "F3", 0x04, zpNone},
                          Case{0x00, zpFollowZ, "F5", 0x40, zpNone}}) {
        // The expectations below don't print the starting values, so the trace names the row;
        // flags appear in decimal, 0x23 as 35.
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.flagsBefore) + "/" + std::to_string(c.modeBefore));
        MacroDriver d;
        startAt(d, "F9", stZMenu);
        d.state().zFlags = c.flagsBefore;
        d.state().zPathMode = c.modeBefore;
        d.key(c.key);
        EXPECT_EQ(d.state().zFlags, c.flags);
        EXPECT_EQ(d.state().zPathMode, c.mode);
        EXPECT_EQ(d.label("F7").on, c.mode == zpFollowZ);
        EXPECT_EQ(d.label("F8").on, c.mode == zp3DPath);
        attrib atr{};
        // One mode field is saved as two separate variables, so a change from one mode to the
        // other has to rewrite both, or the drawing would hold two modes at once.
        ASSERT_TRUE(savedVar("vqQelFollowZ", atr));
        EXPECT_EQ(atr.ival != 0, c.mode == zpFollowZ);
        ASSERT_TRUE(savedVar("vqQel3DPath", atr));
        EXPECT_EQ(atr.ival != 0, c.mode == zp3DPath);
    }
    // Leaving the menu with a path mode alone is valid.
    MacroDriver d;
    startAt(d, "F9", stZMenu);
    d.key("F8");
    EXPECT_EQ(d.label("F8").text, "3D Path");
    EXPECT_EQ(d.label("F7").text, "Follow Z");
    EXPECT_NE(d.label("F7").hint.find("plumb"), std::string::npos);
    // Drops earlier beeps so that the empty check below speaks for Exit alone. The flags are 0
    // here, yet the path mode counts as a Z setting and no default is put in.
    d.beeps.clear();
    d.key("S0");
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_EQ(d.state().zFlags, 0);
    EXPECT_EQ(d.state().zPathMode, zp3DPath);
    EXPECT_TRUE(d.beeps.empty());
    EXPECT_EQ(d.error(), "");
}

// F5 toggles 0x40 off again, which leaves nothing selected. Exit still leaves the menu, but first
// sets 0x02 and tells the user with a message and a beep.
TEST(OptionMenus, LeavingWithoutZSettingSetsZBase) {
    MacroDriver d;
    startAt(d, "F9", stZMenu);
    d.state().zFlags = 0x40;
    d.key("F5");
    EXPECT_EQ(d.state().zFlags, 0);
    d.beeps.clear();
    d.key("S0");
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_EQ(d.state().zFlags, 0x02);
    EXPECT_EQ(d.error(), "No Z Setting selected: Z-Base enabled by default");
    EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
}

// Keys without an action and picked points are both refused with one beep of 0, and the menu stays
// open.
TEST(OptionMenus, ZMenuBeepsOnPointsAndOtherKeys) {
    MacroDriver d;
    startAt(d, "F9", stZMenu);
    for (const char* k : {"F9", "S1", "S9"}) {
        d.beeps.clear();
        d.key(k);
        EXPECT_EQ(d.beeps, std::vector<unsigned>{0}) << k;
    }
    d.beeps.clear();
    d.point(1, 1);
    EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
    EXPECT_EQ(d.state().state, stZMenu);
}

// The base plus bit comes with the entered distance, and zFlags ends as exactly 0x80, so the other
// Z settings are gone by then.
TEST(OptionMenus, BasePlusEntryAndLabel) {
    MacroDriver d;
    startAt(d, "F9", stZMenu);
    d.key("F6");
    ASSERT_EQ(d.state().state, stBasePlus);
    EXPECT_EQ(d.title(), "Base PLUS");
    EXPECT_EQ(d.prompt(), "Distance above Z-Base of Path Entities: ");
    d.type("-2");
    EXPECT_EQ(d.state().state, stZMenu);
    // Only the sign is fixed, because the stored number depends on how typed distances are
    // converted. The later checks reuse the stored value.
    double v = d.state().zBasePlusDis;
    EXPECT_LT(v, 0);
    EXPECT_EQ(d.state().zFlags, 0x80);
    // The label writes the minus sign itself in front of the distance text.
    EXPECT_EQ(d.label("F6").text, "Bs-" + disText(v));
    EXPECT_TRUE(d.label("F6").on);
    attrib atr{};
    ASSERT_TRUE(savedVar("vqZBsPlusDis", atr));
    EXPECT_DOUBLE_EQ(atr.rl, v);
}

// The entry is checked for being positive and equal to its saved value, not for a set size, which
// leaves the unit of typed distances open.
TEST(OptionMenus, ThicknessEntry) {
    MacroDriver d;
    startAt(d, "S5", stThickness);
    EXPECT_EQ(d.prompt(), "Enter Extrusion thickness: ");
    EXPECT_EQ(d.label("S0").text, "Cancel");
    d.type("1");
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_GT(d.state().shellThickness, 0);
    attrib atr{};
    ASSERT_TRUE(savedVar("vqQelShelTk", atr));
    EXPECT_DOUBLE_EQ(atr.rl, d.state().shellThickness);
}

TEST(OptionMenus, TwistMenuLabels) {
    MacroDriver d;
    startAt(d, "S4", stTwistMenu);
    EXPECT_EQ(d.title(), "Twist");
    EXPECT_EQ(d.prompt(), "Select Rotation Options");
    EXPECT_EQ(d.label("F1").text, "No Twist");
    EXPECT_TRUE(d.label("F1").on);
    // The hint is checked by its beginning and its tail, so the character between "360" and "
    // twists" is not tested here.
    EXPECT_EQ(d.label("F3").hint.rfind("Number of 360", 0), 0u);
    EXPECT_NE(d.label("F3").hint.find(" twists along path (1)"), std::string::npos) << d.label("F3").hint;
    EXPECT_EQ(d.label("F7").hint, "Twist divisions per complete rotation (" + std::to_string(d.state().twistDivs) + ")");
    EXPECT_EQ(d.label("S6").text, "Start Rot");
    EXPECT_EQ(d.label("S0").text, "Exit");
    // F5 comes first and F6 second, so the second pass also shows that the direction flag can be
    // turned back.
    for (const char* k : {"F5", "F6"}) {
        d.key(k);
        EXPECT_EQ(d.state().twistClockwise, std::string(k) == "F5");
        EXPECT_TRUE(d.label(k).on);
    }
}

// The sign of the count is dropped, so -3 is stored as 3. A count other than zero gives twist type
// 1, and zero switches twisting off with type 0.
TEST(OptionMenus, NumberOfTwists) {
    struct Case {
        const char* entry;
        double expected;
        uint8_t type;
    };
    for (const Case& c : {Case{"-3", 3, 1}, Case{"0", 0, 0}, Case{"2.5", 2.5, 1}}) {
        MacroDriver d;
        startAt(d, "S4", stTwistMenu);
        d.key("F3");
        ASSERT_EQ(d.state().state, stNumTwists);
        EXPECT_EQ(d.title(), "Num Twist");
        EXPECT_EQ(d.label("F1").text, "1/4");
        EXPECT_EQ(d.label("F0").text, "8");
        d.type(c.entry);
        EXPECT_EQ(d.state().state, stTwistMenu) << c.entry;
        EXPECT_EQ(d.state().numTwists, c.expected) << c.entry;
        EXPECT_EQ(d.state().twistType, c.type) << c.entry;
        attrib atr{};
        ASSERT_TRUE(savedVar("vqQelTwistTy", atr));
        EXPECT_EQ(atr.ival, c.type);
    }
}

// Keys and values are paired by index; F0 is the tenth key and stands for 8. One key press both
// enters the value and returns to the twist menu.
TEST(OptionMenus, TwistQuickKeys) {
    const double values[] = {0.25, 0.5, 1, 2, 3, 4, 5, 6, 7, 8};
    const char* keys[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F0"};
    for (int i = 0; i < 10; ++i) {
        MacroDriver d;
        startAt(d, "S4", stTwistMenu);
        d.key("F3");
        d.key(keys[i]);
        EXPECT_EQ(d.state().state, stTwistMenu);
        EXPECT_EQ(d.state().numTwists, values[i]) << keys[i];
    }
}

TEST(OptionMenus, ManyTwistsAskForConfirmation) {
    MacroDriver d;
    startAt(d, "S4", stTwistMenu);
    d.key("F3");
    // Queued before the entry because the question comes up while the entry is being handled.
    d.answerMessage(platform::ModalResult::No, "200 is a lot of turns.\r\nAre you sure this is correct?");
    d.type("200");
    // Answering No keeps the prompt open for another entry, although numTwists already holds the
    // 200.
    EXPECT_EQ(d.state().state, stNumTwists);
    EXPECT_EQ(d.state().numTwists, 200);
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].type, platform::MsgType::Confirmation);
    d.answerMessage(platform::ModalResult::Yes);
    d.type("200");
    EXPECT_EQ(d.state().state, stTwistMenu);
    EXPECT_TRUE(d.op().failures().empty());
}

// A distance gives twist type 2, where a count gives type 1. The sign is dropped here as well, and
// zero sets the type back to 0.
TEST(OptionMenus, TwistDistance) {
    MacroDriver d;
    startAt(d, "S4", stTwistMenu);
    d.key("F4");
    ASSERT_EQ(d.state().state, stTwistDis);
    EXPECT_EQ(d.prompt(), "Path Length per Complete Rotation: ");
    d.type("-10");
    EXPECT_EQ(d.state().state, stTwistMenu);
    EXPECT_GT(d.state().twistDis, 0);
    EXPECT_EQ(d.state().twistType, 2);
    // The degree sign is the single byte 0xB0, not a UTF-8 pair. The space after it ends the hex
    // escape.
    EXPECT_EQ(d.label("F4").hint, "Path distance for a 360\xB0 Twist (" + disText(d.state().twistDis) + ")");
    d.key("F4");
    d.type("0");
    EXPECT_EQ(d.state().twistType, 0);
}

// Values out of range are moved to the nearest limit instead of being refused: 4 becomes 6 and 500
// becomes 128. The entry still completes, and the limited value is the one saved.
TEST(OptionMenus, TwistDivisionsAreClamped) {
    struct Case {
        const char* entry;
        int32_t divs;
        const char* message;
    };
    for (const Case& c : {Case{"4", 6, "Divisions changed to minimum value (6)"},
                          Case{"500", 128, "Divisions changed to maximum value (128)"}, Case{"48", 48, ""}}) {
        MacroDriver d;
        startAt(d, "S4", stTwistMenu);
        d.key("F7");
        ASSERT_EQ(d.state().state, stTwistDivs);
        EXPECT_EQ(d.prompt(), "Enter Twist divisions per full rotation: (6-128)");
        d.type(c.entry);
        EXPECT_EQ(d.state().twistDivs, c.divs);
        EXPECT_EQ(d.state().state, stTwistMenu);
        // An empty message means the row makes no claim about the error text.
        if (*c.message) {
            EXPECT_EQ(d.error(), c.message);
        }
        attrib atr{};
        ASSERT_TRUE(savedVar("vqQelTwistDv", atr));
        EXPECT_EQ(atr.ival, c.divs);
    }
}

// The twist menu and the profile menu share one start rotation but use separate entry states, so
// that each entry returns to the menu it came from.
TEST(OptionMenus, StartRotation) {
    MacroDriver d;
    startAt(d, "S4", stTwistMenu);
    d.key("S6");
    ASSERT_EQ(d.state().state, stStartRotTwist);
    EXPECT_EQ(d.title(), "Start Angl");
    EXPECT_EQ(d.prompt(), "Starting Profile Rotation: ");
    EXPECT_EQ(d.label("F1").text, "No Twist");  // the twist menu's labels stay
    d.type("90");
    EXPECT_EQ(d.state().state, stTwistMenu);
    double r = d.state().startRotation;
    // Rules out a lost entry without fixing the unit or the sign of the stored angle.
    EXPECT_GT(std::fabs(r), 0.1);
    attrib atr{};
    ASSERT_TRUE(savedVar("vqQelStrtRot", atr));
    EXPECT_TRUE(d.label("S6").on);
    char text[256];
    cvangst(r, text);
    EXPECT_EQ(d.label("S6").hint, std::string("Set Profile rotation at start of path (") + text + ")");
    // Goes from the twist menu through the path menu to the profile menu, where S6 opens the other
    // entry state.
    d.key("S0");
    d.key("S7");
    d.key("S6");
    ASSERT_EQ(d.state().state, stStartRotProfile);
    d.key("S0");  // no value: unchanged, back to the profile menu
    EXPECT_EQ(d.state().state, stProfileMenu);
    // Exact comparison is right because the cancelled entry must not touch the value at all.
    EXPECT_EQ(d.state().startRotation, r);
}
