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

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/formats/faces.h"

namespace app::serve {

constexpr uint32_t kFaceBufferVersion = 3;
constexpr size_t kFaceBufferBlock = 4096;   // the most vertices a block of positions
constexpr double kFaceBufferSpan = 256.0;  // the most a block spans on an axis, drawing units
constexpr size_t kFaceBufferHeader = 64;

// Values appended in chunks that stay where they are: a vector the size of a sweep's
// positions would copy them all, and touch fresh memory twice over, each time it grew.
template <typename T>
class ChunkedArray {
public:
    static constexpr size_t kChunk = (size_t{1} << 20) / sizeof(T);
    void push_back(T v) {
        if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunk));
        chunks_.back()[size_++ % kChunk] = v;
    }
    T& operator[](size_t i) { return chunks_[i / kChunk][i % kChunk]; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // The values' bytes onto out.
    void appendTo(std::string& out) const {
        for (size_t c = 0; c * kChunk < size_; ++c)
            out.append(reinterpret_cast<const char*>(chunks_[c].get()), std::min(kChunk, size_ - c * kChunk) * sizeof(T));
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    size_t size_ = 0;
};

// The middle of the points given: the origin a buffer's positions are written about.
class ExtentMiddle {
public:
    void add(const point& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo_[k] = std::min(lo_[k], c[k]), hi_[k] = std::max(hi_[k], c[k]);
    }
    void add(const std::vector<point>& pts) {
        for (const point& p : pts) add(p);
    }
    // 0, 0, 0 when no point was given.
    point middle() const {
        if (lo_[0] > hi_[0]) return {0, 0, 0};
        return {(lo_[0] + hi_[0]) / 2, (lo_[1] + hi_[1]) / 2, (lo_[2] + hi_[2]) / 2};
    }

private:
    static constexpr double kBig = std::numeric_limits<double>::max();
    double lo_[3] = {kBig, kBig, kBig}, hi_[3] = {-kBig, -kBig, -kBig};
};

// The buffer built as faces come: each face is triangulated and its corners quantized once,
// when it is added; buffer() lays the sections out. The session adds the faces the macro made
// each time it waits, and keeps the rest from one wait to the next.
class FaceBufferBuilder {
public:
    // Positions are written relative to origin (the middle of the faces' extent, when known).
    explicit FaceBufferBuilder(const point& origin);
    // A face that has no triangles (no area) is left out.
    void add(const Face& f);
    // The faces added from here on are the ones made last.
    void markLast();
    size_t faces() const { return firsts_.size(); }
    // The faces so far, then lines (polylines of two points or more).
    std::string buffer(const std::vector<std::vector<point>>& lines = {}) const;

    // Where the vertices, in order, break into blocks: at the most vertices a block, or where
    // the next one would take the block's extent past kFaceBufferSpan on an axis.
    class BlockSplit {
    public:
        bool startsNew(const point& p);  // the first vertex does

    private:
        size_t count_ = 0;
        double lo_[3] = {0, 0, 0}, hi_[3] = {0, 0, 0};
    };

private:
    double origin_[3];
    BlockSplit split_;
    std::vector<std::array<double, 3>> pending_;  // the open block's vertices, about the origin
    std::string blocks_;                          // the closed blocks' records
    ChunkedArray<uint16_t> positions_;            // the closed blocks' positions
    ChunkedArray<uint32_t> firsts_, listed_;
    ChunkedArray<uint8_t> flags_;
    size_t vertices_ = 0, triangles_ = 0, drawnEdges_ = 0, lastFace_ = SIZE_MAX, lastTriangle_ = 0;
    std::vector<std::array<int, 3>> tris_;
    std::vector<int> room_;
};

// The faces from lastFirst on (counting every face the source gives) are the ones made
// last; lines are polylines of two points or more. The source is read twice: the extent (for
// the origin), then the faces.
std::string faceBuffer(const FaceSource& faces, size_t lastFirst = SIZE_MAX,
                       const std::vector<std::vector<point>>& lines = {});
std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst = SIZE_MAX,
                       const std::vector<std::vector<point>>& lines = {});

}  // namespace app::serve
