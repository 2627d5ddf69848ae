// The run, shell and demo commands.
#include "app/commands.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "app/formats/drawing_file.h"
#include "app/formats/dxf_export.h"
#include "app/exit_status.h"
#include "app/formats/faces.h"
#include "app/formats/file_io.h"
#include "app/session/drawing_save.h"
#include "app/session/key_names.h"
#include "app/session/macro_session.h"
#include "app/session/menu_text.h"
#include "app/formats/mesh_export.h"
#include "app/formats/output_file.h"
#include "app/formats/render_png.h"
#include "app/session/script_runner.h"
#include "app/session/shell_terminal.h"
#include "app/document_opener.h"
#include "app/session/session_script.h"
#include "app/session/transcript.h"
#include "host/dcal.h"
#include "host/file_read.h"
#include "host/input_answer.h"
#include "platform/render.h"
#include "platform/terminal_operator.h"

#ifndef QELVANE_SOURCE_DIR
// Runs one session of the macro on a host drawing and writes the outputs the options name. Setup
// checks the options and loads the drawing and the macro library; then an operator is installed, a
// MacroSession runs from a script or from the terminal, and writeOutputs makes the files. The two
// commands share these steps and differ in what feeds the session and in how they treat a failure.
// What listens to the host or records from it is declared after the Setup, so that it is destroyed
// before the host is.
#define QELVANE_SOURCE_DIR "."
#endif

namespace app {
namespace {

namespace fs = std::filesystem;

// DXF is tested apart from the mesh formats because writeOutputs sends it to exportDxf and the
// others to exportMesh.
bool knownExport(const std::string& path) { return isMeshFile(path) || lowerExtension(path) == ".dxf"; }

// The outputs the options name, each with the option that names it.
std::vector<std::pair<std::string, std::string>> namedOutputs(const SessionOptions& o) {
    std::vector<std::pair<std::string, std::string>> named;
    // The pairs hold pointers to the option strings; a path is copied only when it is set.
    for (const auto& [option, path] : {std::pair{"--save", &o.save}, {"--render", &o.render}, {"--transcript", &o.transcript}})
        if (!path->empty()) named.emplace_back(option, *path);
    // Each export is an entry of its own, so one path given twice to --export is also found as a
    // clash.
    for (const auto& e : o.exports) named.emplace_back("--export", e);
    return named;
}

// Two outputs naming one file would leave only the last written: refused before anything runs.
bool outputsDistinct(const SessionOptions& o, std::ostream& err) {
    const auto named = namedOutputs(o);
    std::vector<fs::path> seen;
    for (const auto& [option, path] : named) {
        std::error_code ec;
        // Resolves links and dots in the part of the path that exists, so out.obj and ./out.obj
        // compare equal even before the file is there.
        fs::path p = fs::weakly_canonical(fs::absolute(path, ec), ec);
        // When the file system gives no answer, the paths are compared by their text alone, with
        // dots removed.
        if (ec) p = fs::absolute(path).lexically_normal();
        // seen grows in step with named, so index i also finds the option and the path of the
        // earlier output for the message.
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i] == p) {
                err << "qelvane: " << named[i].first << " " << named[i].second << " and " << option << " " << path
                    << " name one file; give each output a file of its own\n";
                return false;
            }
        seen.push_back(p);
    }
    return true;
}

// "x,y,z" as a point; false when it is not three finite numbers.
bool parsePoint(const std::string& text, point& p) {
    double v[3];
    const char* at = text.c_str();
    for (int k = 0; k < 3; ++k) {
        char* end = nullptr;
        // strtod skips leading spaces, so "1, 2, 3" is accepted; a space before a comma is not.
        v[k] = std::strtod(at, &end);
        // end == at means no number was read; the finite test turns away "inf", "nan" and values
        // that overflow, such as 1e999.
        if (end == at || !std::isfinite(v[k])) return false;
        at = end;
        if (k < 2) {
            if (*at != ',') return false;
            ++at;
        }
    }
    // Anything after the third number refuses the whole text, so "1,2,3,4" and "1,2,3mm" are no
    // points.
    if (*at != '\0') return false;
    // p is set only here, so a refused text leaves the caller's point alone.
    p = {v[0], v[1], v[2]};
    return true;
}

// Everything a session needs besides its operator, set up in order; false gives the status.
struct Setup {
    host::Host host;
    MacroLibrary library;
    std::unique_ptr<platform::SnapshotWriter> snapshots;
    MeshExportOptions meshOptions;

    // Export names, the STL origin and clashing outputs are checked before the home folder is set
    // or anything is loaded. In each refusal the comma operator first writes the message and then
    // yields the exit status.
    int prepare(const SessionOptions& o, std::ostream& err) {
        for (const auto& e : o.exports)
            if (!knownExport(e)) return err << "qelvane: --export " << e << ": use a .obj, .stl, .glb or .dxf file\n", exitUsage;
        if (!o.stlOrigin.empty()) {
            point p;
            if (!parsePoint(o.stlOrigin, p))
                return err << "qelvane: --stl-origin " << o.stlOrigin << ": give X,Y,Z in drawing units\n", exitUsage;
            meshOptions.stlOrigin = p;
        }
        if (!outputsDistinct(o, err)) return exitUsage;
        // Zero leaves the host's own budget in force.
        if (o.maxFaces > 0) host.faceBudget = o.maxFaces;
        std::string error;
        if (!host.setHome(o.home.empty() ? defaultHome() : o.home, &error))
            return err << "qelvane: --home: " << error << "\n", exitUsage;
        // Leftovers are removed before SessionTranscript opens its output, so this run's own file
        // cannot be taken for a stale one.
        for (const auto& [option, out] : namedOutputs(o))
            for (const auto& stale : removeStaleTempFiles(out))
                err << "qelvane: removed " << stale << ", left by an interrupted run\n";
        if (!o.drawing.empty()) {
            std::vector<std::string> skipped, notes;
            // The result is kept until the skipped items and notes are printed, so they come out
            // ahead of the error when loading fails.
            const bool ok = loadDrawing(host, o.drawing, error, skipped, notes);
            for (const auto& s : skipped) err << "qelvane: " << o.drawing << ": skipped " << s << " (not supported)\n";
            for (const auto& n : notes) err << "qelvane: " << o.drawing << ": " << n << "\n";
            if (!ok) return err << "qelvane: " << error << "\n", exitBadInput;
        }
        if (!library.load(o.macro.empty() ? defaultMacroPath() : o.macro, error))
            return err << "qelvane: " << error << "\n", exitBadInput;
        if (!o.snapshots.empty()) {
            std::error_code ec;
            // A path that does not exist yet passes; only something that is there and is not a
            // folder is refused.
            if (fs::exists(o.snapshots, ec) && !fs::is_directory(o.snapshots, ec))
                return err << "qelvane: --snapshots " << o.snapshots << ": not a folder\n", exitUsage;
            snapshots = std::make_unique<platform::SnapshotWriter>(o.snapshots);
            // The platform gets a raw pointer while the unique_ptr keeps the ownership, so the
            // destructor has to take the listener off again.
            platform::addPlatformListener(snapshots.get());
        }
        return exitDone;
    }

    // Also runs when prepare gave up early, and then snapshots may still be null. The body runs
    // before the members are destroyed, so the writer is unregistered while it still exists. The
    // operator belongs to the command and not to Setup; the platform's pointer to it is cleared
    // here.
    ~Setup() {
        if (snapshots) platform::removePlatformListener(snapshots.get());
        platform::setOperator(nullptr);
    }
};

// The macro's warnings of a run, each a line on stderr as it comes.
struct WarningLines : host::HostListener {
    std::ostream& err;
    host::Host& host;
    // The host holds this object's address from here to the destructor: that is why copying is
    // deleted and why the host must outlive it.
    WarningLines(host::Host& h, std::ostream& e) : err(e), host(h) { host.addListener(this); }
    ~WarningLines() override { host.removeListener(this); }
    WarningLines(const WarningLines&) = delete;
    WarningLines& operator=(const WarningLines&) = delete;
    void warning(const std::string& text) override { err << "qelvane: warning: " << text << "\n"; }
    bool watchesDisplay() const override { return false; }
};

// Pictures of dialogs that could not be written; false when there were any.
bool reportSnapshots(const Setup& setup, std::ostream& err) {
    // Without a writer no pictures were asked for, which counts as success.
    if (!setup.snapshots) return true;
    for (const auto& e : setup.snapshots->errors()) err << "qelvane: --snapshots: " << e << "\n";
    return setup.snapshots->errors().empty();
}

// The transcript a session writes: streamed to its file as events happen when one was asked
// for; kept in memory when only the demo's summary wants its first menu; else none at all.
struct SessionTranscript {
    // Declared before events, which are built on it, so that it is destroyed after them.
    std::optional<OutputFile> file;
    std::optional<Transcript> events;

    SessionTranscript(const SessionOptions& o, host::Host& h, bool summary) {
        if (!o.transcript.empty()) {
            file.emplace(o.transcript);
            events.emplace(h, *file);
        } else if (summary) {
            events.emplace(h);
        }
    }
    // Null when neither a transcript file nor a summary was asked for, so callers test it first
    // unless they know one of the two was.
    Transcript* get() { return events ? &*events : nullptr; }
    // Puts the file in place; false with the system's reason.
    bool commit(std::string& error) { return !file || file->commit(error); }
};

// Writes what the options ask for, each output whatever became of the others; false when
// any failed, with the messages already given. Faces are read from the drawing as each
// output needs them; every export streams from the drawing's store.
bool writeOutputs(const SessionOptions& o, host::Host& h, SessionTranscript& t, std::ostream& out, std::ostream& err,
                  bool skipEmptyExport, const MeshExportOptions& meshOptions) {
    // Turns false with the first failure and stays so, while the outputs after it are still
    // attempted.
    bool all = true;
    // One output: its writer's failure, or anything it throws, is a message naming the file.
    auto attempt = [&](const std::string& path, const std::function<bool(std::string&)>& write) {
        std::string error;
        bool ok = false;
        try {
            ok = write(error);
        } catch (const std::bad_alloc&) {
            error = path + ": out of memory while writing it";
        } catch (const std::exception& e) {
            error = path + ": " + e.what();
        }
        // A writer that fails without giving a reason still gets a message with the file's name.
        if (!ok) err << "qelvane: " << (error.empty() ? path + ": could not be written" : error) << "\n";
        else out << "wrote " << path << "\n";
        all = all && ok;
    };
    if (!o.transcript.empty())
        attempt(o.transcript, [&](std::string& error) {
            // commit gives only the system's reason, so the path is put in front of it here.
            if (t.commit(error)) return true;
            return error = o.transcript + ": " + error, false;
        });
    if (!o.save.empty())
        attempt(o.save, [&](std::string& error) {
            // .dxf: the whole drawing as DXF; anything else: the drawing file (JSON).
            std::vector<std::string> skipped;
            // Kept in a variable so that what was left out is reported whether or not the save
            // worked.
            const bool ok = saveDrawing(h, o.save, error, &skipped);
            for (const auto& s : skipped) err << "qelvane: " << o.save << ": left out " << s << " (DXF cannot carry it)\n";
            return ok;
        });
    std::vector<std::string> exports = o.exports;
    // runCommand sets skipEmptyExport when a summary is wanted: a run that made no faces then
    // writes no export files and does not fail for it. Without the flag, the exporters are called
    // even when there are no faces.
    if (!exports.empty() && skipEmptyExport && countMadeFaces(h) == 0) exports.clear();
    // One source serves all the mesh files in turn, so each export must be able to read it from
    // the start.
    const FaceSource faces = madeFaceSource(h);
    size_t flat = 0;
    // Counted once for all the files; with no exports left it stays 0 and the drawing is not
    // searched.
    if (!exports.empty()) flat = countFlatMadeFaces(h);
    for (const auto& path : exports)
        attempt(path, [&](std::string& error) {
            // DXF returns ahead of the note on polygons without area, which concerns meshes only.
            if (lowerExtension(path) == ".dxf")
                return exportDxf(path, madeFaceSource(h, true), madeFaceLayers(h), error, dxfUnitsOf(h));
            if (flat > 0)
                err << "qelvane: " << path << ": left out " << flat << " polygon" << (flat == 1 ? "" : "s")
                    << " without area (a mesh cannot hold them)\n";
            return exportMesh(path, faces, error, meshOptions);
        });
    if (!o.render.empty())
        attempt(o.render, [&](std::string& error) { return renderPng(o.render, h, madeFaces(h), error); });
    return all;
}

}  // namespace

std::string defaultHome() {
    // A variable that is set but empty counts as unset and leads on to HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return (fs::path(xdg) / "qelvane").string();
    const char* home = std::getenv("HOME");
    // Without HOME the folder lies under the working directory, as ./.local/share/qelvane.
    return (fs::path(home != nullptr ? home : ".") / ".local" / "share" / "qelvane").string();
}

// The script is read and parsed before Setup does anything, so a bad script costs no loading and
// leaves the home folder alone. A file that cannot be read gives exitBadInput, one that does not
// parse gives exitScriptFailed.
int runCommand(const SessionOptions& o, std::ostream& out, std::ostream& err, SessionSummary* summary) {
    std::vector<ScriptLine> script;
    if (!o.script.empty()) {
        std::string text, error;
        if (!readWholeFile(o.script, text, error, host::kScriptFileLimit, "a session script")) return err << "qelvane: " << o.script << ": " << error << "\n", exitBadInput;
        if (!parseScript(text, script, error)) return err << "qelvane: " << o.script << ": " << error << "\n", exitScriptFailed;
    }
    using Clock = std::chrono::steady_clock;
    // Taken after the script has been parsed, so the time to read the script is not part of "start
    // and load".
    const auto started = Clock::now();
    Setup setup;
    if (const int st = setup.prepare(o, err); st != exitDone) return st;
    platform::ScriptedOperator op;
    platform::setOperator(&op);
    DocumentOpener opener(out);
    // A summary switches on the transcript in memory, so get() cannot be null where the summary is
    // filled in below.
    SessionTranscript transcript(o, setup.host, summary != nullptr);
    MacroSession session(setup.host, setup.library.main());
    const WarningLines warnings(setup.host, err);
    const auto t0 = std::chrono::steady_clock::now();
    const RunOutcome outcome = runScript(session, script, op, transcript.get(),
                                             o.script.empty() ? std::string() : fs::path(o.script).parent_path().string());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Filled in before the outcome is looked at, so that the demo has counts for a failed run too.
    // The earlier returns leave the summary at its defaults.
    if (summary) {
        summary->entities = setup.host.added.size();
        summary->faces = countMadeFaces(setup.host);
        summary->seconds = seconds;
        if (transcript.get()->firstMenu()) summary->firstMenu = menuText(*transcript.get()->firstMenu(), false);
    }
    // A failed run writes no drawing, export or picture. Only the transcript is put in place, so
    // that the events up to the failure can be read.
    if (outcome.status != exitDone) {
        err << "qelvane: " << (o.script.empty() ? std::string("session") : o.script) << ": " << outcome.message << "\n";
        std::string error;
        if (!transcript.commit(error)) err << "qelvane: " << o.transcript << ": " << error << "\n";
        return outcome.status;
    }
    // A run that made nothing while the macro shows an error (not its greeting) says why.
    const std::string& shown = setup.host.menu().error;
    if (setup.host.added.size() == 0 && !shown.empty() && shown != session.greeting())
        err << "qelvane: nothing was made; the macro's error line: \"" << setup.host.menu().error << "\"\n";
    const auto outputsStarted = Clock::now();
    bool written = writeOutputs(o, setup.host, transcript, out, err, summary != nullptr, setup.meshOptions);
    // reportSnapshots stands to the left of && so that its messages are printed even when an
    // output has failed.
    written = reportSnapshots(setup, err) && written;
    if (o.timing) {
        const auto since = [](Clock::time_point from, Clock::time_point to) {
            return std::chrono::duration<double>(to - from).count();
        };
        const size_t added = setup.host.added.size();
        char line[256];
        // Entities a second is the count over the session time alone: 500 entities in 0.25 s show
        // as 2000. A session too short for the clock shows 0 instead of dividing by zero.
        std::snprintf(line, sizeof line,
                      "qelvane: timing: start and load %.3f s, session %.3f s (%zu entities added, %.0f a second), "
                      "outputs %.3f s\n",
                      since(started, t0), seconds, added, seconds > 0 ? added / seconds : 0.0,
                      since(outputsStarted, Clock::now()));
        err << line;
    }
    // An output or dialog picture that could not be written ends in exitBadInput, even though the
    // session itself went well.
    return written ? exitDone : exitBadInput;
}

int shellCommand(const SessionOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    Setup setup;
    if (const int st = setup.prepare(o, err); st != exitDone) return st;
    platform::TerminalOperator op(in, out);
    platform::setOperator(&op);
    DocumentOpener opener(out);
    SessionTranscript transcript(o, setup.host, false);
    MacroSession session(setup.host, setup.library.main());
    // No script runner records the menus here, so this hook does it after each call. It is set
    // before start, so that a call made by start is recorded as well.
    if (transcript.get()) session.afterCall = [&](int32_t) { transcript.get()->menu(session.state()); };
    std::string error;
    // A start that fails returns before any output is written, and the transcript is not put in
    // place either.
    if (!session.start(error)) return err << "qelvane: " << error << "\n", exitBadInput;
    runTerminalSession(session, in, out, ShellDrawing{o.drawing, transcript.get()});
    host::Host& h = setup.host;
    if (!h.macroFailure.empty()) {
        // The run is half made: its outputs are written only when the person asks for them.
        err << "qelvane: " << h.macroFailure << "\n";
        // The failure and the end are recorded before the question is asked, so the transcript is
        // complete whichever answer is given.
        if (Transcript* t = transcript.get()) {
            t->failure(0, h.macroFailure);
            t->end(session.lastResult());
        }
        out << "The macro failed. Write the outputs of this half-made session anyway? (yes/no) " << std::flush;
        std::string answer;
        // Anything but "yes" or "y" means no, and so does a failed read such as the end of input.
        const bool write = platform::readTerminalLine(in, answer) && (answer == "yes" || answer == "y");
        // With yes, writeOutputs commits the transcript itself; with no, the else branch does, so
        // it is committed once either way. The status is exitScriptFailed in both cases.
        if (write) writeOutputs(o, h, transcript, out, err, false, setup.meshOptions);
        else if (std::string e; !transcript.commit(e)) err << "qelvane: " << o.transcript << ": " << e << "\n";
        return exitScriptFailed;
    }
    if (transcript.get()) transcript.get()->end(session.lastResult());
    out << "The macro has finished.\n";
    // With --save the changes are written just below, so the warning is only for sessions without
    // it.
    if (h.history.modified() && o.save.empty())
        err << "qelvane: the drawing has changes that were not saved (`save` before `quit`, or --save FILE)\n";
    bool written = writeOutputs(o, h, transcript, out, err, false, setup.meshOptions);
    written = reportSnapshots(setup, err) && written;
    return written ? exitDone : exitBadInput;
}

}  // namespace app
