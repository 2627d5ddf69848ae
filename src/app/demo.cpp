// The demo: runs every bundled example with its own fresh host folders and reports what each made.
#include "app/demo.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "app/commands.h"
#include "app/exit_status.h"

#ifndef QELVANE_SOURCE_DIR
// Finds the example folders, runs each through runCommand with outputs and an emptied home folder
// of its own, and prints what came of it. A failed example does not stop the others; the status
// returned is that of the last one to fail. What a run reports as made is caught in a string
// stream, so that the summary line can be printed ahead of it, while error messages go straight to
// err.
#define QELVANE_SOURCE_DIR "."
#endif

namespace app {

namespace fs = std::filesystem;

fs::path examplesFolder() {
    const char* env = std::getenv("QELVANE_EXAMPLES");
    // A variable that is set but empty counts as unset.
    return env != nullptr && *env != '\0' ? fs::path(env) : fs::path(QELVANE_SOURCE_DIR) / "examples";
}

std::vector<Example> findExamples(const fs::path& folder) {
    std::vector<Example> out;
    std::error_code ec;
    // A folder that cannot be opened gives no entries instead of throwing, and demoCommand then
    // reports that it found no examples.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_directory()) continue;
        Example e;
        e.name = entry.path().filename().string();
        // drawing.json is tried first and wins when a folder holds both.
        for (const char* name : {"drawing.json", "drawing.dxf"})
            if (e.drawing.empty() && fs::exists(entry.path() / name)) e.drawing = entry.path() / name;
        if (e.drawing.empty()) continue;
        if (fs::exists(entry.path() / "session.script")) e.script = entry.path() / "session.script";
        out.push_back(e);
    }
    // The order of a directory listing is unspecified; sorting makes the runs and their report
    // repeatable.
    std::sort(out.begin(), out.end(), [](const Example& a, const Example& b) { return a.name < b.name; });
    return out;
}

ExampleOutputs exampleOutputs(const fs::path& outDir, const std::string& name) {
    // The extension is appended and replaces nothing, so an example named a.b gives a.b.obj.
    auto at = [&](const char* ext) { return (outDir / (name + ext)).string(); };
    return ExampleOutputs{at(".obj"), at(".stl"), at(".glb"), at(".dxf"), at(".png"), at(".jsonl")};
}

int demoCommand(const std::string& outDir, const std::string& macro, std::ostream& out, std::ostream& err) {
    const fs::path folder = examplesFolder();
    const std::vector<Example> examples = findExamples(folder);
    if (examples.empty()) return err << "qelvane: " << folder.string() << ": no examples found\n", exitBadInput;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    // A folder that already exists is no error, so running the demo again into the same place
    // passes.
    if (ec) return err << "qelvane: " << outDir << ": " << ec.message() << "\n", exitBadInput;
    int status = exitDone;
    int failures = 0;
    bool firstShown = false;
    for (const Example& ex : examples) {
        const ExampleOutputs files = exampleOutputs(outDir, ex.name);
        SessionOptions o;
        o.drawing = ex.drawing.string();
        o.script = ex.script.string();
        o.exports = {files.obj, files.stl, files.glb, files.dxf};
        o.render = files.png;
        o.transcript = files.transcript;
        // Each example starts from the macro's default settings: its own host folders, emptied.
        const fs::path home = fs::path(outDir) / "home" / ex.name;
        fs::remove_all(home, ec);
        o.home = home.string();
        o.macro = macro;
        SessionSummary summary;
        std::ostringstream made;
        const int st = runCommand(o, made, err, &summary);
        // An example that failed before its first menu has an empty one and is passed over; the
        // next example that has a menu supplies it.
        if (!firstShown && !summary.firstMenu.empty()) {
            out << "The macro's first menu (" << ex.name << "):\n" << summary.firstMenu;
            firstShown = true;
        }
        // Milliseconds are cut and not rounded: 0.0129 s shows as 12 ms.
        out << ex.name << ": " << (st == exitDone ? "" : "FAILED, ") << summary.entities << " entities added ("
            << summary.faces << " faces) in " << static_cast<int>(summary.seconds * 1000) << " ms\n";
        std::istringstream lines(made.str());
        for (std::string line; std::getline(lines, line);) out << "  " << line << "\n";
        if (st != exitDone) {
            status = st;
            ++failures;
        }
    }
    if (failures == 0)
        out << "The macro finished all " << examples.size() << " examples; the files are in " << outDir << "\n";
    else
        out << failures << " of " << examples.size() << " examples failed; the files are in " << outDir << "\n";
    // front() needs at least one example, which the early return for an empty list ensures.
    out << "To use the macro yourself, in a web page with a plan view to pick in and a 3D view:\n"
        << "  qelvane serve " << examples.front().drawing.string() << "\n";
    return status;
}

}  // namespace app
