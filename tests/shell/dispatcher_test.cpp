// Main and the dispatcher: run mode, size, first call, host keys, finish, bad states.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/dcal.h"
#include "shell/main_entry.h"
#include "shell_session.h"

// Covers all four actions with a run mode other than macroRunState. Even actSize gives 0 here,
// although it reports the record size in the right mode.
TEST(Dispatcher, OtherRunModeDoesNothing) {
    MacroDriver d;
    d.start();
    // A byte copy of the whole record catches a change in any field. It compares stored pointers
    // as values and does not look at what they point to.
    std::vector<unsigned char> before(sizeof(MacroState));
    std::memcpy(before.data(), &d.state(), before.size());
    std::string menuTitle = d.title();
    for (int32_t action : {actFirst, actFinish, actAgain, actSize})
        EXPECT_EQ(Main(8099, action, &d.state(), 0), 0);
    EXPECT_EQ(std::memcmp(before.data(), &d.state(), before.size()), 0);
    EXPECT_EQ(d.title(), menuTitle);
}

// The size is asked for before the record is started, so the call may not show a menu or leave a
// request with the host.
TEST(Dispatcher, SizeRequestReportsTheRecordAndShowsNoMenu) {
    MacroDriver d;
    EXPECT_EQ(d.size(), static_cast<int32_t>(sizeof(MacroState)));
    EXPECT_EQ(d.result(), 0);
    EXPECT_FALSE(d.host().menu().shown);
    EXPECT_EQ(d.host().request().kind, host::RequestKind::None);
}

TEST(Dispatcher, FirstCallShowsProfileMenuAndBanner) {
    MacroDriver d;
    EXPECT_NE(d.start(), 0);
    EXPECT_EQ(d.state().state, stProfileMenu);
    EXPECT_EQ(d.title(), "Section Profile");
    EXPECT_EQ(d.prompt(), "Select Profile to be qelvaned");
    // rfind with position 0 tests for a prefix, so the banner may go on after the version.
    EXPECT_EQ(d.error().rfind("Qelvane Macro v1.2.0.7", 0), 0u) << d.error();
    EXPECT_EQ(d.request(), host::RequestKind::Point);
    EXPECT_TRUE(d.state().listsCreated);
    EXPECT_EQ(d.label("S0").text, "Exit");
}

TEST(Dispatcher, CallsWithoutAStartedRecordEndQuietly) {
    MacroDriver d;
    int32_t size = d.size();
    // The extra alignof bytes guarantee that an aligned address with room for the whole record
    // exists somewhere in the buffer, wherever the vector's storage begins.
    std::vector<unsigned char> raw(static_cast<size_t>(size) + alignof(MacroState));
    void* p = raw.data();
    size_t space = raw.size();
    auto* rec = static_cast<MacroState*>(std::align(alignof(MacroState), sizeof(MacroState), p, space));
    // The record is plain zeroed memory on which no first call has run. Again and finish must
    // notice this and return without building lists.
    std::memset(static_cast<void*>(rec), 0, sizeof(MacroState));
    EXPECT_EQ(Main(macroRunState, actAgain, rec, 0), 0);
    EXPECT_EQ(Main(macroRunState, actFinish, rec, 0), 0);
    // A null record is accepted for both again and first, and ends with 0 like the unstarted one.
    EXPECT_EQ(Main(macroRunState, actAgain, nullptr, 0), 0);
    EXPECT_EQ(Main(macroRunState, actFirst, nullptr, 0), 0);
    EXPECT_FALSE(rec->listsCreated);
    EXPECT_EQ(rec->state, stDone);
}

TEST(Dispatcher, HostKeyGoesToHostAndComesBack) {
    MacroDriver d;
    startAtPathMenu(d);
    // This key belongs to no menu. The dispatcher remembers the path menu in returnState, hands
    // the key to the host with a non-zero result to stay active, and goes back to that menu on
    // resuming.
    d.key(330);
    EXPECT_EQ(d.state().state, stHostKey);
    EXPECT_EQ(d.state().returnState, stPathMenu);
    EXPECT_EQ(d.request(), host::RequestKind::HostKey);
    EXPECT_NE(d.result(), 0);
    d.resumeHostKey();
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_EQ(d.title(), "Qelvane Path");
    EXPECT_TRUE(d.beeps.empty());
}

TEST(Dispatcher, UnassignedKeysBeepInPathMenu) {
    MacroDriver d;
    startAtPathMenu(d);
    // These keys lie in the menu's range but have no use in it, so each gives one beep and leaves
    // the state alone.
    for (const char* k : {"F5", "F8", "F0", "S6"}) {
        d.beeps.clear();
        d.key(k);
        EXPECT_EQ(d.state().state, stPathMenu) << k;
        EXPECT_EQ(d.beeps, std::vector<unsigned>{0}) << k;
    }
    d.beeps.clear();
    d.key(330 - 5);  // between F0 and S1: not a menu key, so the host's
    EXPECT_EQ(d.state().state, stHostKey);
}

TEST(Dispatcher, ShaderKeyShowsMessageAndStays) {
    MacroDriver d;
    startAtPathMenu(d);
    // The box is answered inside the key call, so the answer is queued first. A text that did not
    // match would show up in the failures checked at the end.
    d.answerMessage(platform::ModalResult::OK, "Exit the macro before selecting the Shader");
    d.key(keyShader);
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].type, platform::MsgType::Information);
    EXPECT_EQ(d.messages[0].buttons, static_cast<unsigned>(platform::mbOK));
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_TRUE(d.op().failures().empty());
}

TEST(Dispatcher, FinishInTraceMenuSavesAndFrees) {
    MacroDriver d;
    startAtPathMenu(d);
    d.key("F4");
    ASSERT_EQ(d.state().state, stTraceMenu);
    // Leaves a trace under way, so the finish has to deal with picks that were never made into a
    // path.
    d.point(0, 0);
    EXPECT_EQ(d.call(actFinish), 0);
    EXPECT_EQ(d.state().state, stDone);
    EXPECT_FALSE(d.state().listsCreated);
    // Both lists must be null after being freed, so that the second finish below finds nothing
    // left to free.
    EXPECT_EQ(d.state().profile.profiles, nullptr);
    EXPECT_EQ(d.state().tracePicks, nullptr);
    attrib atr{};
    ASSERT_TRUE(savedVar("vqQelShwOptn", atr));
    EXPECT_EQ(atr.ival, 0);  // the confirm dialog was switched off
    EXPECT_TRUE(savedVar("vqQelEnlRpt", atr));
    EXPECT_TRUE(savedVar("vqQelProfTyp", atr));  // the profile definition
    EXPECT_EQ(atr.ival, static_cast<int32_t>(p_entity));
    EXPECT_EQ(d.call(actFinish), 0);  // a second finish does nothing
}

TEST(Dispatcher, StateWithoutDisplayStepEnds) {
    // None of these numbers has a display step. Written straight into the record, they make the
    // next call end the macro and free its lists instead of waiting in an unknown state.
    for (int32_t bad : {1, 8, 11, 24, 33, 50, 99, 101}) {
        MacroDriver d;
        startAtPathMenu(d);
        d.state().state = bad;
        EXPECT_EQ(d.point(0, 0), 0) << bad;
        EXPECT_EQ(d.state().state, stDone) << bad;
        EXPECT_FALSE(d.state().listsCreated) << bad;
    }
}

// Exit must end the macro and free the lists from the profile menu as well as from the path menu.
// Each driver has its own block, so the first is gone before the second starts.
TEST(Dispatcher, ExitKeysEndTheMacro) {
    {
        MacroDriver d;
        d.start();
        EXPECT_EQ(d.key("S0"), 0);  // no profile yet: Exit
        EXPECT_FALSE(d.state().listsCreated);
    }
    {
        MacroDriver d;
        startAtPathMenu(d);
        EXPECT_EQ(d.key("S0"), 0);
        EXPECT_FALSE(d.state().listsCreated);
    }
}

TEST(Dispatcher, UnknownActionShowsTheCurrentMenuAgain) {
    MacroDriver d;
    startAtPathMenu(d);
    // An action number the dispatcher does not know is not an error: the non-zero result keeps the
    // macro running in the same menu.
    EXPECT_NE(d.call(7), 0);
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_EQ(d.title(), "Qelvane Path");
}
