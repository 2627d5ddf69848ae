// The binary face buffer.
#include "app/serve/face_buffer.h"

#include <algorithm>
#include <array>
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

}  // namespace

namespace {

size_t padded(size_t bytes) { return (bytes + 3) / 4 * 4; }

// Where the vertices, in order, break into blocks: at the most vertices a block, or where the
// next one would take the block's extent past kFaceBufferSpan on an axis. Both passes split
// the same sequence with it, so they agree on the blocks.
class BlockSplit {
public:
    // Whether p starts a new block (the first vertex does).
    bool startsNew(const point& p) {
        const double c[3] = {p.x, p.y, p.z};
        bool fits = count_ > 0 && count_ < kFaceBufferBlock;
        for (int k = 0; k < 3 && fits; ++k)
            fits = std::max(hi_[k], c[k]) - std::min(lo_[k], c[k]) <= kFaceBufferSpan;
        if (!fits) {
            count_ = 0;
            for (int k = 0; k < 3; ++k) lo_[k] = hi_[k] = c[k];
        }
        for (int k = 0; k < 3; ++k) lo_[k] = std::min(lo_[k], c[k]), hi_[k] = std::max(hi_[k], c[k]);
        ++count_;
        return !fits;
    }

private:
    size_t count_ = 0;
    double lo_[3] = {0, 0, 0}, hi_[3] = {0, 0, 0};
};

// Vertices gathered a block at a time and written quantized against the block's own extent.
class PositionWriter {
public:
    PositionWriter(std::string& out, size_t blocksAt, size_t positionsAt, const double* origin)
        : out_(out), blockAt_(blocksAt), posAt_(positionsAt), origin_(origin) {
        pending_.reserve(kFaceBufferBlock);
    }
    void add(const point& p) {
        if (split_.startsNew(p)) finish();
        pending_.push_back({p.x - origin_[0], p.y - origin_[1], p.z - origin_[2]});
    }
    void finish() {
        if (pending_.empty()) return;
        double lo[3], hi[3];
        for (int k = 0; k < 3; ++k) lo[k] = hi[k] = pending_[0][k];
        for (const auto& c : pending_)
            for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        float base[3], step[3];
        for (int k = 0; k < 3; ++k) {
            base[k] = static_cast<float>(lo[k]);
            step[k] = static_cast<float>((hi[k] - double(base[k])) / 65535.0);
            put(out_, blockAt_, base[k]);
        }
        for (float v : step) put(out_, blockAt_, v);
        put(out_, blockAt_, static_cast<uint32_t>(pending_.size()));
        for (const auto& c : pending_)
            for (int k = 0; k < 3; ++k) {
                const double q = step[k] > 0 ? std::round((c[k] - double(base[k])) / double(step[k])) : 0;
                put(out_, posAt_, static_cast<uint16_t>(std::clamp(q, 0.0, 65535.0)));
            }
        pending_.clear();
    }

private:
    std::string& out_;
    size_t blockAt_, posAt_;
    const double* origin_;
    BlockSplit split_;
    std::vector<std::array<double, 3>> pending_;
};

}  // namespace

std::string faceBuffer(const FaceSource& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    // First pass: the extent (for the origin) and how much of everything there is.
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    BlockSplit split;
    size_t blocks = 0;
    const auto widen = [&](const point& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
        blocks += split.startsNew(p);
    };
    std::vector<std::array<int, 3>> tris;
    std::vector<int> room;
    size_t seen = 0, faceCount = 0, vertices = 0, triangles = 0, listed = 0, edges = 0, lastFace = 0,
           lastTriangle = 0, pieces = 0;
    bool lastSeen = false;
    faces([&](const Face& f) {
        if (seen++ == lastFirst) lastFace = faceCount, lastTriangle = triangles, lastSeen = true;
        triangulate(f.pts, tris, room);
        if (tris.empty()) return;
        ++faceCount;
        vertices += f.pts.size();
        triangles += tris.size();
        if (f.pts.size() > 3) listed += tris.size();
        for (size_t k = 0; k < f.pts.size(); ++k) edges += k < f.edges.size() && f.edges[k];
        for (const point& p : f.pts) widen(p);
    });
    if (!lastSeen) lastFace = faceCount, lastTriangle = triangles;
    const size_t faceVertices = vertices;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        vertices += line.size();
        pieces += line.size() - 1;
        for (const point& p : line) widen(p);
    }
    edges += pieces;
    double origin[3] = {0, 0, 0};
    if (lo[0] <= hi[0])
        for (int k = 0; k < 3; ++k) origin[k] = (lo[k] + hi[k]) / 2;

    const size_t blocksAt = kFaceBufferHeader, posAt = blocksAt + 28 * blocks, firstsAt = posAt + padded(6 * vertices),
                 listedAt = firstsAt + 4 * faceCount, flagsAt = listedAt + 12 * listed,
                 piecesAt = flagsAt + padded((faceVertices + 7) / 8), size = piecesAt + 8 * pieces;
    std::string out(size, '\0');
    size_t at = 0;
    std::memcpy(out.data(), "QLVF", 4);
    at = 4;
    put(out, at, kFaceBufferVersion);
    for (size_t n : {faceCount, vertices, triangles, edges}) put(out, at, static_cast<uint32_t>(n));
    for (double o : origin) put(out, at, o);
    for (size_t n : {faceVertices, lastFace, lastTriangle, listed}) put(out, at, static_cast<uint32_t>(n));

    // Second pass: each section written at its place as the faces come.
    PositionWriter positions(out, blocksAt, posAt, origin);
    size_t fAt = firstsAt, tAt = listedAt, eAt = piecesAt, written = 0;
    uint32_t base = 0;
    faces([&](const Face& f) {
        triangulate(f.pts, tris, room);
        // A source gives the same faces each time; one that gave more would overrun.
        if (tris.empty() || written == faceCount) return;
        ++written;
        put(out, fAt, base);
        for (const point& p : f.pts) positions.add(p);
        if (f.pts.size() > 3)
            for (const auto& t : tris)
                for (int k : t) put(out, tAt, base + static_cast<uint32_t>(k));
        for (size_t k = 0; k < f.pts.size(); ++k)
            if (k < f.edges.size() && f.edges[k]) out[flagsAt + (base + k) / 8] |= static_cast<char>(1u << ((base + k) % 8));
        base += static_cast<uint32_t>(f.pts.size());
    });
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        for (const point& p : line) positions.add(p);
        for (uint32_t k = 0; k + 1 < line.size(); ++k) {
            put(out, eAt, base + k);
            put(out, eAt, base + k + 1);
        }
        base += static_cast<uint32_t>(line.size());
    }
    positions.finish();
    return out;
}

std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    return faceBuffer(listedFaces(faces), lastFirst, lines);
}

}  // namespace app::serve
