// The confirm parameters dialog driven as a user drives it: opening from MacroState, the Z
// exclusivity, the OK checks with their messages and focus, the write-back and Cancel.
#include <gtest/gtest.h>

#include <numbers>

#include "dialog_world.h"
#include "dialogs/confirm_parameters.h"
#include "dialogs/profile.h"
#include "host/settings_records.h"
#include "settings/saved_vars.h"

using namespace dialogs_test;
using platform::ModalResult;

namespace {

// Tests the dialog in two ways: run() queues actions and box answers and lets RunConfirmDialog go
// through a whole pass, while tests that look inside build a TfmConfirmParam and act on its
// controls. The dialog takes its values from MacroState when it is built, so a test must set the
// state first. SetUp gives each test decimal inches, Z at base and both enlargement axes on. An
// inch is 32 drawing units, so a typed 2 is stored as 64.
class Confirm : public DialogWorld {
protected:
    void SetUp() override {
        // The base goes first, because it creates the state and makes the host current, and the
        // lines below write to both.
        DialogWorld::SetUp();
        recordSet<int32_t>(host.savedSettings(), pgsavevar::unitStyle, 5);  // decimal inches
        s().zFlags = zAtBase;
        s().enlAxes = 0;
    }
    // Runs the dialog with the actions (then Enter), answering its boxes in order.
    bool run(std::vector<platform::FormAction> actions, std::vector<std::pair<ModalResult, const char*>> boxes = {}) {
        // All answers go in before the dialog starts, since RunConfirmDialog returns only after it
        // has closed.
        answerDialog("TfmConfirmParam", std::move(actions));
        for (const auto& [r, text] : boxes) answerMessage(r, text);
        return RunConfirmDialog();
    }
    // A shell shows in the outlines as points flagged thicknessLine; one such point is enough, and
    // empty outlines give false.
    static bool hasShell(const std::vector<tProfileArray>& outlines) {
        for (const tProfileArray& o : outlines)
            for (const tProfileArrayItem& p : o.points)
                if (p.thicknessLine) return true;
        return false;
    }
};

}  // namespace

TEST_F(Confirm, ChecksRefuseWithTheirMessageAndFocus) {
    // In the first row 0.0015 inches make 0.048 drawing units, which is under the minimum of 0.1.
    struct Case {
        const char* what;
        uint8_t zFlags;
        std::vector<platform::FormAction> actions;
        const char* message;
        const char* focus;
    } cases[] = {
        {"distance twist too short", zAtBase, {Set("dceTwistDist", "0.0015")}, "Invalid twist option specified", "dceTwistDist"},
        {"empty twist count", zAtBase, {Click("rbNumTwist"), Set("dceNumTwists", "")}, "Invalid twist option specified", "dceNumTwists"},
        {"both factors zero", zAtBase, {Set("dceEnlStart", "0"), Set("dceEnlEnd", "0")}, "Starting and Ending Enlargements cannot both be zero", "dceEnlStart"},
    };
    for (const Case& c : cases) {
        // State is reset before each form is built, so no row depends on the one before it.
        s().zFlags = c.zFlags;
        s().twistType = 0;
        TfmConfirmParam dlg;
        dlg.show();
        std::string error;
        for (const auto& a : c.actions) ASSERT_TRUE(platform::applyFormAction(dlg, a, error)) << c.what << error;
        answerMessage(ModalResult::OK, c.message);
        ASSERT_TRUE(dlg.btnOK.userClick());
        // ModalResult::None means that the dialog is still open after the refused OK.
        EXPECT_EQ(dlg.modalResult(), ModalResult::None) << c.what;
        ASSERT_NE(dlg.activeControl(), nullptr);
        EXPECT_EQ(dlg.activeControl()->name, c.focus) << c.what;
        EXPECT_EQ(s().zFlags, c.zFlags) << c.what << ": nothing written";
        dlg.hide();
    }
}

TEST_F(Confirm, DisabledAxesQuestionOnlyForARealEnlargement) {
    // Factors 1 and no profile: no question even with both axes off.
    EXPECT_TRUE(run({Set("cbEnlX", "0"), Set("cbEnlY", "0")}));
    // enlAxes records the axes that are switched off: 3 for both, 1 for Y alone, 0 for none.
    EXPECT_EQ(s().enlAxes, 3);
    EXPECT_TRUE(log.boxes.empty());
    // Factor 2: asked; No keeps the dialog open with the focus on Enlarge X.
    TfmConfirmParam open;
    open.show();
    std::string error;
    for (const auto& a : {Set("dceEnlStart", "2"), Set("cbEnlX", "0"), Set("cbEnlY", "0"), Click("btnOK")}) {
        // The answer is queued just before OK, the only step here that may ask.
        if (a.control == "btnOK") answerMessage(ModalResult::No, "disabled on both X & Y axis");
        ASSERT_TRUE(platform::applyFormAction(open, a, error)) << error;
    }
    EXPECT_EQ(open.modalResult(), ModalResult::None);
    EXPECT_EQ(open.activeControl(), &open.cbEnlX);
    // The typed 2 stays in the dialog; the state still has the 1 from SetUp.
    EXPECT_EQ(s().enlStart, 1);
    open.hide();
    EXPECT_TRUE(run({Set("dceEnlStart", "2"), Set("cbEnlX", "0"), Set("cbEnlY", "0")},
                    {{ModalResult::Yes, "Do you wish to proceed without enlargment?"}}));
    EXPECT_EQ(s().enlStart, 2);
    // Verticals with Z base disable the group: the question is never asked.
    s().zFlags = zAtBase | zVerticals;
    s().enlStart = 3;
    TfmConfirmParam dlg;
    EXPECT_FALSE(dlg.gbEnl.enabled());
    EXPECT_TRUE(dlg.lblEnlWarn.visible());
    EXPECT_FALSE(dlg.dceEnlStart.visible());
    EXPECT_TRUE(dlg.pnlTwistVert.visible());
    // The two boxes are the earlier No and Yes; building this dialog has added none.
    EXPECT_EQ(log.boxes.size(), 2u);
    // Factor 3 with both axes off would normally raise the question, so an unchanged count proves
    // that the disabled group suppresses it.
    s().enlAxes = 3;
    EXPECT_TRUE(run({}));
    EXPECT_EQ(log.boxes.size(), 2u);
}

// Each click builds on the state left by the one before, so the order of the steps is part of the
// test.
TEST_F(Confirm, ZBoxesExcludeEachOtherAsTheUserClicks) {
    TfmConfirmParam dlg;
    dlg.show();
    ASSERT_TRUE(dlg.cbMidZ.userClick());
    // The fixture opens with Z at base, so this click also has to untick cbZBase.
    for (auto* c : {&dlg.cbZHite, &dlg.cbZBase, &dlg.cbZVertical, &dlg.cbZBaseHite}) EXPECT_FALSE(c->checked());
    EXPECT_TRUE(dlg.cbMidZ.checked());
    ASSERT_TRUE(dlg.cbZBase.userClick());
    ASSERT_TRUE(dlg.cbZVertical.userClick());
    ASSERT_TRUE(dlg.cbZHite.userClick());  // keeps base and verticals
    EXPECT_FALSE(dlg.cbMidZ.checked());
    EXPECT_TRUE(dlg.cbZBase.checked());
    EXPECT_TRUE(dlg.cbZVertical.checked());
    EXPECT_TRUE(dlg.cbZHite.checked());
    // With base and verticals both ticked, the ordinary twist choices are hidden.
    EXPECT_FALSE(dlg.rbNoTwist.visible());
    ASSERT_TRUE(dlg.cbZHiteBase.userClick());
    // Unlike cbZHite, cbZHiteBase does not combine with verticals: it unticks both.
    EXPECT_FALSE(dlg.cbZHite.checked());
    EXPECT_FALSE(dlg.cbZVertical.checked());
    EXPECT_TRUE(dlg.cbZHiteBase.checked());
    dlg.hide();
}

TEST_F(Confirm, OkWritesEverythingBackAndSavesIt) {
    // Typing into a field also selects its option: no radio button is clicked for the twist count,
    // yet twistType becomes 1.
    EXPECT_TRUE(run({Set("cbZBasePlus", "1"), Set("dceZBasePlus", "-3"), Set("dceRotationStart", "90.0.0"),
                     Set("dceNumTwists", "2.5"), Set("chbCap", "1"), Click("rbVertEnd"), Set("dceThickness", "2"),
                     Set("cbEnlY", "0"), Set("dceEnlEnd", "1.5")}));
    // Equality, not a bit test: the zAtBase flag from SetUp must be gone.
    EXPECT_EQ(s().zFlags, zBasePlus);
    // -3 inches times 32 is -96; the thickness of 2 below becomes 64 in the same way.
    EXPECT_DOUBLE_EQ(s().zBasePlusDis, -96);
    EXPECT_NEAR(s().startRotation, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(s().twistType, 1);
    EXPECT_DOUBLE_EQ(s().numTwists, 2.5);
    EXPECT_TRUE(s().capEnds);
    EXPECT_TRUE(s().verticalEnds);
    EXPECT_DOUBLE_EQ(s().shellThickness, 64);
    EXPECT_EQ(s().enlAxes, 1);
    EXPECT_DOUBLE_EQ(s().enlEnd, 1.5);
    // Saved: in the drawing, and some in the settings file.
    EXPECT_DOUBLE_EQ(loadRealVar("vqQelShelTk", 0), 64);
    EXPECT_EQ(loadIntVar("vqQelTwistTy", 0), 1);
    EXPECT_DOUBLE_EQ(loadRealVar("vqQelEnlEnd", 0), 1.5);
    EXPECT_EQ(loadIntVar("vqQelEnlXY", 0), 1);
    EXPECT_TRUE(loadBoolVar("vqQelCapEnd", false));
    EXPECT_EQ(ReadSettingInt("vqQelTwistTy", -1), 1);
    EXPECT_EQ(ReadSettingInt("vqQelVertEnd", -1), 1);
    // The distance twist needs at least 0.1 drawing units.
    EXPECT_TRUE(run({Set("dceTwistDist", "0.0032")}));
    EXPECT_EQ(s().twistType, 2);
    EXPECT_NEAR(s().twistDis, 0.1024, 1e-12);
}

TEST_F(Confirm, TracedPathTakesItsZ) {
    // The state points at this vector, so filling it is all that makes the path a traced one for
    // the dialog.
    tracePnts = {{0, 0}, {100, 0}};
    const double base = zbase();
    s().traceZMode = 0;
    TfmConfirmParam dlg;
    EXPECT_TRUE(dlg.gbTraceZ.visible());
    EXPECT_FALSE(dlg.gbZ.visible());
    EXPECT_DOUBLE_EQ(dlg.dceTraceZ.NumValue(), base);
    EXPECT_TRUE(run({}));  // the same value keeps mode 0
    EXPECT_EQ(s().traceZMode, 0);
    EXPECT_TRUE(run({Set("dceTraceZ", "7")}));
    // A value that differs from the one offered switches the mode to 4 and is stored in drawing
    // units, here 7 * 32 = 224.
    EXPECT_EQ(s().traceZMode, 4);
    EXPECT_DOUBLE_EQ(s().traceZ, 7 * 32);
    EXPECT_DOUBLE_EQ(loadRealVar("vqQelTraceZ", 0), 7 * 32);
}

TEST_F(Confirm, DivisionLabels) {
    s().pflDivs = 36;
    s().pflEqualDivs = true;
    s().pthDivs = 24;
    s().pth3DDivs = 0;
    TfmConfirmParam dlg;
    EXPECT_EQ(dlg.lblPflDivs.caption(), "Profile: 36 (Eq)");
    EXPECT_EQ(dlg.lblPthDivs.caption(), "2D Path: 24");
    // 0 divisions are shown as the host's setting rather than as a number.
    EXPECT_EQ(dlg.lblPth3Divs.caption(), "3D Path: DCAD Setting");
    s().pth3DDivs = 48;
    s().pthEqualDivs = true;
    // The state was changed behind the open form, so the labels need this call to catch up.
    // pthEqualDivs marks the 3D label too.
    dlg.FillDivisionLabels();
    EXPECT_EQ(dlg.lblPth3Divs.caption(), "3D Path: 48 (Eq)");
}

TEST_F(Confirm, ThicknessShowsLiveAndCancelRestoresIt) {
    TFmProfile preview;
    // The preview is given the addresses of the state's profile and thickness and of the outlines,
    // so it works on the same data that the dialog changes.
    preview.SetProfileData(&s().profile, &s().shellThickness, s().symbolFolder, &outlines, s().hostWindow);
    s().profileForm = &preview;
    s().profileFormExists = true;
    tProfile sq{};
    sq.ProfileType = p_rectangle;
    // 320 units are 10 inches, which leaves room for the shell of 2 inches.
    sq.width = sq.height = 320;
    profiles = {sq};
    preview.show();
    // Seen from inside the dialog: the thickness is live before OK.
    TfmConfirmParam dlg;
    dlg.show();
    std::string error;
    ASSERT_TRUE(platform::applyFormAction(dlg, Set("dceThickness", "2"), error));
    EXPECT_DOUBLE_EQ(s().shellThickness, 64);
    EXPECT_TRUE(dlg.rbThickness.checked());
    EXPECT_TRUE(hasShell(outlines));
    // Button1 cancels: the thickness must return to 0 and the outlines must be rebuilt without the
    // shell.
    ASSERT_TRUE(dlg.Button1.userClick());
    EXPECT_EQ(dlg.modalResult(), ModalResult::Cancel);
    EXPECT_DOUBLE_EQ(s().shellThickness, 0);
    EXPECT_FALSE(hasShell(outlines));
    dlg.hide();
    // The preview is a local that is gone before TearDown runs, so the state must not go on
    // pointing at it.
    s().profileForm = nullptr;
    s().profileFormExists = false;
}
