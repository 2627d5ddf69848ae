// Fuzz target: the session script parser. A script is either refused with "line N: …"
// naming a line of the input, or parsed into lines that hold only sound values.
#include <cmath>
#include <string>
#include <vector>

#include "app/session/session_script.h"
#include "fuzz_support.h"

namespace {

// Turns the fuzzer's bytes into text, gives it to parseScript and checks either the refusal or the
// parsed lines against the number of lines counted here. Text that parses goes through a second
// parse, then through the point and quoted text readers. The count is the upper bound for the line
// numbers the parser reports, so both must agree on what a line is.
int countLines(const std::string& s) {
    int n = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t nl = s.find('\n', i);
        ++n;
        // A last piece without a newline still counts, but a newline at the very end opens no
        // further line: "a\nb" and "a\nb\n" both give 2, empty text gives 0.
        if (nl == std::string::npos) break;
        i = nl + 1;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string script = fuzz::text(data, size);
    std::vector<app::ScriptLine> lines;
    std::string error;
    const int total = countLines(script);
    if (!app::parseScript(script, lines, error)) {
        FUZZ_CHECK(error.rfind("line ", 0) == 0, "a refusal that names no line: " + error);
        // Skips the five characters of "line "; atoi then stops at the colon. Text without digits
        // gives 0, which the next check catches.
        const int n = std::atoi(error.c_str() + 5);
        FUZZ_CHECK(n >= 1 && n <= total, "a refusal naming a line the script does not have: " + error);
        return 0;
    }
    int last = 0;
    for (const app::ScriptLine& l : lines) {
        // Strictly rising numbers allow gaps but not two parsed entries for one line.
        FUZZ_CHECK(l.line > last && l.line <= total, "line numbers out of order or beyond the script");
        last = l.line;
        if (l.kind == app::ScriptLine::Point)
            FUZZ_CHECK(std::isfinite(l.pnt.x) && std::isfinite(l.pnt.y) && std::isfinite(l.pnt.z),
                       "a point line with a coordinate that is not finite");
        if (l.kind == app::ScriptLine::ExpectMenu && l.what.rfind("label:", 0) == 0)
            FUZZ_CHECK(l.slot >= 1 && l.slot <= 20, "a label slot outside 1..20");
        for (const platform::FormAction& a : l.actions) {
            FUZZ_CHECK(!a.control.empty(), "a dialog action without a control");
            if (a.kind == platform::FormAction::Press) FUZZ_CHECK(a.value.size() == 1, "press of more than one key");
        }
    }
    // Parsing is a pure function of the text.
    std::vector<app::ScriptLine> again;
    FUZZ_CHECK(app::parseScript(script, again, error) && again.size() == lines.size(), "a second parse differs");

    point p{};
    if (app::parsePointText(script, p))
        FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z), "a point text read as not finite");
    std::string quoted, rest;
    if (app::parseQuoted(script, quoted, rest)) FUZZ_CHECK(quoted.size() < script.size(), "a quoted text longer than its source");
    return 0;
}
