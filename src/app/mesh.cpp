// Mesh building: welding, consistent winding and outward orientation.
#include "app/mesh.h"

#include <cmath>
#include <map>
#include <queue>
#include <tuple>

namespace app {
namespace {

using EdgeKey = std::pair<uint32_t, uint32_t>;
// Turns loose faces into an indexed mesh whose neighbouring triangles agree on direction, and
// answers questions about closedness and volume. buildMesh welds corners, triangulates, then walks
// from triangle to triangle through the table from edgeUse, turning neighbours as it goes. That
// table is keyed by edges without direction, the smaller index first, so both triangles on an edge
// meet under one key.
EdgeKey undirected(uint32_t a, uint32_t b) { return a < b ? EdgeKey{a, b} : EdgeKey{b, a}; }

// For each undirected edge, the triangles that use it.
std::map<EdgeKey, std::vector<size_t>> edgeUse(const Mesh& m) {
    std::map<EdgeKey, std::vector<size_t>> use;
    for (size_t t = 0; t < m.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) use[undirected(m.triangles[t][k], m.triangles[t][(k + 1) % 3])].push_back(t);
    return use;
}

// True when triangle t runs along the directed edge a→b.
bool runsAlong(const std::array<uint32_t, 3>& t, uint32_t a, uint32_t b) {
    for (int k = 0; k < 3; ++k)
        if (t[k] == a && t[(k + 1) % 3] == b) return true;
    return false;
}

// A sixth of a · (b × c): the signed volume between the triangle and the origin. Over a closed
// surface the parts outside cancel, wherever the origin lies.
double tetVolume(const Mesh& m, const std::array<uint32_t, 3>& t) {
    const point& a = m.vertices[t[0]];
    const point& b = m.vertices[t[1]];
    const point& c = m.vertices[t[2]];
    return (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
}

}  // namespace

Mesh buildMesh(const std::vector<Face>& faces, double weldTolerance) {
    Mesh m;
    std::map<std::tuple<long long, long long, long long>, uint32_t> welded;
    auto vertexOf = [&](const point& p) {
        // Points in the same grid cell become one vertex, at the place of the first one met. With
        // a tolerance of 0.1, 0.01 and 0.04 share cell 0, while 0.06 falls in cell 1. The
        // tolerance must be above zero.
        const auto key = std::make_tuple(std::llround(p.x / weldTolerance), std::llround(p.y / weldTolerance),
                                         std::llround(p.z / weldTolerance));
        const auto [it, fresh] = welded.emplace(key, static_cast<uint32_t>(m.vertices.size()));
        if (fresh) m.vertices.push_back(p);
        return it->second;
    };
    for (const Face& f : faces) {
        for (const auto& tri : triangulate(f.pts)) {
            const std::array<uint32_t, 3> t{vertexOf(f.pts[tri[0]]), vertexOf(f.pts[tri[1]]), vertexOf(f.pts[tri[2]])};
            // Welding can merge two corners; such a triangle has no area and would upset the edge
            // counts.
            if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
            m.triangles.push_back(t);
            m.triangleColor.push_back(f.color);
        }
    }
    // Wind each connected part like its first triangle, across edges shared by two triangles.
    const auto use = edgeUse(m);
    std::vector<int> part(m.triangles.size(), -1);
    int parts = 0;
    for (size_t seed = 0; seed < m.triangles.size(); ++seed) {
        if (part[seed] >= 0) continue;
        std::vector<size_t> members;
        std::queue<size_t> todo;
        part[seed] = parts;
        todo.push(seed);
        bool closed = true;
        while (!todo.empty()) {
            const size_t t = todo.front();
            todo.pop();
            members.push_back(t);
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = m.triangles[t][k], b = m.triangles[t][(k + 1) % 3];
                const auto& users = use.at(undirected(a, b));
                // An edge with one user, or more than two, makes the part open and is not crossed.
                if (users.size() != 2) {
                    closed = false;
                    continue;
                }
                const size_t other = users[0] == t ? users[1] : users[0];
                if (part[other] >= 0) continue;
                // Neighbours that agree run their shared edge opposite ways. Beside 0,1,2, a
                // triangle 0,1,3 also runs 0→1, so it becomes 0,3,1.
                if (runsAlong(m.triangles[other], a, b)) std::swap(m.triangles[other][1], m.triangles[other][2]);
                part[other] = parts;
                todo.push(other);
            }
        }
        if (closed) {
            double volume = 0;
            for (size_t t : members) volume += tetVolume(m, m.triangles[t]);
            // A negative sum means the part faces inward. Open parts keep the direction of their
            // first triangle.
            if (volume < 0)
                for (size_t t : members) std::swap(m.triangles[t][1], m.triangles[t][2]);
        }
        ++parts;
    }
    return m;
}

bool isClosed(const Mesh& m) {
    if (m.triangles.empty()) return false;
    for (const auto& [edge, users] : edgeUse(m))
        if (users.size() != 2) return false;
    return true;
}

// Depends on where the origin lies unless the mesh is closed and evenly wound.
double signedVolume(const Mesh& m) {
    double v = 0;
    for (const auto& t : m.triangles) v += tetVolume(m, t);
    return v;
}

}  // namespace app
