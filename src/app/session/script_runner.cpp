// The script runner.
#include "app/session/script_runner.h"

#include <filesystem>
#include <optional>

#include "app/exit_status.h"
#include "app/session/drawing_save.h"
#include "app/session/key_names.h"
#include "host/input_answer.h"
#include "platform/form.h"

namespace app {
namespace {

// Plays a parsed script against a macro session. An input line is held back as pending until a
// line that is not an answer comes, so that the answers written below it are queued with the
// operator before the call is made. After a scripted call the host and the operator are asked for
// failures, and the first one found ends the run with its message in outcome_. Expectations and
// drawing commands run between calls, on what the last call left. runScript ties the transcript to
// the session for the length of the run.
constexpr int32_t kFinish = 1, kAgain = 2;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

class Runner {
public:
    Runner(MacroSession& s, platform::ScriptedOperator& op, Transcript* t, std::string dir)
        : s_(s), op_(op), t_(t), dir_(std::move(dir)) {}

    RunOutcome run(const std::vector<ScriptLine>& script) {
        // The first call is pending until the first line that is not an answer, so answers
        // at the top of the script go to the start-up step.
        ScriptLine first{};
        first.kind = ScriptLine::Finish;
        const ScriptLine* pending = &first;
        bool startPending = true;
        // With `key F1`, `answer OK`, `expect state 5`, the key line becomes pending, the answer
        // is queued, and only the expect line makes the call, which then finds its answer waiting.
        for (const ScriptLine& line : script) {
            if (line.isAnswer()) {
                op_.push(scriptedAnswer(line, dir_));
                continue;
            }
            if (pending != nullptr && !flush(*pending, startPending)) return finishFailed();
            pending = nullptr;
            startPending = false;
            if (line.isInput()) {
                // Checked after the flush above, because that call may be the one that ended the
                // macro. Expectations and saves are still taken after the end.
                if (!s_.running()) return fail(line.line, "the macro has ended; nothing waits for this input");
                pending = &line;
            } else if (!check(line)) {
                return finishFailed();
            }
        }
        // Makes the call of a last input line, or the start itself when the script holds nothing
        // but answers.
        if (pending != nullptr && !flush(*pending, startPending)) return finishFailed();
        if (s_.running()) {
            // Answers written after the last check or command are still queued here and serve the
            // finish call.
            s_.call(kFinish);
            if (!collectFailures(0, "at the finish")) return finishFailed();
        } else if (!collectFailures(0, "")) {
            return finishFailed();
        }
        if (t_) t_->end(s_.lastResult());
        return {exitDone, {}};
    }

private:
    RunOutcome fail(int line, const std::string& what) {
        failed(line, what);
        return finishFailed();
    }

    // Ends a failed run: the macro still gets its finish action so it frees what it holds.
    RunOutcome finishFailed() {
        if (t_) t_->failure(failLine_, outcome_.message);
        if (s_.running()) {
            s_.call(kFinish);
            // Failures from this closing call are dropped; outcome_ still holds the one that ended
            // the run.
            op_.clearFailures();
        }
        if (t_) t_->end(s_.lastResult());
        return outcome_;
    }

    bool failed(int line, const std::string& what) {
        failLine_ = line;
        outcome_ = {exitScriptFailed, (line > 0 ? "line " + std::to_string(line) + ": " : std::string()) + what};
        return false;
    }

    // Modals nobody answered, and answers no modal took, fail the line that made the call.
    bool collectFailures(int line, const std::string& where) {
        // Comes before the look at pending answers, because an `if asked` answer may go unused.
        op_.dropOptional();
        // A call the macro itself reported as failed ends the run, whatever the script says next.
        if (const std::string& f = s_.host().macroFailure; !f.empty())
            return failed(line, f + (line > 0 || where.empty() ? "" : " " + where));
        if (!op_.failures().empty()) {
            std::string what = op_.failures().front();
            op_.clearFailures();
            return failed(line, what + (line > 0 ? "" : " " + where));
        }
        if (!op_.pending().empty()) {
            const auto& a = op_.pending().front();
            const char* kind = a.kind == platform::ScriptedAnswer::Message ? "message box"
                               : a.kind == platform::ScriptedAnswer::File  ? "file chooser"
                                                                           : "dialog";
            // Names the answer's own line, not the line of the call.
            return failed(a.line, std::string("no ") + kind + " came for this answer");
        }
        return true;
    }

    // Makes the call an input line (or the start) stands for.
    bool flush(const ScriptLine& input, bool start) {
        if (start) {
            std::string error;
            if (!s_.start(error)) return failed(0, error);
            return collectFailures(0, "at the start");
        }
        host::Host& h = s_.host();
        std::string error;
        bool ok = true;
        int32_t action = kAgain;
        if (input.kind == ScriptLine::Window) return actOnWindow(input);
        if (input.wantOn) {
            // The parser sets wantOn together with a keySlot of 1 to 20, so the index stays within
            // 0 to 19.
            const host::Label& l = h.menu().labels[static_cast<size_t>(input.keySlot - 1)];
            if (!l.hasState) return failed(input.line, slotKeyName(input.keySlot) + " \"" + l.text + "\" shows no on/off state");
            // A key left unpressed makes no call, so an answer queued for it is left over and
            // fails the run, unless it was marked `if asked`.
            if (l.on == *input.wantOn) return collectFailures(input.line, "");  // already so: not pressed
        }
        switch (input.kind) {
            // The answer has to be in the host before s_.call runs Main. One input can lead to
            // several calls of Main, since s_.call goes on while the macro asks for host keys.
            case ScriptLine::Point: ok = host::answerPoint(h, input.pnt, error); break;
            case ScriptLine::Key: ok = host::answerKey(h, input.key, error); break;
            case ScriptLine::Type: ok = host::answerText(h, input.text, error); break;
            default: action = kFinish; break;
        }
        if (!ok) return failed(input.line, error);
        s_.call(action);
        return collectFailures(input.line, "");
    }

    // The block's actions on a window on the screen beside the menu, between two calls.
    bool actOnWindow(const ScriptLine& block) {
        platform::Form* f = platform::findShownWindow(block.dialogName);
        // Modal forms are refused here, as they are served by `dialog` blocks queued as answers.
        if (f == nullptr || f->isModal()) return failed(block.line, "no window " + block.dialogName + " is on the screen");
        // The lookup is repeated before each action, so f is not used once an earlier action has
        // closed the window. The last action may close it without failing the line.
        for (const platform::FormAction& act : block.actions) {
            // An action may close or free the window (its Cancel hides it).
            if (platform::findShownWindow(block.dialogName) != f)
                return failed(block.line, block.dialogName + " closed before its action on " + act.control);
            std::string error;
            if (!platform::applyFormAction(*f, act, error)) return failed(block.line, block.dialogName + ": " + error);
        }
        s_.host().history.commit();  // what the window's controls did is a step of its own
        return collectFailures(block.line, "");
    }

    // Undo, redo and save act on the drawing between two calls, as the host's own commands.
    bool drawingCommand(const ScriptLine& line) {
        host::Host& h = s_.host();
        if (line.kind == ScriptLine::Undo)
            return h.undo() ? true : failed(line.line, "nothing to undo");
        if (line.kind == ScriptLine::Redo)
            return h.redo() ? true : failed(line.line, "nothing to redo");
        std::string path = *line.path, error;
        // A relative name is taken from the script's folder, as `choose` paths are.
        if (!dir_.empty() && std::filesystem::path(path).is_relative())
            path = (std::filesystem::path(dir_) / path).lexically_normal().string();
        std::vector<std::string> leftOut;
        if (!saveDrawing(h, path, error, &leftOut)) return failed(line.line, error);
        if (t_) t_->saved(path);
        return true;
    }

    bool check(const ScriptLine& line) {
        const host::Menu& m = s_.host().menu();
        switch (line.kind) {
            case ScriptLine::Undo:
            case ScriptLine::Redo:
            case ScriptLine::Save: return drawingCommand(line);
            case ScriptLine::ExpectEntities: {
                const long n = static_cast<long>(s_.host().added.size());
                if (n != line.count)
                    return failed(line.line, "expected " + std::to_string(line.count) + " entities added, found " +
                                                 std::to_string(n));
                return true;
            }
            case ScriptLine::ExpectState:
                if (s_.state() != line.count)
                    return failed(line.line, "expected state " + std::to_string(line.count) + ", found " +
                                                 std::to_string(s_.state()));
                return true;
            default: {
                // The parser lets only title, prompt, error and label: through, so the last branch
                // is a label: label:S3 has slot 13 and reads labels[12].
                const std::string& found = line.what == "title"    ? m.title
                                           : line.what == "prompt" ? m.prompt
                                           : line.what == "error"  ? m.error
                                                                   : m.labels[static_cast<size_t>(line.slot - 1)].text;
                if (found != line.text)
                    return failed(line.line, "expected " + line.what + " " + quoted(line.text) + ", found " +
                                                 quoted(found));
                return true;
            }
        }
    }

    MacroSession& s_;
    platform::ScriptedOperator& op_;
    Transcript* t_;
    std::string dir_;
    RunOutcome outcome_;
    int failLine_ = 0;
};

}  // namespace

// Turns an answer, choose or dialog line into what the operator queues. Kinds other than Answer
// and Choose come out as a dialog, so the caller has to filter with isAnswer first.
platform::ScriptedAnswer scriptedAnswer(const ScriptLine& line, const std::string& scriptDir) {
    platform::ScriptedAnswer a{};
    a.kind = platform::ScriptedAnswer::Message;
    a.line = line.line;
    if (line.kind == ScriptLine::Answer) {
        a.result = line.result;
        a.mustContain = line.text;
        a.optional = line.ifAsked;
    } else if (line.kind == ScriptLine::Choose) {
        a.kind = platform::ScriptedAnswer::File;
        // An unset path stands for `choose cancel`.
        a.path = line.path;
        // A relative path is taken from the script's folder, wherever the program runs.
        if (a.path && !a.path->empty() && !scriptDir.empty() && std::filesystem::path(*a.path).is_relative())
            a.path = (std::filesystem::path(scriptDir) / *a.path).lexically_normal().string();
    } else {
        a.kind = platform::ScriptedAnswer::Dialog;
        a.dialogName = line.dialogName;
        a.actions = line.actions;
    }
    return a;
}

RunOutcome runScript(MacroSession& session, const std::vector<ScriptLine>& script, platform::ScriptedOperator& op,
                     Transcript* transcript, const std::string& scriptDir) {
    // Runs after every call of Main, including those made for host keys, so one script line can
    // give several menu events.
    if (transcript) session.afterCall = [&](int32_t) { transcript->menu(session.state()); };
    Runner r(session, op, transcript, scriptDir);
    RunOutcome out = r.run(script);
    // The callback refers to this function's parameters, so it must be gone before they are.
    session.afterCall = nullptr;
    return out;
}

}  // namespace app
