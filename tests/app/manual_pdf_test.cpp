// The manual as a PDF, and relative file-chooser paths in session scripts.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "app/formats/file_io.h"
#include "app/formats/manual_pdf.h"
#include "app/session/script_runner.h"
#include "app/session/session_script.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

fs::path scratchDir() { return test_support::scratchFolder("qelvane_manual_pdf_"); }

// Pages are "/Type /Page" objects; the page tree is "/Type /Pages".
int pageCount(const std::string& pdf) {
    int n = 0;
    // The search text is also the start of "/Type /Pages", so each hit is compared over 12
    // characters to drop the page tree. One tree and two pages give three hits and a count of 2.
    // Page objects have to appear as plain text in the file to be counted.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0) ++n;
    return n;
}

int runProgram(const std::string& args, std::string& err) {
    const fs::path errFile = scratchDir() / "stderr.txt";
    // Leak detection is off for this command because a leak report would change the exit status
    // that the tests compare. The arguments are one string that the shell splits.
    const std::string cmd =
        "ASAN_OPTIONS=detect_leaks=0 " + std::string(QELVANE_PROGRAM) + " " + args + " >/dev/null 2>" + errFile.string();
    const int raw = std::system(cmd.c_str());
    std::string why;
    app::readWholeFile(errFile.string(), err, why);
    // Exit codes run from 0 to 255, so -1 cannot be mistaken for one and fails any comparison with
    // an expected status.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(ManualPdf, TheManualBecomesAPdfOfSeveralPages) {
    const fs::path out = scratchDir() / "manual.pdf";
    std::string err;
    ASSERT_EQ(runProgram("manual --source " + std::string(QELVANE_SOURCE_DIR) + "/docs/manual.md --out " + out.string(), err),
              0)
        << err;
    std::string pdf, why;
    ASSERT_TRUE(app::readWholeFile(out.string(), pdf, why)) << why;
    // A PDF file begins with this signature, so the check fails if something else was written to
    // the output path.
    EXPECT_EQ(pdf.substr(0, 4), "%PDF");
    EXPECT_GT(pageCount(pdf), 1);
}

TEST(ManualPdf, LongerTextTakesMorePages) {
    const fs::path dir = scratchDir();
    const std::string shortMd = "# Title\n\nOne paragraph.\n";
    std::string longMd = "# Title\n\n";
    // Each item is a separate list line, so the length grows with the count, and the inline
    // markers go through the renderer too.
    for (int i = 0; i < 300; ++i) longMd += "* item " + std::to_string(i) + " with **bold** and `code`\n";
    std::string error;
    ASSERT_TRUE(app::writeFileAtomic((dir / "short.md").string(), shortMd, error)) << error;
    ASSERT_TRUE(app::writeFileAtomic((dir / "long.md").string(), longMd, error)) << error;
    // The renderer is called directly here, without the program, so a failure shows its own error
    // text.
    ASSERT_TRUE(app::renderManualPdf((dir / "short.md").string(), (dir / "short.pdf").string(), error)) << error;
    ASSERT_TRUE(app::renderManualPdf((dir / "long.md").string(), (dir / "long.pdf").string(), error)) << error;
    std::string a, b;
    ASSERT_TRUE(app::readWholeFile((dir / "short.pdf").string(), a, error));
    ASSERT_TRUE(app::readWholeFile((dir / "long.pdf").string(), b, error));
    EXPECT_EQ(pageCount(a), 1);
    // At 14 points each, 300 lines need 4200 points, and an A4 page is about 842 high, so even
    // without margins they fill nearly five pages. The bound of 3 leaves room for layout changes.
    EXPECT_GT(pageCount(b), 3);  // 300 lines of 14 points on A4
}

TEST(ManualPdf, MissingSourceIsAnInputError) {
    const fs::path out = scratchDir() / "none.pdf";
    std::string err;
    EXPECT_EQ(runProgram("manual --source /nonexistent/manual.md --out " + out.string(), err), 3);
    EXPECT_NE(err.find("/nonexistent/manual.md"), std::string::npos) << err;
    // A failed run must not leave an output file, not even an empty one.
    EXPECT_FALSE(fs::exists(out));
}

TEST(ManualPdf, InlineMarkersAreStripped) {
    // Paired markers go, but the lone asterisk in "a * b" stays. A link keeps its label and loses
    // its target. The doubled backslash is C++ escaping: the input holds \| and the result a plain
    // |.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"**bold** and `code`", "bold and code"},
        {"the *profile* and a * b", "the profile and a * b"},
        {"see [commands](commands.md) now", "see commands now"},
        {"`answer OK\\|Cancel`", "answer OK|Cancel"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::plainInline(c.in), c.out) << c.in;
}

TEST(ScriptRunner, ChoosePathsAreTakenFromTheScriptsFolder) {
    std::vector<app::ScriptLine> lines;
    std::string error;
    ASSERT_TRUE(app::parseScript("choose sub/profile.sym\nchoose /abs/p.sym\nchoose cancel\n", lines, error)) << error;
    ASSERT_EQ(lines.size(), 3u);
    const auto rel = app::scriptedAnswer(lines[0], "/scripts/here");
    // Stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(rel.path.has_value());
    EXPECT_EQ(fs::path(*rel.path), fs::path("/scripts/here/sub/profile.sym"));
    // An absolute path ignores the script's folder.
    EXPECT_EQ(*app::scriptedAnswer(lines[1], "/scripts/here").path, "/abs/p.sym");
    // The word cancel is an answer without a path, not a file of that name.
    EXPECT_FALSE(app::scriptedAnswer(lines[2], "/scripts/here").path.has_value());
    EXPECT_EQ(*app::scriptedAnswer(lines[0]).path, "sub/profile.sym");  // no folder: as written
}

// The program runs in the build folder; the symbol file lies beside the script elsewhere.
TEST(ScriptRunner, RelativeChooseFindsTheFileBesideTheScript) {
    const fs::path dir = scratchDir() / "script_folder";
    fs::create_directories(dir);
    std::string error;
    // A valid symbol with one closed outline, 64 by 32, so the run that finds it can get as far as
    // the prompt the script expects.
    ASSERT_TRUE(app::writeFileAtomic((dir / "rail.dsf").string(),
                                     R"({"format":"qelvane-symbol","version":1,"name":"Rail","inspnt":[0,0,0],)"
                                     R"("attributes":[],"entities":[{"kind":"polyline","plnclose":true,"vertices":[)"
                                     R"({"pnt":[0,0,0]},{"pnt":[64,0,0]},{"pnt":[64,32,0]},{"pnt":[0,32,0]}]}]})",
                                     error))
        << error;
    // The same script runs with a file that exists and one that does not, so success cannot come
    // from the choice being ignored.
    const struct {
        const char* choice;
        int status;
    } cases[] = {{"rail.dsf", 0}, {"missing.dsf", 1}};
    for (const auto& c : cases) {
        const fs::path script = dir / "s.script";
        // The expect line makes status 0 mean that the chosen file was accepted and the command
        // moved on to its next prompt.
        ASSERT_TRUE(app::writeFileAtomic(script.string(),
                                         std::string("key F8\nchoose ") + c.choice +
                                             "\nexpect prompt \"Select Extrusion Path\"\n",
                                         error));
        std::string err;
        EXPECT_EQ(runProgram("run --home " + (scratchDir() / "home").string() + " --script " + script.string(), err),
                  c.status)
            << c.choice << ": " << err;
        if (c.status != 0) {
            // The message must hold the path joined to the script's folder, which shows where the
            // program looked.
            EXPECT_NE(err.find((dir / c.choice).string()), std::string::npos) << err;
        }
    }
}

}  // namespace
