// The binary face buffer.
#include "app/serve/face_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace app::serve {
namespace {

// Rounds up to a multiple of 4: 5 gives 8 / 4 * 4 = 8, while 8 stays 8 because integer division
// drops the rest.
size_t padded(size_t bytes) { return (bytes + 3) / 4 * 4; }

using Vertex = std::array<double, 3>;  // about the origin

// A block's record (base, step, count) onto blocks and its vertices quantized against the
// block's own extent onto positions.
template <class Positions>
void closeBlock(const std::vector<Vertex>& block, std::string& blocks, Positions& positions) {
    // The first vertex of a run starts a block while none is open yet, so this is reached with an
    // empty block, which must leave no record.
    if (block.empty()) return;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = block[0][k];
    for (const Vertex& c : block)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    float base[3], step[3];
    for (int k = 0; k < 3; ++k) {
        base[k] = static_cast<float>(lo[k]);
        // The step is taken from the base as rounded to float, not from lo, because a reader
        // rebuilds coordinates from that float. An axis 256 wide gets a step of about 0.0039.
        step[k] = static_cast<float>((hi[k] - double(base[k])) / 65535.0);
    }
    const size_t at = blocks.size();
    // 28 bytes: base at 0, step at 12, count at 24. They are copied with memcpy because a string's
    // bytes need not be aligned for floats.
    blocks.resize(at + 28);
    std::memcpy(blocks.data() + at, base, sizeof base);
    std::memcpy(blocks.data() + at + 12, step, sizeof step);
    const auto count = static_cast<uint32_t>(block.size());
    std::memcpy(blocks.data() + at + 24, &count, sizeof count);
    for (const Vertex& c : block)
        for (int k = 0; k < 3; ++k) {
            // A flat axis has no positive step, so q is 0 and nothing is divided by zero. With
            // base 10 and step 0.5, 11 gives 2. The clamp catches a q pushed just out of range by
            // the float rounding, which would not fit uint16.
            const double q = step[k] > 0 ? std::round((c[k] - double(base[k])) / double(step[k])) : 0;
            positions.push_back(static_cast<uint16_t>(std::clamp(q, 0.0, 65535.0)));
        }
}

}  // namespace

bool FaceBufferBuilder::BlockSplit::startsNew(const point& p) {
    const double c[3] = {p.x, p.y, p.z};
    bool fits = count_ > 0 && count_ < kFaceBufferBlock;
    // Measures the extent as it would be with p in it: with 0 to 200 so far, 256 still fits and
    // 260 starts a block.
    for (int k = 0; k < 3 && fits; ++k) fits = std::max(hi_[k], c[k]) - std::min(lo_[k], c[k]) <= kFaceBufferSpan;
    if (!fits) {
        count_ = 0;
        for (int k = 0; k < 3; ++k) lo_[k] = hi_[k] = c[k];
    }
    for (int k = 0; k < 3; ++k) lo_[k] = std::min(lo_[k], c[k]), hi_[k] = std::max(hi_[k], c[k]);
    ++count_;
    return !fits;
}

FaceBufferBuilder::FaceBufferBuilder(const point& origin) : origin_{origin.x, origin.y, origin.z} {
    pending_.reserve(kFaceBufferBlock);
}

void FaceBufferBuilder::add(const Face& f) {
    triangulate(f.pts, tris_, room_);
    // Returns before any member that describes the buffer changes, so a face left out shifts no
    // index or count.
    if (tris_.empty()) return;
    const auto first = static_cast<uint32_t>(vertices_);
    firsts_.push_back(first);
    for (const point& p : f.pts) {
        if (split_.startsNew(p)) {
            // The vertex that starts a block is not in pending_ yet, so the old block closes
            // without it. This may happen in the middle of a face, as indices run across blocks.
            closeBlock(pending_, blocks_, positions_);
            pending_.clear();
        }
        pending_.push_back({p.x - origin_[0], p.y - origin_[1], p.z - origin_[2]});
    }
    // Triangle corners count from the face's own first: with first 10, a triangle 0, 2, 3 is
    // listed as 10, 12, 13.
    if (f.pts.size() > 3)
        for (const auto& t : tris_)
            for (int k : t) listed_.push_back(first + static_cast<uint32_t>(k));
    vertices_ += f.pts.size();
    triangles_ += tris_.size();
    while (flags_.size() < (vertices_ + 7) / 8) flags_.push_back(0);
    for (size_t k = 0; k < f.pts.size(); ++k)
        if (k < f.edges.size() && f.edges[k]) {
            // Vertex 9 sets bit 1 of byte 1. A corner with no entry in edges counts as not drawn.
            flags_[(first + k) / 8] |= static_cast<uint8_t>(1u << ((first + k) % 8));
            ++drawnEdges_;
        }
}

void FaceBufferBuilder::markLast() {
    // Counts faces kept rather than faces given, so it matches the indices in firsts_.
    lastFace_ = firsts_.size();
    lastTriangle_ = triangles_;
}

std::string FaceBufferBuilder::buffer(const std::vector<std::vector<point>>& lines) const {
    // The open block closed, and the lines' vertices in blocks of their own after it.
    std::string tailBlocks;
    std::vector<uint16_t> tailPositions;
    // The open block goes to local storage and pending_ stays as it is, so faces can still be
    // added after a call.
    closeBlock(pending_, tailBlocks, tailPositions);
    BlockSplit split;
    std::vector<Vertex> block;
    size_t lineVertices = 0, pieces = 0;
    for (const auto& line : lines) {
        // The piece loop at the end must skip the same lines, or its indices would drift from the
        // vertices.
        if (line.size() < 2) continue;
        lineVertices += line.size();
        pieces += line.size() - 1;
        for (const point& p : line) {
            if (split.startsNew(p)) closeBlock(block, tailBlocks, tailPositions), block.clear();
            block.push_back({p.x - origin_[0], p.y - origin_[1], p.z - origin_[2]});
        }
    }
    closeBlock(block, tailBlocks, tailPositions);

    // The sections in order, each padded to a multiple of 4 bytes.
    const size_t faceCount = firsts_.size(), vertices = vertices_ + lineVertices;
    std::string out;
    out.reserve(kFaceBufferHeader + blocks_.size() + tailBlocks.size() + padded(6 * vertices) + 4 * faceCount +
                4 * listed_.size() + padded(flags_.size()) + 8 * pieces);
    // Writes the value's bytes as they lie in memory, so the little-endian layout relies on a
    // little-endian machine.
    const auto add = [&out](auto v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const auto pad = [&out] { out.resize(padded(out.size()), '\0'); };
    out.append("QLVF", 4);
    add(kFaceBufferVersion);
    // SIZE_MAX means markLast was not called; both marks then equal the totals and no face counts
    // as made last.
    const size_t lastFace = lastFace_ == SIZE_MAX ? faceCount : lastFace_;
    const size_t lastTriangle = lastFace_ == SIZE_MAX ? triangles_ : lastTriangle_;
    for (size_t n : {faceCount, vertices, triangles_, drawnEdges_ + pieces}) add(static_cast<uint32_t>(n));
    for (double o : origin_) add(o);
    for (size_t n : {vertices_, lastFace, lastTriangle, listed_.size() / 3}) add(static_cast<uint32_t>(n));
    out += blocks_;
    out += tailBlocks;
    // Positions follow the order of the block records, closed blocks first and then the tail,
    // since only the records' counts tell which block a vertex is in.
    positions_.appendTo(out);
    out.append(reinterpret_cast<const char*>(tailPositions.data()), tailPositions.size() * sizeof(uint16_t));
    pad();
    firsts_.appendTo(out);
    listed_.appendTo(out);
    flags_.appendTo(out);
    pad();
    auto base = static_cast<uint32_t>(vertices_);
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        // Three points with base 100 give the pairs 100, 101 and 101, 102; no piece joins one line
        // to the next.
        for (uint32_t k = 0; k + 1 < line.size(); ++k) add(base + k), add(base + k + 1);
        base += static_cast<uint32_t>(line.size());
    }
    return out;
}

std::string faceBuffer(const FaceSource& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    ExtentMiddle extent;
    faces([&](const Face& f) { extent.add(f.pts); });
    for (const auto& line : lines)
        if (line.size() >= 2) extent.add(line);
    FaceBufferBuilder built(extent.middle());
    size_t seen = 0;
    faces([&](const Face& f) {
        // seen counts faces without triangles too, as lastFirst does. The mark is set before the
        // face is added, so that face is the first one marked.
        if (seen++ == lastFirst) built.markLast();
        built.add(f);
    });
    return built.buffer(lines);
}

std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    return faceBuffer(listedFaces(faces), lastFirst, lines);
}

}  // namespace app::serve
