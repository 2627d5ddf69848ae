// Streamed OBJ.
#include "app/formats/obj_writer.h"

#include <charconv>
#include <cstdint>

#include "app/formats/mesh_frame.h"
#include "app/formats/output_file.h"

namespace app {
namespace {

// A line of a tag and three numbers, each the shortest text that reads back as the same double.
void numbers(OutputFile& out, const char* tag, const point& p) {
    char* at = out.room(128);
    char* const start = at;
    for (const char* c = tag; *c; ++c) *at++ = *c;
    for (double v : {p.x, p.y, p.z}) {
        *at++ = ' ';
        at = std::to_chars(at, start + 127, v + 0.0).ptr;  // + 0.0: no "-0"
    }
    *at++ = '\n';
    out.wrote(static_cast<size_t>(at - start));
}

void corner(OutputFile& out, uint64_t v, uint64_t n) {
    char* at = out.room(48);
    char* const start = at;
    *at++ = ' ';
    at = std::to_chars(at, start + 47, v).ptr;
    *at++ = '/', *at++ = '/';
    at = std::to_chars(at, start + 47, n).ptr;
    out.wrote(static_cast<size_t>(at - start));
}

// A group name is one word.
std::string groupName(const std::string& layer) {
    std::string g = layer.empty() ? "0" : layer;
    for (char& c : g)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
    return g;
}

}  // namespace

bool writeObj(const std::string& path, const FaceSource& faces, std::string& error) {
    OutputFile out(path);
    out.write("# Qelvane OBJ\n# units: millimetres (1 = 1 mm), z up\n"
              "# every corner carries its face's normal; faces keep the drawing's winding\n");
    const MeshFrame frame;
    FaceTriangles triangles;
    uint64_t vertices = 0, normals = 0, written = 0;
    size_t seen = 0;
    std::string layer;
    faces([&](const Face& f) {
        ++seen;
        const auto& tris = triangles.of(f);
        const point n = faceNormal(f, frame);
        if (tris.empty() || (n.x == 0 && n.y == 0 && n.z == 0)) return;
        if (written == 0 || f.layer != layer) {
            layer = f.layer;
            out.write("g ");
            out.write(groupName(layer));
            out.put('\n');
        }
        for (const point& p : f.pts) numbers(out, "v", frame.place(p));
        numbers(out, "vn", n);
        ++normals;
        for (const auto& t : tris) {
            out.put('f');
            for (int k : t) corner(out, vertices + 1 + static_cast<uint64_t>(k), normals);
            out.put('\n');
            ++written;
        }
        vertices += f.pts.size();
    });
    if (written == 0) {
        std::string ignored;
        out.commit(ignored, false);
        return error = path + (seen == 0 ? ": there are no polygons to export"
                                         : ": none of the " + std::to_string(seen) + " polygons has an area"),
               false;
    }
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
