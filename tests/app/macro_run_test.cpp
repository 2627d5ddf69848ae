// The built macro library driven as the host drives it: in this process through the runner,
// and through the qelvane program with its exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app/document_opener.h"
#include "platform/dialogs.h"
#include "app/formats/file_io.h"
#include "app/session/macro_library.h"
#include "app/session/macro_session.h"
#include "app/session/script_runner.h"
#include "app/session/session_script.h"
#include "app/session/transcript.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// One path serves both the in-process load and the symbol listing, so the two tests look at the
// same built file.
const std::string kDmx = std::string(QELVANE_BINARY_DIR) + "/Qelvane.dmx";

// The returned paths end up unquoted in shell command lines, so a name must be a single plain word
// without blanks. Asking for the same name twice is how two sessions are given the same home
// folder.
fs::path scratch(const std::string& name) { return test_support::scratchPath("qelvane_app_test_", name); }

// Each line is parsed on its own, and a line that is not valid JSON, a blank one included, throws
// and so fails the calling test. A newline at the end of the text adds no extra line, because
// getline stops there.
std::vector<json> jsonLines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

// The in-process route: load the library, parse a script, run it against a session with a scripted
// operator, then read the transcript. Nothing is launched, so a failure here points at the library
// or the runner and not at the program's command line.
TEST(MacroRun, FirstMenuThroughTheRunner) {
    app::MacroLibrary lib;
    std::string error;
    ASSERT_TRUE(lib.load(kDmx, error)) << error;
    host::Host h;
    // A home under the scratch folder keeps whatever the macro remembers between sessions apart
    // from the user's own settings.
    h.setHome(scratch("home").string());
    platform::ScriptedOperator op;
    platform::setOperator(&op);
    std::vector<app::ScriptLine> script;
    ASSERT_TRUE(app::parseScript("expect title \"Section Profile\"\nexpect state 2\n", script, error)) << error;
    app::RunOutcome outcome;
    std::string transcript;
    {
        // The transcript is declared before the session, so it is destroyed after it and outlives
        // everything the session may still record. Its text has to be copied out inside this block
        // because it dies at the closing brace.
        app::Transcript t(h);
        app::MacroSession session(h, lib.main());
        outcome = app::runScript(session, script, op, &t);
        transcript = t.text();
        // The script has no line that leaves the macro, so this shows that runScript ends the
        // session itself when the lines run out.
        EXPECT_FALSE(session.running());
    }
    // The session is destroyed at the brace above, while the operator is still installed. Only
    // then is the pointer to the local op withdrawn, before op itself goes out of scope.
    platform::setOperator(nullptr);
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    const auto events = jsonLines(transcript);
    // An assertion and not an expectation, because front() and back() below need a vector that is
    // not empty.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front()["t"], "menu");
    EXPECT_EQ(events.front()["state"], 2);
    EXPECT_EQ(events.front()["title"], "Section Profile");
    EXPECT_EQ(events.front()["labels"].size(), 20u);
    // The labels come in key order with the S keys after the F keys, so S0 is the last of the
    // twenty, at index 19. The terminal test further down finds S2 at index 11 by the same order.
    EXPECT_EQ(events.front()["labels"][19]["key"], "S0");
    // The whole object is compared, so an extra field in the end event would fail here as well as
    // a wrong result.
    EXPECT_EQ(events.back(), (json{{"t", "end"}, {"result", 0}}));
}

// Runs the program; gives its exit status and what it wrote to stderr.
int runProgram(const std::string& args, std::string& err) {
    // The shell truncates this file on every call, so err holds the output of the latest run and
    // nothing from the one before.
    const fs::path errFile = scratch("stderr.txt");
    // The arguments are pasted in as they are, which lets one string carry several options.
    // Standard output is thrown away; only the status and stderr are judged.
    const std::string cmd = std::string(QELVANE_PROGRAM) + " " + args + " >/dev/null 2>" + errFile.string();
    const int raw = std::system(cmd.c_str());
    std::string why;
    app::readWholeFile(errFile.string(), err, why);
    // A command that did not exit normally gives -1, which matches none of the statuses the tests
    // expect.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The rows below fix the meaning of each status: 0 for a finished run, 1 for a script line that is
// malformed or not met, 2 for a command line that is refused, and 3 for a named file that cannot
// be read.
TEST(MacroRun, ProgramExitStatuses) {
    const fs::path script = scratch("s.script"), bad = scratch("bad.script"), wrong = scratch("wrong.script");
    const fs::path transcript = scratch("t.jsonl"), home = scratch("home2");
    std::string error;
    ASSERT_TRUE(app::writeFileAtomic(script.string(), "expect title \"Section Profile\"\n", error));
    ASSERT_TRUE(app::writeFileAtomic(bad.string(), "# fine\npoint 1\n", error));
    // This script is well formed but expects a menu that is not the first one shown, so it fails
    // while running and not while being parsed.
    ASSERT_TRUE(app::writeFileAtomic(wrong.string(), "expect title \"Qelvane Path\"\n", error));
    const std::string common = " --home " + home.string();
    // Each message is looked for anywhere in stderr. The two --timing rows run the same command
    // and check two separate pieces of its report.
    const struct {
        std::string args;
        int status;
        const char* message;
    } cases[] = {
        {"run --script " + script.string() + " --transcript " + transcript.string() + common, 0, ""},
        {"run --timing --script " + script.string() + common, 0, "session "},
        {"run --timing --script " + script.string() + common, 0, "(0 entities added"},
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
    // Only the first row passes --transcript, so the file still holds that run's events after the
    // later rows have gone by.
    std::string text, why;
    ASSERT_TRUE(app::readWholeFile(transcript.string(), text, why));
    const auto events = jsonLines(text);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front()["title"], "Section Profile");
    EXPECT_EQ(events.back()["t"], "end");
}

// A warning has two outlets, the stderr line and the transcript event. The test finds the stderr
// line first and then requires the event to carry the same text.
TEST(MacroRun, WarningsGoToStderrAndTheTranscript) {
    const fs::path script = scratch("wide.script"), transcript = scratch("wide.jsonl"), home = scratch("home-wide");
    // A section 60 wide traced along S-bends 10 across: whichever side of the path it lies
    // on, the inside of some bend is too narrow for it.
    const std::string text = R"(expect title "Section Profile"
key F9
dialog TFmPolyParam
  click rbRectangle
  set dceWidth 60
  set dceHeight 4
  click btnOK
end
expect title "Qelvane Path"
key F7 off
key S1 on
key S4
key F1
key S0
key F4
expect title "Trace Path"
point 0,0
point 400,0
point 400,10
point 0,10
point 0,20
point 400,20
key S0
expect title "Qelvane Path"
)";
    std::string error;
    ASSERT_TRUE(app::writeFileAtomic(script.string(), text, error));
    std::string err;
    // A warning does not change the exit status: the run still ends with 0.
    ASSERT_EQ(runProgram("run --script " + script.string() + " --transcript " + transcript.string() + " --home " +
                             home.string(), err),
              0)
        << err;
    const std::string line = "qelvane: warning: the profile is wider than the corner at ";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    // The search for the ending starts where the beginning was found, so both parts come from the
    // warning and in the right order. The newline in the pattern shows that nothing follows on
    // that line.
    EXPECT_NE(err.find(" allows; the sweep overlaps itself there\n", err.find(line)), std::string::npos) << err;
    std::string events, why;
    ASSERT_TRUE(app::readWholeFile(transcript.string(), events, why));
    int warnings = 0;
    for (const auto& e : jsonLines(events))
        if (e["t"] == "warning") {
            ++warnings;
            // The prefix "qelvane: warning: " is 18 characters long and the newline adds one, so
            // the text's size plus 19 cuts exactly one whole line out of stderr.
            EXPECT_EQ("qelvane: warning: " + e["text"].get<std::string>() + "\n",
                      err.substr(err.find(line), e["text"].get<std::string>().size() + 19));
        }
    // The traced path has four inner corners of the same kind, yet a single warning is expected
    // for the sweep.
    EXPECT_EQ(warnings, 1);
}

// The host needs just one entry point, so any other visible symbol counts as a failure, as does a
// missing Main.
TEST(MacroRun, MainIsTheOnlyExport) {
    if (std::system("command -v nm >/dev/null 2>&1") != 0) GTEST_SKIP() << "nm is not installed";
    const fs::path out = scratch("symbols.txt");
    // Undefined symbols are left out because nm prints them without an address, which would put
    // the three-words-a-line reading below out of step.
    ASSERT_EQ(std::system(("nm -D --defined-only " + kDmx + " > " + out.string()).c_str()), 0);
    std::ifstream in(out);
    std::vector<std::string> names;
    std::string addr, type, name;
    while (in >> addr >> type >> name)
        if (type != "A" && type != "a") names.push_back(name);  // version-script nodes are absolute
    // Comparing the whole list catches an extra name, a repeated one and an empty list at once.
    EXPECT_EQ(names, std::vector<std::string>{"Main"});
}

}  // namespace

// Whole sessions through the program: a drawing and a script in; the transcript, the saved
// drawing and what the program printed out. Runs that share a home folder share what the
// macro remembers between sessions.
namespace {

using Points = std::vector<std::array<double, 3>>;

// Everything one run of the program left behind, read into memory by runSession. The helpers only
// search the recorded events and the saved JSON, so they can be called in any order once the run
// is over.
struct Session {
    int status = -1;
    std::string out, err;
    std::vector<json> events;
    // Stays null when the program wrote no drawing, and becomes a discarded value when the file is
    // not valid JSON.
    json saved;
    fs::path savedPath;

    // Matching events are copied in transcript order, which lets callers use back() for the
    // latest. The lookup on a const object needs the key to exist, so each event must carry "t".
    std::vector<json> of(const std::string& kind) const {
        std::vector<json> r;
        for (const json& e : events)
            if (e["t"] == kind) r.push_back(e);
        return r;
    }
    // The corners of every polygon the macro added, in order.
    std::vector<Points> polygons() const {
        // Only "add" events whose kind is 14 are kept. Entities of other kinds are passed over, so
        // this count can be smaller than the number of adds.
        std::vector<Points> r;
        for (const json& e : of("add"))
            if (e["kind"] == 14) r.push_back(e["points"].get<Points>());
        return r;
    }
    // Gives a null value when no menu was recorded, so that callers do not take back() of an empty
    // list.
    json lastMenu() const {
        const auto menus = of("menu");
        return menus.empty() ? json() : menus.back();
    }
    // Shows how a key stood when the session ended, since only the last menu is searched. It needs
    // a session that recorded a menu; a key that the menu lacks gives null.
    json label(const std::string& key) const {
        const json menu = lastMenu();
        for (const json& l : menu["labels"])
            if (l["key"] == key) return l;
        return json();
    }
    // A drawing-wide attribute of the saved drawing.
    json attribute(const std::string& name) const {
        // The check covers a saved value that is null or discarded, for which contains() is false.
        // A null result therefore does not tell a missing attribute from a missing file, which is
        // why the tests assert the exit status first.
        if (saved.contains("attributes"))
            for (const json& a : saved["attributes"])
                if (a["name"] == name) return a;
        return json();
    }
};

// Numbers the files of each session so that no run overwrites another's. Several tests also put it
// in a home folder's name: as each run raises it, a name built from it before a run differs from
// the names built before earlier runs.
int sessionCount = 0;

// Runs `qelvane run` (or `shell` with input) without a display, so nothing is launched.
Session runSession(const std::string& drawing, const std::string& script, const fs::path& home,
                   const std::string& command = "run", const std::string& input = "") {
    // Raised before use, so the first session is "session1" and all of its files share that tag.
    const std::string tag = "session" + std::to_string(++sessionCount);
    Session s;
    const fs::path scriptFile = scratch(tag + ".script"), transcript = scratch(tag + ".jsonl");
    const fs::path outFile = scratch(tag + ".out"), errFile = scratch(tag + ".err"), inFile = scratch(tag + ".in");
    // The result goes to its own file and not over the drawing that was opened, so a test can open
    // the same input again, or pass savedPath on as the next session's drawing.
    s.savedPath = scratch(tag + "-saved.json");
    std::string why;
    // Script and input files are both written for either command. A run gets the script by option,
    // while a shell takes its lines from standard input.
    app::writeFileAtomic(scriptFile.string(), script, why);
    app::writeFileAtomic(inFile.string(), input, why);
    // Home, transcript and save options are given on every run, so all sessions can be inspected
    // in the same way. An empty drawing argument simply vanishes from the command line.
    std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(QELVANE_PROGRAM) + " " + command + " " +
                      drawing + " --home " + home.string() + " --transcript " + transcript.string() + " --save " +
                      s.savedPath.string();
    if (command == "run") cmd += " --script " + scriptFile.string();
    // Standard input is redirected for `run` too, so the program can never sit waiting on the
    // terminal that started the tests.
    cmd += " <" + inFile.string() + " >" + outFile.string() + " 2>" + errFile.string();
    const int raw = std::system(cmd.c_str());
    s.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Output is collected whatever the status was, so that a failing test can print what the
    // program said.
    app::readWholeFile(outFile.string(), s.out, why);
    app::readWholeFile(errFile.string(), s.err, why);
    std::string text;
    // A transcript that could not be read leaves events empty, and the tests then fail on their
    // own checks.
    if (app::readWholeFile(transcript.string(), text, why)) s.events = jsonLines(text);
    // Parsing with exceptions switched off keeps a damaged file from throwing here, where the
    // caller could not yet see the status or stderr.
    if (app::readWholeFile(s.savedPath.string(), text, why)) s.saved = json::parse(text, nullptr, false);
    return s;
}

// The file is written anew on each call, so a name used by several tests starts from the given
// text each time. A test whose session saves back to the opened file uses a name of its own.
fs::path writeDrawing(const std::string& name, const std::string& text) {
    const fs::path p = scratch(name + ".json");
    std::string why;
    app::writeFileAtomic(p.string(), text, why);
    return p;
}

// Passes when b is a moved by shift, polygon by polygon and corner by corner in the same order.
// With a shift of {0, 3000, 0}, a corner at (0, 5, 0) in a must be at (0, 3005, 0) in b.
void expectSamePolygons(const std::vector<Points>& a, const std::vector<Points>& b,
                        const std::array<double, 3>& shift = {0, 0, 0}) {
    ASSERT_EQ(a.size(), b.size());
    // Two empty lists would match without comparing anything, so at least one polygon is required.
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), b[i].size()) << "polygon " << i;
        for (size_t k = 0; k < a[i].size(); ++k)
            for (int c = 0; c < 3; ++c) ASSERT_NEAR(a[i][k][c] + shift[c], b[i][k][c], 1e-6) << "polygon " << i;
    }
}

// Two square profiles A (64 wide, x -1064..-1000) and B (32 wide, x -2032..-2000), and two
// lines of the same length as paths, L1 along y 0 and L2 along y 3000.
const char* const kProfilesDrawing = R"({"format":"qelvane-drawing","version":1,
 "settings":{"unitStyle":5,"angleStyle":1,"zBase":0,"zHeight":96},
 "layers":["Default"],
 "entities":[
  {"kind":"polygon","plypnt":[[-1064,-32,0],[-1000,-32,0],[-1000,32,0],[-1064,32,0]]},
  {"kind":"polygon","plypnt":[[-2032,-16,0],[-2000,-16,0],[-2000,16,0],[-2032,16,0]]},
  {"kind":"line","linpt1":[0,0,0],"linpt2":[960,0,0]},
  {"kind":"line","linpt1":[0,3000,0],"linpt2":[960,3000,0]}]})";

// Profile A taken with its lower left corner as reference point.
const char* const kTakeA = "key F1\npoint -1000,0\npoint -1064,-32\nexpect title \"Qelvane Path\"\n";

// Each case takes profile A and sweeps it in a first session, disturbs the profile in later ones,
// and then asks for the previous profile with F0. The sweep along L2 must equal the first one
// moved by 3000 in y, which holds only if shape and reference point both came back.
TEST(SessionMemory, PreviousProfileComesBackAsItWasTaken) {
    struct Case {
        const char* name;
        std::vector<std::string> runs;  // the runs between the first and the last
    };
    // In the last case the disturbance and the F0 fall in different sessions, so the interrupted
    // pick must also survive the end of the program.
    const Case cases[] = {
        {"a new profile taken", {"key F1\npoint -2000,0\npoint -2032,-16\nkey S7\n"}},
        {"a pick cancelled at its reference point", {"key F1\npoint -2000,0\nkey S0\n"}},
        {"an area holding nothing", {"key F3\npoint -5000,-5000\npoint -4900,-4900\nkey S0\n"}},
        {"the session ended during a pick", {"key F1\npoint -2000,0\nexpect prompt \"Select Reference Point for Profile\"\n", ""}},
    };
    // The picks at x 480 hit the middle of each 960 long line. The confirmation is switched off
    // with F7 so that the pick sweeps at once.
    const std::string sweepL1 = "key F7 off\nkey F1\npoint 480,0\n", sweepL2 = "key F7 off\nkey F1\npoint 480,3000\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so that a profile remembered from one case cannot help the
        // next.
        const fs::path home = scratch(std::string("home-prev-") + std::to_string(sessionCount));
        const Session first = runSession(writeDrawing("profiles", kProfilesDrawing).string(),
                                         std::string(kTakeA) + sweepL1, home);
        ASSERT_EQ(first.status, 0) << first.err;
        // From here on every session opens what the one before it saved, so memory kept in the
        // drawing and memory kept in the home folder travel together.
        fs::path drawing = first.savedPath;
        for (size_t i = 0; i < c.runs.size(); ++i) {
            const bool last = i + 1 == c.runs.size();
            // Only the last run gets F0 and the second sweep; an earlier one does nothing but its
            // own disturbance.
            const Session s = runSession(drawing.string(),
                                         c.runs[i] + (last ? "key F0\nexpect title \"Qelvane Path\"\n" + sweepL2 : ""), home);
            ASSERT_EQ(s.status, 0) << s.err;
            if (last) {
                // Profile A swept along L2 exactly as it was along L1: same reference point.
                expectSamePolygons(first.polygons(), s.polygons(), {0, 3000, 0});
            }
            // Without this step the next run would open an older drawing and miss what this
            // session stored in it.
            drawing = s.savedPath;
        }
    }
}

}  // namespace

namespace {

// A 4" x 4" rectangle by parameters (decimal inches), the confirmation dialog off, caps on.
const char* const kSquareProfile =
    "key F9\ndialog TFmPolyParam\n  click rbRectangle\n  set dceWidth 4\n  set dceHeight 4\nend\n"
    "expect title \"Qelvane Path\"\nkey F7 off\nkey S1 on\n";
const char* const kEmptyDrawing = R"({"format":"qelvane-drawing","version":1,
 "settings":{"unitStyle":5,"angleStyle":1,"zBase":0,"zHeight":96},"layers":["Default"],"entities":[]})";

// Looks for an edge shorter than 1e-9, the closing edge from the last corner to the first
// included, thanks to the modulo. An empty polygon skips the loop and is caught by the count at
// the end.
bool degenerate(const Points& p) {
    for (size_t i = 0; i < p.size(); ++i) {
        const auto &a = p[i], &b = p[(i + 1) % p.size()];
        if (std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) < 1e-9) return true;
    }
    return p.size() < 3;
}

// Each case is traced twice, once with the extra click and once cleanly, and the two sweeps must
// be equal. The closing case has F0 as its clean counterpart, so clicking the first point again
// must do the same as that key.
TEST(SessionTracing, RepeatedPointsAreDroppedAndClosingNeedsThreePoints) {
    const std::string drawing = writeDrawing("empty", kEmptyDrawing).string();
    const struct {
        const char* name;
        // In the third case (0,0) is clicked again after only two points. That cannot close a
        // path, so the click is dropped and the trace goes on to (960,960).
        std::string trace, reference;  // the same path traced cleanly
        int beeps;
    } cases[] = {
        {"a double click", "point 0,0\npoint 960,0\npoint 960,0\npoint 960,960\n",
         "point 0,0\npoint 960,0\npoint 960,960\n", 1},
        {"the first point clicked again closes", "point 0,0\npoint 960,0\npoint 960,960\npoint 0,0\n",
         "point 0,0\npoint 960,0\npoint 960,960\nkey F0\n", 0},
        {"a click on the first of two points", "point 0,0\npoint 960,0\npoint 0,0\npoint 960,960\n",
         "point 0,0\npoint 960,0\npoint 960,960\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile and the options are set afresh in each script, so the sessions can share one
        // home folder.
        const std::string head = std::string(kSquareProfile) + "key F4\n";
        const Session s = runSession(drawing, head + c.trace + "key S0\n", scratch("home-trace"));
        const Session ref = runSession(drawing, head + c.reference + "key S0\n", scratch("home-trace"));
        ASSERT_EQ(s.status, 0) << s.err;
        ASSERT_EQ(ref.status, 0) << ref.err;
        // Only the difference in beeps counts, so beeps that both runs make cancel out. The casts
        // are needed because sizes are unsigned, and a smaller first count would wrap to a huge
        // number.
        EXPECT_EQ(static_cast<int>(s.of("beep").size()) - static_cast<int>(ref.of("beep").size()), c.beeps);
        for (const Points& p : s.polygons()) EXPECT_FALSE(degenerate(p));
        expectSamePolygons(ref.polygons(), s.polygons());
    }
    // Two points closed with F0 would run out and straight back: Complete refuses.
    const Session two = runSession(drawing,
                                   std::string(kSquareProfile) +
                                       "key F4\npoint 0,0\npoint 960,0\nkey F0\nkey S0\n"
                                       "expect title \"Trace Path\"\nexpect error \"A closed path needs three points\"\n"
                                       "expect entities 0\n",
                                   scratch("home-trace"));
    // The script's own expect lines make the check: the trace menu is still up, it shows the
    // error, and no entity was made. Any of them failing would give status 1.
    EXPECT_EQ(two.status, 0) << two.err;
    EXPECT_FALSE(two.of("beep").empty());
}

// Points of a trace typed as x,y,z keep their heights through the offset (made in plan) under
// Follow Z and 3D Path: the sweep climbs from the first pick's height to the last's. The same
// trace typed at the terminal in inches gives the same polygons.
TEST(SessionTracing, TypedHeightsCarryThroughTheOffsetTrace) {
    const std::string drawing = writeDrawing("empty", kEmptyDrawing).string();
    // Shared by the level and the climbing traces, so that they differ only in the heights of
    // their points.
    const std::string offset = "key F8\nkey F8\nkey F3\ntype 12\nexpect title \"Trace Path\"\n";
    // Gives the lowest and the highest z over all polygon corners. With no polygons the start
    // values remain, low above high.
    const auto bounds = [](const Session& s) {
        std::array<double, 2> z{1e300, -1e300};
        for (const Points& p : s.polygons())
            for (const auto& c : p) z = {std::min(z[0], c[2]), std::max(z[1], c[2])};
        return z;
    };
    // The same trace level, no heights typed: the section's own reach below and above it.
    const Session flat = runSession(drawing, std::string(kSquareProfile) + "key F4\npoint 0,0\npoint 960,0\n"
                                                 "point 960,960\n" + offset + "key S0\n",
                                    scratch("home-trace-z-flat"));
    ASSERT_EQ(flat.status, 0) << flat.err;
    const auto [below, above] = bounds(flat);
    // Fails when the level sweep made no polygons, because bounds then returns 1e300 and -1e300.
    ASSERT_LT(below, above);
    const struct {
        const char* name;
        const char* key;
        const char* terminalKey;
    } modes[] = {{"Follow Z", "F7", "F7"}, {"3D Path", "F8", "F8"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        const Session s = runSession(drawing,
                                     std::string(kSquareProfile) + "key F9\nkey " + m.key + " on\nkey S0\n"
                                         "key F4\npoint 0,0,0\npoint 960,0,480\npoint 960,960,960\n" + offset + "key S0\n",
                                     scratch(std::string("home-trace-z-") + m.key));
        ASSERT_EQ(s.status, 0) << s.err;
        ASSERT_FALSE(s.polygons().empty());
        const auto [low, high] = bounds(s);
        // The picks climb from 0 to 960. A plumb section reaches as far above and below each point
        // as on the level trace, so the lowest corner is at below and the highest at above + 960.
        if (std::string(m.key) == "F7") {  // plumb sections: exactly the section's reach about each height
            EXPECT_NEAR(low, below, 1e-6);
            EXPECT_NEAR(high, above + 960, 1e-6);
        } else {  // square to a climbing path: within the section's reach of the picks' heights
            // A tilted section has no such simple extent, so only a range is checked. For the 128
            // unit square, above - below is 128, and the top must lie between 960 and 960 + 256 =
            // 1216.
            EXPECT_GT(high, 960);
            EXPECT_LT(high, 960 + 2 * (above - below));
            EXPECT_LT(low, 0);
            EXPECT_GT(low, -2 * (above - below));
        }
        // Script points are in drawing units and terminal input is in inches, at 32 units to the
        // inch. So 30,0,15 typed here is the script's 960,0,480.
        const Session typed = runSession(
            drawing, "", scratch(std::string("home-trace-zt-") + m.key), "shell",
            std::string("F9\nclick rbRectangle\nset dceWidth 4\nset dceHeight 4\nok\nF7\nS1\nF9\n") + m.terminalKey +
                "\nS0\nF4\n0,0,0\n30,0,15\n30,30,30\nF8\nF8\nF3\n12\nS0\nfinish\n");
        ASSERT_EQ(typed.status, 0) << typed.err << typed.out;
        expectSamePolygons(s.polygons(), typed.polygons());
    }
}

// A path the chosen Z option cannot sweep makes nothing and says why: on the error line (the
// transcript's menu), and on standard error when the run made nothing.
TEST(SessionPathModes, APathTheOptionCannotSweepSaysWhy) {
    // The first polyline returns to the midpoint of its own first segment, so it doubles back in
    // space. The second returns only in plan, from x 960 to 480, while it climbs on to 960. The 3D
    // line stands upright at x 5000 and has no length in plan.
    const std::string drawing = writeDrawing("unsweepable", R"({"format":"qelvane-drawing","version":1,
 "settings":{"unitStyle":5,"angleStyle":1,"zBase":0,"zHeight":96},"layers":["Default"],"entities":[
  {"kind":"polyline","plnclose":false,"plbase":0,"plnhite":960,
   "vertices":[{"pnt":[0,0,0]},{"pnt":[960,0,480]},{"pnt":[480,0,240]}]},
  {"kind":"polyline","plnclose":false,"plbase":0,"plnhite":960,
   "vertices":[{"pnt":[0,2000,0]},{"pnt":[960,2000,480]},{"pnt":[480,2000,960]}]},
  {"kind":"line3d","ln3pt1":[5000,0,0],"ln3pt2":[5000,0,960]}]})")
                                    .string();
    const struct {
        const char* name;
        std::string run;
        std::string says;
    } cases[] = {
        {"3D Path doubling back in space", "key F9\nkey F8 on\nkey S0\nkey F1\npoint 480,0\n",
         "3D Path: a path that doubles back on itself is not swept"},
        {"Follow Z doubling back in plan",
         "key F9\nkey F7 on\nkey S0\nkey F1\npoint 480,2000\n"
         "answer OK \"Paths that double back on themselves will not be processed\"\n",
         "Follow Z: a path that doubles back on itself in plan is not swept; try 3D Path"},
        {"Follow Z on a vertical line", "key F9\nkey F7 on\nkey S0\nkey F1\npoint 5000,0\n",
         "Follow Z: a path that only rises, with no length in plan, is not swept; try 3D Path"},
        {"Verticals on a 3D line", "key F9\nkey F2 off\nkey F0 on\nkey S0\nkey F1\npoint 5000,0\n",
         "Verticals are not made on a 3D line, arc or polygon at a Z level: path skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same text is checked in three places: by the script while the menu is up, in the
        // last menu of the transcript, and on standard error.
        const Session s = runSession(drawing, std::string(kSquareProfile) + c.run + "expect error \"" + c.says + "\"\n",
                                     scratch("home-unsweepable-" + std::to_string(sessionCount)));
        // A path that cannot be swept is not a failed script, so the status stays 0 although
        // nothing was made.
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_TRUE(s.polygons().empty());
        EXPECT_EQ(s.lastMenu()["error"], c.says);
        EXPECT_NE(s.err.find(c.says), std::string::npos) << s.err;
    }
}

// Two sessions share a home folder. The first leaves S4 off, and the second, which does not touch
// that key, must find it off too.
TEST(SessionMemory, NoTwistIsKeptForTheNextSession) {
    const fs::path home = scratch("home-twist");
    const std::string drawing = writeDrawing("empty", kEmptyDrawing).string();
    const Session first = runSession(drawing,
                                     std::string(kSquareProfile) +
                                         "key S4\nkey F3\nkey F3\nexpect title \"Twist\"\nkey F1\nkey S0\n",
                                     home);
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.label("S4")["on"], false);
    // The first session saved to its own file, so this one opens the same empty drawing, and a
    // twist could only have come back through the home folder.
    const Session second = runSession(drawing, kSquareProfile, home);
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.label("S4")["on"], false) << "the twist came back";
}

// The Z options of the path menu a session leaves are where the next session on a new drawing
// (same home) starts: Follow Z with or without its posts, 3D Path, and a return to Z-Base
// that leaves neither behind.
TEST(SessionMemory, PathZOptionsComeBackInANewDrawing) {
    // Opened by every session of the test: by the earlier ones to make a choice, and by the last
    // one only to look.
    const std::string zMenu = "key F9\nexpect title \"Path Z\"\n";
    const struct {
        const char* name;
        std::vector<std::string> choices;  // one session each, on its own new drawing
        // The expected state of F7, F8, F0 and F2 in that order, as the last session must find
        // them.
        bool followZ, path3D, verticals, base;
    } cases[] = {
        {"Follow Z", {"key F7 on\nkey F0 off\n"}, true, false, false, false},
        {"Follow Z with Verticals", {"key F7 on\nkey F0 on\n"}, true, false, true, false},
        {"3D Path", {"key F8 on\n"}, false, true, false, false},
        {"Verticals dropped from Follow Z", {"key F7 on\nkey F0 on\n", "key F0 off\n"}, true, false, false, false},
        {"Follow Z after 3D Path", {"key F8 on\n", "key F7 on\nkey F0 on\n"}, true, false, true, false},
        {"back to Z-Base", {"key F7 on\nkey F0 on\n", "key F2 on\n"}, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path home = scratch(std::string("home-z-") + std::to_string(sessionCount));
        for (const std::string& choice : c.choices) {
            // Writing the empty drawing again removes the drawing as a way to carry the options
            // over, which leaves the home folder alone.
            const std::string drawing = writeDrawing("empty", kEmptyDrawing).string();
            const Session s = runSession(drawing, std::string(kSquareProfile) + zMenu + choice + "key S0\n", home);
            ASSERT_EQ(s.status, 0) << s.err;
        }
        const std::string drawing = writeDrawing("empty", kEmptyDrawing).string();
        const Session next = runSession(drawing, std::string(kSquareProfile) + zMenu, home);
        ASSERT_EQ(next.status, 0) << next.err;
        json labels;
        // The menu may be recorded more than once; the loop lets the last one win, which is the
        // state the session ended with.
        for (const json& m : next.of("menu"))
            if (m["title"] == "Path Z") labels = m["labels"];
        // Still null when the Path Z menu was not shown, and every lookup below would then be
        // meaningless.
        ASSERT_FALSE(labels.is_null());
        // A key that is not in the menu gives null, which equals neither true nor false, so a
        // missing label fails the comparison.
        const auto on = [&](const char* key) {
            for (const json& l : labels)
                if (l["key"] == key) return l["on"];
            return json();
        };
        EXPECT_EQ(on("F7"), c.followZ);
        EXPECT_EQ(on("F8"), c.path3D);
        EXPECT_EQ(on("F0"), c.verticals);
        EXPECT_EQ(on("F2"), c.base);
    }
}

// A flat line from (0,0) to (960,0) (base and height 0), swept with Verticals and At Z-Base.
const char* const kPostDrawing = R"({"format":"qelvane-drawing","version":1,
 "settings":{"unitStyle":5,"angleStyle":1,"zBase":0,"zHeight":96},"layers":["Default"],
 "entities":[{"kind":"line","linpt1":[0,0,0],"linpt2":[960,0,0]}]})";

// A sweep with an enlargement of 2 must give the same polygons as one without it, once Verticals
// is on. Both ways to the sweep are tried: answering the warning, and accepting the confirmation
// dialog unchanged.
TEST(SessionEnlargement, IgnoredWithVerticalsAndBaseMeansFactorOne) {
    const std::string drawing = writeDrawing("post", kPostDrawing).string();
    // F0 switches the option, and the expect line stops the script if the label does not read
    // Verticals afterwards.
    const std::string zChoice = "key F9\nkey F0\nexpect label:F0 \"Verticals\"\nkey S0\n";
    const std::string enlarge = "key S3\nkey F2\ntype 2\nkey S0\n";
    // The reference sweep, made in its own home so that the enlargement set by the cases below
    // cannot reach it.
    const Session plain = runSession(drawing, std::string(kSquareProfile) + zChoice + "key F1\npoint 480,0\n",
                                     scratch("home-enl-plain"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    const struct {
        const char* name;
        std::string run;
    } cases[] = {
        {"warning accepted", "key F1\npoint 480,0\nanswer OK \"Enlargement setting will be ignored\"\n"},
        {"through the confirm dialog", "key F7 on\nkey F1\npoint 480,0\ndialog TfmConfirmParam\nend\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Session s = runSession(drawing, std::string(kSquareProfile) + zChoice + enlarge + c.run,
                                     scratch(std::string("home-enl-") + std::to_string(sessionCount)));
        ASSERT_EQ(s.status, 0) << s.err;
        expectSamePolygons(plain.polygons(), s.polygons());
        // The setting itself stays for later sweeps.
        EXPECT_NE(s.label("S3")["hint"].get<std::string>().find("(1 --> 2)"), std::string::npos);
    }
}

// The confirmation dialog is accepted without touching a field. A negative angle and a negative
// base must therefore pass through its text fields and back without losing their sign.
TEST(SessionConfirm, UntouchedNegativeValuesComeBackNegative) {
    const std::string drawing = writeDrawing("below", R"({"format":"qelvane-drawing","version":1,
 "settings":{"unitStyle":5,"angleStyle":1,"zBase":-96,"zHeight":96},"layers":["Default"],"entities":[]})")
                                    .string();
    const Session s = runSession(drawing,
                                 std::string(kSquareProfile) +
                                     "key S4\nkey S6\ntype -30\nkey S0\nkey F7 on\nkey F4\nkey F1\n"
                                     "point 0,0\npoint 960,0\nkey S0\ndialog TfmConfirmParam\nend\n",
                                 scratch("home-negative"));
    ASSERT_EQ(s.status, 0) << s.err;
    ASSERT_FALSE(s.polygons().empty());
    // The square (corners 64 from its centre, turned 30 degrees) stays below zero around Z -96.
    for (const Points& p : s.polygons())
        for (const auto& c : p) {
            EXPECT_LT(c[2], 0);
            // A corner is at most 64 times the root of 2, about 90.5, from the centre at -96. All
            // heights thus lie between about -186.5 and -5.5, and a lost sign would put the
            // section above zero.
            EXPECT_GT(c[2], -96 - 64 * std::sqrt(2.0) - 1e-6);
        }
    // The angle is typed as -30 degrees and stored in radians, so -pi/6, about -0.5236, is
    // expected.
    EXPECT_NEAR(s.attribute("vqQelStrtRot")["value"].get<double>(), -M_PI / 6, 1e-9);
    EXPECT_TRUE(s.attribute("vqQelTraceZ").is_null()) << "the trace kept the drawing's Z base";
}

// Both cases type the same radius and differ only in how the dialog is closed, so the value must
// be taken over by Enter in the field just as by the OK button.
TEST(SessionDialogs, TypedLengthReadsTheSameWithEnterAndWithOk) {
    const std::string drawing = writeDrawing("empty", kEmptyDrawing).string();
    const std::string head = "key F9\ndialog TFmPolyParam\n  click rbCircle\n  set dceCircRad 3.123456\n";
    const struct {
        const char* name;
        std::string close;
    } cases[] = {{"OK clicked", "  click btnOK\n"}, {"Enter", "  press dceCircRad Enter\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Session s = runSession(drawing, head + c.close + "end\nexpect title \"Qelvane Path\"\n",
                                     scratch("home-typed"));
        ASSERT_EQ(s.status, 0) << s.err;
        // 3.123456 inches at 32 units to the inch is 99.950592. The tolerance of 1e-9 is tight
        // enough to show a value rounded on its way through the field.
        EXPECT_NEAR(s.attribute("vqQelCircRad")["value"].get<double>(), 3.123456 * 32, 1e-9);
    }
}

// The confirmation stays on here, so picking the path opens a dialog. A thickness is entered there
// and the dialog is cancelled, which must leave neither a sweep nor the new thickness.
TEST(SessionDialogs, TerminalCancelPutsTheThicknessBack) {
    const std::string drawing = writeDrawing("profiles", kProfilesDrawing).string();
    // The pick 15,0 is in inches: 15 * 32 = 480, the middle of L1.
    const Session s = runSession(drawing, "", scratch("home-cancel"), "shell",
                                 "F9\nclick rbCircle\nset dceCircRad 1\nok\nF1\n15,0\n"
                                 "set dceThickness 0.5\ncancel\nfinish\n");
    ASSERT_EQ(s.status, 0) << s.err << s.out;
    ASSERT_FALSE(s.of("dialog").empty());
    EXPECT_EQ(s.of("dialog").back()["result"], "Cancel");
    EXPECT_TRUE(s.polygons().empty());
    EXPECT_EQ(s.label("S5")["on"], false) << "the previewed thickness stayed";
}

}  // namespace

namespace {

// The extent of the polygons along one axis.
double extent(const std::vector<Points>& polys, int axis) {
    double lo = 1e300, hi = -1e300;
    for (const Points& p : polys)
        for (const auto& c : p) {
            lo = std::min(lo, c[axis]);
            hi = std::max(hi, c[axis]);
        }
    return hi - lo;
}

// The same rectangle is swept plain and after a quarter turn made in the preview window. The turn
// shows as the width and the height changing places in the result.
TEST(SessionWindows, PreviewControlsFromAScript) {
    const std::string drawing = writeDrawing("profiles", kProfilesDrawing).string();
    const fs::path symbol = scratch("saved-rect.dsf");
    // A file left by an earlier run would make the exists() check below pass without anything
    // having been written.
    fs::remove(symbol);
    // A rectangle 4" wide and 2" high, swept along L1 (along x): its width lies across the path.
    const std::string head =
        "key F9\ndialog TFmPolyParam\n  click rbRectangle\n  set dceWidth 4\n  set dceHeight 2\nend\n"
        "key F7 off\n";
    const Session plain = runSession(drawing, head + "key F1\npoint 480,0\n", scratch("home-window"));
    const Session turned = runSession(drawing,
                                      head + "window TFmProfile\n  click cbRotate90\n  click btnSaveSymbol\nend\n"
                                             "choose " + symbol.string() + "\nkey F1\npoint 480,0\n",
                                      scratch("home-window"));
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(turned.status, 0) << turned.err;
    // Save as Symbol first adds the rectangle it writes to the drawing; then the sweep.
    std::vector<Points> swept = turned.polygons();
    // The one extra polygon is the rectangle added for the symbol. Asserting the count first also
    // makes sure that there is an element to erase.
    ASSERT_EQ(swept.size(), plain.polygons().size() + 1);
    swept.erase(swept.begin());
    // The path runs along x, so y shows the width across it and z the height. Turned, the 4 inch
    // width must appear in z and the 2 inch height in y.
    EXPECT_NEAR(extent(plain.polygons(), 1), extent(swept, 2), 1e-6);
    EXPECT_NEAR(extent(plain.polygons(), 2), extent(swept, 1), 1e-6);
    // Were the two extents equal, the swap above would hold even without a turn.
    EXPECT_NE(extent(plain.polygons(), 1), extent(plain.polygons(), 2));
    EXPECT_TRUE(fs::exists(symbol));
    // A window that is not on the screen fails the line.
    const Session missing = runSession(drawing, "window TfmEnlargeProfile\n  click btnReverse\nend\n",
                                       scratch("home-window"));
    // Status 1 is the one for a failing script line, and the message names both the line and the
    // window.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("line 1: no window TfmEnlargeProfile"), std::string::npos) << missing.err;
}

TEST(SessionDialogs, PressTakesKeyNames) {
    const std::string drawing = writeDrawing("empty", kEmptyDrawing).string();
    // The End and F1 presses must leave the dialog open, because the press on btnOK after them
    // still has to find it and close it.
    const Session s = runSession(drawing,
                                 "key F9\ndialog TFmPolyParam\n  click rbPolygon\n  set dcePlyRadius 2\n"
                                 "  press seNumSides Up\n  press rgPortion Down\n  press dcePlyRadius End\n"
                                 "  press dcePlyRadius F1\n  press btnOK Enter\nend\nexpect title \"Qelvane Path\"\n",
                                 scratch("home-keys"));
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.attribute("vqQelPlyNSid")["value"], 9);   // 8 and one step up
    EXPECT_EQ(s.attribute("vqQelPortion")["value"], 1);   // Complete, one down: Top Half
}

// runSession takes the display variables away, so the manual cannot be launched. The request must
// then appear twice, as an "open" event and as a printed line, both with the same path.
TEST(SessionHelp, ViewHelpWithoutADisplayPrintsAndRecordsTheManual) {
    const Session s = runSession("", "", scratch("home-help"), "shell", "S9\nclick btnHelp\nclick Button1\nfinish\n");
    ASSERT_EQ(s.status, 0) << s.err;
    const auto opened = s.of("open");
    // Exactly one event is required before the element at index 0 is read.
    ASSERT_EQ(opened.size(), 1u) << s.out;
    const std::string path = opened[0]["path"];
    EXPECT_NE(path.find("QelvaneMacro.pdf"), std::string::npos);
    EXPECT_NE(s.out.find("no display to show it on; the document is " + path), std::string::npos) << s.out;
}

TEST(SessionHelp, DocumentOpenerLaunchesOnlyWithADisplay) {
    for (const bool display : {true, false}) {
        std::ostringstream out;
        std::vector<std::string> launched;
        {
            app::DocumentOpener opener(out, [&](const std::string& p) { return launched.push_back(p), true; }, display);
            // The call does not mention the opener, so this also shows that constructing one is
            // enough to receive requests, for as long as it is in scope.
            platform::ShellOpen("/tmp/manual.pdf");
        }
        EXPECT_EQ(launched.size(), display ? 1u : 0u);
        // The path is printed in both cases; the display decides only whether the launcher is
        // called.
        EXPECT_NE(out.str().find("/tmp/manual.pdf"), std::string::npos);
    }
}

TEST(SessionTerminal, FunctionKeySequencesHelpCountsAndErrors) {
    const std::string drawing = writeDrawing("profiles", kProfilesDrawing).string();
    // The terminal's F9 (ESC [ 20 ~) opens Circle/Plygn, its F7 (ESC [ 18 ~) switches the
    // confirmation off; a pick far from everything, a good one, then Shift+F2 (ESC [ 1 ; 2 Q).
    const Session s = runSession(drawing, "", scratch("home-terminal"), "shell",
                                 "help\n\x1b[20~\nclick rbCircle\nset dceCircRad 1\nok\nwindows\n"
                                 "window TFmProfile click cbVertFlip\nwindow TFmProfile\n\x1b[18~\nF1\n"
                                 "500,500\n15,0\n\x1b[1;2Q\nfinish\n");
    ASSERT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("a plain number means inches"), std::string::npos) << s.out;
    // The preview beside the menu is listed and its mirror box is checked from the terminal.
    EXPECT_NE(s.out.find("  TFmProfile \"Section Profile\""), std::string::npos) << s.out;
    // The [x] comes from listing the window after the click, so it shows the new state and not the
    // one before.
    EXPECT_NE(s.out.find("cbVertFlip (check box) [x] Vertical Mirror"), std::string::npos) << s.out;
    const auto menus = s.of("menu");
    ASSERT_GE(menus.size(), 5u);
    // Counting from the end makes the result independent of how many menus came before. The fourth
    // from last follows the far pick, the third the good one, and the second the Shift+F2.
    const json &miss = menus[menus.size() - 4], &pick = menus[menus.size() - 3], &shifted = menus[menus.size() - 2];
    EXPECT_EQ(miss["title"], "Qelvane Path");
    EXPECT_EQ(miss["error"], "The point entered is too far from an entity");
    EXPECT_EQ(pick["error"], "") << "the miss hangs on after the good pick";
    // The key is checked before its state, so a change in the label order shows up as that and not
    // as a wrong switch.
    EXPECT_EQ(shifted["labels"][11]["key"], "S2");
    EXPECT_EQ(shifted["labels"][11]["on"], true);
    const size_t made = s.of("add").size();
    ASSERT_GT(made, 0u);
    // The number the program prints must agree with the number of "add" events in its own
    // transcript.
    EXPECT_NE(s.out.find("made " + std::to_string(made) + " entities"), std::string::npos) << s.out;
}

}  // namespace

namespace {

// A settings file with a place for the dialog is laid down before the session. The dialog is then
// opened and closed untouched in place, and the file must still hold the same values.
TEST(SessionDialogs, ParametersDialogOpensWhereItWasLeft) {
    const fs::path home = scratch("home-place");
    // The folders must exist before the file can be written into them, and the file must be there
    // before the program starts.
    fs::create_directories(home / "support" / "quillmoor");
    const fs::path shared = home / "support" / "quillmoor" / "quillmoor.ini";
    std::string why;
    ASSERT_TRUE(app::writeFileAtomic(shared.string(),
                                     "[Qelvane]\nFmPolyParam-left=40\nFmPolyParam-width=360\n"
                                     "FmPolyParam-top=50\nFmPolyParam-height=480\n",
                                     why));
    const Session s = runSession(writeDrawing("empty", kEmptyDrawing).string(),
                                 "key F9\ndialog TFmPolyParam\n  click rbCircle\n  set dceCircRad 1\nend\n", home);
    ASSERT_EQ(s.status, 0) << s.err;
    // The dialog stores its place as it closes: it opened, and stayed, where it was left.
    std::string text;
    ASSERT_TRUE(app::readWholeFile(shared.string(), text, why));
    for (const char* kept : {"FmPolyParam-left=40", "FmPolyParam-top=50", "FmPolyParam-width=360"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept << "\n" << text;
}

}  // namespace

// Undo, redo and save in whole sessions: the saved files read back show the drawing as each
// step left it.
namespace {

// An unreadable file gives null, whose size is 0, so the size checks in the tests fail instead of
// the parse.
json entitiesOf(const fs::path& file) {
    std::string text, why;
    if (!app::readWholeFile(file.string(), text, why)) return json();
    return json::parse(text, nullptr, false)["entities"];
}

// A drawing without the key also gives null, because the lookup on the temporary value adds an
// empty entry.
json attributesOf(const fs::path& file) {
    std::string text, why;
    if (!app::readWholeFile(file.string(), text, why)) return json();
    return json::parse(text, nullptr, false)["attributes"];
}

// The events between two of the given kind: the adds of each sweep, split by saves.
std::vector<std::string> kindsOf(const std::vector<json>& events, const std::set<std::string>& wanted) {
    // Only the names of the wanted kinds are kept, in transcript order, so a whole run of steps
    // can be compared with one list.
    std::vector<std::string> out;
    for (const json& e : events)
        if (wanted.count(e["t"].get<std::string>())) out.push_back(e["t"]);
    return out;
}

// Four saves catch the drawing at different points: one.json after the first sweep, two.json after
// the second was undone, three.json after it was redone, and four.json with both undone. A last
// redo brings back the first sweep for the --save file.
TEST(SessionUndo, ScriptUndoRedoAndSaveShowEachStepInTheSavedFiles) {
    const fs::path dir = scratch("undo-script");
    // The script's saves go into this folder, so it has to exist before the session starts.
    fs::create_directories(dir);
    const std::string drawing = writeDrawing("profiles-undo", kProfilesDrawing).string();
    // Saves are named relative to the script's folder, which is the scratch folder.
    const Session s = runSession(drawing,
                                 std::string(kTakeA) +
                                     "key F7 off\nkey F1\npoint 480,0\nsave undo-script/one.json\n"
                                     "key F1\npoint 480,3000\nundo\nsave undo-script/two.json\n"
                                     "redo\nsave undo-script/three.json\nundo\nundo\nsave undo-script/four.json\n"
                                     "redo\nexpect title \"Qelvane Path\"\n",
                                 scratch("home-undo"));
    ASSERT_EQ(s.status, 0) << s.err;
    const json original = entitiesOf(drawing), one = entitiesOf(dir / "one.json"), two = entitiesOf(dir / "two.json"),
               three = entitiesOf(dir / "three.json"), four = entitiesOf(dir / "four.json");
    ASSERT_EQ(original.size(), 4u);
    ASSERT_GT(one.size(), original.size());
    EXPECT_EQ(two, one) << "undo takes back the second sweep, exactly";
    // The comparison is with the first four entities of one.json and not with the hand-written
    // drawing, so both sides were written by the program. The size check above makes sure there
    // are four to take.
    EXPECT_EQ(four, json(std::vector<json>(one.begin(), one.begin() + 4))) << "two undos take back both sweeps";
    ASSERT_GT(three.size(), one.size());
    // The redone sweep is the second sweep as the transcript saw it being made.
    std::vector<Points> second;
    size_t saves = 0;
    for (const json& e : s.events) {
        if (e["t"] == "save") ++saves;
        // Between the first and the second save only the second sweep was made, so adds seen while
        // the counter is 1 belong to it.
        if (e["t"] == "add" && saves == 1) second.push_back(e["points"].get<Points>());
    }
    std::vector<Points> redone;
    // The redone entities follow those of one.json, so the second sweep is the tail of three.json
    // from that size on.
    for (size_t i = one.size(); i < three.size(); ++i) redone.push_back(three[i]["plypnt"].get<Points>());
    expectSamePolygons(second, redone);
    EXPECT_EQ(std::vector<json>(three.begin(), three.begin() + static_cast<long>(one.size())), std::vector<json>(one));
    // The settings the macro keeps in the drawing stay as the session left them.
    EXPECT_EQ(attributesOf(dir / "four.json"), attributesOf(dir / "three.json"));
    // Each undo, redo and save is an event; an undo says how many entities it took back.
    EXPECT_EQ(kindsOf(s.events, {"undo", "redo", "save"}),
              (std::vector<std::string>{"save", "undo", "save", "redo", "save", "undo", "undo", "save", "redo"}));
    // A sweep only adds entities, so undoing it has nothing to put back.
    for (const json& e : s.of("undo")) EXPECT_EQ(e["restored"], 0);
    // The first undo comes right after the second sweep and must take back exactly as many
    // entities as that sweep added.
    EXPECT_EQ(s.of("undo")[0]["removed"], second.size());
    // The script named the file relative to its own folder; the event carries the full path.
    EXPECT_EQ(s.of("save")[0]["path"], (dir / "one.json").string());
    // The last redo brought the first sweep back: --save writes it (with the mark of the entity
    // profile, which the macro saves at its finish).
    json final = s.saved["entities"];
    // The marks are removed before the comparison because one.json was saved in mid-session,
    // before the macro had written them.
    for (json& e : final) e.erase("attributes");
    EXPECT_EQ(final, one);

    // The home folder has been used by a session with sweeps, yet there is nothing to undo: the
    // history does not pass from one session to the next.
    const Session nothing = runSession(drawing, "undo\n", scratch("home-undo"));
    EXPECT_EQ(nothing.status, 1);
    EXPECT_NE(nothing.err.find("line 1: nothing to undo"), std::string::npos) << nothing.err;
    const Session noFile = runSession(drawing, "save\n", scratch("home-undo"));
    EXPECT_EQ(noFile.status, 1);
    EXPECT_NE(noFile.err.find("line 1: expected `save FILE`"), std::string::npos) << noFile.err;
}

TEST(SessionUndo, TerminalUndoRedoAndSaveToTheOpenedFile) {
    // The plain `save` writes over the opened file, so this test has a drawing name of its own.
    const fs::path drawing = writeDrawing("profiles-shell-undo", kProfilesDrawing);
    // Read before the session, since the file on disk is changed by it.
    const json original = entitiesOf(drawing);
    // At 32 units to the inch, -33.25,-1 is the corner (-1064, -32) of profile A, 15,0 is on L1
    // and 15,93.75 is (480, 3000) on L2. The second undo and the second redo are typed on purpose
    // with nothing left to act on.
    const Session s = runSession(drawing.string(), "", scratch("home-undo-shell"), "shell",
                                 // Decimal inches: profile A at (-1000, 0) is -31.25,0.
                                 "F1\n-31.25,0\n-33.25,-1\nF7\nF1\n15,0\nundo\nundo\nredo\nredo\nsave\n"
                                 "F1\n15,93.75\nundo\nquit\n");
    ASSERT_EQ(s.status, 0) << s.err;
    // Both sweeps appear as "add" events and are equally large, so half of the adds is one sweep.
    // A redo must not be recorded as new adds, or this number would not match the printed one.
    const size_t made = s.of("add").size() / 2;  // two sweeps of the same profile and length
    ASSERT_GT(made, 0u);
    EXPECT_NE(s.out.find("undone: " + std::to_string(made) + " entities removed, 0 entities put back"),
              std::string::npos) << s.out;
    EXPECT_NE(s.out.find("? nothing to undo"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("? nothing to redo"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("saved " + drawing.string()), std::string::npos) << s.out;
    // `save` wrote the drawing back to the file it came from, with the first sweep.
    const json saved = entitiesOf(drawing);
    EXPECT_EQ(saved.size(), original.size() + made);
    // Only the kind and the geometry are compared. A key that an entity does not have, such as
    // linpt1 on a polygon, gives null on both sides and so counts as equal.
    for (size_t i = 0; i < original.size(); ++i)
        for (const char* key : {"kind", "plypnt", "linpt1", "linpt2"})
            EXPECT_EQ(saved[i].value(key, json()), original[i].value(key, json())) << "entity " << i << " " << key;
    // The second sweep was undone before the end: --save has the same entities (and the mark of
    // the entity profile that the macro saves at its finish).
    json final = s.saved["entities"];
    for (json& e : final) e.erase("attributes");
    // The sweep along L2 came after the save and was undone again, so the end of the session must
    // equal the saved file.
    EXPECT_EQ(final, saved);
    // Three undos and two redos were typed but only two and one are recorded: a step that finds
    // nothing to do leaves no event.
    EXPECT_EQ(kindsOf(s.events, {"undo", "redo", "save"}),
              (std::vector<std::string>{"undo", "redo", "save", "undo"}));
}

}  // namespace
