// The about window: the terms, the manual beside the library and its error.
#include <gtest/gtest.h>

#include <fstream>

#include "dialog_world.h"
#include "dialogs/about.h"

using namespace dialogs_test;

// Queues scripted answers in DialogWorld before RunAbout, because the modal window uses them up
// while it runs, and then reads the recorded log. The tests of the terms build the form directly
// and read Memo1. The rendering tests draw forms to PNG files under home and compare the returned
// text rectangles with the form captions and with the bounds of the controls. When
// QELVANE_KEEP_PNG is set, the pictures are copied there before TearDown deletes home.
TEST_F(DialogWorld, AboutNamesTheMissingManualAndStaysOpen) {
    const std::string path = ManualPath();
    // The test deletes and later creates the file at this path, so it first stops unless the path
    // names the manual.
    ASSERT_NE(path.find("/QelvaneMacro.pdf"), std::string::npos);
    std::filesystem::remove(path);
    // The click on Button1 follows the click on btnHelp, so the script relies on the window
    // surviving the error box.
    answerDialog("TfmAbout", {Click("btnHelp"), Click("Button1")});
    answerMessage(platform::ModalResult::OK, path);
    RunAbout();
    ASSERT_EQ(log.boxes.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for a prefix, not for
    // text somewhere in the box.
    EXPECT_EQ(log.boxes[0].text.rfind("REFERENCE MANUAL WAS NOT FOUND at the following location:", 0), 0u);
    EXPECT_NE(log.boxes[0].text.find("Please copy the manual (QelvaneMacro.pdf) to this location."), std::string::npos);
    EXPECT_TRUE(log.opened.empty());
    ASSERT_EQ(log.dialogs.size(), 1u);
    { std::ofstream(path) << "%PDF"; }
    // No message answer is queued this time: with the file in place the help click has to lead to
    // a shell open instead of a box.
    answerDialog("TfmAbout", {Click("btnHelp"), Click("Button1")});
    RunAbout();
    std::filesystem::remove(path);
    EXPECT_EQ(log.opened, std::vector<std::string>{path});
}

// The program is distributed under the GNU GPL, version 2 or later: the terms say so and
// forbid nothing that licence allows.
TEST_F(DialogWorld, AboutTermsAreTheProgramsLicence) {
    // The form is built but not shown, so the terms must already be in the memo after
    // construction.
    TfmAbout dlg;
    std::string text;
    // Lines are joined with a newline, so a phrase is found only if it sits within one memo line;
    // one that is split across two lines does not match.
    for (const std::string& line : dlg.Memo1.lines) text += line + "\n";
    EXPECT_NE(text.find("GNU General Public License"), std::string::npos);
    EXPECT_NE(text.find("either version 2"), std::string::npos);
    EXPECT_NE(text.find("any later version"), std::string::npos);
    // The spaces around "rent" keep it from matching inside words such as "current" or
    // "different".
    for (const char* forbidden : {"may not", "sub-license", "not sell", " rent "})
        EXPECT_EQ(text.find(forbidden), std::string::npos) << forbidden;
}

TEST_F(DialogWorld, AboutKeepsOneCopyOfTheTermsWhenResized) {
    TfmAbout dlg;
    // This copy, taken before the first resize, is the reference: a resize that appended the terms
    // again would make the lists differ.
    const std::vector<std::string> first = dlg.Memo1.lines;
    EXPECT_EQ(std::count(first.begin(), first.end(), std::string()), 4);  // five paragraphs
    dlg.setBounds(0, 0, 700, 500);
    dlg.setBounds(0, 0, 300, 200);  // kept to the minimum size
    EXPECT_EQ(dlg.width(), 428);
    EXPECT_EQ(dlg.Memo1.lines, first);
    dlg.show();
    // A click on the memo must leave btnHelp as the active control, not the memo itself.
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
    // The vector type is spelled out because the addresses have six different pointer types, from
    // which a bare braced list cannot deduce a common one.
    for (platform::Form* f : std::vector<platform::Form*>{&about, &advanced, &confirm, &poly, &profile, &enl}) {
        const std::string png = home + "/" + f->className() + ".png";
        const platform::FormPicture pic = platform::renderForm(*f, png);
        ASSERT_TRUE(pic.ok) << f->className();
        bool caption = false;
        // A text without a control name counts as drawn by the form itself. One such text equal to
        // the caption is enough, hence the accumulating |=.
        for (const auto& t : pic.texts) caption |= t.control.empty() && t.text == f->caption();
        EXPECT_TRUE(caption) << f->className();
        // The target directory must exist. Without overwrite_existing a second run into the same
        // directory would throw on the first picture already there.
        if (const char* keep = std::getenv("QELVANE_KEEP_PNG")) std::filesystem::copy_file(png, std::string(keep) + "/" + f->className() + ".png", std::filesystem::copy_options::overwrite_existing);
    }
}

#include "dialogs/enl_rpt_dis.h"

namespace {

// Every caption drawn for a control lies within that control, as the toolkit clips it there:
// a caption reaching beyond is cut off on the screen. Edits and lists show typed values.
void expectCaptionsFit(platform::Form& form, const std::string& png) {
    const platform::FormPicture pic = platform::renderForm(form, png);
    // An ASSERT here leaves only this helper, so the calling test still goes on to its next form.
    ASSERT_TRUE(pic.ok);
    // Text positions count from the corner of the picture, control positions from the area inside
    // the frame. These offsets bring both to one origin and are 0 for a form without a caption
    // bar.
    const int ox = form.hasCaptionBar() ? platform::frameWidth : 0;
    const int oy = form.hasCaptionBar() ? platform::frameWidth + platform::captionBarHeight : 0;
    for (const platform::RenderedText& t : pic.texts) {
        if (t.control.empty()) {
            // The caption must end 24 pixels before the right edge: in a form 428 wide it may
            // reach x = 404.
            EXPECT_LE(t.x + t.width, form.width() - 24) << form.className() << " caption";
            continue;
        }
        platform::Control* c = form.findControl(t.control);
        ASSERT_NE(c, nullptr) << t.control;
        if (c->kind() == platform::ControlKind::Edit || c->kind() == platform::ControlKind::SpinEdit ||
            c->kind() == platform::ControlKind::ComboBox || c->kind() == platform::ControlKind::Memo)
            continue;
        const platform::PixelPoint at = c->formOrigin();
        const int left = ox + at.x, top = oy + at.y;
        EXPECT_GE(t.x, left) << form.className() << ": \"" << t.text << "\" of " << t.control;
        EXPECT_LE(t.x + t.width, left + c->width()) << form.className() << ": \"" << t.text << "\" of " << t.control;
        // One pixel of slack is allowed at the bottom: in a control with top 50 and height 13,
        // text may end at 64.
        EXPECT_LE(t.y + t.height, top + c->height() + 1) << form.className() << ": \"" << t.text << "\" of " << t.control;
        // ...and within the control's parent, which clips it in turn.
        if (c->parent() != nullptr && c->parent() != &form) {
            // Only the right edge is compared, and only with the direct parent; an outer panel
            // around that parent is not looked at.
            const platform::PixelPoint p = c->parent()->formOrigin();
            EXPECT_LE(t.x + t.width, ox + p.x + c->parent()->width()) << form.className() << ": \"" << t.text << "\"";
        }
    }
}

}  // namespace

TEST_F(DialogWorld, EveryCaptionFitsItsControl) {
    // The tag keeps the file names apart: TfmConfirmParam is drawn three times and would otherwise
    // overwrite its own picture.
    const auto keep = [&](platform::Form& f, const std::string& tag) {
        const std::string png = home + "/" + f.className() + tag + ".png";
        expectCaptionsFit(f, png);
        if (const char* dir = std::getenv("QELVANE_KEEP_PNG"))
            std::filesystem::copy_file(png, std::string(dir) + "/" + f.className() + tag + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    };
    { TfmAbout f; keep(f, ""); }
    { TfmAdvanced f; keep(f, ""); }
    { TFmPolyParam f; keep(f, ""); }
    { TFmProfile f; keep(f, ""); }
    { TfmEnlargeProfile f; keep(f, ""); }
    { TfmEnlRptDis f; keep(f, ""); }
    {
        TfmConfirmParam f;
        keep(f, "");
        // Verticals with Z base: the enlargement notice and the twist panel show instead.
        f.cbZBase.setChecked(true);
        f.cbZVertical.setChecked(true);
        keep(f, "-verticals");
    }
    {
        // The points must be there before the form is built, since it chooses between the normal
        // and the traced Z box by then.
        state->tracePnts->assign({point{0, 0, 0}, point{10, 0, 0}});
        TfmConfirmParam f;  // a traced path: the traced Z box
        keep(f, "-traced");
        state->tracePnts->clear();
    }
}
