// Meshes: triangulation covers non-convex faces exactly; a closed box made of faces wound
// either way becomes a closed, outward mesh; the exporters write files their readers accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/formats/file_io.h"
#include "app/formats/mesh.h"
#include "app/formats/mesh_export.h"
#include "app/formats/render_png.h"

namespace fs = std::filesystem;

namespace {

double triArea(const std::vector<point>& p, const std::array<int, 3>& t) {
    const point a = p[t[0]], b = p[t[1]], c = p[t[2]];
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

TEST(Mesh, TriangulationCoversNonConvexFaces) {
    const struct {
        std::vector<point> pts;
        double area;
    } cases[] = {
        {{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 4, 0}, {0, 4, 0}}, 7},          // L
        {{{0, 0, 0}, {6, 0, 0}, {6, 6, 0}, {3, 2, 0}, {0, 6, 0}}, 36 - 12},               // arrowhead
        {{{0, 0, 0}, {0, 6, 0}, {3, 2, 0}, {6, 6, 0}, {6, 0, 0}}, -(36 - 12)},            // clockwise
        {{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}}, 8},                     // collinear corner
    };
    for (const auto& c : cases) {
        const auto tris = app::triangulate(c.pts);
        double sum = 0;
        for (const auto& t : tris) {
            const double a = triArea(c.pts, t);
            EXPECT_GT(a * c.area, 0) << "every triangle keeps the face's winding";
            sum += a;
        }
        EXPECT_NEAR(sum, c.area, 1e-9);
    }
}

std::vector<app::Face> boxFaces(double s, bool mixed) {
    const point v[8] = {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    std::vector<app::Face> faces;
    for (int f = 0; f < 6; ++f) {
        app::Face face;
        for (int k = 0; k < 4; ++k) face.pts.push_back(v[quads[f][mixed && f % 2 ? 3 - k : k]]);
        face.edges.assign(4, true);
        faces.push_back(face);
    }
    return faces;
}

TEST(Mesh, ClosedPartsFaceOutward) {
    for (bool mixed : {false, true}) {
        const auto m = app::buildMesh(boxFaces(10, mixed));
        EXPECT_EQ(m.vertices.size(), 8u) << "corners welded";
        EXPECT_EQ(m.triangles.size(), 12u);
        EXPECT_TRUE(app::isClosed(m));
        EXPECT_NEAR(app::signedVolume(m), 1000, 1e-9) << "mixed=" << mixed;
    }
}

TEST(Mesh, ExportsWriteReadableFiles) {
    const auto m = app::buildMesh(boxFaces(32, true));
    const fs::path dir = fs::temp_directory_path();
    std::string error, bytes;
    ASSERT_TRUE(app::exportMesh((dir / "qelvane_box.obj").string(), m, error)) << error;
    ASSERT_TRUE(app::readWholeFile((dir / "qelvane_box.obj").string(), bytes, error));
    size_t vLines = 0, fLines = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (i == 0 || bytes[i - 1] == '\n') vLines += bytes.compare(i, 2, "v ") == 0, fLines += bytes.compare(i, 2, "f ") == 0;
    EXPECT_EQ(vLines, 8u);
    EXPECT_EQ(fLines, 12u);

    ASSERT_TRUE(app::exportMesh((dir / "qelvane_box.stl").string(), m, error)) << error;
    ASSERT_TRUE(app::readWholeFile((dir / "qelvane_box.stl").string(), bytes, error));
    EXPECT_EQ(bytes.size(), 84u + 50u * 12u);  // binary STL: header, count, 50 bytes a triangle

    ASSERT_TRUE(app::exportMesh((dir / "qelvane_box.glb").string(), m, error)) << error;
    ASSERT_TRUE(app::readWholeFile((dir / "qelvane_box.glb").string(), bytes, error));
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "glTF");

    EXPECT_FALSE(app::exportMesh((dir / "qelvane_box.ply").string(), m, error));
    EXPECT_FALSE(app::exportMesh((dir / "qelvane_empty.obj").string(), app::Mesh{}, error));
    EXPECT_FALSE(fs::exists(dir / "qelvane_empty.obj")) << "nothing is written half";
    for (const char* n : {"qelvane_box.obj", "qelvane_box.stl", "qelvane_box.glb"}) fs::remove(dir / n);
}

// A twisted, tapering tube of triangles with two caps, a loose non-convex face and a
// triangle that has area only in double precision, streamed to binary STL and read back:
// the count, every normal (unit, by the right hand from its own corners), the tube closed
// and consistently wound in the file's own corners, its volume, and the loose face's area.
TEST(Mesh, StlStreamsEveryTriangleWithItsOwnNormal) {
    std::vector<app::Face> faces;
    const int sides = 7, rings = 9;
    auto at = [&](int ring, int k) {
        const double a = 2 * M_PI * k / sides + 0.3 * ring, r = 10 - 0.5 * ring;
        return point{r * std::cos(a), r * std::sin(a), 4.0 * ring};
    };
    auto face = [&](std::vector<point> pts) {
        app::Face f;
        f.pts = std::move(pts);
        f.edges.assign(f.pts.size(), true);
        faces.push_back(f);
    };
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int k = 0; k < sides; ++k) {
            const int k1 = (k + 1) % sides;
            face({at(ring, k), at(ring, k1), at(ring + 1, k1)});
            face({at(ring, k), at(ring + 1, k1), at(ring + 1, k)});
        }
    for (int end : {0, rings - 1}) {
        std::vector<point> cap;
        for (int k = 0; k < sides; ++k) cap.push_back(at(end, end == 0 ? sides - 1 - k : k));
        face(cap);
    }
    // The tube's volume in double precision: a fan from the origin over every face.
    double volume = 0;
    for (const auto& f : faces)
        for (size_t i = 1; i + 1 < f.pts.size(); ++i) {
            const point &a = f.pts[0], &b = f.pts[i], &c = f.pts[i + 1];
            volume += (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6;
        }
    const size_t tubeTriangles = 2 * sides * (rings - 1) + 2 * (sides - 2);
    face({{100, 0, 0}, {160, 0, 0}, {160, 60, 0}, {130, 20, 0}, {100, 60, 0}});  // 3600 - 1200
    face({{1000, 0, 50}, {1000 + 1e-5, 0, 50}, {1000, 1e-5, 50}});  // two corners meet in single precision

    const std::string path = (fs::temp_directory_path() / "qelvane_stream.stl").string();
    std::string error, bytes;
    ASSERT_TRUE(app::exportStl(path, app::listedFaces(faces), error)) << error;
    ASSERT_TRUE(app::readWholeFile(path, bytes, error));
    fs::remove(path);
    ASSERT_GE(bytes.size(), 84u);
    uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    ASSERT_EQ(count, tubeTriangles + 3) << "the tube, the loose face's three, not the flat one";
    ASSERT_EQ(bytes.size(), 84u + 50u * count);

    struct Tri {
        float n[3], v[3][3];
    };
    std::vector<Tri> tris(count);
    for (size_t i = 0; i < count; ++i) std::memcpy(&tris[i], bytes.data() + 84 + 50 * i, sizeof(Tri));
    const double mm = 25.4 / 32;
    for (const Tri& t : tris) {
        const double u[3] = {double(t.v[1][0]) - t.v[0][0], double(t.v[1][1]) - t.v[0][1], double(t.v[1][2]) - t.v[0][2]};
        const double w[3] = {double(t.v[2][0]) - t.v[0][0], double(t.v[2][1]) - t.v[0][1], double(t.v[2][2]) - t.v[0][2]};
        double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ASSERT_GT(l, 0);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(t.n[k], n[k] / l, 1e-5);
    }
    // Each directed edge of the tube once, and its reverse once.
    std::map<std::array<float, 6>, int> edges;
    double fileVolume = 0;
    for (size_t i = 0; i < tubeTriangles; ++i) {
        const auto& v = tris[i].v;
        for (int k = 0; k < 3; ++k) {
            const auto& a = v[k];
            const auto& b = v[(k + 1) % 3];
            ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
        }
        fileVolume += (double(v[0][0]) * (double(v[1][1]) * v[2][2] - double(v[1][2]) * v[2][1]) -
                       double(v[0][1]) * (double(v[1][0]) * v[2][2] - double(v[1][2]) * v[2][0]) +
                       double(v[0][2]) * (double(v[1][0]) * v[2][1] - double(v[1][1]) * v[2][0])) / 6;
    }
    for (const auto& [e, n] : edges) {
        EXPECT_EQ(n, 1);
        const auto back = edges.find({e[3], e[4], e[5], e[0], e[1], e[2]});
        EXPECT_TRUE(back != edges.end() && back->second == 1) << "an edge without its reverse: the tube is open";
    }
    EXPECT_GT(volume, 0);
    EXPECT_NEAR(fileVolume, volume * mm * mm * mm, 1e-4 * volume * mm * mm * mm);
    double looseArea = 0;
    for (size_t i = tubeTriangles; i < count; ++i) {
        const auto& v = tris[i].v;
        looseArea += ((double(v[1][0]) - v[0][0]) * (double(v[2][1]) - v[0][1]) -
                      (double(v[1][1]) - v[0][1]) * (double(v[2][0]) - v[0][0])) / 2;
    }
    EXPECT_NEAR(looseArea, 2400 * mm * mm, 1e-3);

    const std::vector<app::Face> none;
    EXPECT_FALSE(app::exportStl(path, app::listedFaces(none), error));
    EXPECT_NE(error.find("no polygons"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path)) << "nothing is written half";
}

TEST(Mesh, RenderWritesAPicture) {
    host::Host h;
    const fs::path p = fs::temp_directory_path() / "qelvane_render.png";
    std::string error, bytes;
    ASSERT_TRUE(app::renderPng(p.string(), h, boxFaces(32, false), error, {400, 240})) << error;
    ASSERT_TRUE(app::readWholeFile(p.string(), bytes, error));
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    fs::remove(p);
}

}  // namespace
