// The program's commands: run a scripted session, an interactive terminal session, the demo.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace app {

struct SessionOptions {
    std::string drawing;     // .json or .dxf; empty: an empty drawing
    std::string script;      // run: the session script; empty: start and finish
    std::string save, render, transcript, home, snapshots;
    std::vector<std::string> exports;  // .obj, .stl, .glb or .dxf: each written from the one session
    std::string stlOrigin;   // "x,y,z" in drawing units: the point STL exports put at 0,0,0
    std::string macro;       // the macro library; empty: defaultMacroPath()
    bool timing = false;     // run: say on stderr how long each step took
    uint64_t maxFaces = 0;   // the most faces one sweep may add; 0: host::defaultFaceBudget()
};

// What a session made, for the demo's summary.
struct SessionSummary {
    size_t entities = 0;     // every entity the macro added
    size_t faces = 0;        // of those, the 3D faces the exports hold
    double seconds = 0;
    std::string firstMenu;   // the menu after the first call, as the terminal shows it
};

// Each gives the exit status; messages go to err, what was made to out.
int runCommand(const SessionOptions& o, std::ostream& out, std::ostream& err, SessionSummary* summary = nullptr);
int shellCommand(const SessionOptions& o, std::istream& in, std::ostream& out, std::ostream& err);
int demoCommand(const std::string& outDir, const std::string& macro, std::ostream& out, std::ostream& err);

// $XDG_DATA_HOME/qelvane, else ~/.local/share/qelvane.
std::string defaultHome();

}  // namespace app
