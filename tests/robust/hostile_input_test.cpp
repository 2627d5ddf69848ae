// Hostile and broken input through the program and its writers: special output targets,
// files in foreign codepages, counts and numbers meant to exhaust memory, homes spelled
// several ways, and failures that must not be reported as success. Every input is a small
// file made here; each case checks the exit status, the message, and that nothing was lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/formats/drawing_file.h"
#include "app/formats/dxf_import.h"
#include "app/formats/file_io.h"
#include "app/session/macro_session.h"
#include "app/session/script_runner.h"
#include "app/session/transcript.h"
#include "host/dcal.h"
#include "host/host.h"
#include "host/input_answer.h"
#include "platform/operator.h"

namespace fs = std::filesystem;

// Heap held through operator new, and its peak: what loading a drawing costs is measured by it.
namespace {
std::atomic<size_t> heldBytes{0}, peakBytes{0};
}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    const size_t now = heldBytes += malloc_usable_size(p);
    size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {}
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    heldBytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

class Scratch {
public:
    Scratch() : dir_(fs::temp_directory_path() / ("qelvane_hostile_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~Scratch() {
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_, ec);
    }
    fs::path operator/(const std::string& name) const { return dir_ / name; }
    const fs::path& dir() const { return dir_; }
    std::string write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }

private:
    fs::path dir_;
};

std::string slurp(const fs::path& p) {
    std::string text, error;
    app::readWholeFile(p.string(), text, error);
    return text;
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The program with args, run in folder cwd; stdin from /dev/null unless input is given.
Outcome program(const fs::path& cwd, const std::string& args, const std::string& input = "") {
    const fs::path out = cwd / ".stdout", err = cwd / ".stderr", in = cwd / ".stdin";
    std::ofstream(in) << input;
    const std::string cmd = "cd '" + cwd.string() + "' && " + QELVANE_PROGRAM + " " + args + " <" + in.string() +
                            " >" + out.string() + " 2>" + err.string();
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

const std::string kEmptyDrawing = R"({"format":"qelvane-drawing","version":1})";

// A DXF file: header variables, then entities.
std::string dxf(const std::string& header, const std::string& entities) {
    return "0\nSECTION\n2\nHEADER\n" + header + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}
std::string dxfLineOn(const std::string& layer, double x = 0) {
    return "0\nLINE\n8\n" + layer + "\n10\n" + std::to_string(x) + "\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n";
}

}  // namespace

// ---- Outputs onto special targets.

TEST(HostileOutputs, SpecialTargetsAreWrittenHonestlyOrRefused) {
    Scratch s;
    const std::string bytes = "{\"t\":\"end\"}\n";
    std::string error;

    // A regular file keeps its mode; no temporary file is left beside it.
    const std::string plain = s.write("plain.json", "old");
    ::chmod(plain.c_str(), 0640);
    ASSERT_TRUE(app::writeFileAtomic(plain, bytes, error)) << error;
    EXPECT_EQ(slurp(plain), bytes);
    EXPECT_EQ(fs::status(plain).permissions() & fs::perms::all, fs::perms(0640));

    // A symbolic link stays a link; its target gets the bytes.
    const std::string target = s.write("target.json", "old");
    fs::create_symlink("target.json", s / "link.json");
    ASSERT_TRUE(app::writeFileAtomic((s / "link.json").string(), bytes, error)) << error;
    EXPECT_TRUE(fs::is_symlink(s / "link.json"));
    EXPECT_EQ(slurp(target), bytes);

    // A read-only file is refused, even for the superuser, and stays as it was.
    const std::string locked = s.write("locked.json", "keep");
    ::chmod(locked.c_str(), 0444);
    EXPECT_FALSE(app::writeFileAtomic(locked, bytes, error));
    EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    EXPECT_EQ(slurp(locked), "keep");
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all, fs::perms(0444));

    // A folder is refused.
    fs::create_directories(s / "folder.json");
    EXPECT_FALSE(app::writeFileAtomic((s / "folder.json").string(), bytes, error));
    EXPECT_EQ(error, "is a folder");

    // A FIFO nobody reads is an error at once, not a hang, and stays a FIFO.
    ASSERT_EQ(::mkfifo((s / "nobody").c_str(), 0600), 0);
    EXPECT_FALSE(app::writeFileAtomic((s / "nobody").string(), bytes, error));
    EXPECT_NE(error.find("FIFO"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_fifo(s / "nobody"));

    for (const fs::path& p : fs::directory_iterator(s.dir()))
        EXPECT_EQ(p.filename().string().find(".tmp"), std::string::npos) << p;
}

TEST(HostileOutputs, DevicesAndFifosAreWrittenInto) {
    Scratch s;
    const std::string bytes(100000, 'x');  // more than a pipe holds at once
    // A device of our own (the null device) where the system allows it, else the real one.
    std::string device = (s / "null").string();
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) device = "/dev/null";
    ASSERT_EQ(::mkfifo((s / "fifo").c_str(), 0600), 0);
    // Both writers: the one that writes bytes, and the one for libraries that write a file.
    for (const bool library : {false, true}) {
        SCOPED_TRACE(library ? "through a temporary file" : "bytes");
        for (const std::string& path : {device, (s / "fifo").string()}) {
            std::string received;
            std::thread reader;
            if (path != device)
                reader = std::thread([&] {
                    std::ifstream in(path, std::ios::binary);
                    received.assign(std::istreambuf_iterator<char>(in), {});
                });
            else received = bytes;
            std::string error;
            bool ok = false;
            if (library) {
                const std::string temp = app::tempPathFor(path);
                EXPECT_NE(fs::path(temp).parent_path(), fs::path(path).parent_path()) << temp;
                std::ofstream(temp, std::ios::binary) << bytes;
                ok = app::commitTempFile(temp, path, true, error);
                EXPECT_FALSE(fs::exists(temp));
            } else {
                // A FIFO's writer waits for its reader; give the reader the moment it needs.
                for (int tries = 0; tries < 500 && !(ok = app::writeFileAtomic(path, bytes, error)) &&
                                    error.find("FIFO") != std::string::npos;
                     ++tries)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (library && path != device && !ok) {
                for (int tries = 0; tries < 500 && !ok; ++tries) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    const std::string temp = app::tempPathFor(path);
                    std::ofstream(temp, std::ios::binary) << bytes;
                    ok = app::commitTempFile(temp, path, true, error);
                }
            }
            if (reader.joinable()) reader.join();
            EXPECT_TRUE(ok) << path << ": " << error;
            EXPECT_EQ(received.size(), bytes.size()) << path;
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_TRUE(path == device ? S_ISCHR(st.st_mode) : S_ISFIFO(st.st_mode)) << path;
        }
    }
}

TEST(HostileOutputs, TemporaryFilesOfKilledRunsAreRemovedAndNamed) {
    Scratch s;
    const std::string out = (s / "out.json").string();
    // 2147483646 is no process; our own temporary file belongs to a writer that still runs.
    const std::string stale = s.write(".out.json.tmp2147483646", "half");
    const std::string ours = s.write(".out.json.tmp" + std::to_string(::getpid()), "busy");
    const std::string other = s.write(".other.json.tmp2147483646", "not ours");
    const auto removed = app::removeStaleTempFiles(out);
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], stale);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(other));

    // The program names what it removed when it starts.
    s.write(".saved.json.tmp2147483646", "half");
    const Outcome r = program(s.dir(), "run --home home --save saved.json");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(".saved.json.tmp2147483646, left by an interrupted run"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(s / ".saved.json.tmp2147483646"));
}

TEST(HostileOutputs, OneFailedOutputDoesNotStopTheOthers) {
    Scratch s;
    s.write("locked.json", "keep");
    ::chmod((s / "locked.json").c_str(), 0444);
    fs::create_directories(s / "snaps.png");
    // The transcript is refused; the save after it is still written; the status says so.
    const Outcome r = program(s.dir(), "run --home home --transcript locked.json --save saved.json");
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find("locked.json: is read-only"), std::string::npos) << r.err;
    EXPECT_EQ(slurp(s / "locked.json"), "keep");
    EXPECT_TRUE(fs::exists(s / "saved.json")) << r.err;

    // Dialog pictures asked into a file are refused before anything runs.
    s.write("snapshots", "a file");
    const Outcome snap = program(s.dir(), "run --home home --snapshots snapshots");
    EXPECT_EQ(snap.status, 2) << snap.err;
    EXPECT_NE(snap.err.find("--snapshots snapshots: not a folder"), std::string::npos) << snap.err;
    EXPECT_EQ(slurp(s / "snapshots"), "a file");
}

// ---- Text in the codepage a DXF file declares.

TEST(HostileDxf, TextIsReadInItsCodepageAndSavedAsUtf8) {
    Scratch s;
    const struct {
        const char* name;
        std::string header;
        std::string layer;     // as the file holds it
        std::string expected;  // in the saved drawing (UTF-8)
    } cases[] = {
        {"r12-default.dxf", "9\n$ACADVER\n1\nAC1009\n", "Mauer\xE4", "Mauer\xC3\xA4"},
        {"declared-1252.dxf", "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "\x80uro", "\xE2\x82\xACuro"},
        {"declared-1251.dxf", "9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1251\n", "\xD1\xF2\xE5\xED\xE0",
         "\xD0\xA1\xD1\x82\xD0\xB5\xD0\xBD\xD0\xB0"},
        {"r2007-utf8.dxf", "9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "Mauer\xC3\xA4", "Mauer\xC3\xA4"},
        {"r2007-broken.dxf", "9\n$ACADVER\n1\nAC1021\n", "bad\xFF", "bad\xEF\xBF\xBD"},
        {"escaped.dxf", "", "Ma\\U+00DFstab", "Ma\xC3\x9F" "stab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.write(c.name, dxf(c.header, dxfLineOn(c.layer)));
        const Outcome r = program(s.dir(), std::string("run ") + c.name + " --home home --save out.json");
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string saved = slurp(s / "out.json");
        const auto doc = nlohmann::json::parse(saved);  // strict UTF-8: throws on anything else
        bool found = false;
        for (const auto& l : doc["layers"]) found = found || l == c.expected;
        EXPECT_TRUE(found) << doc["layers"].dump();
        EXPECT_EQ(doc["entities"].size(), 1u);
        // Saved as DXF the name goes back to the file's codepage (or an escape where it has none).
        const Outcome back = program(s.dir(), "run out.json --home home --save back.dxf");
        ASSERT_EQ(back.status, 0) << back.err;
        const std::string text = slurp(s / "back.dxf");
        EXPECT_NE(text.find("$DWGCODEPAGE\n  3\nANSI_1252"), std::string::npos);
        const Outcome again = program(s.dir(), "run back.dxf --home home --save again.json");
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_NE(slurp(s / "again.json").find("\"" + c.expected + "\""), std::string::npos);
    }
}

// ---- Inputs meant to crash, exhaust memory or hang.

TEST(HostileDxf, CountsAndNestingThatCannotFitAreRefused) {
    Scratch s;
    auto lwpolyline = [](const std::string& count) {
        return "0\nLWPOLYLINE\n8\n0\n90\n" + count + "\n70\n0\n10\n0\n20\n0\n10\n1\n20\n1\n";
    };
    // A block of lines placed 100 x 100 times inside a block placed 100 x 100 times, and so on.
    std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n10\n0\n20\n0\n30\n0\n" + dxfLineOn("0") + "0\nENDBLK\n";
    for (int k = 1; k <= 3; ++k)
        blocks += "0\nBLOCK\n2\nB" + std::to_string(k) + "\n10\n0\n20\n0\n30\n0\n0\nINSERT\n2\nB" +
                  std::to_string(k - 1) + "\n10\n0\n20\n0\n30\n0\n70\n100\n71\n100\n44\n1\n45\n1\n0\nENDBLK\n";
    blocks += "0\nENDSEC\n";
    const std::string nested = blocks + "0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nB3\n10\n0\n20\n0\n30\n0\n0\nENDSEC\n0\nEOF\n";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"vertices.dxf", dxf("", lwpolyline("2000000000")), "a count of 2000000000 items, more than the whole file holds"},
        {"negative.dxf", dxf("", lwpolyline("-5")), "gives a negative count"},
        {"knots.dxf", dxf("", "0\nSPLINE\n8\n0\n71\n3\n72\n1000000000\n73\n4\n"), "a count of 1000000000 items"},
        {"control.dxf", dxf("", "0\nSPLINE\n8\n0\n71\n3\n72\n0\n73\n999999999\n"), "a count of 999999999 items"},
        {"leader.dxf", dxf("", "0\nLEADER\n8\n0\n76\n500000000\n"), "a count of 500000000 items"},
        {"nested.dxf", nested, "block references would make more than 1000000 entities"},
        {"ellipse.dxf", dxf("", "0\nELLIPSE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n10\n21\n0\n31\n0\n40\n1e15\n41\n0\n42\n6.28\n"),
         "ellipse: a number beyond 1e15 drawing units once scaled"},
        {"metres.dxf", dxf("9\n$INSUNITS\n70\n6\n", dxfLineOn("0", 1e14)), "beyond 1e15 drawing units once scaled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.write(c.name, c.text);
        const Outcome r = program(s.dir(), std::string("run ") + c.name + " --home home --save out.json");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.name), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(s / "out.json"));
    }
}

TEST(HostileDxf, PolyfaceIndexOfTheSmallestIntegerIsSkipped) {
    Scratch s;
    std::string mesh = "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n71\n3\n72\n1\n10\n0\n20\n0\n30\n0\n";
    for (const char* v : {"0\n20\n0", "10\n20\n0", "0\n20\n10"})
        mesh += "0\nVERTEX\n8\n0\n70\n192\n10\n" + std::string(v) + "\n30\n0\n";
    mesh += "0\nVERTEX\n8\n0\n70\n128\n10\n0\n20\n0\n30\n0\n71\n1\n72\n2\n73\n3\n74\n-2147483648\n";
    mesh += "0\nVERTEX\n8\n0\n70\n128\n10\n0\n20\n0\n30\n0\n71\n-2147483648\n72\n99999999999\n73\n1\n";
    mesh += "0\nSEQEND\n";
    s.write("mesh.dxf", dxf("", mesh));
    const Outcome r = program(s.dir(), "run mesh.dxf --home home --save out.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = nlohmann::json::parse(slurp(s / "out.json"));
    // The sound face is kept with its three corners; the broken one has too few to be a face.
    ASSERT_EQ(doc["entities"].size(), 1u);
    EXPECT_EQ(doc["entities"][0]["plypnt"].size(), 3u);
}

// ---- One limit for every number taken in; nothing saved that does not load again.

TEST(HostileNumbers, ValuesBeyondTheLimitAreRefusedWhereTheyEnter) {
    Scratch s;
    s.write("zbase.json", R"({"format":"qelvane-drawing","version":1,"settings":{"zBase":1e300}})");
    s.write("angle.script", "key S6\ntype 1000000000000000000000\n");
    s.write("count.script", "expect entities 99999999999999999999999\n");
    const struct {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"run zbase.json", 3, "settings: key \"zBase\": expected a finite number of at most 1e15"},
        {"run --script angle.script", 1, "line 2: out of range: \"1000000000000000000000\""},
        {"run --script count.script", 1, "line 1: expected `expect entities N`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = program(s.dir(), std::string(c.args) + " --home home --save out.json");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(s / "out.json"));
    }
}

TEST(HostileNumbers, TypedValuesAndPointsBeyondTheLimitAreRefused) {
    host::Host h;
    host::setCurrent(&h);
    inputRec in{};
    double target = 7;
    const struct {
        host::RequestKind kind;
        const char* text;  // empty: the point (1e16, 0)
    } cases[] = {{host::RequestKind::Real, "1e300"},     // the enlargement factor
                 {host::RequestKind::Real, "-1e16"},
                 {host::RequestKind::Distance, "1000000000000000000000"},
                 {host::RequestKind::Angle, "1000000000000000000000"},
                 {host::RequestKind::Point, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        h.request() = host::Request{};
        h.request().kind = c.kind;
        h.request().input = &in;
        h.request().realTarget = &target;
        std::string error;
        const bool ok = *c.text ? host::answerText(h, c.text, error) : host::answerPoint(h, point{1e16, 0, 0}, error);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
        EXPECT_EQ(target, 7);
        EXPECT_EQ(h.request().kind, c.kind);  // still waiting for a sound answer
    }
    host::setCurrent(nullptr);
}

TEST(HostileNumbers, DivisionCountsOfADrawingAreKeptInRangeWithANote) {
    Scratch s;
    s.write("divs.json", R"({"format":"qelvane-drawing","version":1,"settings":{"circleDivs":100000000,"threeDDivs":-5}})");
    const Outcome r = program(s.dir(), "run divs.json --home home --save out.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("key \"circleDivs\": 100000000 changed to 128 (the largest)"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("key \"threeDDivs\": -5 changed to 3 (the smallest)"), std::string::npos) << r.err;
    const auto doc = nlohmann::json::parse(slurp(s / "out.json"));
    EXPECT_EQ(doc["settings"]["circleDivs"], 128);
    EXPECT_EQ(doc["settings"]["threeDDivs"], 3);
}

// ---- The home folder.

TEST(HostileHome, OneFolderByAnySpellingAndNoneTooLong) {
    Scratch s;
    fs::create_directories(s / "work");
    // The same home three ways: no question about a moved macro folder, settings kept.
    for (const std::string& home : {std::string("h"), std::string("./h/"), (s / "work" / "h").string()}) {
        SCOPED_TRACE(home);
        const Outcome r = program(s / "work", "run --home " + home);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("message box"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(s / "work" / "h" / "macros" / "Qelvane.ini"));
    }
    const std::string tooLong = (s / std::string(240, 'x')).string();
    const Outcome r = program(s.dir(), "run --home " + tooLong);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--home: the home folder"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tooLong));

    host::Host h;
    EXPECT_TRUE(h.setHome("rel/../h/"));
    EXPECT_EQ(h.home(), (fs::current_path() / "h").string());
    std::string error;
    EXPECT_FALSE(h.setHome(std::string(300, 'y'), &error));
    EXPECT_EQ(h.home(), (fs::current_path() / "h").string());
    EXPECT_NE(error.find("at most 223"), std::string::npos) << error;
}

// ---- Runs that end with nothing made say why.

TEST(HostileRuns, APickThatMissesShowsTheMacrosErrorLine) {
    Scratch s;
    s.write("miss.script", "key F1\npoint 5000,5000\n");
    const Outcome r = program(s.dir(), "run --script miss.script --home home");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("nothing was made; the macro's error line: \""), std::string::npos) << r.err;
}

// ---- A failure inside the macro reaches the host.

namespace {
// A macro that fails in its first call, as Main does when the dispatcher throws.
int32_t failingMain(int32_t, int32_t action, void*, int32_t) {
    if (action == 3) SetLocalSize(64);
    else host_macro_failed("Qelvane failed in state 2 (action 0): out of memory");
    return 0;
}
// A macro that asks for a point, then adds a polygon of the point given, scaled by 1e300.
int32_t overflowingMain(int32_t, int32_t action, void* state, int32_t) {
    static inputRec in;
    if (action == 3) return SetLocalSize(64), 0;
    int32_t result = 0;
    if (action == 0) return getpoint(in, result), result;
    if (action != 2) return 0;
    entity e{};
    ent_init(e, entPly);
    e.polygon.plynpnt = 3;
    for (int i = 1; i <= 3; ++i) e.polygon.plypnt[i] = point{i * 1e300, 0, 0};
    ent_add(e);
    (void)state;
    return 0;
}
}  // namespace

TEST(HostileRuns, AMacroFailureFailsTheRun) {
    const struct {
        app::MainFunction main;
        const char* script;
        const char* message;
    } cases[] = {
        {failingMain, "", "Qelvane failed in state 2 (action 0): out of memory"},
        {overflowingMain, "point 1,2\n", "line 1: the macro made an entity of kind 14 with a number that is not finite"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        host::Host h;
        platform::ScriptedOperator op;
        platform::setOperator(&op);
        std::vector<app::ScriptLine> script;
        std::string error;
        ASSERT_TRUE(app::parseScript(c.script, script, error)) << error;
        app::RunOutcome outcome;
        std::string transcript;
        {
            app::Transcript t(h);
            app::MacroSession session(h, c.main);
            outcome = app::runScript(session, script, op, &t);
            transcript = t.text();
        }
        platform::setOperator(nullptr);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.message.find(c.message), std::string::npos) << outcome.message;
        EXPECT_NE(transcript.find("\"t\":\"failure\""), std::string::npos) << transcript;
        EXPECT_EQ(h.drawing().count(), 0u);  // nothing non-finite entered the drawing
    }
}

// ---- Groups: an entity given no group number stands alone.

TEST(HostileGroups, EntitiesWithoutAGroupNumberAreInNoGroup) {
    host::Host h;
    host::setCurrent(&h);
    const auto doc = nlohmann::json::parse(R"({"format":"qelvane-drawing","version":1,"entities":[
        {"kind":"line","linpt1":[0,0],"linpt2":[10,0]},
        {"kind":"line","linpt1":[0,5],"linpt2":[10,5]},
        {"kind":"line","group":7,"linpt1":[0,9],"linpt2":[10,9]},
        {"kind":"line","group":7,"linpt1":[0,12],"linpt2":[10,12]}]})");
    std::string error;
    ASSERT_TRUE(app::drawingFromJson(doc, h, error)) << error;
    const auto addrs = h.drawing().addresses();
    ASSERT_EQ(addrs.size(), 4u);
    const size_t expected[] = {1, 1, 2, 2};  // members a group pick of each entity takes
    for (size_t i = 0; i < addrs.size(); ++i) {
        entity e{};
        ASSERT_TRUE(ent_get(e, addrs[i]));
        mode_type mode;
        mode_init(mode);
        mode_group(mode, e);
        size_t n = 0;
        lgl_addr at{};
        for (bool more = ent_first(mode, at); more; more = ent_next(mode, at)) {
            ++n;
            if (expected[i] == 1) {
                EXPECT_EQ(at.ofs, addrs[i].ofs);
            }
        }
        EXPECT_EQ(n, expected[i]) << "entity " << i;
    }
    // Saved, they stay without a group number; the macro's next group is a fresh one.
    const auto saved = app::drawingToJson(h);
    EXPECT_FALSE(saved["entities"][0].contains("group"));
    EXPECT_EQ(saved["entities"][2]["group"], 7);
    EXPECT_EQ(h.drawing().openGroup(), 8);

    // The largest group numbers: the next group's number never overflows, and once the largest
    // is taken each new group takes a number no entity has, so it never joins another.
    host::Drawing& dr = h.drawing();
    dr.setGroup(addrs[0], INT32_MAX - 1);
    EXPECT_EQ(dr.openGroup(), INT32_MAX);
    auto addGroupOfTwo = [&] {
        entity a{}, b{};
        ent_init(a, entLin);
        ent_init(b, entLin);
        ent_add(a);
        ent_add(b);
        stopgroup();
        EXPECT_EQ(dr.groupOf(a.addr), dr.groupOf(b.addr));
        return a.addr;
    };
    const lgl_addr atLargest = addGroupOfTwo();
    EXPECT_EQ(dr.groupOf(atLargest), INT32_MAX);
    dr.setGroup(addrs[1], INT32_MAX);  // a file's entity may still be given any number
    std::vector<lgl_addr> fresh;
    for (int k = 0; k < 3; ++k) fresh.push_back(addGroupOfTwo());
    for (const lgl_addr& f : fresh) {
        const int32_t g = dr.groupOf(f);
        EXPECT_GT(g, 0);
        size_t members = 0;
        for (const auto& a : dr.addresses()) members += dr.groupOf(a) == g;
        EXPECT_EQ(members, 2u) << "group " << g << " is shared";
    }

    // A file with the largest group number runs, and what it saves loads again.
    Scratch s;
    s.write("group.json", R"({"format":"qelvane-drawing","version":1,"entities":[)"
                          R"({"kind":"line","group":2147483647,"linpt1":[0,0],"linpt2":[1,1]}]})");
    const Outcome first = program(s.dir(), "run group.json --home home --save once.json");
    ASSERT_EQ(first.status, 0) << first.err;
    const Outcome second = program(s.dir(), "run once.json --home home --save twice.json");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(nlohmann::json::parse(slurp(s / "twice.json"))["entities"][0]["group"], 2147483647);

    // From DXF: loose entities are in no group; each block reference's entities form one.
    const std::string blocks = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nPAIR\n10\n0\n20\n0\n30\n0\n" + dxfLineOn("0") +
                               dxfLineOn("0", 3) + "0\nENDBLK\n0\nENDSEC\n";
    const std::string insert = "0\nINSERT\n8\n0\n2\nPAIR\n10\n50\n20\n0\n30\n0\n";
    s.write("groups.dxf", blocks + "0\nSECTION\n2\nENTITIES\n" + dxfLineOn("0") + dxfLineOn("0", 9) + insert + insert +
                              "0\nENDSEC\n0\nEOF\n");
    host::Host d;
    host::setCurrent(&d);
    ASSERT_TRUE(app::importDxf((s / "groups.dxf").string(), d, error)) << error;
    std::vector<int32_t> groups;
    for (const auto& a : d.drawing().addresses()) groups.push_back(d.drawing().groupOf(a));
    ASSERT_EQ(groups.size(), 6u);
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[1], 0);
    EXPECT_NE(groups[2], 0);
    EXPECT_EQ(groups[2], groups[3]);
    EXPECT_NE(groups[4], 0);
    EXPECT_EQ(groups[4], groups[5]);
    EXPECT_NE(groups[2], groups[4]);
    host::setCurrent(nullptr);
}

// ---- A broken symbol file chosen as the profile is reported; the profile stays.

TEST(HostileRuns, ABrokenSymbolFileIsReportedAndTheProfileKept) {
    Scratch s;
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"hello.dsf", "hello"},
        {"empty.dsf", R"({"format":"qelvane-symbol","version":1,"entities":[]})"},
        {"zero.dsf", R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"circle","crccent":[0,0,0],"crcrad":0}]})"},
        {"flat.dsf", R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"line","linpt1":[0,0],"linpt2":[1,1]}]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.write(c.name, c.text);
        const std::string chosen = (s / c.name).string();
        const std::string shown = chosen.substr(0, chosen.size() - 4);
        s.write("choose.script", "key F8\nchoose " + chosen + "\nexpect error \"Symbol file could not be read: " + shown +
                                     "\"\nexpect title \"Section Profile\"\n");
        const Outcome r = program(s.dir(), "run --script choose.script --home home");
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// ---- Endless and huge inputs: every read has a limit, checked before and while reading.

TEST(HostileSizes, EndlessAndHugeInputsAreRefusedNamingTheFileAndTheLimit) {
    Scratch s;
    // Sparse files claim their size without taking it; /dev/zero never ends.
    auto sparse = [&](const std::string& name, uint64_t size) {
        s.write(name, "{");
        fs::resize_file(s / name, size);
    };
    sparse("huge.json", (uint64_t{1} << 30) + 1);
    sparse("huge.dxf", (uint64_t{512} << 20) + 1);
    sparse("huge.script", uint64_t{8} << 30);
    fs::create_symlink("/dev/zero", s / "zero.dxf");
    const struct {
        std::string args, file, why;
    } cases[] = {
        {"run huge.json", "huge.json", "larger than 1 GiB, the limit for a drawing file"},
        {"run huge.dxf", "huge.dxf", "larger than 512 MiB, the limit for a DXF file"},
        {"run zero.dxf", "zero.dxf", "not a regular file"},
        {"run --script huge.script", "huge.script", "larger than 16 MiB, the limit for a session script"},
        {"run --script /dev/zero", "/dev/zero", "larger than 16 MiB, the limit for a session script"},
        {"serve huge.json --port 1", "huge.json", "larger than 1 GiB, the limit for a drawing file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = program(s.dir(), c.args + " --home home");
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(c.file + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
    }
}

// An endless line at the terminal (a device as standard input) ends the input; it is not held.
TEST(HostileSizes, AnEndlessTerminalLineEndsTheInput) {
    Scratch s;
    const std::string cmd = "cd '" + s.dir().string() + "' && " + QELVANE_PROGRAM +
                            " shell --home home </dev/zero >out.txt 2>err.txt";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0) << slurp(s / "err.txt");
    EXPECT_NE(slurp(s / "out.txt").find("The macro has finished."), std::string::npos);
}

// ---- What is echoed from an input is cut to a message's length.

TEST(HostileSizes, EchoedInputIsCut) {
    Scratch s;
    const std::string codepage(1 << 20, 'Q');
    s.write("codepage.dxf", dxf("9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\n" + codepage + "\n", dxfLineOn("0")));
    const Outcome dx = program(s.dir(), "run codepage.dxf --home home");
    EXPECT_EQ(dx.status, 0) << dx.err.substr(0, 300);
    EXPECT_NE(dx.err.find("codepage QQQ"), std::string::npos) << dx.err.substr(0, 300);
    EXPECT_NE(dx.err.find("(1048576 bytes)"), std::string::npos) << dx.err.substr(0, 300);
    EXPECT_LT(dx.err.size(), 1000u);

    s.write("key.json", R"({"format":"qelvane-drawing","version":1,")" + std::string(100000, 'k') + R"(":1})");
    s.write("word.script", std::string(100000, 'w') + "\n");
    for (const char* args : {"run key.json", "run --script word.script"}) {
        SCOPED_TRACE(args);
        const Outcome r = program(s.dir(), std::string(args) + " --home home");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find("(100000 bytes)"), std::string::npos) << r.err.substr(0, 300);
        EXPECT_LT(r.err.size(), 1000u);
    }
}

// ---- An output whose name is near the file system's limit is written: the temporary file
// beside it has a short name of its own.

TEST(HostileOutputs, NamesNearTheLimitAreWritten) {
    Scratch s;
    const std::string name = std::string(245, 'n') + ".json";  // 250 characters
    const Outcome first = program(s.dir(), "run --home home --save " + name + " --transcript " + std::string(244, 't') + ".jsonl");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(fs::is_regular_file(s / name));
    // A temporary file of a killed run under such a name is still found and removed.
    const std::string temp = app::tempPathFor((s / name).string());
    EXPECT_LT(fs::path(temp).filename().string().size(), 120u) << temp;
    const std::string stale = temp.substr(0, temp.size() - std::to_string(::getpid()).size()) + "99999999";
    std::ofstream(stale) << "half";
    const auto removed = app::removeStaleTempFiles((s / name).string());
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], stale);
}

// ---- A sweep larger than the face budget is refused before it makes anything.

TEST(HostileSizes, ASweepPastTheFaceBudgetIsRefusedNamingTheCounts) {
    Scratch s;
    fs::copy_file(std::string(QELVANE_SOURCE_DIR) + "/tests/web/data/square-and-line.json", s / "d.json");
    // The square profile swept along the line with capped ends: 4 sides and 2 caps.
    const std::string sweep = "key F1\npoint -168,0\npoint -200,0\nkey F7 off\nkey S1 on\nkey F1\npoint 480,0\n";
    s.write("plain.script", sweep + "expect entities 6\n");
    EXPECT_EQ(program(s.dir(), "run d.json --script plain.script --home home --max-faces 6").status, 0);
    s.write("over.script", sweep + "expect entities 0\n");
    const Outcome over = program(s.dir(), "run d.json --script over.script --home home --max-faces 5");
    EXPECT_EQ(over.status, 0) << over.err;
    EXPECT_NE(over.err.find("This sweep would add 6 faces, more than the limit of 5: use a profile of fewer points"),
              std::string::npos)
        << over.err;

    // A twist distance far too small is named as the cause, with counts no memory holds.
    s.write("twist.script", "key F1\npoint -168,0\npoint -200,0\nkey F7 off\nkey S4\nkey F4\ntype 0.00002\nkey S0\n"
                            "key F1\npoint 480,0\nexpect entities 0\n");
    const Outcome twist = program(s.dir(), "run d.json --script twist.script --home home --max-faces 1000000");
    EXPECT_EQ(twist.status, 0) << twist.err;
    EXPECT_NE(twist.err.find("more than the limit of 1,000,000: the twist distance "), std::string::npos) << twist.err;
    EXPECT_NE(twist.err.find(" is too small"), std::string::npos) << twist.err;

    for (const char* bad : {"--max-faces 0", "--max-faces many", "--max-faces -3"})
        EXPECT_EQ(program(s.dir(), std::string("run --home home ") + bad).status, 2) << bad;
}

// ---- Loading costs what the drawing keeps, not a full host record per entity on the way.

TEST(HostileLoad, EntitiesGoStraightIntoTheDrawingsStore) {
    constexpr int count = 3000;
    nlohmann::json doc{{"format", "qelvane-drawing"}, {"version", 1}, {"entities", nlohmann::json::array()}};
    for (int i = 0; i < count; ++i)
        doc["entities"].push_back({{"kind", "polygon"}, {"plypnt", {{i, 0, 0}, {i + 1, 0, 0}, {i, 1, 0}}}});
    host::Host h;
    host::setCurrent(&h);
    std::string error;
    const size_t before = heldBytes.load();
    peakBytes = before;
    ASSERT_TRUE(app::drawingFromJson(doc, h, error)) << error;
    const size_t peak = peakBytes.load() - before;
    EXPECT_EQ(h.drawing().count(), static_cast<size_t>(count));
    // A whole host entity record is about 6.5 KB; the store keeps a polygon of three corners in
    // well under 1 KB, and nothing else may be held per entity while loading.
    EXPECT_LT(peak, count * size_t{1024}) << "peak " << peak << " bytes for " << count << " entities";
    host::setCurrent(nullptr);
}
