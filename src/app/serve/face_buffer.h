// The drawing's 3D faces as one binary buffer for the page's 3D and plan views: every
// face's corners, the triangles that cover it and its drawn edges, and the drawing's 3D
// lines as edges of their own, so the page builds a single geometry however many faces
// there are. The faces the macro made last come at the end, so the page can mark them.
//
// Layout, little-endian: "QLVF", uint32 version (2), uint32 faces, vertices, triangles,
// edges; float64 origin x, y, z; uint32 face vertices (the vertices of faces; the lines'
// come after them), uint32 first face made last (faces when none), uint32 first triangle
// of those, uint32 0; float32 x, y, z of each vertex relative to the origin (in drawing
// units); uint32 vertex indices, three a triangle; uint32 vertex indices, two a drawn edge;
// uint32 first vertex of each face (a face's corners are the vertices from its first to
// the next face's first, or to the face vertices' end, in order round the face).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/formats/faces.h"

namespace app::serve {

constexpr uint32_t kFaceBufferVersion = 2;
constexpr size_t kFaceBufferHeader = 64;

// The faces from lastFirst on (counting every face the source gives) are the ones made
// last; lines are polylines of two points or more. The source is read twice (the extent and
// the counts, then the data) and the buffer written in place: nothing but the buffer is held.
std::string faceBuffer(const FaceSource& faces, size_t lastFirst = SIZE_MAX,
                       const std::vector<std::vector<point>>& lines = {});
std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst = SIZE_MAX,
                       const std::vector<std::vector<point>>& lines = {});

}  // namespace app::serve
