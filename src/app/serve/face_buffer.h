// The faces the macro made as one binary buffer for the page's 3D and plan views: every
// face's corners, the triangles that cover it and its drawn edges, so the page builds a
// single geometry however many faces there are.
//
// Layout, little-endian: "QLVF", uint32 version (1), uint32 faces, vertices, triangles,
// edges; float64 origin x, y, z; float32 x, y, z of each vertex relative to the origin (in
// drawing units); uint32 vertex indices, three a triangle; uint32 vertex indices, two a
// drawn edge; uint32 first vertex of each face (a face's corners are the vertices from its
// first to the next face's first, in order round the face).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/formats/faces.h"

namespace app::serve {

constexpr uint32_t kFaceBufferVersion = 1;
constexpr size_t kFaceBufferHeader = 48;

std::string faceBuffer(const std::vector<Face>& faces);

}  // namespace app::serve
