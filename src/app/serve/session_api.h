// The browser host's API calls that act on the session. Each reads its request body on the
// caller's thread (malformed: 400, and nothing reaches the session), then runs on the
// session thread, where an input that does not fit what the macro waits for is refused
// (4xx with a message) before anything changes. Accepted calls answer with the new state.
#pragma once

#include <string>

#include "app/serve/reply.h"
#include "app/serve/session_worker.h"

namespace app::serve {

// Every body may also carry "version": the state version the page acted on; a command from
// a state the session has left is refused (409). Unknown fields, wrong types, missing
// fields and more than one input are refused (400).
// {"point":[x,y] or [x,y,z]} | {"key":"F1"…"S0" or a code} | {"text":"…"} | {"finish":true}
Reply postInput(SessionWorker& w, const std::string& body);
// {"window":id?, "control":"name", "action":"set"|"click"|"key", "value":"…"}
// or {"window":handle?, "action":"enter"|"escape"|"backtab"|"close"} for the form itself.
Reply postControl(SessionWorker& w, const std::string& body);
// {"button":"OK"|"Cancel"|"Yes"|"No"}
Reply postMessage(SessionWorker& w, const std::string& body);
// {"path":"…"} or {"path":null} (cancel)
Reply postFile(SessionWorker& w, const std::string& body);
// Starts the macro again on the drawing as it is, once it has ended.
Reply postRestart(SessionWorker& w, const std::string& body);
// Takes back what the last input did to the drawing / does it again.
Reply postUndo(SessionWorker& w, const std::string& body);
Reply postRedo(SessionWorker& w, const std::string& body);
// {} writes the drawing to its file; {"name":"x.json"|"x.dxf"} to a new file of that name
// beside it (a plain name; an existing file is refused), which becomes the drawing's file.
Reply postSave(SessionWorker& w, const std::string& body);
// obj, stl, glb, dxf (the faces the macro made), drawing (JSON) or transcript; the files
// are named baseName with the format's extension.
Reply getDownload(SessionWorker& w, const std::string& what, const std::string& tempDir, const std::string& baseName);
// The nth document (from 1) the macro asked to open, as it is on disk now.
Reply getDocument(SessionWorker& w, const std::string& n);
// Lengths in a unit style's notation, for the page's cursor readout.
Reply getFormat(const std::string& style, const std::string& precision, const std::vector<std::string>& values);

}  // namespace app::serve
