// The binary face buffer.
#include "app/serve/face_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace app::serve {
namespace {

template <typename T>
void put(std::string& out, size_t& at, T v) {
    std::memcpy(out.data() + at, &v, sizeof v);
    at += sizeof v;
}

size_t padded(size_t bytes) { return (bytes + 3) / 4 * 4; }

using Vertex = std::array<double, 3>;  // about the origin

// A block's record (base, step, count) onto blocks and its vertices quantized against the
// block's own extent onto positions.
void closeBlock(const std::vector<Vertex>& block, std::string& blocks, std::vector<uint16_t>& positions) {
    if (block.empty()) return;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) lo[k] = hi[k] = block[0][k];
    for (const Vertex& c : block)
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    float base[3], step[3];
    for (int k = 0; k < 3; ++k) {
        base[k] = static_cast<float>(lo[k]);
        step[k] = static_cast<float>((hi[k] - double(base[k])) / 65535.0);
    }
    const size_t at = blocks.size();
    blocks.resize(at + 28);
    std::memcpy(blocks.data() + at, base, sizeof base);
    std::memcpy(blocks.data() + at + 12, step, sizeof step);
    const auto count = static_cast<uint32_t>(block.size());
    std::memcpy(blocks.data() + at + 24, &count, sizeof count);
    for (const Vertex& c : block)
        for (int k = 0; k < 3; ++k) {
            const double q = step[k] > 0 ? std::round((c[k] - double(base[k])) / double(step[k])) : 0;
            positions.push_back(static_cast<uint16_t>(std::clamp(q, 0.0, 65535.0)));
        }
}

}  // namespace

bool FaceBufferBuilder::BlockSplit::startsNew(const point& p) {
    const double c[3] = {p.x, p.y, p.z};
    bool fits = count_ > 0 && count_ < kFaceBufferBlock;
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
    if (tris_.empty()) return;
    const auto first = static_cast<uint32_t>(vertices_);
    firsts_.push_back(first);
    for (const point& p : f.pts) {
        if (split_.startsNew(p)) {
            closeBlock(pending_, blocks_, positions_);
            pending_.clear();
        }
        pending_.push_back({p.x - origin_[0], p.y - origin_[1], p.z - origin_[2]});
    }
    if (f.pts.size() > 3)
        for (const auto& t : tris_)
            for (int k : t) listed_.push_back(first + static_cast<uint32_t>(k));
    vertices_ += f.pts.size();
    triangles_ += tris_.size();
    flags_.resize((vertices_ + 7) / 8);
    for (size_t k = 0; k < f.pts.size(); ++k)
        if (k < f.edges.size() && f.edges[k]) {
            flags_[(first + k) / 8] |= static_cast<uint8_t>(1u << ((first + k) % 8));
            ++drawnEdges_;
        }
}

void FaceBufferBuilder::markLast() {
    lastFace_ = firsts_.size();
    lastTriangle_ = triangles_;
}

std::string FaceBufferBuilder::buffer(const std::vector<std::vector<point>>& lines) const {
    // The open block closed, and the lines' vertices in blocks of their own after it.
    std::string tailBlocks;
    std::vector<uint16_t> tailPositions;
    closeBlock(pending_, tailBlocks, tailPositions);
    BlockSplit split;
    std::vector<Vertex> block;
    size_t lineVertices = 0, pieces = 0;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        lineVertices += line.size();
        pieces += line.size() - 1;
        for (const point& p : line) {
            if (split.startsNew(p)) closeBlock(block, tailBlocks, tailPositions), block.clear();
            block.push_back({p.x - origin_[0], p.y - origin_[1], p.z - origin_[2]});
        }
    }
    closeBlock(block, tailBlocks, tailPositions);

    const size_t faceCount = firsts_.size(), vertices = vertices_ + lineVertices;
    const size_t blocksAt = kFaceBufferHeader, posAt = blocksAt + blocks_.size() + tailBlocks.size(),
                 firstsAt = posAt + padded(6 * vertices), listedAt = firstsAt + 4 * faceCount,
                 flagsAt = listedAt + 4 * listed_.size(), piecesAt = flagsAt + padded(flags_.size()),
                 size = piecesAt + 8 * pieces;
    std::string out(size, '\0');
    size_t at = 0;
    std::memcpy(out.data(), "QLVF", 4);
    at = 4;
    put(out, at, kFaceBufferVersion);
    const size_t lastFace = lastFace_ == SIZE_MAX ? faceCount : lastFace_;
    const size_t lastTriangle = lastFace_ == SIZE_MAX ? triangles_ : lastTriangle_;
    for (size_t n : {faceCount, vertices, triangles_, drawnEdges_ + pieces}) put(out, at, static_cast<uint32_t>(n));
    for (double o : origin_) put(out, at, o);
    for (size_t n : {vertices_, lastFace, lastTriangle, listed_.size() / 3}) put(out, at, static_cast<uint32_t>(n));
    const auto copy = [&](size_t to, const auto& v) {
        if (!v.empty()) std::memcpy(out.data() + to, v.data(), v.size() * sizeof v[0]);
        return to + v.size() * sizeof v[0];
    };
    copy(copy(blocksAt, blocks_), tailBlocks);
    copy(copy(posAt, positions_), tailPositions);
    copy(firstsAt, firsts_);
    copy(listedAt, listed_);
    copy(flagsAt, flags_);
    size_t eAt = piecesAt;
    auto base = static_cast<uint32_t>(vertices_);
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        for (uint32_t k = 0; k + 1 < line.size(); ++k) {
            put(out, eAt, base + k);
            put(out, eAt, base + k + 1);
        }
        base += static_cast<uint32_t>(line.size());
    }
    return out;
}

std::string faceBuffer(const FaceSource& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    const auto widen = [&](const point& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    };
    faces([&](const Face& f) {
        for (const point& p : f.pts) widen(p);
    });
    for (const auto& line : lines)
        if (line.size() >= 2)
            for (const point& p : line) widen(p);
    point origin{0, 0, 0};
    if (lo[0] <= hi[0]) origin = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    FaceBufferBuilder built(origin);
    size_t seen = 0;
    faces([&](const Face& f) {
        if (seen++ == lastFirst) built.markLast();
        built.add(f);
    });
    return built.buffer(lines);
}

std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    return faceBuffer(listedFaces(faces), lastFirst, lines);
}

}  // namespace app::serve
