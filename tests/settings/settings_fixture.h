// A host with a temporary home, a zero-filled MacroState and a scripted operator whose
// message boxes are recorded: the world the settings code runs in.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/operator.h"
#include "settings/settings_file.h"
#include "shell/macro_state.h"

namespace settings_test {

// Keeps a copy of each message request in the order shown, so tests can index the boxes after the
// call has returned. The result given to the box is ignored.
struct MessageLog : platform::PlatformListener {
    std::vector<platform::MessageRequest> boxes;
    void message(const platform::MessageRequest& r, platform::ModalResult) override { boxes.push_back(r); }
};

// Binary mode leaves CRLF untouched. A file that cannot be opened reads as an empty string, so a
// test that must tell missing from empty checks existence separately.
inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the parent folders first, because ofstream does not. Existing content is replaced, and
// the temporary stream closes at the end of the statement, so the text is in the file before the
// next step.
inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class SettingsWorld : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        // The process id keeps parallel test processes apart, and the serial number keeps the
        // tests within one process apart.
        home = (std::filesystem::temp_directory_path() /
                ("qelvane-settings-" + std::to_string(::getpid()) + "-" + std::to_string(++serial)))
                   .string();
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        host.setHome(home);
        host::setCurrent(&host);
        state = std::make_unique<MacroState>();
        // State, operator and listener are registered as plain pointers to what this fixture owns,
        // so TearDown has to withdraw them before the members are destroyed.
        setCurrentMacroState(state.get());
        platform::setOperator(&op);
        platform::addPlatformListener(&log);
    }
    void TearDown() override {
        // front() is evaluated only when the expectation fails, so it is never called on an empty
        // list.
        EXPECT_TRUE(op.failures().empty()) << op.failures().front();
        platform::removePlatformListener(&log);
        platform::setOperator(nullptr);
        setCurrentMacroState(nullptr);
        std::filesystem::remove_all(home);
    }

    // The paths below are built by plain concatenation, so the closing separator matters. They are
    // worked out from home on each call and mean nothing before SetUp has run.
    std::string macros() const { return home + "/macros/"; }
    std::string support() const { return home + "/support/"; }
    std::string sharedFile() const { return support() + "quillmoor/quillmoor.ini"; }
    std::string settingsFile() const { return macros() + "Qelvane.ini"; }
    platform::IniFile settingsIni() const { return platform::IniFile(settingsFile()); }

    void answer(platform::ModalResult r, std::string mustContain = {}) {
        platform::ScriptedAnswer a;
        a.kind = platform::ScriptedAnswer::Message;
        a.result = r;
        a.mustContain = std::move(mustContain);
        op.push(a);
    }
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    void openStore() { ASSERT_TRUE(OpenSettingsStore("Qelvane")); }

    std::string home;
    host::Host host;
    std::unique_ptr<MacroState> state;
    platform::ScriptedOperator op;
    MessageLog log;
};

}  // namespace settings_test
