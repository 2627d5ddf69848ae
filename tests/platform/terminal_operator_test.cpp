// The terminal operator: what a person sees and what typed lines do.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/event_log.h"
#include "platform/terminal_operator.h"

using namespace platform;

TEST(TerminalOperator, MessagesAndFiles) {
    std::istringstream in("maybe\nn\n\n/tmp/x.dsf\n");
    std::ostringstream out;
    TerminalOperator op(in, out);
    FileRequest request;
    request.title = "Select Symbol File";
    EXPECT_EQ(op.answerMessage({MsgType::Confirmation, mbYes | mbNo, "Proceed?"}), ModalResult::No);
    EXPECT_NE(out.str().find("[Confirmation] Proceed?"), std::string::npos);
    EXPECT_NE(out.str().find("buttons: Yes No"), std::string::npos);
    EXPECT_FALSE(op.chooseFile(request).has_value());
    EXPECT_EQ(op.chooseFile(request), std::optional<std::string>("/tmp/x.dsf"));
    EXPECT_EQ(op.answerMessage({MsgType::Error, mbOK, "End of input"}), ModalResult::OK);
}

TEST(TerminalOperator, DialogCommandsActOnTheForm) {
    EventLog log;
    LoggedForm f(log);
    std::istringstream in("set ed 12 ft\nclick cb\nbogus\nset se abc\nshow\nok\n");
    std::ostringstream out;
    TerminalOperator op(in, out);
    setOperator(&op);
    EXPECT_EQ(f.showModal(), ModalResult::OK);
    setOperator(nullptr);
    EXPECT_EQ(f.ed.text(), "12 ft");
    EXPECT_TRUE(f.cb.checked());
    std::string s = out.str();
    EXPECT_NE(s.find("Dialog TfmLogged \"Logged\""), std::string::npos);
    EXPECT_NE(s.find("cb (check box) [ ] Check"), std::string::npos);
    EXPECT_NE(s.find("cb (check box) [x] Check"), std::string::npos);  // listed again by show
    EXPECT_NE(s.find("commands:"), std::string::npos);
    EXPECT_NE(s.find("btnOK (button) [OK] default"), std::string::npos);

    LoggedForm g(log);
    std::istringstream none("");
    TerminalOperator quiet(none, out);
    setOperator(&quiet);
    EXPECT_EQ(g.showModal(), ModalResult::Cancel);  // end of input closes it
    setOperator(nullptr);
}

// Keys by name act as a person's keys; `cancel` is the Cancel button, as Esc is.
TEST(TerminalOperator, NamedKeysAndCancelButton) {
    EventLog log;
    LoggedForm f(log);
    f.ed.setText("old");
    std::istringstream in("press se Up\npress se Up\npress cbx Down\npress rg Down\npress ed Delete\npress ed F5\ncancel\n");
    std::ostringstream out;
    TerminalOperator op(in, out);
    setOperator(&op);
    EXPECT_EQ(f.showModal(), ModalResult::Cancel);
    setOperator(nullptr);
    EXPECT_EQ(f.se.value(), 3);  // 1 (its minimum) stepped up twice
    EXPECT_EQ(f.cbx.itemIndex(), 0);
    EXPECT_EQ(f.rg.itemIndex(), 0);
    EXPECT_EQ(f.ed.text(), "");  // entered by keyboard: the whole text was selected
    EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "btnCancel:click"), 1) << out.str();
}
