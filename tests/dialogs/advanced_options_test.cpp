// The advanced options dialog: opening, list shortcuts, write-back and window position resets.
#include <gtest/gtest.h>

#include "dialog_world.h"
#include "dialogs/advanced_options.h"
#include "host/settings_records.h"
#include "platform/ini_file.h"
#include "settings/saved_vars.h"

using namespace dialogs_test;
using platform::ModalResult;

// Runs the advanced options window with queued actions, or opens it directly, and compares its
// controls with MacroState, the saved variables and the settings file. A script without btnCancel
// ends with Enter, which accepts the values. Cancel leaves state and settings alone, but the
// window position resets are stored even when the dialog is cancelled afterwards.
TEST_F(DialogWorld, AdvancedOpensWithTheHostsThreeDDivisionsAndKeepsZero) {
    recordSet<int32_t>(host.globalSettings(), pgsv::threeDDivs, 24);
    // Zero stands for the host's own setting: the dialog then shows the host's 24, yet OK must
    // write back 0 and not 24.
    s().pth3DDivs = 0;
    {
        TfmAdvanced dlg;
        EXPECT_TRUE(dlg.rbDcadDivs.checked());
        EXPECT_EQ(dlg.se3Ddivs.value(), 24);
    }
    answerDialog("TfmAdvanced", {Set("seEnlDivs", "48")});
    RunAdvancedOptions();
    EXPECT_EQ(s().pth3DDivs, 0);
    EXPECT_EQ(s().enlDivs, 48);
    EXPECT_TRUE(s().enlFormExists);  // the enlargement window is shown again
    EXPECT_EQ(loadIntVar("vqQelEnlDivs", 0), 48);
    EXPECT_EQ(ReadSettingInt("vqQel3DDivs", -1), 0);
    answerDialog("TfmAdvanced", {Click("rbCustomDivs"), Set("se3Ddivs", "64"), Set("rgPflWdw", "2")});
    RunAdvancedOptions();
    EXPECT_EQ(s().pth3DDivs, 64);
    EXPECT_EQ(s().pflWindowMode, 2);
}

TEST_F(DialogWorld, AdvancedBezierListKeys) {
    TfmAdvanced dlg;
    dlg.show();
    struct Case {
        const char* key;
        int index;
    } cases[] = {{"6", 4}, {"x", 4}, {"2", 1}, {"8", 5}, {"d", 0}, {"4", 3}};
    // The presses act on one open list, so each starts from the index the last one left: "x"
    // expects 4 because "6" has just selected 4.
    for (const Case& c : cases) {
        ASSERT_TRUE(dlg.cbBezSpline.userPress(c.key[0]));
        EXPECT_EQ(dlg.cbBezSpline.itemIndex(), c.index) << c.key;
        EXPECT_EQ(dlg.cbPflBezSpline.itemIndex(), 0) << "the other list is untouched";
    }
    dlg.hide();
}

TEST_F(DialogWorld, AdvancedCancelChangesNothing) {
    s().pthDivs = 36;
    answerDialog("TfmAdvanced", {Set("seCrcArcDivs", "90"), Set("chbEqual", "1"), Click("btnCancel")});
    RunAdvancedOptions();
    EXPECT_EQ(s().pthDivs, 36);
    EXPECT_FALSE(s().pthEqualDivs);
    // The fallback -1 coming back shows that nothing was stored under this key.
    EXPECT_EQ(ReadSettingInt("vqQelCrcDivs", -1), -1);
}

TEST_F(DialogWorld, AdvancedResetStoresTheCornerForAnAbsentPreview) {
    platform::IniFile shared(SharedFilePath());
    answerDialog("TfmAdvanced", {Click("btnResetSection"), Click("btnResetEnlargement"), Click("btnCancel")});
    RunAdvancedOptions();
    // The fallback -1 tells a stored corner of 0 from a key that is absent.
    EXPECT_EQ(shared.readInteger("Qelvane", "FmProfile-left", -1), 0);
    EXPECT_EQ(shared.readInteger("Qelvane", "FmProfile-top", -1), 0);
    EXPECT_EQ(shared.readInteger("Qelvane", "fmEnlargeProfile-left", -1), 0);
}
