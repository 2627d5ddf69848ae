// Malformed input files through the program: drawing files, DXF files and session scripts that
// are truncated, hold wrong types, unknown keys, huge numbers or NaN are refused with the
// status for their kind and a message naming the file and what is wrong.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/formats/file_io.h"

namespace fs = std::filesystem;

namespace {

// A DXF file with one LINE whose first x is given.
std::string dxfLine(const std::string& x, const std::string& extra = "") {
    return "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n" + x + "\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n" +
           extra + "  0\nENDSEC\n  0\nEOF\n";
}

// A drawing file with one circle whose radius is given as JSON text.
std::string drawingCircle(const std::string& radius, const std::string& extra = "") {
    // The radius goes in unquoted, so a string value must bring its own quotes and NaN reaches the
    // parser as a bare word. Extra text sits inside the entity object and has to start with a
    // comma.
    return R"({"format":"qelvane-drawing","version":1,"entities":[{"kind":"circle","crccent":[0,0,0],"crcrad":)" +
           radius + extra + "}]}";
}

TEST(MalformedInput, IsRefusedWithItsStatusAndAMessage) {
    // The cuts are counted in characters: 60 ends the JSON just after "kind": and 50 ends the DXF
    // after the group code 20, before its value. 1e300 fits a double and meets the range check,
    // while 1e400 does not fit and gets a different message.
    const struct {
        const char* file;      // .json and .dxf are drawings, .script a session script
        std::string text;
        // Exit status of the program: 3 for the drawing cases, 1 for the script cases.
        int status;
        // A fragment searched for anywhere in stderr, so the wording around it may change freely.
        const char* message;
    } cases[] = {
        {"cut.json", drawingCircle("12").substr(0, 60), 3, "not valid JSON"},
        {"type.json", drawingCircle("\"twelve\""), 3, "entity 0: key \"crcrad\": expected a finite number"},
        {"unknown.json", drawingCircle("12", ",\"radius\":12"), 3, "entity 0: unknown key \"radius\""},
        {"toplevel.json", R"({"format":"qelvane-drawing","version":1,"entitys":[]})", 3, "unknown key \"entitys\""},
        {"huge.json", drawingCircle("1e300"), 3, "key \"crcrad\": expected a finite number of at most 1e15"},
        {"overflow.json", drawingCircle("1e400"), 3, "number overflow parsing '1e400'"},
        {"nan.json", drawingCircle("NaN"), 3, "not valid JSON"},
        {"inf.json", drawingCircle("Infinity"), 3, "not valid JSON"},
        {"layers.json", R"({"format":"qelvane-drawing","version":1,"layers":"Default"})", 3, "layers: expected an array"},
        {"cut.dxf", dxfLine("0").substr(0, 50), 3, "truncated"},
        {"type.dxf", dxfLine("abc"), 3, "line 10: group 10 value \"abc\" is not a number"},
        {"int.dxf", dxfLine("0", " 62\nred\n"), 3, "group 62 value \"red\" is not an integer"},
        {"unknown.dxf", dxfLine("0", "5000\nx\n"), 3, "5000 is not a DXF group code"},
        {"huge.dxf", dxfLine("1e300"), 3, "group 10 value \"1e300\" is out of range"},
        {"overflow.dxf", dxfLine("1e400"), 3, "group 10 value \"1e400\" is not a finite number"},
        {"nan.dxf", dxfLine("nan"), 3, "group 10 value \"nan\" is not a finite number"},
        {"inf.dxf", dxfLine("-inf"), 3, "is not a finite number"},
        {"cut.script", "key F1\ndialog TfmConfirm\nset x 1\n", 1, "has no `end`"},
        {"type.script", "point one,two\n", 1, "line 1: expected `point X,Y`"},
        {"unknown.script", "key F1\njump 3\n", 1, "line 2: unknown command `jump`"},
        {"huge.script", "point 1e300,0\n", 1, "line 1: expected `point X,Y`"},
        {"nan.script", "point nan,0\n", 1, "line 1: expected `point X,Y`"},
        {"key.script", "key F13\n", 1, "line 1: expected a key"},
    };
    // The process id keeps test processes running at the same time out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("qelvane_malformed_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file, errFile = dir / "stderr.txt";
        std::string error, err;
        ASSERT_TRUE(app::writeFileAtomic(file.string(), c.text, error)) << error;
        // The extension alone decides whether the file is passed as a script or as a drawing.
        const bool script = file.extension() == ".script";
        const std::string cmd = std::string(QELVANE_PROGRAM) + " run " + (script ? "--script " : "") + file.string() +
                                " --home " + (dir / "home").string() + " >/dev/null 2>" + errFile.string();
        // The result is a wait status, not the exit code, so it is decoded with the macros below.
        const int raw = std::system(cmd.c_str());
        app::readWholeFile(errFile.string(), err, error);
        ASSERT_TRUE(WIFEXITED(raw));
        // These checks do not stop the test, so one bad case still lets the remaining cases run.
        EXPECT_EQ(WEXITSTATUS(raw), c.status) << err;
        EXPECT_NE(err.find(file.string()), std::string::npos) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // Reached only if no ASSERT returned early; after such a failure the folder stays behind with
    // its files.
    fs::remove_all(dir);
}

}  // namespace
