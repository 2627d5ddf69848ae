// The scripted operator answering message boxes, file choosers and modal dialogs.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/event_log.h"

using namespace platform;

namespace {

// Answers message boxes, file choosers and modal forms from a queue of scripted answers, and
// checks the results, the recorded failures and the reports to listeners. The fixture installs the
// operator and a recorder around each test; a test pushes answers first and then makes the call
// that takes them from the front. An answer that does not fit is recorded as a failure and the
// call still returns a result. Failures add up until they are cleared, so tests that loop over a
// table clear them for each row.
FileRequest titled(std::string title) {
    FileRequest r;
    r.title = std::move(title);
    return r;
}

// Turns the reports into lines of text, so that a test can compare their content and their order
// with a plain list.
struct Recorder : PlatformListener {
    std::vector<std::string> seen;
    void message(const MessageRequest& r, ModalResult a) override { seen.push_back("message " + r.text + " " + modalResultName(a)); }
    void dialog(const std::string& n, ModalResult r) override { seen.push_back("dialog " + n + " " + modalResultName(r)); }
    void beep(unsigned s) override { seen.push_back("beep " + std::to_string(s)); }
    void formShown(Form& f) override { seen.push_back("shown " + f.className()); }
    void formClosed(Form& f) override { seen.push_back("closed " + f.className()); }
    void shellOpen(const std::string& p) override { seen.push_back("open " + p); }
};

class OperatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        setOperator(&op);
        addPlatformListener(&rec);
    }
    // The operator and the recorder are registered by address, so they have to be taken out here,
    // before the fixture's members are destroyed.
    void TearDown() override {
        removePlatformListener(&rec);
        setOperator(nullptr);
    }
    // Leaves kind at its default, which answers a message box. An empty contains makes no demand
    // on the text of the box.
    static ScriptedAnswer message(ModalResult r, std::string contains = {}) {
        ScriptedAnswer a;
        a.result = r;
        a.mustContain = std::move(contains);
        return a;
    }
    // Builds the answer for a modal form. The line number turns up in failure messages, so a test
    // passes one when it wants to find it there.
    static ScriptedAnswer dialog(std::string name, std::vector<FormAction> actions, int line = 0) {
        ScriptedAnswer a;
        a.kind = ScriptedAnswer::Dialog;
        a.dialogName = std::move(name);
        a.actions = std::move(actions);
        a.line = line;
        return a;
    }
    ScriptedOperator op;
    Recorder rec;
    EventLog log;
};

}  // namespace

TEST_F(OperatorTest, MessageBoxesTakeTheAnswerAtTheFront) {
    struct Case {
        unsigned buttons;
        ScriptedAnswer answer;
        ModalResult expected;
        size_t failures;
    };
    // A text that does not match still gives the scripted OK and merely adds a failure. A result
    // for which the box has no button is not passed on: OK for a Yes and No box ends as Cancel.
    const std::vector<Case> cases = {
        {mbYes | mbNo, message(ModalResult::No), ModalResult::No, 0},
        {mbOK, message(ModalResult::OK, "went wrong"), ModalResult::OK, 0},
        {mbOK, message(ModalResult::OK, "not in the text"), ModalResult::OK, 1},
        {mbYes | mbNo, message(ModalResult::OK), ModalResult::Cancel, 1},  // not a button of the box
        {mbOK | mbCancel, dialog("TfmX", {}), ModalResult::Cancel, 1},    // the wrong kind waits
    };
    for (const Case& c : cases) {
        op.clearPending();
        op.clearFailures();
        op.push(c.answer);
        EXPECT_EQ(MessageDlg("Something went wrong", MsgType::Error, c.buttons), c.expected);
        EXPECT_EQ(op.failures().size(), c.failures) << c.answer.mustContain;
    }
}

TEST_F(OperatorTest, AnUnansweredMessageEndsWithItsOnlyButtonOrCancel) {
    // A box with OK alone has nothing to cancel, so OK is its fallback. Falling back counts as a
    // failure for both boxes, even though the caller gets a usable result.
    EXPECT_EQ(MessageDlg("Only OK", MsgType::Warning, mbOK), ModalResult::OK);
    EXPECT_EQ(MessageDlg("Yes or no", MsgType::Confirmation, mbYes | mbNo), ModalResult::Cancel);
    ASSERT_EQ(op.failures().size(), 2u);
    EXPECT_NE(op.failures()[1].find("Yes or no"), std::string::npos);
    EXPECT_EQ(rec.seen.back(), "message Yes or no Cancel");
}

TEST_F(OperatorTest, FileChoosersTakeAPathOrCancel) {
    std::string existing = std::filesystem::temp_directory_path() / "qelvane-op-test.dsf";
    { std::FILE* f = std::fopen(existing.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    ScriptedAnswer a;
    a.kind = ScriptedAnswer::File;
    a.path = existing;
    op.push(a);
    FileRequest mustExist = titled("Select Symbol File");
    mustExist.mustExist = true;
    EXPECT_EQ(OpenFileDialog(mustExist), existing);
    // A file answer whose path is left at its default means that the user cancelled. That is a
    // regular answer and adds no failure, which is why the count below is 1 and not 2.
    ScriptedAnswer cancel;
    cancel.kind = ScriptedAnswer::File;
    op.push(cancel);
    EXPECT_FALSE(OpenFileDialog(titled("Select Symbol File")).has_value());
    // The same kind of answer now names a file that does not exist, and mustExist turns it into an
    // empty result plus a failure.
    a.path = existing + ".missing";
    op.push(a);
    EXPECT_FALSE(OpenFileDialog(mustExist).has_value());
    EXPECT_EQ(op.failures().size(), 1u);
    // With an empty queue the caller sees the same empty result as after a cancel, but the failure
    // count goes up.
    EXPECT_FALSE(OpenFileDialog(titled("Nobody answers")).has_value());
    EXPECT_EQ(op.failures().size(), 2u);
    std::filesystem::remove(existing);
}

TEST_F(OperatorTest, DialogActionsRunOnTheLiveForm) {
    LoggedForm f(log);
    // The actions run in this order while showModal is still running: ed gets its text, cb is
    // toggled, and the click on btnOK ends the form with OK.
    op.push(dialog("TfmLogged", {{FormAction::Set, "ed", "42"}, {FormAction::Click, "cb", ""}, {FormAction::Click, "btnOK", ""}}));
    EXPECT_EQ(f.showModal(), ModalResult::OK);
    EXPECT_TRUE(op.failures().empty());
    EXPECT_EQ(f.ed.text(), "42");
    EXPECT_TRUE(f.cb.checked());
    EXPECT_FALSE(f.visible());
    // The closing of the form is reported before the dialog's result, and the comparison fixes
    // that order.
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"shown TfmLogged", "closed TfmLogged", "dialog TfmLogged OK"}));
}

TEST_F(OperatorTest, ScriptEndsWithEnterOrKeys) {
    struct Case {
        std::vector<FormAction> actions;
        ModalResult expected;
    };
    // When the actions run out and the form is still open, Enter is pressed for the script. That
    // is how an empty list can end with OK.
    const std::vector<Case> cases = {
        {{}, ModalResult::OK},                                                  // Enter: the default button
        {{{FormAction::Press, "ed", "Esc"}}, ModalResult::Cancel},              // Esc: the cancel button
        {{{FormAction::Click, "btnCancel", ""}}, ModalResult::Cancel},
        {{{FormAction::Press, "ed", "Enter"}}, ModalResult::OK},
        {{{FormAction::Click, "btnCancel", ""}, {FormAction::Press, "ed", "Tab"}}, ModalResult::Cancel},  // closed early
    };
    for (const Case& c : cases) {
        LoggedForm f(log);
        op.clearFailures();
        op.push(dialog("fmLogged", c.actions));  // by the form's name
        EXPECT_EQ(f.showModal(), c.expected);
        // The last row is the one with two actions. Its first closes the form, so the second has
        // nothing to act on and gives the single failure.
        EXPECT_EQ(op.failures().size(), c.actions.size() == 2 ? 1u : 0u);
    }
}

TEST_F(OperatorTest, AHandlerCanKeepTheFormOpen) {
    LoggedForm f(log);
    int refusals = 0;
    // Setting the modal result to None inside the handler takes back what the click on OK would
    // have done, so the form stays open and the script goes on.
    f.btnOK.onClick = [&] {
        if (f.ed.text().empty()) {
            ++refusals;
            MessageDlg("Type a value", MsgType::Error, mbOK);
            f.setModalResult(ModalResult::None);
        }
    };
    // The order of the two pushes matters. showModal takes the dialog answer, its first click
    // opens the message box from inside the handler, and that box takes the second answer. Then ed
    // becomes "3", the script runs out, and the closing Enter presses OK again, this time with a
    // value present.
    op.push(dialog("TfmLogged", {{FormAction::Click, "btnOK", ""}, {FormAction::Set, "ed", "3"}}, 7));
    op.push(message(ModalResult::OK, "Type a value"));
    EXPECT_EQ(f.showModal(), ModalResult::OK);  // the second OK comes from Enter
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(op.failures().empty());

    // Still open after the script: a failure, and the form ends with Cancel.
    LoggedForm g(log);
    // This handler takes the result back on each click, so the closing Enter cannot end the form
    // either.
    g.btnOK.onClick = [&] { g.setModalResult(ModalResult::None); };
    op.push(dialog("TfmLogged", {}, 9));
    EXPECT_EQ(g.showModal(), ModalResult::Cancel);
    ASSERT_EQ(op.failures().size(), 1u);
    EXPECT_NE(op.failures()[0].find("still open"), std::string::npos);
    EXPECT_NE(op.failures()[0].find("line 9"), std::string::npos);
}

TEST_F(OperatorTest, UnmatchedDialogsAndBadActionsFail) {
    struct Case {
        ScriptedAnswer answer;
        const char* mentions;
    };
    // Each row must end with Cancel and one failure that names the culprit. For the unmatched
    // dialog that is the class of the form on screen, not the name in the script.
    const std::vector<Case> cases = {
        {dialog("TfmOther", {}), "TfmLogged"},
        {dialog("TfmLogged", {{FormAction::Click, "btnNowhere", ""}}), "btnNowhere"},
        {dialog("TfmLogged", {{FormAction::Set, "cb", "maybe"}}), "cb"},
        {dialog("TfmLogged", {{FormAction::Press, "ed", "Ctrl"}}), "Ctrl"},
    };
    for (const Case& c : cases) {
        LoggedForm f(log);
        op.clearFailures();
        op.push(c.answer);
        EXPECT_EQ(f.showModal(), ModalResult::Cancel);
        ASSERT_EQ(op.failures().size(), 1u);
        EXPECT_NE(op.failures()[0].find(c.mentions), std::string::npos) << op.failures()[0];
        // An answer that was not taken would otherwise stand at the front of the queue when the
        // next row runs.
        op.clearPending();
    }
    LoggedForm f(log);
    op.clearFailures();
    EXPECT_EQ(f.showModal(), ModalResult::Cancel);  // nothing queued
    EXPECT_EQ(op.failures().size(), 1u);
}

TEST_F(OperatorTest, NestedModalsTakeTheNextAnswers) {
    LoggedForm outer(log);
    ModalResult innerResult = ModalResult::None;
    outer.cb.onClick = [&] {
        LoggedForm inner(log);
        innerResult = inner.showModal();
    };
    // The inner form opens while the outer form's click is still being handled, so the outer
    // answer has to be queued first. Cancelling the inner form leaves the outer one open, and it
    // ends with OK through the closing Enter.
    op.push(dialog("TfmLogged", {{FormAction::Click, "cb", ""}}));
    op.push(dialog("TfmLogged", {{FormAction::Click, "btnCancel", ""}}));
    EXPECT_EQ(outer.showModal(), ModalResult::OK);
    EXPECT_EQ(innerResult, ModalResult::Cancel);
    EXPECT_TRUE(op.failures().empty());
}

TEST_F(OperatorTest, BeepsShellAndForegroundAreReported) {
    MessageBeep(0);
    MessageBeep(16);
    EXPECT_EQ(GetForegroundWindow(), hostWindowHandle);
    // The path is reported to listeners even though opening it fails.
    EXPECT_FALSE(ShellOpen("/nonexistent/QelvaneMacro.pdf"));
    EXPECT_EQ(rec.seen, (std::vector<std::string>{"beep 0", "beep 16", "open /nonexistent/QelvaneMacro.pdf"}));
}

TEST(Operator, KeyNames) {
    struct Case { const char* name; std::optional<char> key; };
    // Names are matched without regard to case, and a single character stands for itself. A number
    // after # gives the character with that code; 999 does not fit into a char, so it gives no
    // key.
    for (const Case& c : std::vector<Case>{{"a", 'a'}, {"Enter", '\r'}, {"TAB", '\t'}, {"esc", char(27)},
                                           {"Backspace", char(8)}, {"#22", char(22)}, {"#999", std::nullopt},
                                           {"Ctrl", std::nullopt}, {"", std::nullopt}})
        EXPECT_EQ(parseKeyName(c.name), c.key) << c.name;
}
