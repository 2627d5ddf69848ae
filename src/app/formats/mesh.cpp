// Mesh building: welding, consistent winding and outward orientation.
#include "app/formats/mesh.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace app {
namespace {

// The weld cell of a point: its coordinates rounded to the tolerance.
struct Cell {
    long long x, y, z;
    bool operator==(const Cell&) const = default;
};

Cell cellOf(const point& p, double tolerance) {
    return {std::llround(p.x / tolerance), std::llround(p.y / tolerance), std::llround(p.z / tolerance)};
}

uint64_t hashOf(const Cell& c) {
    uint64_t h = static_cast<uint64_t>(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(c.y) * 0xC2B2AE3D27D4EB4Full + (h >> 31);
    h ^= static_cast<uint64_t>(c.z) * 0x165667B19E3779F9ull + (h >> 29);
    return h ^ (h >> 32);
}

// Vertices by weld cell, numbered in the order they first come: an open-addressed table of
// vertex numbers, each slot with part of its cell's hash so most probes need no cell. In
// front of it, the points met lately by their exact bits: neighbouring faces share corners
// computed alike, so most corners are found there without touching the table.
class Welder {
public:
    Welder(host::LargeVector<point>& vertices, double tolerance)
        : vertices_(vertices), tolerance_(tolerance), recent_(4096) {
        slots_.assign(1024, Slot{});
    }

    uint32_t vertexOf(const point& p) {
        uint64_t bits[3];
        std::memcpy(bits, &p, sizeof bits);
        const uint64_t mix = bits[0] * 0x9E3779B97F4A7C15ull ^ bits[1] * 0xC2B2AE3D27D4EB4Full ^ bits[2] * 0x165667B19E3779F9ull;
        Recent& r = recent_[(mix ^ (mix >> 32)) & (recent_.size() - 1)];
        if (r.used && std::memcmp(&r.p, &p, sizeof p) == 0) return r.vertex;  // an equal point: the same cell
        const uint32_t v = lookUp(p);
        r = Recent{p, v, true};
        return v;
    }

private:
    struct Recent {
        point p{};
        uint32_t vertex = 0;
        bool used = false;
    };
    uint32_t lookUp(const point& p) {
        const Cell c = cellOf(p, tolerance_);
        const uint64_t h = hashOf(c);
        const uint32_t tag = static_cast<uint32_t>(h >> 32) | 1u;  // never 0: 0 marks an empty slot
        for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (s.tag == 0) {
                s = Slot{tag, static_cast<uint32_t>(vertices_.size())};
                vertices_.push_back(p);
                if (2 * vertices_.size() > slots_.size()) grow();
                return static_cast<uint32_t>(vertices_.size() - 1);
            }
            if (s.tag == tag && cellOf(vertices_[s.vertex], tolerance_) == c) return s.vertex;
        }
    }

    struct Slot {
        uint32_t tag = 0, vertex = 0;
    };
    void grow() {
        host::LargeVector<Slot> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.tag == 0) continue;
            const uint64_t h = hashOf(cellOf(vertices_[s.vertex], tolerance_));
            size_t i = h & (slots_.size() - 1);
            while (slots_[i].tag != 0) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }
    host::LargeVector<point>& vertices_;
    double tolerance_;
    std::vector<Recent> recent_;
    host::LargeVector<Slot> slots_;
};

// For each vertex, the triangles that use it, in triangle order.
struct VertexUse {
    host::LargeVector<uint32_t> first;  // triangles of vertex v: tris[first[v]] .. tris[first[v + 1] - 1]
    host::LargeVector<uint32_t> tris;

    explicit VertexUse(const Mesh& m) : first(m.vertices.size() + 1, 0), tris(m.triangles.size() * 3) {
        for (const auto& t : m.triangles)
            for (uint32_t v : t) ++first[v + 1];
        for (size_t v = 0; v < m.vertices.size(); ++v) first[v + 1] += first[v];
        // Filled from the back, each list from its end (first[v + 1]), so the lists come out
        // in triangle order; each end is left at its list's start, one place to the right.
        for (size_t t = m.triangles.size(); t-- > 0;)
            for (uint32_t v : m.triangles[t]) tris[--first[v + 1]] = static_cast<uint32_t>(t);
        for (size_t v = 0; v < m.vertices.size(); ++v) first[v] = first[v + 1];
        first.back() = static_cast<uint32_t>(tris.size());
    }

    // The triangles on the edge a-b (those using both corners), up to two of them in out;
    // gives how many there are.
    size_t onEdge(const Mesh& m, uint32_t a, uint32_t b, uint32_t out[2]) const {
        size_t n = 0;
        for (uint32_t i = first[a]; i < first[a + 1]; ++i) {
            const auto& t = m.triangles[tris[i]];
            if (t[0] == b || t[1] == b || t[2] == b) {
                if (n < 2) out[n] = tris[i];
                ++n;
            }
        }
        return n;
    }
};

// True when triangle t runs along the directed edge a→b.
bool runsAlong(const std::array<uint32_t, 3>& t, uint32_t a, uint32_t b) {
    for (int k = 0; k < 3; ++k)
        if (t[k] == a && t[(k + 1) % 3] == b) return true;
    return false;
}

double tetVolume(const Mesh& m, const std::array<uint32_t, 3>& t) {
    const point& a = m.vertices[t[0]];
    const point& b = m.vertices[t[1]];
    const point& c = m.vertices[t[2]];
    return (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
}

// Winds each connected part like its first triangle, across edges shared by exactly two
// triangles, and turns a closed part so that it encloses a positive volume.
void orient(Mesh& m) {
    const VertexUse use(m);
    host::LargeVector<uint8_t> seen(m.triangles.size(), 0);
    host::LargeVector<uint32_t> members;  // of the part being walked, in the order reached
    for (size_t seed = 0; seed < m.triangles.size(); ++seed) {
        if (seen[seed]) continue;
        members.clear();
        members.push_back(static_cast<uint32_t>(seed));
        seen[seed] = 1;
        bool closed = true;
        for (size_t next = 0; next < members.size(); ++next) {
            const uint32_t t = members[next];
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = m.triangles[t][k], b = m.triangles[t][(k + 1) % 3];
                uint32_t users[2];
                if (use.onEdge(m, a, b, users) != 2) {
                    closed = false;
                    continue;
                }
                const uint32_t other = users[0] == t ? users[1] : users[0];
                if (seen[other]) continue;
                if (runsAlong(m.triangles[other], a, b)) std::swap(m.triangles[other][1], m.triangles[other][2]);
                seen[other] = 1;
                members.push_back(other);
            }
        }
        if (closed) {
            double volume = 0;
            for (uint32_t t : members) volume += tetVolume(m, m.triangles[t]);
            if (volume < 0)
                for (uint32_t t : members) std::swap(m.triangles[t][1], m.triangles[t][2]);
        }
    }
}

// The faces' triangles on welded vertices; triangles that welding made degenerate are dropped.
void weld(const FaceSource& faces, double tolerance, Mesh& m) {
    Welder welder(m.vertices, tolerance);
    std::vector<std::array<int, 3>> tris;
    std::vector<int> idx;
    faces([&](const Face& f) {
        triangulate(f.pts, tris, idx);
        for (const auto& tri : tris) {
            const std::array<uint32_t, 3> t{welder.vertexOf(f.pts[tri[0]]), welder.vertexOf(f.pts[tri[1]]),
                                            welder.vertexOf(f.pts[tri[2]])};
            if (t[0] == t[1] || t[1] == t[2] || t[0] == t[2]) continue;
            m.triangles.push_back(t);
            m.triangleColor.push_back(f.color);
        }
    });
}

}  // namespace

Mesh buildMesh(const FaceSource& faces, double weldTolerance) {
    Mesh m;
    weld(faces, weldTolerance, m);
    orient(m);
    return m;
}

Mesh buildMesh(const std::vector<Face>& faces, double weldTolerance) {
    return buildMesh(listedFaces(faces), weldTolerance);
}

bool isClosed(const Mesh& m) {
    if (m.triangles.empty()) return false;
    const VertexUse use(m);
    for (const auto& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            uint32_t users[2];
            if (use.onEdge(m, t[k], t[(k + 1) % 3], users) != 2) return false;
        }
    return true;
}

double signedVolume(const Mesh& m) {
    double v = 0;
    for (const auto& t : m.triangles) v += tetVolume(m, t);
    return v;
}

}  // namespace app
