// The bundled examples through the real program: the demo runs every one, and each writes its
// files with the polygons it made as a closed, outward mesh; the terminal session fed by a pipe.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "app/demo.h"
#include "app/formats/file_io.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) { return test_support::scratchPath("qelvane_examples_test_", name); }

// A home folder with nothing in it: no settings from an earlier run.
fs::path freshHome(const std::string& name) {
    const fs::path home = scratch(name);
    fs::remove_all(home);
    return home;
}

// Runs the program with its output in files; gives the exit status.
int runProgram(const std::string& args, std::string& out, std::string& err, const std::string& input = "") {
    const fs::path outFile = scratch("stdout.txt"), errFile = scratch("stderr.txt"), inFile = scratch("stdin.txt");
    std::string why;
    app::writeFileAtomic(inFile.string(), input, why);
    const std::string cmd = std::string(QELVANE_PROGRAM) + " " + args + " <" + inFile.string() + " >" +
                            outFile.string() + " 2>" + errFile.string();
    const int raw = std::system(cmd.c_str());
    app::readWholeFile(outFile.string(), out, why);
    app::readWholeFile(errFile.string(), err, why);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// A mesh read back from an OBJ file, corners welded by position.
struct ObjMesh {
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<int, 3>> triangles;
};

bool readObj(const fs::path& path, ObjMesh& m) {
    std::ifstream in(path);
    if (!in) return false;
    std::map<std::array<long long, 3>, int> weld;
    std::vector<int> index;  // file vertex -> welded vertex
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "v") {
            std::array<double, 3> v{};
            ls >> v[0] >> v[1] >> v[2];
            const std::array<long long, 3> key{std::llround(v[0] * 1e3), std::llround(v[1] * 1e3), std::llround(v[2] * 1e3)};
            auto [it, added] = weld.emplace(key, static_cast<int>(m.vertices.size()));
            if (added) m.vertices.push_back(v);
            index.push_back(it->second);
        } else if (tag == "f") {
            std::vector<int> corners;
            for (std::string c; ls >> c;) corners.push_back(index.at(std::stoi(c.substr(0, c.find('/'))) - 1));
            for (size_t k = 1; k + 1 < corners.size(); ++k) m.triangles.push_back({corners[0], corners[k], corners[k + 1]});
        }
    }
    return true;
}

// Every edge is used once in each direction: closed and consistently wound.
bool closedAndOriented(const ObjMesh& m) {
    std::map<std::pair<int, int>, int> directed;
    for (const auto& t : m.triangles)
        for (int k = 0; k < 3; ++k)
            if (t[k] != t[(k + 1) % 3]) directed[{t[k], t[(k + 1) % 3]}]++;
    for (const auto& [edge, n] : directed)
        if (n != 1 || directed.count({edge.second, edge.first}) == 0) return false;
    return !directed.empty();
}

double signedVolume(const ObjMesh& m) {
    double v = 0;
    for (const auto& t : m.triangles) {
        const auto &a = m.vertices[t[0]], &b = m.vertices[t[1]], &c = m.vertices[t[2]];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return v / 6;
}

// The transcript's events of one kind.
int countEvents(const fs::path& transcript, const std::string& kind) {
    std::string text, why;
    if (!app::readWholeFile(transcript.string(), text, why)) return -1;
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find("\"t\":\"" + kind + "\"") != std::string::npos) ++n;
    return n;
}

TEST(Examples, DemoRunsEveryExampleAndWritesItsFiles) {
    const auto examples = app::findExamples(fs::path(QELVANE_SOURCE_DIR) / "examples");
    ASSERT_GE(examples.size(), 5u);
    const fs::path outDir = scratch("demo");
    std::string out, err;
    ASSERT_EQ(runProgram("demo --out " + outDir.string(), out, err), 0) << out << err;
    for (const auto& ex : examples) {
        SCOPED_TRACE(ex.name);
        EXPECT_FALSE(ex.script.empty()) << "every example has a session script";
        // The summary line gives the entities added; the transcript must agree with it.
        std::smatch m;
        const std::regex summary("(^|\\n)" + ex.name + ": (\\d+) entities added \\((\\d+) faces\\)");
        ASSERT_TRUE(std::regex_search(out, m, summary)) << out;
        const int added = std::stoi(m[2]);
        EXPECT_GT(added, 0);
        const app::ExampleOutputs files = app::exampleOutputs(outDir, ex.name);
        EXPECT_EQ(countEvents(files.transcript, "add"), added);
        EXPECT_EQ(countEvents(files.transcript, "end"), 1);
        for (const auto& path : {files.obj, files.stl, files.glb, files.dxf, files.png}) {
            EXPECT_TRUE(fs::exists(path) && fs::file_size(path) > 0) << path;
            EXPECT_NE(out.find("wrote " + path), std::string::npos) << path;
        }
        // Every bundled example sweeps closed solids (capped, or closed rings).
        ObjMesh mesh;
        ASSERT_TRUE(readObj(files.obj, mesh));
        EXPECT_TRUE(closedAndOriented(mesh));
        EXPECT_GT(signedVolume(mesh), 0) << "normals face outward";
    }
}

// Each example also runs alone through `run`, as the manual shows.
TEST(Examples, EachRunsAloneWithItsScript) {
    for (const auto& ex : app::findExamples(fs::path(QELVANE_SOURCE_DIR) / "examples")) {
        SCOPED_TRACE(ex.name);
        const fs::path home = freshHome("home-" + ex.name), saved = scratch(ex.name + ".json");
        std::string out, err;
        ASSERT_EQ(runProgram("run " + ex.drawing.string() + " --script " + ex.script.string() + " --save " +
                                 saved.string() + " --home " + home.string(),
                             out, err),
                  0)
            << err;
        // The saved drawing holds the macro's polygons besides what the example started with.
        std::string before, after, why;
        ASSERT_TRUE(app::readWholeFile(ex.drawing.string(), before, why));
        ASSERT_TRUE(app::readWholeFile(saved.string(), after, why));
        auto polygons = [](const std::string& text) {
            size_t n = 0;
            for (size_t at = text.find("\"polygon\""); at != std::string::npos; at = text.find("\"polygon\"", at + 1)) ++n;
            return n;
        };
        EXPECT_GT(polygons(after), polygons(before));
    }
}

// A person runs the examples one after the other with one home folder, as the manual shows,
// and again: each sets what it relies on, whatever the one before left in the settings file.
TEST(Examples, RunAgainWithOneHomeFolder) {
    const fs::path home = freshHome("home-shared");
    const auto examples = app::findExamples(fs::path(QELVANE_SOURCE_DIR) / "examples");
    std::map<std::string, int> made;
    for (int round = 0; round < 2; ++round)
        for (const auto& ex : examples) {
            SCOPED_TRACE(ex.name + " round " + std::to_string(round + 1));
            const fs::path transcript = scratch(ex.name + "-shared.jsonl");
            std::string out, err;
            ASSERT_EQ(runProgram("run " + ex.drawing.string() + " --script " + ex.script.string() + " --transcript " +
                                     transcript.string() + " --home " + home.string(),
                                 out, err),
                      0)
                << err;
            const int added = countEvents(transcript, "add");
            if (round == 0) made[ex.name] = added;
            else EXPECT_EQ(added, made[ex.name]);
        }
}

TEST(Examples, ShellThroughAPipe) {
    // The handrail drawing is in feet and inches: plain numbers are inches (32 drawing units).
    const std::string drawing = (fs::path(QELVANE_SOURCE_DIR) / "examples" / "handrail" / "drawing.json").string();
    const fs::path exported = scratch("shell.obj"), home = freshHome("shell-home");
    const std::string input =
        "help\n"
        "F6\n"            // Layer Search: the circle is on another layer
        "F1\n"            // entity picks
        "-5.25,0\n"       // the circle's edge
        "-6.25,0\n"       // its centre: the reference point
        "F7\n"            // no confirmation dialog
        "S1\n"            // caps
        "hints\n"
        "30,0\n"          // the rail's path
        "S0\n";           // Exit
    std::string out, err;
    ASSERT_EQ(runProgram("shell " + drawing + " --export " + exported.string() + " --home " + home.string(), out, err,
                         input),
              0)
        << err;
    for (const char* seen : {"Section Profile", "Select Reference Point for Profile", "Qelvane Path",
                             "Select Extrusion Path", "Cap Ends", "The macro has finished."})
        EXPECT_NE(out.find(seen), std::string::npos) << seen << "\n" << out;
    ObjMesh mesh;
    ASSERT_TRUE(readObj(exported, mesh)) << out;
    EXPECT_TRUE(closedAndOriented(mesh));
    // A 1" radius rail (OBJ files are in millimetres): its volume is that of a round bar along
    // the path's centre line (60" + a quarter circle of 30" radius + 60"), less the little the
    // 36-sided section misses of the circle.
    const double r = 25.4, length = (60 + 30 * M_PI / 2 + 60) * 25.4;
    const double v = signedVolume(mesh);
    EXPECT_GT(v, 0.98 * M_PI * r * r * length);
    EXPECT_LT(v, 1.0 * M_PI * r * r * length);
}

}  // namespace
