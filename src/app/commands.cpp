// The run, shell and demo commands.
#include "app/commands.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "app/drawing_file.h"
#include "app/dxf_export.h"
#include "app/dxf_import.h"
#include "app/exit_status.h"
#include "app/faces.h"
#include "app/file_io.h"
#include "app/key_names.h"
#include "app/macro_session.h"
#include "app/menu_text.h"
#include "app/mesh_export.h"
#include "app/render_png.h"
#include "app/script_runner.h"
#include "app/session_script.h"
#include "app/transcript.h"
#include "app/typed_point.h"
#include "host/dcal.h"
#include "host/input_answer.h"
#include "platform/render.h"
#include "platform/terminal_operator.h"

#ifndef QELVANE_SOURCE_DIR
#define QELVANE_SOURCE_DIR "."
#endif

namespace app {
namespace {

namespace fs = std::filesystem;

std::string extensionOf(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool knownExport(const std::string& path) {
    const auto ext = extensionOf(path);
    return ext == ".obj" || ext == ".stl" || ext == ".glb" || ext == ".dxf";
}

// Everything a session needs besides its operator, set up in order; false gives the status.
struct Setup {
    host::Host host;
    MacroLibrary library;
    std::unique_ptr<platform::SnapshotWriter> snapshots;

    int prepare(const SessionOptions& o, std::ostream& err) {
        if (!o.exportPath.empty() && !knownExport(o.exportPath)) {
            err << "qelvane: --export " << o.exportPath << ": use a .obj, .stl, .glb or .dxf file\n";
            return exitUsage;
        }
        host.setHome(o.home.empty() ? defaultHome() : o.home);
        std::string error;
        if (!o.drawing.empty()) {
            const auto ext = extensionOf(o.drawing);
            std::vector<std::string> skipped;
            const bool ok = ext == ".dxf" ? importDxf(o.drawing, host, error, &skipped) : loadDrawingFile(o.drawing, host, error);
            for (const auto& s : skipped) err << "qelvane: " << o.drawing << ": skipped " << s << " (not supported)\n";
            if (!ok) return err << "qelvane: " << error << "\n", exitBadInput;
        }
        if (!library.load(o.macro.empty() ? defaultMacroPath() : o.macro, error))
            return err << "qelvane: " << error << "\n", exitBadInput;
        if (!o.snapshots.empty()) {
            snapshots = std::make_unique<platform::SnapshotWriter>(o.snapshots);
            platform::addPlatformListener(snapshots.get());
        }
        return exitDone;
    }

    ~Setup() {
        if (snapshots) platform::removePlatformListener(snapshots.get());
        platform::setOperator(nullptr);
    }
};

// Writes what the options ask for; false with the message already given.
bool writeOutputs(const SessionOptions& o, host::Host& h, const Transcript& t, std::ostream& out, std::ostream& err,
                  bool skipEmptyExport) {
    std::string error;
    auto report = [&](bool ok, const std::string& what) {
        if (!ok) err << "qelvane: " << error << "\n";
        else out << "wrote " << what << "\n";
        return ok;
    };
    if (!o.transcript.empty() && !report(writeFileAtomic(o.transcript, t.text(), error), o.transcript)) {
        error = o.transcript + ": " + error;
        return false;
    }
    if (!o.save.empty()) {
        // .dxf: the whole drawing as DXF; anything else: the drawing file (JSON).
        std::vector<std::string> skipped;
        const bool ok = extensionOf(o.save) == ".dxf" ? exportDrawingDxf(o.save, h, error, &skipped)
                                                     : saveDrawingFile(o.save, h, error);
        for (const auto& s : skipped) err << "qelvane: " << o.save << ": left out " << s << " (DXF cannot carry it)\n";
        if (!report(ok, o.save)) return false;
    }
    const auto faces = madeFaces(h);
    std::vector<std::string> exports = o.moreExports;
    if (!o.exportPath.empty()) exports.insert(exports.begin(), o.exportPath);
    for (const auto& path : faces.empty() && skipEmptyExport ? std::vector<std::string>{} : exports) {
        const bool ok = extensionOf(path) == ".dxf" ? exportDxf(path, faces, error)
                                                    : exportMesh(path, buildMesh(faces), error);
        if (!report(ok, path)) return false;
    }
    if (!o.render.empty() && !report(renderPng(o.render, h, faces, error), o.render)) return false;
    return true;
}

}  // namespace

std::string defaultHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
        return (fs::path(xdg) / "qelvane").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home != nullptr ? home : ".") / ".local" / "share" / "qelvane").string();
}

int runCommand(const SessionOptions& o, std::ostream& out, std::ostream& err, SessionSummary* summary) {
    std::vector<ScriptLine> script;
    if (!o.script.empty()) {
        std::string text, error;
        if (!readWholeFile(o.script, text, error)) return err << "qelvane: " << o.script << ": " << error << "\n", exitBadInput;
        if (!parseScript(text, script, error)) return err << "qelvane: " << o.script << ": " << error << "\n", exitScriptFailed;
    }
    Setup setup;
    if (const int st = setup.prepare(o, err); st != exitDone) return st;
    platform::ScriptedOperator op;
    platform::setOperator(&op);
    Transcript transcript(setup.host);
    MacroSession session(setup.host, setup.library.main());
    const auto t0 = std::chrono::steady_clock::now();
    const RunOutcome outcome = runScript(session, script, op, &transcript,
                                             o.script.empty() ? std::string() : fs::path(o.script).parent_path().string());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (summary) {
        summary->entities = setup.host.added.size();
        summary->faces = madeFaces(setup.host).size();
        summary->seconds = seconds;
        if (transcript.firstMenu()) summary->firstMenu = menuText(*transcript.firstMenu(), false);
    }
    if (outcome.status != exitDone) {
        err << "qelvane: " << (o.script.empty() ? std::string("session") : o.script) << ": " << outcome.message << "\n";
        if (!o.transcript.empty()) {
            std::string error;
            if (!writeFileAtomic(o.transcript, transcript.text(), error))
                err << "qelvane: " << o.transcript << ": " << error << "\n";
        }
        return outcome.status;
    }
    return writeOutputs(o, setup.host, transcript, out, err, summary != nullptr) ? exitDone : exitBadInput;
}

int shellCommand(const SessionOptions& o, std::istream& in, std::ostream& out, std::ostream& err) {
    Setup setup;
    if (const int st = setup.prepare(o, err); st != exitDone) return st;
    platform::TerminalOperator op(in, out);
    platform::setOperator(&op);
    Transcript transcript(setup.host);
    MacroSession session(setup.host, setup.library.main());
    session.afterCall = [&](int32_t) { transcript.menu(session.state()); };
    std::string error;
    if (!session.start(error)) return err << "qelvane: " << error << "\n", exitBadInput;
    host::Host& h = setup.host;
    bool hints = false;
    out << "Type a point (x,y or x,y,z), a key (F1…F0, S1…S0), a value, `help`, `hints`, `finish` or `quit`.\n";
    std::string line;
    while (session.running()) {
        out << menuText(h.menu(), hints) << std::flush;
        if (!std::getline(in, line)) break;
        const auto b = line.find_first_not_of(" \t\r"), e = line.find_last_not_of(" \t\r");
        line = b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
        if (line.empty()) continue;
        if (line == "quit" || line == "finish") {
            session.call(1);
            break;
        }
        if (line == "help") {
            out << "point: x,y or x,y,z in the drawing's unit notation; key: F1…F9, F0, S1…S9, S0 or `key CODE`;\n"
                   "value: typed at a distance, number or angle request; `hints` shows the key hints.\n";
            continue;
        }
        if (line == "hints") {
            hints = !hints;
            continue;
        }
        std::string keyName = line.rfind("key ", 0) == 0 ? line.substr(4) : line;
        const auto code = slotByName(keyName) || line.rfind("key ", 0) == 0 ? keyCodeByName(keyName) : std::nullopt;
        host::setCurrent(&h);
        bool ok = false;
        if (code) {
            ok = host::answerKey(h, *code, error);
        } else if (h.request().kind == host::RequestKind::Point || h.request().kind == host::RequestKind::PointP) {
            point p{0, 0, 0};
            ok = parseTypedPoint(line, p, error) && host::answerPoint(h, p, error);
        } else {
            ok = host::answerText(h, line, error);
        }
        if (!ok) {
            out << "? " << error << "\n";
            continue;
        }
        session.call(2);
    }
    if (session.running()) session.call(1);
    transcript.end(session.lastResult());
    out << "The macro has finished.\n";
    return writeOutputs(o, h, transcript, out, err, false) ? exitDone : exitBadInput;
}

}  // namespace app
