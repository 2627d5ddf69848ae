// DXF export with dxflib's writer.
#include "app/dxf_export.h"

#include <dxflib/dl_codes.h>
#include <dxflib/dl_writer_ascii.h>

#include <algorithm>
#include <set>

#include "app/file_io.h"

namespace app {
namespace {

// Writes faces to a DXF file through a temporary one: the header, a layer table gathered from the
// faces, then one entity per face, chosen by its corner count. Both entity writers share the layer
// and colour helpers, and outline corners pass through coord, which scales them so that 32 units
// become 1 inch. The finished file takes the target's name only after the writer is closed.
constexpr double kInchesPerUnit = 1.0 / 32.0;

std::string layerOf(const Face& f) { return f.layer.empty() ? "0" : f.layer; }
// Keeps the number within 1 to 255, so 0 becomes 1 and 300 becomes 255; DXF's 0 (by block) and 256
// (by layer) are not written.
int aciColor(const Face& f) { return std::clamp(f.color, 1, 255); }

void coord(const DL_WriterA& w, int gc, const point& p) {
    w.coord(gc, p.x * kInchesPerUnit, p.y * kInchesPerUnit, p.z * kInchesPerUnit);
}

void writeFace3(const DL_WriterA& w, const Face& f) {
    w.dxfString(0, "3DFACE");
    w.dxfString(8, layerOf(f));
    w.dxfInt(62, aciColor(f));
    const size_t n = f.pts.size();
    int hidden = 0;
    for (size_t k = 0; k < 4; ++k) {
        coord(w, 10 + static_cast<int>(k), f.pts[std::min(k, n - 1)]);
        // A triangle repeats its last corner; its fourth edge has no length.
        if (k < n && !f.edges[k]) hidden |= 1 << k;
    }
    // A triangle's closing edge runs from the repeated fourth corner back to the first, so its
    // flag belongs in bit 8. With only edges[2] false the result is 4 | 8 = 12.
    if (n == 3 && !f.edges[2]) hidden |= 8;
    w.dxfInt(70, hidden);
}

void writePolyface(const DL_WriterA& w, const Face& f) {
    const auto tris = triangulate(f.pts);
    const int n = static_cast<int>(f.pts.size());
    w.dxfString(0, "POLYLINE");
    w.dxfString(8, layerOf(f));
    w.dxfInt(62, aciColor(f));
    w.dxfInt(66, 1);
    w.coord(10, 0, 0, 0);
    w.dxfInt(70, 64);
    // The vertex and triangle counts must match the records that follow: corners first, then
    // triangles that refer to them by position.
    w.dxfInt(71, n);
    w.dxfInt(72, static_cast<int>(tris.size()));
    for (const point& p : f.pts) {
        w.dxfString(0, "VERTEX");
        w.dxfString(8, layerOf(f));
        coord(w, 10, p);
        w.dxfInt(70, 192);
    }
    for (const auto& t : tris) {
        w.dxfString(0, "VERTEX");
        w.dxfString(8, layerOf(f));
        w.coord(10, 0, 0, 0);
        w.dxfInt(70, 128);
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            // An edge of the outline keeps its flag; a diagonal of the triangulation is hidden.
            const bool outline = b == (a + 1) % n;
            const bool visible = outline && f.edges[static_cast<size_t>(a)];
            // Indices count from 1 because the sign carries visibility and zero has none. In a
            // five-corner face with all edges shown, triangle 0, 1, 2 gives 1, 2, -3: the edge
            // from 2 back to 0 is a diagonal.
            w.dxfInt(71 + k, visible ? a + 1 : -(a + 1));
        }
    }
    w.dxfString(0, "SEQEND");
    w.dxfString(8, layerOf(f));
}

}  // namespace

bool exportDxf(const std::string& path, const std::vector<Face>& faces, std::string& error) {
    if (faces.empty()) return error = path + ": there are no polygons to export", false;
    const std::string temp = tempPathFor(path);
    bool ok = false;
    {
        DL_WriterA w(temp.c_str(), DL_Codes::AC1009);
        if (w.openFailed()) return error = path + ": cannot write here", false;
        w.sectionHeader();
        w.dxfString(9, "$ACADVER");
        w.dxfString(1, "AC1009");
        w.dxfString(9, "$INSUNITS");
        w.dxfInt(70, 1);
        w.sectionEnd();
        // Layer "0" is listed even when no face uses it; the set drops repeats, so its size is the
        // number of table entries.
        std::set<std::string> layers{"0"};
        for (const Face& f : faces) layers.insert(layerOf(f));
        w.sectionTables();
        w.dxfString(0, "TABLE");
        w.dxfString(2, "LAYER");
        w.dxfInt(70, static_cast<int>(layers.size()));
        for (const auto& l : layers) {
            w.dxfString(0, "LAYER");
            w.dxfString(2, l);
            w.dxfInt(70, 0);
            w.dxfInt(62, 7);
            w.dxfString(6, "CONTINUOUS");
        }
        w.dxfString(0, "ENDTAB");
        w.sectionEnd();
        w.sectionEntities();
        for (const Face& f : faces) {
            if (f.pts.size() <= 4) writeFace3(w, f);
            else writePolyface(w, f);
        }
        w.sectionEnd();
        w.dxfEOF();
        w.close();
        ok = true;
    }
    // The inner block has ended, so the writer is gone before the rename.
    std::string why = "write failed";
    if (!commitTempFile(temp, path, ok, why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
