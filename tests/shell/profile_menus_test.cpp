// Profile menus: labels, pick modes, entity, group and area picks, reference point, symbol
// file and previous profile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/dcal.h"
#include "shell_session.h"

namespace {

// The members are strings and not pointers because one hint is put together at run time and has to
// stay alive in the list.
struct LabelCase {
    std::string key, text, hint;
};

// Uses EXPECT, so one run reports each wrong label with its key instead of stopping at the first.
void expectLabels(const MacroDriver& d, const std::vector<LabelCase>& cases) {
    for (const LabelCase& c : cases) {
        EXPECT_EQ(d.label(c.key).text, c.text) << c.key;
        EXPECT_EQ(d.label(c.key).hint, c.hint) << c.key;
    }
}

size_t itemCount(MacroDriver& d) { return d.state().profile.profiles->size(); }

}  // namespace

// Starts without any profile, which is why F0 is blank and S0 reads "Exit"; with a profile to
// return to, S0 reads "Cancel" instead.
TEST(ProfileMenus, MenuLabelsAndHints) {
    MacroDriver d;
    d.start();
    expectLabels(d, {
        {"F1", "Entity", "Select entity to define cross section profile of the extrusion"},
        {"F2", "Group", "Select group to define cross section profile of the extrusion"},
        {"F3", "Area", "Select first corner of area to define cross section profile of the extrusion"},
        {"F6", "Layer Search", ""},
        {"F8", "Symbol File", "Choose a symbol file to define cross section profile of the extrusion"},
        {"F9", "Circle/Plygn", "Define a circle or simple polygon by parameters"},
        {"F0", "", ""},  // no previous profile
        {"S6", "Start Rot", "Set Profile rotation at start of path"},
        {"S8", "Advanced", "Show Advanced Options (Pfl Divisions = " + std::to_string(d.state().pflDivs) + ")"},
        {"S9", "Help/About", ""},
        {"S0", "Exit", ""},
    });
    EXPECT_FALSE(d.label("S6").on);
}

// The mode numbers don't follow the key order: F1 is 1, F2 is 0 and F3 is 2. The inner loop checks
// all three labels, so a mode that leaves the old label on fails.
TEST(ProfileMenus, PickModeKeysSwitchTheOnLabel) {
    struct Case {
        const char* key;
        uint8_t mode;
        const char* onLabel;
    };
    for (const Case& c : {Case{"F1", 1, "F1"}, Case{"F2", 0, "F2"}, Case{"F3", 2, "F3"}}) {
        MacroDriver d;
        d.start();
        d.key(c.key);
        EXPECT_EQ(d.state().profileSelMode, c.mode);
        for (const char* k : {"F1", "F2", "F3"}) EXPECT_EQ(d.label(k).on, std::string(k) == c.onLabel) << c.key << k;
        attrib atr{};
        ASSERT_TRUE(savedVar("vqQelProfSel", atr));
        EXPECT_EQ(atr.ival, c.mode);
    }
}

// S7 changes the profile from the path menu but has no action here. F0 differs from the dead keys:
// without a previous profile it does nothing and stays silent.
TEST(ProfileMenus, KeysWithoutActionBeep) {
    MacroDriver d;
    d.start();
    for (const char* k : {"F4", "F5", "F7", "S1", "S2", "S3", "S4", "S5", "S7"}) {
        d.beeps.clear();
        d.key(k);
        EXPECT_EQ(d.beeps, std::vector<unsigned>{0}) << k;
        EXPECT_EQ(d.state().state, stProfileMenu) << k;
    }
    d.beeps.clear();
    d.key("F0");  // no previous profile: nothing at all
    EXPECT_TRUE(d.beeps.empty());
    EXPECT_EQ(d.state().state, stProfileMenu);
}

TEST(ProfileMenus, EntityPickThenReferencePoint) {
    MacroDriver d;
    lgl_addr sq = addSquare(d, 0, 0, 16);
    d.start();
    d.key("F1");
    // The square reaches 16 to each side of its centre, so this point lies on its right side,
    // where the pick can find it.
    d.point(16, 3);
    ASSERT_EQ(d.state().state, stProfileRef);
    EXPECT_EQ(d.prompt(), "Select Reference Point for Profile");
    EXPECT_EQ(d.label("F0").text, "Middle");
    EXPECT_EQ(d.label("S0").hint, "Cancel Section Profile Definition");
    ASSERT_EQ(itemCount(d), 1u);
    EXPECT_TRUE(SameAddr(d.state().profile.profiles->at(0).adr, sq));
    // The reference point is taken as entered and need not lie on the profile. It completes the
    // definition, so the path menu follows.
    d.point(5, 6, 0);
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_EQ(d.state().profile.refPoint.x, 5);
    EXPECT_EQ(d.state().profile.refPoint.y, 6);
    EXPECT_EQ(d.state().profile.mods, 0);
}

// The centre is away from the origin and has a negative y, so a reference point left at zero or
// with a lost sign fails. The pick at x = 116 is on the right side of the square, 100 + 16.
TEST(ProfileMenus, MiddleReferenceIsTheCentreOfTheEntities) {
    MacroDriver d;
    addSquare(d, 100, -40, 16);
    d.start();
    d.key("F1");
    d.point(116, -40);
    d.key("F0");
    ASSERT_EQ(d.state().state, stPathMenu);
    EXPECT_NEAR(d.state().profile.refPoint.x, 100, 1e-9);
    EXPECT_NEAR(d.state().profile.refPoint.y, -40, 1e-9);
}

// Unlike a missed path pick, a missed profile pick also beeps.
TEST(ProfileMenus, PickFarFromEntitiesBeeps) {
    MacroDriver d;
    addSquare(d, 0, 0, 16);
    d.start();
    d.key("F1");
    d.beeps.clear();
    d.point(500, 500);
    EXPECT_EQ(d.state().state, stProfileMenu);
    EXPECT_EQ(d.error(), "No suitable entity found within miss distance");
    EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
}

TEST(ProfileMenus, GroupPickSkipsUnsuitableKinds) {
    MacroDriver d;
    d.start();  // the group is made after the start so nothing else shares it
    entity text{};
    ent_init(text, entTxt);
    text.text.txtpnt = point{0, 50, 0};
    std::strcpy(text.text.txtstr, "label");
    // The first call separates the text from what was drawn before, and the second closes the
    // group after the lines. Text and lines thus share one group, and the count of 2 shows that
    // the text was left out.
    stopgroup();
    d.addEntity(text);
    d.addLine(point{0, 0, 0}, point{100, 0, 0});
    d.addLine(point{100, 0, 0}, point{100, 100, 0});
    stopgroup();
    d.key("F2");
    // One unit above the first line, close enough to find it; the second line comes in through the
    // group.
    d.point(50, 1);
    ASSERT_EQ(d.state().state, stProfileRef);
    EXPECT_EQ(itemCount(d), 2u);
}

TEST(ProfileMenus, CancelReferenceRestoresPreviousProfile) {
    MacroDriver d;
    startAtPathMenu(d);
    // A reference to the live profile, so the checks after the cancel see the restored contents.
    // The reference point and the address are copied for the same reason: the new pick overwrites
    // them.
    ProfileDef& p = d.state().profile;
    p.mods = modHorizMirror;  // as the preview window would set it
    point ref = p.refPoint;
    lgl_addr first = p.profiles->at(0).adr;
    d.addLine(point{0, 0, 0}, point{100, 0, 0});
    d.key("S7");
    ASSERT_EQ(d.state().state, stProfileMenu);
    EXPECT_EQ(d.label("S0").text, "Cancel");
    EXPECT_EQ(d.label("S0").hint, "Return to path menu without changing profile");
    d.key("F2");
    d.point(50, 1);
    ASSERT_EQ(d.state().state, stProfileRef);
    // Cancelling the reference point undoes the whole pick: the list of entities, the reference
    // point and the mirror setting all return to their old values.
    d.key("S0");
    EXPECT_EQ(d.state().state, stProfileMenu);
    ASSERT_EQ(p.profiles->size(), 1u);
    EXPECT_TRUE(SameAddr(p.profiles->at(0).adr, first));
    EXPECT_EQ(p.refPoint.x, ref.x);
    EXPECT_EQ(p.mods, modHorizMirror);
    d.key("S0");  // Cancel: back to the path menu with the old profile
    EXPECT_EQ(d.state().state, stPathMenu);
}

// An empty area must not cost the user the current profile. The earlier one is put back, and the
// state stays ready for another corner.
TEST(ProfileMenus, EmptyAreaRestoresAndStopBeeps) {
    MacroDriver d;
    startAtPathMenu(d);
    d.key("S7");
    d.key("F3");
    d.point(-500, -500);
    ASSERT_EQ(d.state().state, stProfileArea);
    EXPECT_EQ(d.prompt(), "Select 2nd corner of profile area");
    EXPECT_EQ(d.label("S0").text, "Cancel");
    d.beeps.clear();
    d.point(-400, -400);
    EXPECT_EQ(d.state().state, stProfileArea);
    EXPECT_EQ(d.error(), "No suitable entities found inside defined area");
    EXPECT_EQ(d.beeps, std::vector<unsigned>{16});
    EXPECT_EQ(itemCount(d), 1u);  // the square profile is back
    // The square around (1000, 1000) lies between 984 and 1016, so an area can hold all of it only
    // once the point at 1100 is given.
    d.point(900, 900);
    d.point(1100, 1100);
    EXPECT_EQ(d.state().state, stProfileRef);
}

TEST(ProfileMenus, SymbolFileGivesNameAndFolder) {
    MacroDriver d;
    d.start();
    std::string folder = d.home() + "/syms/";
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before F8 reads it.
    std::ofstream(folder + "arch.dsf")
        << R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"circle","crccent":[0,0,0],"crcrad":32}]})";
    d.answerFile(folder + "arch.dsf");
    d.key("F8");
    // A symbol needs no reference point step and leads straight to the path menu. If that fails,
    // the first recorded failure is printed as the reason.
    ASSERT_EQ(d.state().state, stPathMenu) << (d.op().failures().empty() ? "" : d.op().failures()[0]);
    const tProfile& item = d.state().profile.profiles->at(0);
    EXPECT_EQ(item.ProfileType, p_symbol);
    // The name is stored with its folder but without the extension, while the folder is saved
    // separately and keeps its closing slash.
    EXPECT_EQ(std::string(item.name), folder + "arch");
    EXPECT_EQ(std::string(d.state().symbolFolder), folder);
    attrib atr{};
    ASSERT_TRUE(savedVar("vqQelSymPath", atr));
    EXPECT_EQ(std::string(atr.str), folder);
}

TEST(ProfileMenus, CancelledSymbolFileChangesNothing) {
    MacroDriver d;
    d.start();
    // An empty answer stands for a cancelled file dialog.
    d.answerFile(std::nullopt);
    d.key("F8");
    EXPECT_EQ(d.state().state, stProfileMenu);
    EXPECT_TRUE(d.state().profile.profiles->empty());
}

// The square is the first profile and the line the second. Their reference points, x = 1000 and x
// = 0, tell which one is active after the swap.
TEST(ProfileMenus, PreviousProfileSwapsAndNamesItInTheHint) {
    MacroDriver d;
    startAtPathMenu(d);
    d.addLine(point{0, 0, 0}, point{100, 0, 0});
    d.key("S7");
    d.key("F1");
    d.point(50, 0);
    d.point(0, 0);
    ASSERT_EQ(d.state().state, stPathMenu);
    d.key("S7");
    EXPECT_EQ(d.label("F0").text, "Prev Profile");
    EXPECT_EQ(d.label("F0").hint, "Use previously selected entity");
    // Copied before F0, because the swap moves the line from the current profile to the previous
    // one.
    lgl_addr line = d.state().profile.profiles->at(0).adr;
    d.key("F0");
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_EQ(d.state().profile.refPoint.x, 1000);  // the square's reference point
    EXPECT_TRUE(SameAddr(d.state().prevProfile.profiles->at(0).adr, line));
}

// Profiles made from parameters are described by their sizes and a symbol by its name. The
// expected distances go through cvdisst, so the test doesn't depend on the format of distances.
TEST(ProfileMenus, PreviousParameterProfileHints) {
    struct Case {
        tProfile item;
        std::string hint;
    };
    tProfile circle{}, polygon{}, rect{}, symbol{};
    circle.ProfileType = p_circle;
    circle.radius = 64;
    polygon.ProfileType = p_polygon;
    polygon.plyradius = 2;
    polygon.numsides = 6;
    rect.ProfileType = p_rectangle;
    rect.width = 32;
    rect.height = 96;
    symbol.ProfileType = p_symbol;
    std::strcpy(symbol.name, "/syms/arch");
    MacroDriver d;
    d.start();
    char two[256], r64[256], w[256], h[256];
    cvdisst(2, two);
    cvdisst(64, r64);
    cvdisst(32, w);
    cvdisst(96, h);
    for (const Case& c : {Case{circle, std::string(r64) + " radius circle"},
                          Case{polygon, std::string(two) + " radius polygon with 6"},
                          Case{rect, std::string(w) + " x " + h + " rectangle"},
                          Case{symbol, "Use /syms/arch"}}) {
        // Replaces the list with this one item, which avoids building each profile through its
        // menus first.
        d.state().prevProfile.profiles->assign(1, c.item);
        d.call(7);  // shows the menu again
        EXPECT_EQ(d.label("F0").hint, c.hint);
    }
}

// Both options are set by hand so that both questions come up. No resets the enlargement to 1 and
// the twist type to 0; Yes keeps the 2 and the 1.
TEST(ProfileMenus, NewProfileAsksToKeepEnlargementAndTwist) {
    struct Case {
        platform::ModalResult answer;
        double enl;
        uint8_t twist;
    };
    for (const Case& c : {Case{platform::ModalResult::No, 1, 0}, Case{platform::ModalResult::Yes, 2, 1}}) {
        MacroDriver d;
        startAtPathMenu(d);
        d.state().enlStart = 2;
        d.state().twistType = 1;
        d.key("S7");
        d.key("F1");
        d.point(1016, 1000);
        // The questions come up when the reference point completes the new profile, so the answers
        // are queued after the entity pick and before that point, enlargement first.
        d.answerMessage(c.answer, "Do you wish to keep previously specified enlargement settings?");
        d.answerMessage(c.answer, "Do you wish to keep previously specified twist settings?");
        d.point(1000, 1000);
        EXPECT_EQ(d.state().state, stPathMenu);
        EXPECT_EQ(d.messages.size(), 2u);
        EXPECT_TRUE(d.op().failures().empty());
        EXPECT_EQ(d.state().enlStart, c.enl);
        EXPECT_EQ(d.state().twistType, c.twist);
    }
}
