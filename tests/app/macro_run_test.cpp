// The built macro library driven as the host drives it: in this process through the runner,
// and through the qelvane program with its exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/file_io.h"
#include "app/macro_library.h"
#include "app/macro_session.h"
#include "app/script_runner.h"
#include "app/session_script.h"
#include "app/transcript.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kDmx = std::string(QELVANE_BINARY_DIR) + "/Qelvane.dmx";

fs::path scratch(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("qelvane_app_test_" + std::to_string(::getpid())) / name;
    fs::create_directories(p.parent_path());
    return p;
}

std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

TEST(MacroRun, FirstMenuThroughTheRunner) {
    app::MacroLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.load(kDmx, error)) << error;
    host::Host h;
    h.setHome(scratch("home").string());
    platform::ScriptedOperator op;
    platform::setOperator(&op);
    std::vector<app::ScriptLine> script;
    ASSERT_TRUE(app::parseScript("expect title \"Section Profile\"\nexpect state 2\n", script, error)) << error;
    app::RunOutcome outcome;
    std::string transcript;
    {
        app::Transcript t(h);
        app::MacroSession session(h, lib.main());
        outcome = app::runScript(session, script, op, &t);
        transcript = t.text();
        EXPECT_FALSE(session.running());
    }
    platform::setOperator(nullptr);
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    const auto events = jsonLines(transcript);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["t"], "menu");
    EXPECT_EQ(events.front()["state"], 2);
    EXPECT_EQ(events.front()["title"], "Section Profile");
    EXPECT_EQ(events.front()["labels"].size(), 20u);
    EXPECT_EQ(events.front()["labels"][19]["key"], "S0");
    EXPECT_EQ(events.back(), (json{{"t", "end"}, {"result", 0}}));
}

// Runs the program; gives its exit status and what it wrote to stderr.
int runProgram(const std::string& args, std::string& err) {
    const fs::path errFile = scratch("stderr.txt");
    const std::string cmd = std::string(QELVANE_PROGRAM) + " " + args + " >/dev/null 2>" + errFile.string();
    const int raw = std::system(cmd.c_str());
    std::string why;
    app::readWholeFile(errFile.string(), err, why);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(MacroRun, ProgramExitStatuses) {
    const fs::path script = scratch("s.script"), bad = scratch("bad.script"), wrong = scratch("wrong.script");
    const fs::path transcript = scratch("t.jsonl"), home = scratch("home2");
    std::string error;
    ASSERT_TRUE(app::writeFileAtomic(script.string(), "expect title \"Section Profile\"\n", error));
    ASSERT_TRUE(app::writeFileAtomic(bad.string(), "# fine\npoint 1\n", error));
    ASSERT_TRUE(app::writeFileAtomic(wrong.string(), "expect title \"Qelvane Path\"\n", error));
    const std::string common = " --home " + home.string();
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"run --script " + script.string() + " --transcript " + transcript.string() + common, 0, ""},
        {"run --script " + bad.string() + common, 1, "line 2:"},
        {"run --script " + wrong.string() + common, 1, "line 1:"},
        {"run --no-such-option", 2, ""},
        {"run " + scratch("missing.json").string() + common, 3, "missing.json"},
        {"run --script " + scratch("missing.script").string() + common, 3, "missing.script"},
        {"run --export out.ply" + common, 2, "--export"},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(runProgram(c.args, err), c.status) << c.args << "\n" << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << "\n" << err;
    }
    std::string text, why;
    ASSERT_TRUE(app::readWholeFile(transcript.string(), text, why));
    const auto events = jsonLines(text);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["title"], "Section Profile");
    EXPECT_EQ(events.back()["t"], "end");
}

TEST(MacroRun, MainIsTheOnlyExport) {
    if (std::system("command -v nm >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm is not installed";
    const fs::path out = scratch("symbols.txt");
    ASSERT_EQ(std::system(("nm -D --defined-only " + kDmx + " > " + out.string()).c_str()), 0);
    std::ifstream in(out);
    std::vector<std::string> names;
    std::string addr, type, name;
    while (in >> addr >> type >> name)
        if (type != "A" && type != "a") names.push_back(name);  // version-script nodes are absolute
    EXPECT_EQ(names, std::vector<std::string>{"Main"});
}

}  // namespace
