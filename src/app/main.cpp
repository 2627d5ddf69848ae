// qelvane: the host program. Runs the macro library on a drawing, driven by a session
// script or by a person at the terminal, and writes drawings, exports and pictures.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <exception>
#include <iostream>
#include <new>

#include "app/commands.h"
#include "app/exit_status.h"
#include "app/formats/manual_pdf.h"
#include "app/serve/serve_command.h"

// Turns the command line into one call of a command function and its result into the exit status.
// The options are bound to local variables first, parsing fills them, and the subcommand that was
// parsed picks the function to call. Parse errors and exceptions from a command are caught
// separately, since they end in different statuses.
int main(int argc, char** argv) {
    CLI::App cli{"qelvane: runs the Qelvane sweep macro in a model of its CAD host"};
    // Exactly one subcommand must be given; the dispatch at the end relies on it.
    cli.require_subcommand(1);
    std::string macro;
    // Belongs to the program and not to a subcommand, so it goes before the subcommand's name.
    cli.add_option("--macro", macro, "The macro library (default: $QELVANE_DMX, else Qelvane.dmx of the build)");

    // run and shell each need their own set, because add_option keeps a reference to the variable
    // it fills; these must live until parsing is done.
    app::SessionOptions run, shell;
    auto addSessionOptions = [](CLI::App* c, app::SessionOptions& o) {
        c->add_option("DRAWING", o.drawing, "Drawing to start from (.json or .dxf); none: an empty drawing");
        c->add_option("--save", o.save, "Write the drawing afterwards: JSON, or the whole drawing as DXF for a .dxf file");
        // Each --export takes one value and repeats add up. Without the limit, "--export a.obj
        // plan.json" would take plan.json as a second export instead of as DRAWING.
        c->add_option("--export", o.exports,
                      "Export the polygons the macro made (.obj, .stl, .glb or .dxf); repeat for several files")
            ->take_all()
            ->allow_extra_args(false);
        c->add_option("--stl-origin", o.stlOrigin,
                      "X,Y,Z in drawing units: the point an STL export puts at 0,0,0 (for a drawing far from the origin)");
        c->add_option("--render", o.render, "Draw the drawing and what the macro made (PNG)");
        c->add_option("--transcript", o.transcript, "Write the session's events as JSON lines");
        c->add_option("--home", o.home, "The host's folders (default $XDG_DATA_HOME/qelvane)");
        c->add_option("--snapshots", o.snapshots, "Write a picture of every dialog into this folder");
        // Zero is refused while parsing, and the upper end keeps the number within a signed 64-bit
        // integer.
        c->add_option("--max-faces", o.maxFaces,
                      "The most faces one sweep may add (default: as many as fit in half the memory)")
            ->check(CLI::Range(uint64_t{1}, uint64_t{INT64_MAX}));
    };
    CLI::App* runCmd = cli.add_subcommand("run", "Run the macro driven by a session script");
    addSessionOptions(runCmd, run);
    runCmd->add_option("--script", run.script, "The session script; none: start the macro and finish it");
    runCmd->add_flag("--timing", run.timing, "Say on stderr how long loading, the session and the outputs took");
    CLI::App* shellCmd = cli.add_subcommand("shell", "Run the macro interactively in the terminal");
    addSessionOptions(shellCmd, shell);
    std::string demoOut = "demo";
    CLI::App* demoCmd = cli.add_subcommand("demo", "Run the bundled examples and write their exports and pictures");
    demoCmd->add_option("--out", demoOut, "Folder for the results");
    // The default path is fixed at build time, so where that source folder does not exist --source
    // has to be given.
    std::string manualOut, manualSource = std::string(QELVANE_SOURCE_DIR) + "/docs/manual.md";
    CLI::App* manualCmd = cli.add_subcommand("manual", "Write the user manual as a PDF");
    manualCmd->add_option("--out", manualOut, "The PDF to write")->required();
    manualCmd->add_option("--source", manualSource, "The manual's Markdown (default: docs/manual.md of the sources)");
    // A separate type from SessionOptions: serve offers no script, export or picture options.
    app::ServeOptions serve;
    CLI::App* serveCmd = cli.add_subcommand("serve", "Run the macro in a web page on this machine (a local server)");
    serveCmd->add_option("DRAWING", serve.drawing, "Drawing to start from (.json or .dxf); none: an empty drawing");
    serveCmd->add_option("--home", serve.home, "The host's folders (default $XDG_DATA_HOME/qelvane)");
    serveCmd->add_option("--port", serve.port, "Port on 127.0.0.1 (default: a free one)");
    serveCmd->add_flag("--open", serve.open, "Open the page with xdg-open");
    serveCmd->add_option("--max-faces", serve.maxFaces,
                         "The most faces one sweep may add (default: as many as fit in half the memory)")
        ->check(CLI::Range(uint64_t{1}, uint64_t{INT64_MAX}));

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Asking for help also arrives as a ParseError; exit prints the text and returns 0 for it.
        // The library's other codes all become exitUsage.
        const int code = cli.exit(e);
        return code == 0 ? 0 : app::exitUsage;
    }
    // Whatever a command did not handle itself ends it with a message and a status, never
    // with an abort.
    try {
        if (runCmd->parsed()) {
            // Copied only now, because macro has its value only after parsing.
            run.macro = macro;
            return app::runCommand(run, std::cout, std::cerr);
        }
        if (shellCmd->parsed()) {
            shell.macro = macro;
            return app::shellCommand(shell, std::cin, std::cout, std::cerr);
        }
        if (serveCmd->parsed()) {
            serve.macro = macro;
            return app::serveCommand(serve, std::cout, std::cerr);
        }
        if (manualCmd->parsed()) return app::manualCommand(manualSource, manualOut, std::cout, std::cerr);
        // No test needed: one subcommand was required and the other four have been ruled out.
        return app::demoCommand(demoOut, macro, std::cout, std::cerr);
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise take it and print
        // what() instead.
        std::cerr << "qelvane: stopped: out of memory\n";
    } catch (const std::exception& e) {
        std::cerr << "qelvane: stopped: " << e.what() << "\n";
    }
    // Reached only after one of the two handlers, as every path through the try block returns.
    return app::exitScriptFailed;
}
