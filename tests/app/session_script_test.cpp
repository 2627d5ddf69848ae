// Session scripts: every command of the language is read into its line, and bad lines are
// refused with their line number.
#include <gtest/gtest.h>

#include "app/session/session_script.h"

namespace {

TEST(SessionScript, ReadsEveryCommand) {
    const std::string text =
        "# a whole session\n"
        "point 10,20\n"
        "point -1.5, 2.25, 96   # with z\n"
        "key F1\n"
        "key S0\n"
        "key 330\n"
        "type 10'-6 1/2\"\n"
        "answer Yes \"Save the # profile?\"\n"
        "choose /tmp/profile\n"
        "choose cancel\n"
        "dialog TfmConfirmParam\n"
        "  set dceStart 1'-0\"\n"
        "  click chbCapEnds\n"
        "  press seDivs 7\n"
        "end\n"
        "expect title \"Section Profile\"\n"
        "expect label:S0 \"Exit\"\n"
        "expect entities 12\n"
        "expect state 5\n"
        "finish\n";
    std::vector<app::ScriptLine> s;
    std::string error;
    ASSERT_TRUE(app::parseScript(text, s, error)) << error;
    // The text has 20 lines, but the opening comment, the three actions inside the dialog block
    // and its end make no entries of their own, which leaves 15. The check is an ASSERT because
    // the indexing below relies on it.
    ASSERT_EQ(s.size(), 15u);
    using K = app::ScriptLine;
    EXPECT_EQ(s[0].kind, K::Point);
    EXPECT_EQ(s[0].line, 2);
    // Script points are kept as written, without the 32 units to the inch that typed points get.
    EXPECT_DOUBLE_EQ(s[1].pnt.x, -1.5);
    EXPECT_DOUBLE_EQ(s[1].pnt.y, 2.25);
    EXPECT_DOUBLE_EQ(s[1].pnt.z, 96);
    EXPECT_EQ(s[2].key, 315);  // F1
    EXPECT_EQ(s[3].key, 349);  // S0
    EXPECT_EQ(s[4].key, 330);
    // The text after type is taken without quoting, so the inch mark at its end is part of it.
    EXPECT_EQ(s[5].text, "10'-6 1/2\"");
    EXPECT_EQ(s[6].result, platform::ModalResult::Yes);
    // A # inside quotes belongs to the text, while the one after the second point starts a
    // comment.
    EXPECT_EQ(s[6].text, "Save the # profile?");
    EXPECT_EQ(s[7].path.value_or(""), "/tmp/profile");
    // An empty path is how choose cancel is told apart from a chosen one.
    EXPECT_FALSE(s[8].path.has_value());
    ASSERT_EQ(s[9].kind, K::Dialog);
    EXPECT_EQ(s[9].dialogName, "TfmConfirmParam");
    ASSERT_EQ(s[9].actions.size(), 3u);
    EXPECT_EQ(s[9].actions[0].value, "1'-0\"");
    EXPECT_EQ(s[9].actions[1].kind, platform::FormAction::Click);
    EXPECT_EQ(s[9].actions[2].value, "7");
    EXPECT_EQ(s[10].what, "title");
    // Slots number the keys from 1: F7 is 7 and s1 is 11 in the test below, and S0 comes nine
    // after s1, at 20.
    EXPECT_EQ(s[11].slot, 20);
    EXPECT_EQ(s[12].count, 12);
    EXPECT_EQ(s[13].kind, K::ExpectState);
    EXPECT_EQ(s[14].kind, K::Finish);
    EXPECT_EQ(s[14].line, 20);
}

TEST(SessionScript, BadLinesNameTheirLineNumber) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"point 1,2\npoint 1\n", "line 2:"},
        {"point 1,2,3,4\n", "line 1:"},
        {"\n\nkey F11\n", "line 3:"},
        {"key\n", "line 1:"},
        {"answer Maybe\n", "line 1:"},
        {"answer OK unquoted\n", "line 1:"},
        {"dialog Form\n set a 1\n", "line 1:"},
        {"dialog Form\n jump a\nend\n", "line 2:"},
        {"click btnOK\n", "line 1:"},
        {"expect colour \"x\"\n", "line 1:"},
        {"expect title Section\n", "line 1:"},
        {"expect entities -1\n", "line 1:"},
        {"# ok\nfly 1\n", "line 2:"},
        {"finish now\n", "line 1:"},
        {"type\n", "line 1:"},
        {"dialog Form\n press a Enterr\nend\n", "line 2:"},
        {"key 330 on\n", "line 1:"},
        {"key F7 maybe\n", "line 1:"},
        {"answer No if asked\n", "line 1:"},
        {"window TFmProfile\n click cbRotate90\n", "line 1:"},
    };
    for (const auto& c : cases) {
        std::vector<app::ScriptLine> s;
        std::string error;
        EXPECT_FALSE(app::parseScript(c.text, s, error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << " -> " << error;
    }
}

// The additions: keys by name in a block, keys wanted on or off, optional answers, windows.
TEST(SessionScript, ReadsKeyNamesStatesOptionalAnswersAndWindows) {
    const std::string text =
        "dialog TFmPolyParam\n"
        "  press seNumSides Up\n"
        "  press dceWidth delete\n"
        "  press rgPortion F12\n"
        "  press dceWidth \" \"\n"
        "end\n"
        "key F7 off\n"
        "key s1 on\n"
        "answer No \"twist settings\" if asked\n"
        "window TFmProfile\n"
        "  click cbRotate90\n"
        "end\n";
    std::vector<app::ScriptLine> s;
    std::string error;
    ASSERT_TRUE(app::parseScript(text, s, error)) << error;
    // Each block is one entry whatever its length, so the 12 lines give a dialog, two keys, an
    // answer and a window.
    ASSERT_EQ(s.size(), 5u);
    ASSERT_EQ(s[0].actions.size(), 4u);
    // A key name stays in the case it was written in, and the quotes around the single space below
    // are dropped.
    EXPECT_EQ(s[0].actions[1].value, "delete");
    EXPECT_EQ(s[0].actions[3].value, " ");
    // F1 is 315 in the test above, so F7 is 315 + 6.
    EXPECT_EQ(s[1].key, 321);
    EXPECT_EQ(s[1].wantOn, false);
    EXPECT_EQ(s[1].keySlot, 7);
    EXPECT_EQ(s[2].wantOn, true);
    EXPECT_EQ(s[2].keySlot, 11);
    EXPECT_TRUE(s[3].ifAsked);
    EXPECT_EQ(s[3].text, "twist settings");
    EXPECT_EQ(s[4].kind, app::ScriptLine::Window);
    // A window block fills the same name and actions fields as a dialog block, so kind is what
    // separates the two.
    EXPECT_EQ(s[4].dialogName, "TFmProfile");
    EXPECT_TRUE(s[4].isInput());
    ASSERT_EQ(s[4].actions.size(), 1u);
}

}  // namespace
