// Mesh files by extension.
#include "app/formats/mesh_export.h"

#include "app/formats/file_io.h"
#include "app/formats/glb_writer.h"
#include "app/formats/obj_writer.h"
#include "app/formats/stl_writer.h"

namespace app {

// Keep this list in step with exportMesh: an extension accepted here but not handled there would
// only be refused once the export is called.
bool isMeshFile(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == ".obj" || ext == ".stl" || ext == ".glb";
}

bool exportStl(const std::string& path, const FaceSource& faces, std::string& error, const MeshExportOptions& options) {
    return writeStl(path, faces, error, options.stlOrigin);
}

bool exportMesh(const std::string& path, const FaceSource& faces, std::string& error, const MeshExportOptions& options) {
    const std::string ext = lowerExtension(path);
    if (ext == ".obj") return writeObj(path, faces, error);
    if (ext == ".stl") return exportStl(path, faces, error, options);
    if (ext == ".glb") return writeGlb(path, faces, error);
    // The comma stores the message first and then yields false, so what is returned is the failure
    // and not the string.
    return error = path + ": unknown mesh format (use .obj, .stl or .glb)", false;
}

}  // namespace app
