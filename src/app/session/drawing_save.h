// Opening and saving the session's drawing: DXF for a .dxf name and the drawing file (JSON)
// for any other; a saved drawing has no unsaved changes.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"

namespace app {

// Reads the drawing at path into h. skipped names the DXF entities that could not be taken,
// notes what the drawing file reader had to say. false with an error that names the file.
bool loadDrawing(host::Host& h, const std::string& path, std::string& error, std::vector<std::string>& skipped,
                 std::vector<std::string>& notes);

// Writes the drawing to path (through a temporary file, so a failure leaves the old file);
// on success the undo history counts the drawing as saved. What DXF cannot carry is named in
// leftOut. false with an error that names the file.
bool saveDrawing(host::Host& h, const std::string& path, std::string& error, std::vector<std::string>* leftOut);

}  // namespace app
