// A triangle mesh built from faces for printing and rendering: shared corners welded, each
// connected part wound consistently, and closed parts turned so their normals face outward.
// The drawing's polygons are not changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/formats/faces.h"
#include "host/huge_pages.h"

namespace app {

struct Mesh {
    host::LargeVector<point> vertices;
    host::LargeVector<std::array<uint32_t, 3>> triangles;
    host::LargeVector<int32_t> triangleColor;  // the colour of the face each triangle came from
};

// Corners closer than weldTolerance (drawing units) become one vertex.
Mesh buildMesh(const std::vector<Face>& faces, double weldTolerance = 1e-4);
// The same from faces visited one at a time (none of them kept).
Mesh buildMesh(const FaceSource& faces, double weldTolerance = 1e-4);

// Every edge is shared by exactly two triangles.
bool isClosed(const Mesh& m);
// Signed volume (positive when a closed mesh faces outward).
double signedVolume(const Mesh& m);

}  // namespace app
