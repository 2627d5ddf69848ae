// The binary face buffer.
#include "app/serve/face_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace app::serve {
namespace {

template <typename T>
void put(std::string& out, size_t& at, T v) {
    std::memcpy(out.data() + at, &v, sizeof v);
    at += sizeof v;
}

template <typename T>
void putAll(std::string& out, size_t& at, const std::vector<T>& v) {
    if (v.empty()) return;
    std::memcpy(out.data() + at, v.data(), sizeof(T) * v.size());
    at += sizeof(T) * v.size();
}

}  // namespace

std::string faceBuffer(const std::vector<Face>& faces, size_t lastFirst, const std::vector<std::vector<point>>& lines) {
    std::vector<float> positions;
    std::vector<uint32_t> triangles, edges, firsts;
    double lo[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                    std::numeric_limits<double>::max()};
    double hi[3] = {-lo[0], -lo[1], -lo[2]};
    const auto widen = [&](const point& p) {
        const double c[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], c[k]), hi[k] = std::max(hi[k], c[k]);
    };
    for (const Face& f : faces)
        for (const point& p : f.pts) widen(p);
    for (const auto& line : lines)
        for (const point& p : line) widen(p);
    double origin[3] = {0, 0, 0};
    if (lo[0] <= hi[0])
        for (int k = 0; k < 3; ++k) origin[k] = (lo[k] + hi[k]) / 2;
    const auto vertex = [&](const point& p) {
        positions.push_back(static_cast<float>(p.x - origin[0]));
        positions.push_back(static_cast<float>(p.y - origin[1]));
        positions.push_back(static_cast<float>(p.z - origin[2]));
    };
    uint32_t faceCount = 0, lastFace = 0, lastTriangle = 0;
    for (size_t i = 0; i < faces.size(); ++i) {
        if (i == lastFirst) lastFace = faceCount, lastTriangle = static_cast<uint32_t>(triangles.size() / 3);
        const Face& f = faces[i];
        const auto tris = triangulate(f.pts);
        if (tris.empty()) continue;
        ++faceCount;
        const auto base = static_cast<uint32_t>(positions.size() / 3);
        firsts.push_back(base);
        for (const point& p : f.pts) vertex(p);
        for (const auto& t : tris)
            for (int k : t) triangles.push_back(base + static_cast<uint32_t>(k));
        const auto n = static_cast<uint32_t>(f.pts.size());
        for (uint32_t k = 0; k < n; ++k)
            if (k < f.edges.size() && f.edges[k]) {
                edges.push_back(base + k);
                edges.push_back(base + (k + 1) % n);
            }
    }
    if (lastFirst >= faces.size()) lastFace = faceCount, lastTriangle = static_cast<uint32_t>(triangles.size() / 3);
    const auto faceVertices = static_cast<uint32_t>(positions.size() / 3);
    for (const auto& line : lines) {
        if (line.size() < 2) continue;
        const auto base = static_cast<uint32_t>(positions.size() / 3);
        for (const point& p : line) vertex(p);
        for (uint32_t k = 0; k + 1 < line.size(); ++k) edges.insert(edges.end(), {base + k, base + k + 1});
    }
    std::string out(kFaceBufferHeader + 4 * (positions.size() + triangles.size() + edges.size() + firsts.size()), '\0');
    size_t at = 0;
    std::memcpy(out.data(), "QLVF", 4);
    at = 4;
    put(out, at, kFaceBufferVersion);
    put(out, at, faceCount);
    put(out, at, static_cast<uint32_t>(positions.size() / 3));
    put(out, at, static_cast<uint32_t>(triangles.size() / 3));
    put(out, at, static_cast<uint32_t>(edges.size() / 2));
    for (double o : origin) put(out, at, o);
    put(out, at, faceVertices);
    put(out, at, lastFace);
    put(out, at, lastTriangle);
    put(out, at, uint32_t{0});
    putAll(out, at, positions);
    putAll(out, at, triangles);
    putAll(out, at, edges);
    putAll(out, at, firsts);
    return out;
}

}  // namespace app::serve
