// The drawing's 3D faces as one binary buffer for the page's 3D and plan views: every
// face's corners, the triangles that cover it and its drawn edges, and the drawing's 3D
// lines as edges of their own, so the page builds a single geometry however many faces
// there are. The faces the macro made last come at the end, so the page can mark them.
//
// Layout, little-endian, each section starting at a multiple of 4 bytes:
//   header (64 bytes): "QLVF", uint32 version (3), uint32 faces, vertices, triangles, edges
//   (drawn edges of faces and pieces of lines); float64 origin x, y, z (the middle of the
//   extent); uint32 face vertices (the vertices of faces; the lines' come after them),
//   uint32 first face made last (faces when none), uint32 first triangle of those, uint32
//   listed triangles;
//   blocks: the vertices in order fall into blocks of up to 4096 that span at most 256 drawing
//   units on each axis; for each block float32 base x, y, z (relative to the origin), float32
//   step x, y, z and uint32 its vertices;
//   positions: uint16 x, y, z of each vertex, the coordinate being base + q * step of its
//   block (drawing units: within 1/256 unit and single precision about the origin, so as
//   exact as float32 coordinates while taking half the room);
//   uint32 first vertex of each face (a face's corners are the vertices from its first to
//   the next face's first, or to the face vertices' end, in order round the face);
//   listed triangles: uint32 vertex indices, three a triangle, for the faces of more than
//   three corners in face order (a face of three corners is its own triangle, not listed);
//   the triangles, faces in order, are each face's own or its listed ones;
//   edge flags: one bit a face vertex (bit i % 8 of byte i / 8): the face's edge from that
//   corner to the next is drawn (hidden edges are not sent);
//   line pieces: uint32 vertex indices, two a piece (edges less the flags set of them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/formats/faces.h"

namespace app::serve {

constexpr uint32_t kFaceBufferVersion = 3;
constexpr size_t kFaceBufferBlock = 4096;   // the most vertices a block of positions
constexpr double kFaceBufferSpan = 256.0;  // the most a block spans on an axis, drawing units
constexpr size_t kFaceBufferHeader = 64;

// The faces from lastFirst on (counting every face the source gives) are the ones made
// last; lines are polylines of two points or more. The source is read twice (the extent and
// the counts, then the data) and the buffer written in place: nothing but the buffer is held.
std::string faceBuffer(const FaceSource& faces, size_t lastFirst = SIZE_MAX,
                       const std::vector<std::vector<point>>& lines = {});
std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst = SIZE_MAX,
                       const std::vector<std::vector<point>>& lines = {});

}  // namespace app::serve
