// The binary face buffer.
#include "app/serve/face_buffer.h"

#include <algorithm>
#include <array>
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

std::string faceBuffer(const FaceSource& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    // First pass: the extent (for the origin) and how much of everything there is.
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    const auto widen = [&](const point& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    };
    std::vector<std::array<int, 3>> tris;
    std::vector<int> room;
    size_t seen = 0, faceCount = 0, vertices = 0, triangles = 0, edges = 0, lastFace = 0, lastTriangle = 0;
    bool lastSeen = false;
    faces([&](const Face& f) {
        if (seen++ == lastFirst) lastFace = faceCount, lastTriangle = triangles, lastSeen = true;
        triangulate(f.pts, tris, room);
        if (tris.empty()) return;
        ++faceCount;
        vertices += f.pts.size();
        triangles += tris.size();
        for (size_t k = 0; k < f.pts.size(); ++k) edges += k < f.edges.size() && f.edges[k];
        for (const point& p : f.pts) widen(p);
    });
    if (!lastSeen) lastFace = faceCount, lastTriangle = triangles;
    const size_t faceVertices = vertices;
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        vertices += line.size();
        edges += line.size() - 1;
        for (const point& p : line) widen(p);
    }
    double origin[3] = {0, 0, 0};
    if (lo[0] <= hi[0])
        for (int k = 0; k < 3; ++k) origin[k] = (lo[k] + hi[k]) / 2;

    std::string out(kFaceBufferHeader + 4 * (3 * vertices + 3 * triangles + 2 * edges + faceCount), '\0');
    size_t at = 0;
    std::memcpy(out.data(), "QLVF", 4);
    at = 4;
    put(out, at, kFaceBufferVersion);
    for (size_t n : {faceCount, vertices, triangles, edges}) put(out, at, static_cast<uint32_t>(n));
    for (double o : origin) put(out, at, o);
    for (size_t n : {faceVertices, lastFace, lastTriangle, size_t{0}}) put(out, at, static_cast<uint32_t>(n));

    // Second pass: each section written at its place as the faces come.
    size_t vAt = kFaceBufferHeader, tAt = vAt + 12 * vertices, eAt = tAt + 12 * triangles, fAt = eAt + 8 * edges;
    uint32_t base = 0;
    const auto vertex = [&](const point& p) {
        for (double c : {p.x - origin[0], p.y - origin[1], p.z - origin[2]}) put(out, vAt, static_cast<float>(c));
    };
    size_t written = 0;
    faces([&](const Face& f) {
        triangulate(f.pts, tris, room);
        // A source gives the same faces each time; one that gave more would overrun.
        if (tris.empty() || written == faceCount) return;
        ++written;
        put(out, fAt, base);
        for (const point& p : f.pts) vertex(p);
        for (const auto& t : tris)
            for (int k : t) put(out, tAt, base + static_cast<uint32_t>(k));
        const auto n = static_cast<uint32_t>(f.pts.size());
        for (uint32_t k = 0; k < n; ++k)
            if (k < f.edges.size() && f.edges[k]) {
                put(out, eAt, base + k);
                put(out, eAt, base + (k + 1) % n);
            }
        base += n;
    });
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        for (const point& p : line) vertex(p);
        for (uint32_t k = 0; k + 1 < line.size(); ++k) {
            put(out, eAt, base + k);
            put(out, eAt, base + k + 1);
        }
        base += static_cast<uint32_t>(line.size());
    }
    return out;
}

std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    return faceBuffer(listedFaces(faces), lastFirst, lines);
}

}  // namespace app::serve
