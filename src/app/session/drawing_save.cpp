// Saving the session's drawing.
#include "app/session/drawing_save.h"

#include <algorithm>
#include <filesystem>

#include "app/formats/drawing_file.h"
#include "app/formats/dxf_export.h"

namespace app {
namespace {

std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace

bool saveDrawing(host::Host& h, const std::string& path, std::string& error, std::vector<std::string>* leftOut) {
    h.history.commit();
    const bool ok = lowerExtension(path) == ".dxf" ? exportDrawingDxf(path, h, error, leftOut)
                                                   : saveDrawingFile(path, h, error);
    if (ok) h.history.markSaved();
    return ok;
}

}  // namespace app
