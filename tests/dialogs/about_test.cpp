// The about window: the terms, the manual beside the library and its error.
#include <gtest/gtest.h>

#include <fstream>

#include "dialog_world.h"
#include "dialogs/about.h"

using namespace dialogs_test;

TEST_F(DialogWorld, AboutNamesTheMissingManualAndStaysOpen) {
    const std::string path = ManualPath();
    ASSERT_NE(path.find("/QelvaneMacro.pdf"), std::string::npos);
    std::filesystem::remove(path);
    answerDialog("TfmAbout", {Click("btnHelp"), Click("Button1")});
    answerMessage(platform::ModalResult::OK, path);
    RunAbout();
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].text.rfind("REFERENCE MANUAL WAS NOT FOUND at the following location:", 0), 0u);
    EXPECT_NE(log.boxes[0].text.find("Please copy the manual (QelvaneMacro.pdf) to this location."), std::string::npos);
    EXPECT_TRUE(log.opened.empty());
    ASSERT_EQ(log.dialogs.size(), 1u);
    { std::ofstream(path) << "%PDF"; }
    answerDialog("TfmAbout", {Click("btnHelp"), Click("Button1")});
    RunAbout();
    std::filesystem::remove(path);
    EXPECT_EQ(log.opened, std::vector<std::string>{path});
}

TEST_F(DialogWorld, AboutKeepsOneCopyOfTheTermsWhenResized) {
    TfmAbout dlg;
    const std::vector<std::string> first = dlg.Memo1.lines;
    EXPECT_EQ(std::count(first.begin(), first.end(), std::string()), 4);  // five paragraphs
    dlg.setBounds(0, 0, 700, 500);
    dlg.setBounds(0, 0, 300, 200);  // kept to the minimum size
    EXPECT_EQ(dlg.width(), 428);
    EXPECT_EQ(dlg.Memo1.lines, first);
    dlg.show();
    ASSERT_TRUE(dlg.Memo1.userClick());
    EXPECT_EQ(dlg.activeControl(), &dlg.btnHelp);
    dlg.hide();
}

#include "dialogs/advanced_options.h"
#include "dialogs/confirm_parameters.h"
#include "dialogs/poly_param.h"
#include "dialogs/profile.h"
#include "platform/render.h"

TEST_F(DialogWorld, EveryWindowRendersWithItsCaption) {
    TfmAbout about;
    TfmAdvanced advanced;
    TfmConfirmParam confirm;
    TFmPolyParam poly;
    TFmProfile profile;
    TfmEnlargeProfile enl;
    for (platform::Form* f : std::vector<platform::Form*>{&about, &advanced, &confirm, &poly, &profile, &enl}) {
        const std::string png = home + "/" + f->className() + ".png";
        const platform::FormPicture pic = platform::renderForm(*f, png);
        ASSERT_TRUE(pic.ok) << f->className();
        bool caption = false;
        for (const auto& t : pic.texts) caption |= t.control.empty() && t.text == f->caption();
        EXPECT_TRUE(caption) << f->className();
        if (const char* keep = std::getenv("QELVANE_KEEP_PNG")) std::filesystem::copy_file(png, std::string(keep) + "/" + f->className() + ".png", std::filesystem::copy_options::overwrite_existing);
    }
}
