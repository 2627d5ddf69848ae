// The world the dialogs run in: a host with a temporary home and an opened settings store, a
// zero-filled MacroState with its lists, and a scripted operator whose boxes, file choosers,
// dialogs, beeps, window orders and shell opens are recorded.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/enlargement.h"
#include "host/dcal.h"
#include "host/host.h"
#include "platform/toolkit.h"
#include "settings/settings_file.h"
#include "shell/macro_state.h"

namespace dialogs_test {

// Gives each test its own host, MacroState, settings store and scripted operator, and records what
// the dialogs ask of the platform. SetUp ties the state to lists in the fixture and makes host,
// state and operator current; TearDown checks the script and then undoes this. A test queues its
// answers in the order they will be needed, runs a dialog and afterwards reads the log. The free
// helpers at the end build form actions and measure drawn pixels.
struct PlatformLog : platform::PlatformListener {
    std::vector<platform::MessageRequest> boxes;
    std::vector<platform::FileRequest> files;
    std::vector<std::string> dialogs;
    std::vector<unsigned> beeps;
    std::vector<std::pair<uintptr_t, platform::WindowOrder>> orders;
    std::vector<std::string> opened;
    void message(const platform::MessageRequest& r, platform::ModalResult) override { boxes.push_back(r); }
    void fileChosen(const platform::FileRequest& r, const std::optional<std::string>&) override { files.push_back(r); }
    void dialog(const std::string& name, platform::ModalResult) override { dialogs.push_back(name); }
    void beep(unsigned sound) override { beeps.push_back(sound); }
    void windowOrder(uintptr_t w, platform::WindowOrder o) override { orders.emplace_back(w, o); }
    void shellOpen(const std::string& path) override { opened.push_back(path); }
};

class DialogWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test programs running side by side, and the counter separates
        // the tests within one, as in qelvane-dialogs-4711-3.
        static int serial = 0;
        home = (std::filesystem::temp_directory_path() /
                ("qelvane-dialogs-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                   .string();
        // A process id can come round again, so a directory left by an earlier run is emptied
        // first.
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        host.setHome(home);
        host::setCurrent(&host);
        state = std::make_unique<MacroState>();
        MacroState& s = *state;
        // The state only points at the fixture's lists, so a test can fill profiles or tracePnts
        // directly and the dialogs see the change.
        s.profile.profiles = &profiles;
        s.prevProfile.profiles = &prevProfiles;
        s.profileArrays = &outlines;
        s.pathEntities = &pathEntities;
        s.tracePicks = &picks;
        s.tracePnts = &tracePnts;
        s.listsCreated = s.profileArraysCreated = true;
        s.pflDivs = s.pthDivs = s.enlDivs = s.twistDivs = 36;
        // Both factors at 1 mean no enlargement; left at zero they would be refused by the confirm
        // dialog.
        s.enlStart = s.enlEnd = 1;
        s.hostWindow = platform::hostWindowHandle;
        setCurrentMacroState(state.get());
        platform::setOperator(&op);
        platform::addPlatformListener(&log);
        // The store is opened last, when the host is current and knows its temporary home.
        ASSERT_TRUE(OpenSettingsStore("Qelvane"));
    }
    void TearDown() override {
        // front() is reached only when the check fails, so it is not called on an empty list.
        EXPECT_TRUE(op.failures().empty()) << op.failures().front();
        // A leftover answer means that a box or dialog the test expected never appeared.
        EXPECT_TRUE(op.pending().empty()) << "an answer was not used";
        // This happens while the state, the operator and the log are still in place; deleting a
        // null pointer does nothing.
        delete state->enlForm;  // a window the dialogs created for the macro
        state->enlForm = nullptr;
        platform::removePlatformListener(&log);
        platform::setOperator(nullptr);
        setCurrentMacroState(nullptr);
        host::setCurrent(nullptr);
        std::filesystem::remove_all(home);
    }

    void answerMessage(platform::ModalResult r, std::string mustContain = {}) {
        platform::ScriptedAnswer a;
        a.kind = platform::ScriptedAnswer::Message;
        a.result = r;
        a.mustContain = std::move(mustContain);
        op.push(a);
    }
    void answerFile(std::optional<std::string> path) {
        platform::ScriptedAnswer a;
        a.kind = platform::ScriptedAnswer::File;
        a.path = std::move(path);
        op.push(a);
    }
    // The next modal dialog of that class gets these actions (then Enter if still open).
    void answerDialog(const std::string& name, std::vector<platform::FormAction> actions) {
        platform::ScriptedAnswer a;
        a.kind = platform::ScriptedAnswer::Dialog;
        a.dialogName = name;
        a.actions = std::move(actions);
        op.push(a);
    }

    MacroState& s() { return *state; }

    std::string home;
    host::Host host;
    std::unique_ptr<MacroState> state;
    std::vector<tProfile> profiles, prevProfiles;
    std::vector<tProfileArray> outlines;
    std::vector<entity> pathEntities;
    std::vector<TracePntsTyp> picks;
    std::vector<point> tracePnts;
    platform::ScriptedOperator op;
    PlatformLog log;
};

// These shorthands let a script read as the user's steps, for example {Set("seEnlDivs", "48"),
// Click("btnCancel")}. The first argument is the name of the control, and values are passed as
// text even for numbers and tick boxes.
inline platform::FormAction Set(std::string c, std::string v) { return {platform::FormAction::Set, std::move(c), std::move(v)}; }
inline platform::FormAction Click(std::string c) { return {platform::FormAction::Click, std::move(c), {}}; }
inline platform::FormAction Press(std::string c, std::string k) { return {platform::FormAction::Press, std::move(c), std::move(k)}; }

// Pixels of a canvas that are not white, and their bounding box.
struct PixelBox {
    // The limits start inverted so that the first pixel found replaces all four. With no pixel
    // found they stay that way, so check empty() before using them.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int count = 0;
    bool empty() const { return count == 0; }
};
// The predicate decides which pixels count. The bounds are inclusive: a single hit at (3, 5) gives
// minX = maxX = 3, so the width is maxX - minX + 1.
template <class Pred>
PixelBox findPixels(const platform::Canvas& c, Pred pred) {
    PixelBox b;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (pred(c.pixel(x, y))) {
                ++b.count;
                b.minX = std::min(b.minX, x);
                b.maxX = std::max(b.maxX, x);
                b.minY = std::min(b.minY, y);
                b.maxY = std::max(b.maxY, y);
            }
    return b;
}
// The match is exact, so a blended pixel at the edge of a shape is not counted. The colour is
// captured by value, so the predicate can outlive this call.
inline auto isColour(platform::TColor want) {
    return [want](platform::TColor c) { return c == want; };
}

}  // namespace dialogs_test
