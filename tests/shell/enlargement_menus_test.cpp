// Enlargement menus: factors with quick keys and checks, axis keys, reset, the enlargement
// profile pick, its reference and their refusals.
#include <gtest/gtest.h>

#include "host/dcal.h"
#include "shell_session.h"

namespace {

// Brings a started session to the enlargement menu by way of the path menu. The ASSERT leaves only
// this helper, so a failure here does not stop the calling test.
void startEnl(MacroDriver& d) {
    startAtPathMenu(d);
    d.key("S3");
    ASSERT_EQ(d.state().state, stEnlMenu);
}

// Looks up the enlargement mark on a polyline in the drawing. The result is false when the entity
// cannot be read as well as when it has no mark, and atr should be used only after true.
bool enlAttribute(const lgl_addr& addr, attrib& atr) {
    entity e{};
    return ent_get(e, addr) && atr_entfind(e, "vqQelEnlProf", atr);
}

}  // namespace

TEST(EnlargementMenus, MenuLabels) {
    MacroDriver d;
    startEnl(d);
    EXPECT_EQ(d.title(), "Enlargement");
    EXPECT_EQ(d.prompt(), "Select Enlargement Option");
    EXPECT_EQ(d.label("F1").text, "Enlrg Strt");
    EXPECT_EQ(d.label("F1").hint, "Enlargement factor at start of path (1)");
    EXPECT_FALSE(d.label("F1").hasState);  // exactly 1: a plain label
    EXPECT_EQ(d.label("F5").hint, "Specify an enlargement profile to use along the path");
    EXPECT_EQ(d.label("F3").text, "Set Both");
    EXPECT_EQ(d.label("F7").text, "Enlrg X");
    EXPECT_EQ(d.label("F8").text, "Enlrg Y");
    // The axis labels are lit while enlargement acts on that axis, so F7 is lit at the start,
    // before any axis has been switched off.
    EXPECT_TRUE(d.label("F7").on);
    EXPECT_EQ(d.label("F0").hint, "Reset enlargement to 1");
    EXPECT_EQ(d.label("S0").text, "Exit");
}

TEST(EnlargementMenus, SetBothWithQuickKeyThenEntry) {
    MacroDriver d;
    startEnl(d);
    d.key("F3");
    ASSERT_EQ(d.state().state, stEnlBoth);
    EXPECT_EQ(d.title(), "Enlargement");
    EXPECT_EQ(d.prompt(), "Enlargement Factor:");
    EXPECT_EQ(d.label("F8").text, "2.0");
    EXPECT_EQ(d.label("S6").text, "10.0");
    // A quick key sets the value but stays at the prompt. Only the typed entry that follows goes
    // back to the menu, where both factors are 2.
    d.key("F8");
    EXPECT_EQ(d.state().state, stEnlBoth);
    EXPECT_EQ(d.state().enlStart, 2);
    d.type("2");
    EXPECT_EQ(d.state().state, stEnlMenu);
    EXPECT_EQ(d.state().enlStart, 2);
    EXPECT_EQ(d.state().enlEnd, 2);
    EXPECT_TRUE(d.label("F1").on);
    EXPECT_EQ(d.label("F2").hint, "Enlargement factor at end of path (2)");
    attrib atr{};
    // The factor has to be in the saved settings too, because a refused entry reloads from them.
    ASSERT_TRUE(savedVar("vqQelEnlEnd", atr));
    EXPECT_EQ(atr.rl, 2);
}

TEST(EnlargementMenus, FactorChecks) {
    struct Case {
        int32_t state;
        const char* key;
        const char* entry;
        const char* message;  // empty: accepted
    };
    // Start 0 is accepted because the end is 3 and only one factor is zero. Set Both with 0 would
    // make both zero and is refused, and so is a negative end.
    for (const Case& c : {Case{stEnlStart, "F1", "0", ""}, Case{stEnlBoth, "F3", "0",
                                                                 "Beginning and ending enlargement cannot both be zero"},
                          Case{stEnlEnd, "F2", "-1", "Enlargement may not be less than zero"}}) {
        MacroDriver d;
        startEnl(d);
        // Changed in memory only, while the saved end is still 1. After a refusal enlEnd must be 1
        // and not 3, which shows that the values were reloaded.
        d.state().enlEnd = 3;
        d.key(c.key);
        ASSERT_EQ(d.state().state, c.state);
        d.beeps.clear();
        d.type(c.entry);
        if (*c.message == 0) {
            EXPECT_EQ(d.state().state, stEnlMenu);
            EXPECT_TRUE(d.beeps.empty());
        } else {
            EXPECT_EQ(d.state().state, c.state);
            EXPECT_EQ(d.error(), c.message);
            EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
            EXPECT_EQ(d.state().enlStart, 1);  // reloaded from the saved values
            EXPECT_EQ(d.state().enlEnd, 1);
        }
    }
}

TEST(EnlargementMenus, AxisKeys) {
    struct Case {
        std::vector<const char*> keys;
        uint8_t axes;
    };
    // enlAxes holds the axes that are switched off: F7 toggles the 2 for X and F8 toggles the 1
    // for Y. F7 then F8 goes 0, 2, 3, and pressing the same key twice returns to 0.
    for (const Case& c : {Case{{"F7"}, 2}, Case{{"F7", "F7"}, 0}, Case{{"F7", "F8"}, 3}, Case{{"F8"}, 1},
                          Case{{"F8", "F7"}, 3}, Case{{"F8", "F8"}, 0}}) {
        MacroDriver d;
        startEnl(d);
        for (const char* k : c.keys) d.key(k);
        EXPECT_EQ(d.state().enlAxes, c.axes);
        // X is lit while its 2 is absent, which means for 0 and 1; Y is lit while its 1 is absent,
        // for 0 and 2.
        EXPECT_EQ(d.label("F7").on, c.axes == 0 || c.axes == 1);
        EXPECT_EQ(d.label("F8").on, c.axes == 0 || c.axes == 2);
        attrib atr{};
        ASSERT_TRUE(savedVar("vqQelEnlXY", atr));
        EXPECT_EQ(atr.ival, c.axes);
    }
}

TEST(EnlargementMenus, ExitWithBothAxesOffAsks) {
    MacroDriver d;
    startEnl(d);
    d.key("F1");
    d.type("2");
    d.key("F7");
    d.key("F8");
    // No keeps the user in the menu with both axes still off, so the second S0 asks again. Yes
    // then leaves for the path menu.
    d.answerMessage(platform::ModalResult::No, "disabled on both X & Y axis");
    d.key("S0");
    EXPECT_EQ(d.state().state, stEnlMenu);
    d.answerMessage(platform::ModalResult::Yes);
    d.key("S0");
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_TRUE(d.op().failures().empty());
}

TEST(EnlargementMenus, UnusedKeysBeepAndPointsBeep) {
    MacroDriver d;
    startEnl(d);
    for (const char* k : {"F4", "F6", "F9", "S1", "S8"}) {
        d.beeps.clear();
        d.key(k);
        EXPECT_EQ(d.beeps, std::vector<unsigned>{0}) << k;
    }
    d.beeps.clear();
    d.point(0, 0);
    EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
    // Unlike the unused menu keys above, this one lies outside the menu's keys, so it goes to the
    // host instead of beeping.
    d.key(330);
    EXPECT_EQ(d.state().state, stHostKey);
}

TEST(EnlargementMenus, ProfilePickAndReference) {
    MacroDriver d;
    startEnl(d);
    // The y values run from 10 to 30, which gives a first reference of (10 + 30) / 2 = 20. The x
    // values run from 0 to 200, which gives the repeat distance of 200.
    lgl_addr pln = addPolyline(d, {{0, 10, 0}, {100, 30, 0}, {200, 20, 0}});
    d.key("F5");
    ASSERT_EQ(d.state().state, stEnlProfilePick);
    EXPECT_EQ(d.title(), "Enl Profile");
    // The point lies on the first segment, which rises from 10 to 30 and is at y 20 when x is 50.
    d.point(50, 20);
    ASSERT_EQ(d.state().state, stEnlProfileRef) << d.error();
    EXPECT_TRUE(SameAddr(d.state().enlProfileAdr, pln));
    attrib atr{};
    ASSERT_TRUE(enlAttribute(pln, atr));
    EXPECT_DOUBLE_EQ(atr.rl, 20);  // midway between the lowest and highest y
    EXPECT_DOUBLE_EQ(d.state().enlRepeatDis, 200);
    EXPECT_EQ(d.title(), "Enl Pfl Ref");
    d.beeps.clear();
    // 0.005 is refused as if it were zero, while 0.01 below is accepted, so the smallest usable
    // reference lies between the two. A refusal stays at the prompt and leaves the pick in place.
    d.point(10, 0.005);
    EXPECT_EQ(d.error(), "Y value of selected point must be greater than zero");
    EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
    EXPECT_EQ(d.state().state, stEnlProfileRef);
    d.point(10, 0.01);
    EXPECT_EQ(d.state().state, stEnlMenu);
    ASSERT_TRUE(enlAttribute(pln, atr));
    EXPECT_DOUBLE_EQ(atr.rl, 0.01);
    // Once a profile is set, F5 is the lit label and the start factor F1 is not.
    EXPECT_TRUE(d.label("F5").on);
    EXPECT_FALSE(d.label("F1").on);
    EXPECT_EQ(d.label("F5").hint, "An enlargement profile has been specified");
    ASSERT_TRUE(savedVar("vqEnlPRptDis", atr));
}

TEST(EnlargementMenus, ReferenceKeysSetMinMidMax) {
    struct Case {
        const char* key;
        double y;
    };
    // The polyline runs from y 10 to y 30, so the three keys give the lowest, the middle and the
    // highest value. Each key also ends the prompt and returns to the menu.
    for (const Case& c : {Case{"F1", 10}, Case{"F2", 20}, Case{"F3", 30}}) {
        MacroDriver d;
        startEnl(d);
        lgl_addr pln = addPolyline(d, {{0, 10, 0}, {100, 30, 0}});
        d.key("F5");
        d.point(50, 20);
        ASSERT_EQ(d.state().state, stEnlProfileRef);
        d.key(c.key);
        EXPECT_EQ(d.state().state, stEnlMenu);
        attrib atr{};
        ASSERT_TRUE(enlAttribute(pln, atr));
        EXPECT_DOUBLE_EQ(atr.rl, c.y) << c.key;
    }
}

TEST(EnlargementMenus, CancelledReferenceRestoresThePreviousProfile) {
    MacroDriver d;
    startEnl(d);
    lgl_addr first = addPolyline(d, {{0, 10, 0}, {100, 30, 0}});
    // Lies far above the first polyline, so the pick at y 510 can only mean this one.
    lgl_addr second = addPolyline(d, {{0, 500, 0}, {100, 520, 0}});
    d.key("F5");
    d.point(50, 20);
    d.key("F3");  // reference at the highest y: 30
    ASSERT_TRUE(SameAddr(d.state().enlProfileAdr, first));
    d.key("F5");
    d.point(50, 510);
    ASSERT_EQ(d.state().state, stEnlProfileRef);
    attrib atr{};
    EXPECT_FALSE(enlAttribute(first, atr));  // only one polyline carries the mark
    // The mark has already moved to the second polyline, so cancelling has to undo that. It takes
    // the mark off the second and gives it back to the first with its chosen reference 30, not the
    // initial middle value 20.
    d.key("S0");
    EXPECT_EQ(d.state().state, stEnlMenu);
    EXPECT_FALSE(enlAttribute(second, atr));
    ASSERT_TRUE(enlAttribute(first, atr));
    EXPECT_DOUBLE_EQ(atr.rl, 30);
    EXPECT_TRUE(SameAddr(d.state().enlProfileAdr, first));
    EXPECT_EQ(d.error(), "Prev Pfl retained - use F0 Reset to clear it");
}

TEST(EnlargementMenus, RefusedLinesLeaveTheState) {
    MacroDriver d;
    startEnl(d);
    // x goes 0, 100, 50, so one x position can meet the line at two heights and the factor there
    // would be ambiguous.
    addPolyline(d, {{0, 10, 0}, {100, 30, 0}, {50, 40, 0}});  // turns back in x
    d.key("F5");
    d.answerMessage(platform::ModalResult::OK, "Line NOT suitable:");
    d.beeps.clear();
    d.point(50, 20);
    // After the refusal the pick is still active and no profile is recorded, so another line can
    // be tried at once.
    EXPECT_EQ(d.state().state, stEnlProfilePick);
    EXPECT_EQ(d.error(), "Line NOT suitable - It must always travel in one x-direction (either left to right or right to left)");
    EXPECT_EQ(d.beeps, std::vector<unsigned>{0});
    EXPECT_TRUE(isnil(d.state().enlProfileAdr));
    d.key("S0");
    EXPECT_EQ(d.state().state, stEnlMenu);
}

TEST(EnlargementMenus, ResetDropsEverything) {
    MacroDriver d;
    startEnl(d);
    lgl_addr pln = addPolyline(d, {{0, 10, 0}, {100, 30, 0}});
    d.key("F5");
    d.point(50, 20);
    d.key("F2");
    d.key("F7");
    // Reset has three things to undo here: the picked profile with its mark in the drawing, the X
    // axis that F7 switched off, and the factors.
    d.key("F0");
    EXPECT_TRUE(isnil(d.state().enlProfileAdr));
    EXPECT_EQ(d.state().enlAxes, 0);
    EXPECT_EQ(d.state().enlStart, 1);
    attrib atr{};
    EXPECT_FALSE(enlAttribute(pln, atr));
}

TEST(EnlargementMenus, FactorKeyOtherThanOneDropsTheProfile) {
    for (const char* k : {"S0", "F8"}) {
        MacroDriver d;
        startEnl(d);
        lgl_addr pln = addPolyline(d, {{0, 10, 0}, {100, 30, 0}});
        d.key("F5");
        d.point(50, 20);
        // This F2 answers the reference prompt and returns to the enlargement menu. The F1 that
        // follows is therefore that menu's start factor key and not the lowest-y key.
        d.key("F2");
        d.key("F1");
        ASSERT_EQ(d.state().state, stEnlStart);
        d.key(k);
        // A profile lives in two places, the address in the state and the mark on the polyline.
        // Both have to go, or a dropped profile would leave a marked line in the drawing.
        EXPECT_TRUE(isnil(d.state().enlProfileAdr)) << k;
        attrib atr{};
        EXPECT_FALSE(enlAttribute(pln, atr)) << k;
    }
}

TEST(EnlargementMenus, WindowShownWithTheProfileAndFreedAtFinish) {
    MacroDriver d;
    startEnl(d);
    addPolyline(d, {{0, 10, 0}, {100, 30, 0}});
    d.key("F5");
    d.point(50, 20);
    d.key("F2");
    EXPECT_TRUE(d.state().enlFormExists);
    // Hiding is not freeing: the window object outlives a reset, and finish is what releases it
    // and clears the pointer.
    d.key("F0");  // reset hides it
    EXPECT_TRUE(d.state().enlFormExists);
    EXPECT_EQ(d.finish(), 0);
    EXPECT_FALSE(d.state().enlFormExists);
    EXPECT_EQ(d.state().enlForm, nullptr);
}
