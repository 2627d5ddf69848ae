// Where a mesh file's numbers come from: drawing units scaled to the file's unit, less an
// origin, in the file's axes; and the triangles of a face as the file can hold them.
#pragma once

#include <array>
#include <vector>

#include "app/formats/faces.h"

namespace app {

// Mesh files are in millimetres (glTF: metres) at 1/32 inch a drawing unit.
constexpr double kMillimetresPerUnit = 25.4 / 32.0;

struct MeshFrame {
    double scale = kMillimetresPerUnit;  // file units per drawing unit
    point origin{0, 0, 0};               // the drawing point that is the file's 0,0,0
    bool yUp = false;                    // glTF's axes: x, z, -y (a turn: windings stay)

    point place(const point& p) const;   // a corner
    point turn(const point& v) const;    // a direction
};

// The face's unit normal in the file's axes (Newell's, so the face's own winding); zero for
// a face without area.
point faceNormal(const Face& f, const MeshFrame& frame);

// The triangles of one face after another, each with area; corners are the face's own
// (indices into f.pts), in the face's winding. Holds its working room between faces.
class FaceTriangles {
public:
    const std::vector<std::array<int, 3>>& of(const Face& f);

private:
    std::vector<std::array<int, 3>> tris_;
    std::vector<int> idx_;
};

}  // namespace app
