// Drives a macro session from a parsed session script: each input line answers the pending
// request, answers that follow an input line are queued for the call it makes, expectations
// are checked after it, and the finish action is sent when the script ends while the macro
// still waits.
#pragma once

#include <string>
#include <vector>

#include "app/session/macro_session.h"
#include "app/session/session_script.h"
#include "app/session/transcript.h"
#include "platform/operator.h"

namespace app {

struct RunOutcome {
    int status = 0;       // exitDone or exitScriptFailed
    std::string message;  // names the line when the script failed
};

// The session must be constructed but not started; the operator must be the current one.
// scriptDir is the script file's folder: relative `choose` paths are taken from there.
RunOutcome runScript(MacroSession& session, const std::vector<ScriptLine>& script,
                     platform::ScriptedOperator& op, Transcript* transcript, const std::string& scriptDir = {});

// The scripted answer a script line stands for (answer, choose, dialog lines).
platform::ScriptedAnswer scriptedAnswer(const ScriptLine& line, const std::string& scriptDir = {});

}  // namespace app
