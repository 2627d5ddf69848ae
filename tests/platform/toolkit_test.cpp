// The toolkit model's event rules, focus, user actions, sizes and stacking.
#include <gtest/gtest.h>

#include <functional>

#include "platform/event_log.h"

using namespace platform;
using Events = std::vector<std::string>;

namespace {

// Pins down how the toolkit model turns calls from code and actions of a user into events, focus
// changes, texts, sizes and window order. Many tests use a LoggedForm, which writes its events to
// an EventLog; Shown gives them a common start, with the form on screen, ed focused and the log
// empty. Setters such as setText stand for program code, while the calls that begin with user
// first move the focus to the control, so exit and enter events come ahead of the action's own.
// SizedForm serves the tests of resizing and stacking.
struct Shown {
    EventLog log;
    // Members are built in the order of declaration and destroyed in reverse, so the log is there
    // before the form that is given it and goes after it.
    LoggedForm form{log};
    Shown() {
        form.show();  // the first tab stop (ed) takes the focus
        log.events.clear();
    }
};

// One row of the event table. The events of prepare are thrown away, those of act are compared,
// and expected lists them in their exact order.
struct EventCase {
    const char* what;
    std::function<void(LoggedForm&)> prepare;  // not logged
    std::function<void(LoggedForm&)> act;
    Events expected;
};

}  // namespace

TEST(Toolkit, EventsFireExactlyAsTheToolkitFiresThem) {
    auto none = [](LoggedForm&) {};
    // Setting a state that is already there fires nothing. The spin edit's upper limit is 50, so
    // 99 after 50 leaves the same text and stays silent. A radio button fires its click on
    // becoming checked and not on being unchecked. A list index set from code is silent too,
    // whereas a user's pick fires click and then change. A user who sets a check box to the state
    // it has still moves the focus, but causes no click.
    const std::vector<EventCase> cases = {
        {"edit text from code", none, [](LoggedForm& f) { f.ed.setText("12"); }, {"ed:change"}},
        {"edit same text from code", [](LoggedForm& f) { f.ed.setText("12"); }, [](LoggedForm& f) { f.ed.setText("12"); }, {}},
        {"spin value from code", none, [](LoggedForm& f) { f.se.setValue(7); }, {"se:change"}},
        {"spin value limited to the same text", [](LoggedForm& f) { f.se.setValue(50); }, [](LoggedForm& f) { f.se.setValue(99); }, {}},
        {"check from code", none, [](LoggedForm& f) { f.cb.setChecked(true); }, {"cb:click"}},
        {"uncheck from code", [](LoggedForm& f) { f.cb.setChecked(true); }, [](LoggedForm& f) { f.cb.setChecked(false); }, {"cb:click"}},
        {"check box unchanged", none, [](LoggedForm& f) { f.cb.setChecked(false); }, {}},
        {"radio checked from code", [](LoggedForm& f) { f.rb2.setChecked(true); }, [](LoggedForm& f) { f.rb1.setChecked(true); }, {"rb1:click"}},
        {"radio unchecked from code", [](LoggedForm& f) { f.rb1.setChecked(true); }, [](LoggedForm& f) { f.rb1.setChecked(false); }, {}},
        {"radio group index from code", none, [](LoggedForm& f) { f.rg.setItemIndex(2); }, {"rg:click"}},
        {"radio group same index", [](LoggedForm& f) { f.rg.setItemIndex(1); }, [](LoggedForm& f) { f.rg.setItemIndex(1); }, {}},
        {"list index from code", none, [](LoggedForm& f) { f.cbx.setItemIndex(1); }, {}},
        {"focus moves", none, [](LoggedForm& f) { f.cb.setFocus(); }, {"ed:exit", "cb:enter"}},
        {"user clicks an edit", [](LoggedForm& f) { f.cb.setFocus(); }, [](LoggedForm& f) { (void)f.ed.userClick(); },
         {"cb:exit", "ed:enter", "ed:click"}},
        {"user sets an edit", [](LoggedForm& f) { f.cb.setFocus(); }, [](LoggedForm& f) { (void)f.ed.userSet("5"); },
         {"cb:exit", "ed:enter", "ed:key22", "ed:change"}},
        {"user clicks a check box", none, [](LoggedForm& f) { (void)f.cb.userClick(); }, {"ed:exit", "cb:enter", "cb:click"}},
        {"user sets a check box to its state", none, [](LoggedForm& f) { (void)f.cb.userSet("0"); }, {"ed:exit", "cb:enter"}},
        {"user clicks a checked radio button", [](LoggedForm& f) { f.rb1.setChecked(true); },
         [](LoggedForm& f) { (void)f.rb1.userClick(); }, {"ed:exit", "rb1:enter"}},
        {"user picks a list item", none, [](LoggedForm& f) { (void)f.cbx.userSet("2"); },
         {"ed:exit", "cbx:enter", "cbx:click", "cbx:change"}},
        {"user types a letter into a list", none, [](LoggedForm& f) { (void)f.cbx.userPress('d'); },
         {"ed:exit", "cbx:enter", "cbx:key100", "cbx:click", "cbx:change"}},
        {"user picks a radio group item", none, [](LoggedForm& f) { (void)f.rg.userSet("B"); }, {"ed:exit", "rg:enter", "rg:click"}},
        {"user types into the focused edit", none, [](LoggedForm& f) { (void)f.ed.userPress('7'); }, {"ed:key55", "ed:change"}},
        {"tab moves to the next tab stop", none, [](LoggedForm& f) { (void)f.ed.userPress('\t'); }, {"ed:exit", "se:enter"}},
        {"space toggles a check box", [](LoggedForm& f) { f.cb.setFocus(); }, [](LoggedForm& f) { (void)f.cb.userPress(' '); },
         {"cb:key32", "cb:click"}},
        {"user clicks a button", none, [](LoggedForm& f) { (void)f.btnCancel.userClick(); },
         {"ed:exit", "btnCancel:enter", "btnCancel:click"}},
    };
    for (const auto& c : cases) {
        // A new form for each row keeps state and focus from carrying over to the next.
        Shown s;
        c.prepare(s.form);
        s.log.events.clear();
        c.act(s.form);
        EXPECT_EQ(s.log.events, c.expected) << c.what;
    }
}

TEST(Toolkit, RadioButtonsUncheckOnlyTheirSiblings) {
    Shown s;
    // rb3 is checked first, so that checking rb1 and rb2 afterwards would reveal an uncheck that
    // reaches beyond their own parent.
    s.form.rb3.setChecked(true);
    s.form.rb1.setChecked(true);
    s.form.rb2.setChecked(true);
    EXPECT_FALSE(s.form.rb1.checked());
    EXPECT_TRUE(s.form.rb2.checked());
    EXPECT_TRUE(s.form.rb3.checked());  // another parent
    // A user cannot switch a radio button off directly, so the attempt is reported as not ok.
    EXPECT_FALSE(s.form.rb2.userSet("0").ok);
}

TEST(Toolkit, TypingFollowsTheSelectionAndTheLimits) {
    Shown s;
    Edit& ed = s.form.ed;
    ed.setText("abc");
    ed.maxLength = 4;
    // The focus is moved away so that the next key enters ed afresh, because entering is what
    // selects the text.
    s.form.cb.setFocus();
    ASSERT_TRUE(ed.userPress('x'));  // entered by keyboard: the whole text is selected
    EXPECT_EQ(ed.text(), "x");
    // After x, the keys y, z and w fill the limit of 4. The key v still counts as a successful
    // action but adds nothing.
    for (char k : std::string("yzwv")) ASSERT_TRUE(ed.userPress(k));
    EXPECT_EQ(ed.text(), "xyzw");  // the fifth character is over the limit
    // 8 is the code of Backspace, which takes the last character off "xyzw".
    ASSERT_TRUE(ed.userPress(8));
    EXPECT_EQ(ed.text(), "xyz");
    s.form.cb.setFocus();
    ASSERT_TRUE(ed.userClick());  // a click leaves the caret at the end
    ASSERT_TRUE(ed.userPress('q'));
    EXPECT_EQ(ed.text(), "xyzq");
    ASSERT_TRUE(ed.userSet("123456"));  // pasted, cut to the limit
    EXPECT_EQ(ed.text(), "1234");
    // The handler receives the key by reference, and setting it to 0 swallows it. For a typed key
    // the action still succeeds; the text just stays as it was.
    ed.onKeyPress = [](char& k) { if (k == '5') k = 0; };
    ASSERT_TRUE(ed.userPress('5'));
    EXPECT_EQ(ed.text(), "1234");
    // userSet sends key 22 before it changes the text. Swallowing that key stops the whole
    // replacement, and here the action does report a failure.
    ed.onKeyPress = [](char& k) { if (k == 22) k = 0; };
    EXPECT_FALSE(ed.userSet("99").ok);  // the paste was swallowed
    EXPECT_EQ(ed.text(), "1234");
}

TEST(Toolkit, SpinEditKeepsItsLimits) {
    Shown s;
    SpinEdit& se = s.form.se;
    struct Case { std::string text; int value; };
    // The limits are 1 and 50: 0 and -3 are raised to 1, 77 is lowered to 50, and a text that is
    // no number counts as 1.
    for (const Case& c : std::vector<Case>{{"12", 12}, {"0", 1}, {"77", 50}, {"abc", 1}, {"-3", 1}}) {
        se.setText(c.text);
        EXPECT_EQ(se.value(), c.value) << c.text;
    }
    ASSERT_TRUE(se.userSet("80"));
    s.form.ed.setFocus();  // leaving puts the text within the limits
    EXPECT_EQ(se.text(), "50");
    ASSERT_TRUE(se.userStep(-1));
    EXPECT_EQ(se.value(), 49);
    // As with the edit, a refused key is a successful action that leaves the text alone.
    ASSERT_TRUE(se.userPress('x'));  // refused
    EXPECT_EQ(se.text(), "49");
}

TEST(Toolkit, UsersCannotActOnHiddenOrDisabledControls) {
    Shown s;
    s.form.cb.setEnabled(false);
    EXPECT_FALSE(s.form.cb.userClick().ok);
    // rb3 sits inside gb, so hiding the group box puts it out of reach although its own visible
    // state is not touched.
    s.form.gb.setVisible(false);
    EXPECT_FALSE(s.form.rb3.userClick().ok);
    EXPECT_FALSE(s.form.rb3.setFocus());
    EXPECT_FALSE(s.form.cb.checked());
    EXPECT_FALSE(s.form.rb3.checked());
    EXPECT_FALSE(s.form.cbx.userSet("7").ok);  // no such item
}

TEST(Toolkit, FirstTabStopTakesTheFocusWhenShown) {
    EventLog log;
    LoggedForm f(log);
    f.ed.tabStop = false;
    f.show();
    EXPECT_EQ(f.activeControl(), &f.se);
    EXPECT_EQ(log.events, Events{"se:enter"});
    f.hide();
    LoggedForm g(log);
    // Both forms write to the same log, so what f left there has to go before g is watched.
    log.events.clear();
    g.setActiveControl(&g.cb);  // remembered until shown
    EXPECT_TRUE(log.events.empty());
    g.show();
    EXPECT_EQ(log.events, Events{"cb:enter"});
}

TEST(Toolkit, TabOrderFollowsTabOrderValues) {
    EventLog log;
    LoggedForm f(log);
    f.show();
    // The value changes after the form was shown, and the list asked for next must already follow
    // it.
    f.cb.tabOrder = -1;  // first among the form's children
    auto stops = f.tabOrderList();
    ASSERT_FALSE(stops.empty());
    EXPECT_EQ(stops.front(), &f.cb);
    f.focusControl(stops.back());
    f.selectNext(true);  // wraps around
    EXPECT_EQ(f.activeControl(), &f.cb);
}

namespace {
// A form that counts its own resize and create events. resizesBeforeCreate starts at -1, so a
// create handler that did not run can be told from one that saw no resizes.
class SizedForm : public Form {
public:
    int resizes = 0, creates = 0, resizesBeforeCreate = -1;
    Image img{this, "img"};
    Button btn{this, "btn", "Close"};
    SizedForm() : Form("TfmSized") {
        setBounds(0, 0, 300, 200);
        // The first two numbers are the smallest width and height. A 0 in the last two sets no
        // upper limit, so the form can grow to 350 by 260 later.
        constraints = {200, 150, 0, 0};
        img.setBounds(8, 8, 100, 100);
        img.anchors = akLeft | akTop | akRight | akBottom;
        btn.setBounds(200, 130, 75, 25);
        // Anchored to the right and bottom alone, the button keeps its size and moves with that
        // corner, while the image, held on four sides, stretches.
        btn.anchors = akRight | akBottom;
        onResize = [this] { ++resizes; };
        onCreate = [this] { ++creates; resizesBeforeCreate = resizes; };
        // This comes after the layout and the handlers, because it fires onCreate and the handler
        // has to be in place by then.
        create();
    }
};
}  // namespace

TEST(Toolkit, ResizeKeepsLimitsAndAnchors) {
    SizedForm f;
    EXPECT_EQ(f.creates, 1);
    EXPECT_EQ(f.resizesBeforeCreate, 0);  // the layout in the constructor fires nothing
    // The form grows from 300 by 200, which is 50 wider and 60 higher. The image takes that up as
    // size, 100 + 50 = 150 and 100 + 60 = 160; the button takes it up as position, 200 + 50 = 250
    // and 130 + 60 = 190.
    f.setBounds(0, 0, 350, 260);
    EXPECT_EQ(f.resizes, 1);
    EXPECT_EQ(f.img.width(), 150);
    EXPECT_EQ(f.img.height(), 160);
    EXPECT_EQ(f.btn.left(), 250);
    EXPECT_EQ(f.btn.top(), 190);
    f.setWidth(100);  // below the minimum width
    EXPECT_EQ(f.width(), 200);
    // The width was already raised from 100 to the minimum of 200, which was the second resize.
    // The size given here is the same 200 by 260, so the count stays at 2.
    f.setBounds(5, 5, 200, 260);  // only moved
    EXPECT_EQ(f.resizes, 2);
    f.setLeft(40);
    EXPECT_EQ(f.resizes, 2);
    EXPECT_EQ(f.clientWidth(), 200 - 2 * frameWidth);

    SizedForm g;  // limits given after a smaller size: corrected when shown
    // Raising the minimum leaves the present height of 200 alone. Showing the form applies the
    // limit as one resize, and showing it a second time finds nothing to correct.
    g.constraints.minHeight = 250;
    EXPECT_EQ(g.height(), 200);
    g.show();
    EXPECT_EQ(g.height(), 250);
    EXPECT_EQ(g.resizes, 1);
    g.hide();
    g.show();
    EXPECT_EQ(g.resizes, 1);
}

TEST(Toolkit, StackingIsRecordedOnTheWindow) {
    struct OrderLog : PlatformListener {
        std::vector<std::pair<uintptr_t, WindowOrder>> seen;
        void windowOrder(uintptr_t w, WindowOrder o) override { seen.push_back({w, o}); }
    } listener;
    addPlatformListener(&listener);
    SizedForm f;
    EXPECT_EQ(findWindow(f.handle()), &f);
    ASSERT_TRUE(SetWindowPos(f.handle(), {WindowOrder::TopMost, swpNoMove | swpNoSize | swpNoActivate}));
    EXPECT_TRUE(f.topMost());
    ASSERT_TRUE(SetWindowPos(f.handle(), {WindowOrder::NoTopMost}));
    EXPECT_FALSE(f.topMost());
    // The host window's list is not owned by this test and may already hold entries, so its growth
    // is checked and not its size.
    size_t hostBefore = hostWindowStackOps().size();
    ASSERT_TRUE(SetWindowPos(hostWindowHandle, {WindowOrder::Top}));
    EXPECT_EQ(hostWindowStackOps().size(), hostBefore + 1);
    // No window has this handle, so the call fails and reports nothing. The listener therefore
    // sees three of the four orders, two for the form and one for the host window.
    EXPECT_FALSE(SetWindowPos(0x7777, {WindowOrder::Top}));
    ASSERT_EQ(f.stackOps().size(), 2u);
    EXPECT_EQ(f.stackOps()[0].flags, unsigned(swpNoMove | swpNoSize | swpNoActivate));
    EXPECT_EQ(listener.seen.size(), 3u);
    EXPECT_EQ(listener.seen[2].first, hostWindowHandle);
    // The handle is kept while f is alive, so the second form has to be given a different one.
    uintptr_t h = f.handle();
    removePlatformListener(&listener);
    { SizedForm other; EXPECT_NE(other.handle(), h); }
}

TEST(Toolkit, ControlsMadeByTheParentAreFoundByName) {
    Form f("TfmMade", "fmMade");
    auto& gb = f.make<GroupBox>("gbZ", "Z");
    auto& cb = gb.make<CheckBox>("cbZHite", "At Z- Height");
    // The search ignores case and goes down into nested parents, since the check box belongs to
    // the group box and not directly to the form.
    EXPECT_EQ(f.findControl("CBZHITE"), &cb);
    EXPECT_EQ(cb.form(), &f);
    EXPECT_EQ(f.findControl("nothing"), nullptr);
    EXPECT_EQ(cb.formOrigin().x, gb.left() + cb.left());
}
