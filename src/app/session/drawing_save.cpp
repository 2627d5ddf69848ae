// Saving the session's drawing.
#include "app/session/drawing_save.h"

#include "app/formats/drawing_file.h"
#include "app/formats/dxf_export.h"
#include "app/formats/dxf_import.h"
#include "app/formats/file_io.h"

namespace app {
// Sends opening and saving down one of two paths by file extension, DXF for .dxf and the drawing
// file for the rest, and keeps the undo history in step with a save.
bool loadDrawing(host::Host& h, const std::string& path, std::string& error, std::vector<std::string>& skipped,
                 std::vector<std::string>& notes) {
    return lowerExtension(path) == ".dxf" ? importDxf(path, h, error, &skipped)
                                          : loadDrawingFile(path, h, error, &notes);
}

bool saveDrawing(host::Host& h, const std::string& path, std::string& error, std::vector<std::string>* leftOut) {
    // Closes the open undo step first, so that markSaved below applies to a history that includes
    // the latest changes.
    h.history.commit();
    const bool ok = lowerExtension(path) == ".dxf" ? exportDrawingDxf(path, h, error, leftOut)
                                                   : saveDrawingFile(path, h, error);
    if (ok) h.history.markSaved();
    return ok;
}

}  // namespace app
