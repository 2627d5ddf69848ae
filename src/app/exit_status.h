// The program's exit statuses.
#pragma once

namespace app {
constexpr int exitDone = 0;          // the session ran to its end
constexpr int exitScriptFailed = 1;  // an assertion, an unanswered modal or a bad script line
constexpr int exitUsage = 2;         // bad command line
constexpr int exitBadInput = 3;      // an input file could not be read
}  // namespace app
