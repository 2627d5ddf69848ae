// Path menu: labels, Z description, enlarge label style, switches, picks and area picks.
#include <gtest/gtest.h>

#include "host/dcal.h"
#include "shell/path_menus.h"
#include "shell_session.h"

// These are the labels before any option is changed: extrusion at Z-Base, no enlargement, no twist
// and no thickness. The two spaces after "Currently" belong to the hint. F5 has no function here
// and must be blank.
TEST(PathMenus, MenuLabelsAndHints) {
    MacroDriver d;
    startAtPathMenu(d);
    struct Case {
        const char* key;
        const char* text;
        const char* hint;
    };
    for (const Case& c : {
             Case{"F1", "Entity", "Select entity to define extrusion path"},
             Case{"F2", "Group", "Select group to define extrusion paths"},
             Case{"F3", "Area", "Select first corner of area containing entities that define extrusion path"},
             Case{"F4", "Trace", "Select points to define extrusion path"},
             Case{"F6", "Layer Search", ""},
             Case{"F7", "Confirm Dlg", "Show a confirmation dialog before creating extrusion"},
             Case{"F9", "Path Z", "Currently  extruding at Z-Base"},
             Case{"S1", "Cap Ends", "Cap Ends"},
             Case{"S2", "Vertical Ends", "Model the ends of sloped extrusions vertically. Applicable to 2D paths only"},
             Case{"S3", "Enlarge", "Specify enlargement applied to section pfl along sweep path (not set)"},
             Case{"S4", "Twist", "Specify Twist/Rotation to be applied to the Section Profile"},
             Case{"S5", "Thickness", "Add a thickness to the Section Profile."},
             Case{"S7", "Chg Profile", "Select a new Profile"},
             Case{"S8", "Advanced", "Show Advanced Options"},
             Case{"S9", "Help/About", ""},
             Case{"S0", "Exit", ""},
             Case{"F5", "", ""},
         }) {
        EXPECT_EQ(d.label(c.key).text, c.text) << c.key;
        EXPECT_EQ(d.label(c.key).hint, c.hint) << c.key;
    }
    EXPECT_EQ(d.title(), "Qelvane Path");
    EXPECT_EQ(d.prompt(), "Select Extrusion Path");
    EXPECT_EQ(d.label("S3").style, 2);
    EXPECT_FALSE(d.label("S4").on);
    EXPECT_FALSE(d.label("S5").on);
}

// The hint lists what the flags select, joined by commas: 0x31 is 0x01, 0x10 and 0x20, giving
// height, specified profile and verticals. Mid Z (0x40) and base plus (0x80) have no wording and
// leave the tail empty. If both slope bits are set (0x0C), the 0x04 text wins.
TEST(PathMenus, ZDescription) {
    MacroDriver d;
    startAtPathMenu(d);
    struct Case {
        uint8_t flags;
        const char* tail;
    };
    for (const Case& c : {Case{0x03, "Z-Hite,Z-Base"}, Case{0x40, ""}, Case{0x80, ""}, Case{0x04, "Hite/Base Slope"},
                          Case{0x08, "Base/Hite Slope"}, Case{0x0C, "Hite/Base Slope"}, Case{0x10, "specified profile"},
                          Case{0x22, "Z-Base,verticals"}, Case{0x31, "Z-Hite,specified profile,verticals"}}) {
        d.state().zFlags = c.flags;
        // Changing the state alone doesn't refresh the labels, so the menu is shown again before
        // the hint is read.
        d.call(7);
        EXPECT_EQ(d.label("F9").hint, std::string("Currently  extruding at ") + c.tail) << int(c.flags);
    }
    struct ModeCase {
        uint8_t flags, mode;
        const char* tail;
    };
    for (const ModeCase& c : {ModeCase{0x00, zpFollowZ, "Z of each point"}, ModeCase{0x20, zpFollowZ, "Z of each point,verticals"},
                              ModeCase{0x00, zp3DPath, "3D path"}}) {
        // One driver serves all rows, so both fields are written each time; otherwise the
        // verticals bit of the second row would carry over into the 3D path row.
        d.state().zFlags = c.flags;
        d.state().zPathMode = c.mode;
        d.call(7);
        EXPECT_EQ(d.label("F9").hint, std::string("Currently  extruding at ") + c.tail) << int(c.mode);
    }
}

// Enlargement counts as set when a factor differs from 1 or a profile is chosen; axes 3 with
// factors 1 and 1 is still "(not set)". Once set, the axes value decides the wording: 0 shows the
// factors or the profile, 1 and 2 name the single axis left, and 3 reports both directions
// disabled. The style follows: 2 for unset, 1 for full use, 3 for one axis, 11 for disabled.
TEST(PathMenus, EnlargeStyleAndSuffix) {
    MacroDriver d;
    startAtPathMenu(d);
    // Gives enlProfileAdr a real entity to refer to; the shape of the line plays no part in the
    // expected texts.
    lgl_addr pln = addPolyline(d, {{0, 10, 0}, {100, 20, 0}});
    struct Case {
        double start, end;
        bool profile;
        uint8_t axes;
        int32_t style;
        const char* suffix;
    };
    for (const Case& c : {Case{1, 1, false, 0, 2, "(not set)"}, Case{1, 1, false, 3, 2, "(not set)"},
                          Case{2, 0.5, false, 0, 1, "(2 --> 0.5)"}, Case{1, 1, true, 0, 1, "(profile selected)"},
                          Case{2, 1, false, 1, 3, "(set for pfl X-axis only)"},
                          Case{2, 1, false, 2, 3, "(set for pfl Y-axis only)"},
                          Case{1, 1, true, 3, 11, "(set, but disabled in both directions)"}}) {
        MacroState& s = d.state();
        s.enlStart = c.start;
        s.enlEnd = c.end;
        s.enlAxes = c.axes;
        // The address must be cleared for rows without a profile, because the state is shared and
        // an address from an earlier row would still count as an enlargement.
        if (c.profile) s.enlProfileAdr = pln;
        else setnil(s.enlProfileAdr);
        d.call(7);
        EXPECT_EQ(d.label("S3").style, c.style) << c.suffix;
        EXPECT_EQ(d.label("S3").hint,
                  std::string("Specify enlargement applied to section pfl along sweep path ") + c.suffix);
    }
}

// A start rotation or a twist type is enough to light the twist label. A negative thickness lights
// its label, and the hint puts the minus sign before the distance text.
TEST(PathMenus, ThicknessAndTwistLabels) {
    MacroDriver d;
    startAtPathMenu(d);
    d.state().shellThickness = -3;
    d.state().startRotation = 0.5;
    d.call(7);
    EXPECT_TRUE(d.label("S5").on);
    EXPECT_EQ(d.label("S5").hint, "Add a thickness (-" + disText(-3) + ") to the Section Profile.");
    EXPECT_TRUE(d.label("S4").on);
    d.state().startRotation = 0.000001;
    d.state().twistType = 2;
    // A thickness this close to zero is treated as none, so the test on it uses a tolerance and
    // not an exact zero.
    d.state().shellThickness = 1e-13;
    d.call(7);
    EXPECT_TRUE(d.label("S4").on);
    EXPECT_FALSE(d.label("S5").on);
}

TEST(PathMenus, SwitchesToggleAndAreSaved) {
    struct Case {
        const char* key;
        // A pointer to member lets one loop read a different switch of the state in each row.
        bool MacroState::*field;
        const char* var;
    };
    for (const Case& c : {Case{"F7", &MacroState::showConfirm, "vqQelShwOptn"},
                          Case{"S1", &MacroState::capEnds, "vqQelCapEnd"},
                          Case{"S2", &MacroState::verticalEnds, "vqQelVertEnd"}}) {
        MacroDriver d;
        startAtPathMenu(d);
        // The starting value is read and not assumed, so the test doesn't depend on the defaults.
        // The second key press must bring it back.
        bool before = d.state().*c.field;
        d.key(c.key);
        EXPECT_EQ(d.state().*c.field, !before) << c.key;
        EXPECT_EQ(d.label(c.key).on, !before) << c.key;
        attrib atr{};
        ASSERT_TRUE(savedVar(c.var, atr)) << c.var;
        EXPECT_EQ(atr.ival, before ? 0 : 1) << c.var;
        d.key(c.key);
        EXPECT_EQ(d.state().*c.field, before) << c.key;
    }
}

// A new driver for each key keeps the menu opened by one row from receiving the key of the next.
// The empty beep list shows that the key was accepted.
TEST(PathMenus, KeysLeadToTheirStates) {
    struct Case {
        const char* key;
        int32_t state;
    };
    for (const Case& c : {Case{"F4", stTraceMenu}, Case{"F9", stZMenu}, Case{"S3", stEnlMenu}, Case{"S4", stTwistMenu},
                          Case{"S5", stThickness}, Case{"S7", stProfileMenu}}) {
        MacroDriver d;
        startAtPathMenu(d);
        d.key(c.key);
        EXPECT_EQ(d.state().state, c.state) << c.key;
        EXPECT_TRUE(d.beeps.empty()) << c.key;
    }
}

// The mode is saved as soon as its key is pressed, before anything is picked. It also changes the
// arguments of the request to the host, so F1 after F3 has to restore 5 and 0.
TEST(PathMenus, SelectionModesAreSavedToTheDrawing) {
    MacroDriver d;
    startAtPathMenu(d);
    d.key("F3");
    EXPECT_EQ(d.state().pathSelMode, 2);
    EXPECT_TRUE(d.label("F3").on);
    EXPECT_EQ(d.host().request().arg1, 0);  // area mode asks with 0, 0
    attrib atr{};
    ASSERT_TRUE(savedVar("vqQelPathSel", atr));
    EXPECT_EQ(atr.ival, 2);
    d.key("F1");
    EXPECT_EQ(d.host().request().arg1, 5);
    EXPECT_EQ(d.host().request().arg2, 0);
}

// A missed entity pick gives a message without a beep, whereas an empty area gives a message with
// beep 16. Neither one leaves its state, so the user can try again at once.
TEST(PathMenus, PickErrors) {
    MacroDriver d;
    startAtPathMenu(d);
    d.key("F1");
    d.point(-5000, -5000);
    EXPECT_EQ(d.error(), "The point entered is too far from an entity");
    EXPECT_TRUE(d.beeps.empty());
    EXPECT_EQ(d.state().state, stPathMenu);
    d.key("F3");
    // The first corner may lie anywhere; nothing is searched until the second one is given.
    d.point(-5000, -5000);
    ASSERT_EQ(d.state().state, stPathArea);
    EXPECT_EQ(d.prompt(), "Select 2nd corner of path area");
    d.point(-4000, -4000);
    EXPECT_EQ(d.error(), "No suitable entities found inside defined area");
    // The list has not been cleared since the start, so a single 16 also proves that the missed
    // pick and the first corner were silent.
    EXPECT_EQ(d.beeps, std::vector<unsigned>{16});
    EXPECT_EQ(d.state().state, stPathArea);
    d.beeps.clear();
    d.key("F1");
    EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
    d.key("S0");
    EXPECT_EQ(d.state().state, stPathMenu);
    // Failed and cancelled picks must leave no new entities in the drawing.
    EXPECT_TRUE(d.added().empty());
}

// Together the two lists cover every value from 0 to 26 once, so a kind that changes sides is
// noticed. The cast to int makes a failure print a number instead of a character.
TEST(PathMenus, PathKinds) {
    for (uint8_t k : {1, 2, 3, 4, 6, 7, 8, 9, 13, 14, 16, 17, 22, 23, 24, 25}) EXPECT_TRUE(IsPathKind(k)) << int(k);
    for (uint8_t k : {0, 5, 10, 11, 12, 15, 18, 19, 20, 21, 26}) EXPECT_FALSE(IsPathKind(k)) << int(k);
}
