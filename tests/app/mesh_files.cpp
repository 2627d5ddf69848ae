// Mesh file readers and the surface check of the export tests.
#include "mesh_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace testing_mesh {
namespace {

// 32 drawing units to 25.4 mm, about 1.26 units per mm, so a file's 25.4 reads back as 32.
constexpr double kUnitsPerMm = 32 / 25.4;

point sub(const point& a, const point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
point cross(const point& a, const point& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double len(const point& a) { return std::sqrt(dot(a, a)); }
// Needs a vector with length: a zero one divides 0 by 0 and yields NaN. expectSameSurface sorts
// out slivers before it passes a triangle's normal here.
point unit(const point& a) {
    const double l = len(a);
    return {a.x / l, a.y / l, a.z / l};
}

bool readAll(const std::string& path, std::string& bytes, std::string& why) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return why = path + ": cannot open", false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return true;
}

// Twice the signed area of the projection of a polygon's point p onto the plane with the
// largest normal component: the crossing test.
bool inside(const std::vector<point>& pts, const point& n, const point& p) {
    // Dropping the axis where the normal is largest keeps the projection from collapsing to a
    // line: a normal of (0, 0, 1) leaves x and y.
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    auto uv = [&](const point& q) {
        return ax >= ay && ax >= az ? std::pair{q.y, q.z} : ay >= az ? std::pair{q.z, q.x} : std::pair{q.x, q.y};
    };
    const auto [px, py] = uv(p);
    bool in = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const auto [xi, yi] = uv(pts[i]);
        const auto [xj, yj] = uv(pts[j]);
        // Only edges whose ends lie on different sides of py count, so yj - yi is never zero here
        // and a corner level with p is not counted twice. In a square from 0 to 4 with p at (1,
        // 1), only the edge at x = 4 lies to the right: one toggle, inside.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

}  // namespace

// Triangles are appended to m. Every check comes before the loop, so a failed read adds none.
bool readStl(const std::string& path, FileMesh& m, std::string& why, point origin) {
    std::string b;
    if (!readAll(path, b, why)) return false;
    if (b.size() < 84) return why = path + ": shorter than an STL header", false;
    uint32_t count = 0;
    std::memcpy(&count, b.data() + 80, 4);
    // The ull makes the product 64 bits wide, so a huge count cannot wrap round to a matching
    // size. 12 triangles need exactly 684 bytes.
    if (b.size() != 84 + 50ull * count) return why = path + ": the count does not match the size", false;
    m.unit = b.substr(0, 80).find("millimetres") != std::string::npos ? "millimetres" : "";
    for (uint32_t i = 0; i < count; ++i) {
        // Facet normal first, then three corners: 48 of the record's 50 bytes, the last two being
        // left unread.
        float v[12];
        std::memcpy(v, b.data() + 84 + 50 * i, sizeof v);
        FileTriangle t;
        for (int k = 0; k < 3; ++k) {
            // Corner k starts at v[3 + 3 * k], so corner 1 is v[6] to v[8]. The origin is added
            // after scaling because it is in drawing units.
            t.c[k] = {v[3 + 3 * k] * kUnitsPerMm + origin.x, v[4 + 3 * k] * kUnitsPerMm + origin.y,
                      v[5 + 3 * k] * kUnitsPerMm + origin.z};
            t.n[k] = {v[0], v[1], v[2]};
        }
        t.hasNormals = true;
        m.triangles.push_back(t);
    }
    return true;
}

// Indices are resolved as each face line is read, so a face can only use the v and vn lines above
// it. Triangles read before a failing line stay in m.
bool readObj(const std::string& path, FileMesh& m, std::string& why) {
    std::string text;
    if (!readAll(path, text, why)) return false;
    std::istringstream in(text);
    std::vector<point> vs, ns;
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "#" && line.find("units: millimetres") != std::string::npos) m.unit = "millimetres";
        if (tag == "v" || tag == "vn") {
            point p;
            ls >> p.x >> p.y >> p.z;
            if (tag == "v") vs.push_back({p.x * kUnitsPerMm, p.y * kUnitsPerMm, p.z * kUnitsPerMm});
            else ns.push_back(p);
        } else if (tag == "f") {
            std::vector<std::pair<long, long>> corners;
            for (std::string c; ls >> c;) {
                const auto slash = c.find("//");
                // "5//2" gives vertex 5 and normal 2. Without "//" the normal becomes 0, which no
                // line has since OBJ counts from 1, and the range check below then clears
                // hasNormals.
                corners.emplace_back(std::stol(c.substr(0, c.find('/'))), slash == std::string::npos ? 0 : std::stol(c.substr(slash + 2)));
            }
            if (corners.size() != 3) return why = path + ": a face that is not a triangle: " + line, false;
            FileTriangle t;
            t.hasNormals = true;
            for (int k = 0; k < 3; ++k) {
                const auto [v, n] = corners[k];
                if (v < 1 || v > static_cast<long>(vs.size())) return why = path + ": " + line + ": no such vertex", false;
                t.c[k] = vs[v - 1];
                if (n < 1 || n > static_cast<long>(ns.size())) t.hasNormals = false;
                else t.n[k] = ns[n - 1];
            }
            m.triangles.push_back(t);
        }
    }
    return true;
}

bool readGlb(const std::string& path, FileMesh& m, std::string& why) {
    std::string b;
    if (!readAll(path, b, why)) return false;
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    // The size test must come first, since u32 reads without a bounds check. 20 bytes are the file
    // header (12) and the JSON chunk's length and type (8).
    if (b.size() < 20 || b.compare(0, 4, "glTF") != 0 || u32(8) != b.size()) return why = path + ": not a glB", false;
    const uint32_t jsonLength = u32(12);
    const auto doc = nlohmann::json::parse(b.substr(20, jsonLength));
    // The second chunk's own length and type take 8 more bytes: with 400 bytes of JSON the binary
    // data starts at 428.
    const size_t bin = 20 + jsonLength + 8;
    m.unit = doc["asset"].value("extras", nlohmann::json::object()).value("units", "");
    for (const auto& mat : doc["materials"]) m.materials.insert(mat["name"].get<std::string>());
    // glTF lengths are in metres.
    const double toUnits = 1000 * kUnitsPerMm;
    for (const auto& node : doc["nodes"]) {
        m.nodes.push_back(node["name"]);
        // Translation is the only node transform applied; a rotation or scale would be ignored.
        const auto t = node.value("translation", std::vector<double>{0, 0, 0});
        for (const auto& prim : doc["meshes"][node["mesh"].get<size_t>()]["primitives"]) {
            auto floats = [&](const nlohmann::json& acc, size_t i) {
                const auto& view = doc["bufferViews"][acc["bufferView"].get<size_t>()];
                // Byte offsets of view and accessor add up; without a stride the vectors are
                // packed, three floats or 12 bytes apart.
                const size_t at = bin + view.value("byteOffset", size_t{0}) + acc.value("byteOffset", size_t{0}) +
                                  i * view.value("byteStride", size_t{12});
                float v[3];
                std::memcpy(v, b.data() + at, 12);
                return std::array<double, 3>{v[0], v[1], v[2]};
            };
            const auto& pos = doc["accessors"][prim["attributes"]["POSITION"].get<size_t>()];
            const auto& nor = doc["accessors"][prim["attributes"]["NORMAL"].get<size_t>()];
            // Vertices are taken in consecutive threes and no index accessor is consulted: a count
            // of 6 gives triangles at 0 and 3.
            for (size_t i = 0; i + 2 < pos["count"].get<size_t>(); i += 3) {
                FileTriangle tri;
                tri.hasNormals = true;
                for (int k = 0; k < 3; ++k) {
                    const auto p = floats(pos, i + k), n = floats(nor, i + k);
                    // glTF's y up back to the drawing's z up: (x, y, z) is the drawing's (x, -z, y).
                    tri.c[k] = {(p[0] + t[0]) * toUnits, -(p[2] + t[2]) * toUnits, (p[1] + t[1]) * toUnits};
                    tri.n[k] = {n[0], -n[2], n[1]};
                }
                m.triangles.push_back(tri);
            }
        }
    }
    return true;
}

// Assigns each triangle to the first face that holds it, then compares summed areas per face and
// the total volume. Failures are counted and reported once per kind rather than per triangle.
void expectSameSurface(const FileMesh& m, const std::vector<app::Face>& faces, double tol) {
    struct Plane {
        point n;
        double d, area;
    };
    std::vector<Plane> planes;
    for (const auto& f : faces) {
        const point nn = app::newellNormal(f.pts);
        const point n = unit(nn);
        // Newell's normal is twice the area long, also for a non-convex face. As n has unit
        // length, dot(n, c) - d is a corner's distance from the plane.
        planes.push_back({n, dot(n, f.pts[0]), len(nn) / 2});
    }
    std::vector<double> covered(faces.size(), 0);
    size_t lost = 0, slivers = 0, reversed = 0, badNormals = 0;
    for (const auto& t : m.triangles) {
        const point tn = cross(sub(t.c[1], t.c[0]), sub(t.c[2], t.c[0]));
        const double longest = std::max({len(sub(t.c[1], t.c[0])), len(sub(t.c[2], t.c[1])), len(sub(t.c[0], t.c[2]))});
        // Relative to the longest side squared, so the test does not depend on size; three equal
        // corners give 0 <= 0 and count too.
        if (len(tn) <= 1e-9 * longest * longest) {
            ++slivers;
            continue;
        }
        // The centroid lies strictly within the triangle, whereas its corners usually sit on the
        // face's outline, where the crossing test is ambiguous.
        const point centre{(t.c[0].x + t.c[1].x + t.c[2].x) / 3, (t.c[0].y + t.c[1].y + t.c[2].y) / 3,
                           (t.c[0].z + t.c[1].z + t.c[2].z) / 3};
        size_t found = faces.size();
        bool flipped = false;
        for (size_t f = 0; f < faces.size() && found == faces.size(); ++f) {
            const Plane& p = planes[f];
            bool onPlane = true;
            for (const point& c : t.c) onPlane = onPlane && std::fabs(dot(p.n, c) - p.d) <= tol;
            if (!onPlane || !inside(faces[f].pts, p.n, centre)) continue;
            // 0.999 allows about 2.6 degrees. A mismatch does not end the search, because a
            // coincident face facing the other way may still match.
            if (dot(unit(tn), p.n) < 0.999) flipped = true;
            else found = f;
        }
        if (found == faces.size()) {
            ++(flipped ? reversed : lost);
            continue;
        }
        covered[found] += len(tn) / 2;
        // A face bent within the tolerance may carry its own normal or, split, each triangle's.
        if (t.hasNormals)
            for (const point& n : t.n)
                if (len(sub(n, planes[found].n)) > 1e-4 && len(sub(n, unit(tn))) > 1e-4) ++badNormals;
    }
    EXPECT_EQ(slivers, 0u) << "triangles without area";
    EXPECT_EQ(reversed, 0u) << "triangles wound against their face";
    EXPECT_EQ(lost, 0u) << "triangles in none of the faces";
    EXPECT_EQ(badNormals, 0u) << "corner normals that are not their face's";
    size_t uncovered = 0;
    // A gap leaves the sum short and an overlap makes it too large. The slack is a share of the
    // area plus tol along a length of its square root.
    for (size_t f = 0; f < faces.size(); ++f)
        if (std::fabs(covered[f] - planes[f].area) > 1e-5 * planes[f].area + tol * std::sqrt(planes[f].area)) ++uncovered;
    EXPECT_EQ(uncovered, 0u) << "faces whose triangles do not cover them exactly once";
    if (!faces.empty()) {
        // Both volumes use the same point, as an open surface's volume depends on it. A corner of
        // the model keeps the products small when the drawing is far from the origin.
        const point about = faces[0].pts[0];
        const double v = volumeOf(faces, about);
        double scale = 0;
        for (const auto& p : planes) scale += p.area;
        EXPECT_NEAR(volumeOf(m, about), v, 1e-6 * std::fabs(v) + tol * scale) << "the volume";
    }
}

double volumeOf(const FileMesh& m, const point& about) {
    double v = 0;
    for (const auto& t : m.triangles)
        v += dot(sub(t.c[0], about), cross(sub(t.c[1], about), sub(t.c[2], about))) / 6;
    return v;
}

// Each face adds a pyramid with its tip at about: area times height over 3. For a cube of side 32
// seen from a corner, three faces add 0 and three add 32 * 2048 / 6, in all 32768.
double volumeOf(const std::vector<app::Face>& faces, const point& about) {
    double v = 0;
    for (const auto& f : faces) v += dot(sub(f.pts[0], about), app::newellNormal(f.pts)) / 6;
    return v;
}

}  // namespace testing_mesh
