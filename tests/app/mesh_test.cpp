// Meshes: triangulation covers non-convex faces exactly; a closed box made of faces wound
// either way becomes a closed, outward mesh; the exporters write files their readers accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "app/file_io.h"
#include "app/mesh.h"
#include "app/mesh_export.h"
#include "app/render_png.h"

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

// Faces of a twisted, tapering tube with caps (welded corners shared by many triangles, some
// corners at negative zero) and a loose non-convex face: the STL written directly is byte for
// byte the one Assimp writes for the same mesh.
TEST(Mesh, DirectStlIsWhatAssimpWrites) {
    std::vector<app::Face> faces;
    const int sides = 7, rings = 9;
    auto at = [&](int ring, int k) {
        const double a = 2 * M_PI * k / sides + 0.3 * ring, r = 10 - 0.5 * ring;
        const double x = k == 0 && ring % 3 == 0 ? -0.0 : r * std::cos(a);
        return point{x, r * std::sin(a), 4.0 * ring};
    };
    for (int ring = 0; ring + 1 < rings; ++ring)
        for (int k = 0; k < sides; ++k) {
            app::Face f;
            f.pts = {at(ring, k), at(ring, (k + 1) % sides), at(ring + 1, (k + 1) % sides), at(ring + 1, k)};
            f.edges.assign(4, true);
            faces.push_back(f);
        }
    for (int end : {0, rings - 1}) {
        app::Face cap;
        for (int k = 0; k < sides; ++k) cap.pts.push_back(at(end, end == 0 ? sides - 1 - k : k));
        cap.edges.assign(sides, true);
        faces.push_back(cap);
    }
    app::Face loose;
    loose.pts = {{100, 0, -0.0}, {140, 0, 0}, {140, 40, 0}, {120, 10, 0}, {100, 40, 0}};
    loose.edges.assign(5, true);
    faces.push_back(loose);
    const auto m = app::buildMesh(faces);
    ASSERT_GT(m.triangles.size(), 2u * sides * (rings - 1));
    const fs::path dir = fs::temp_directory_path();
    const std::string direct = (dir / "qelvane_direct.stl").string(), assimp = (dir / "qelvane_assimp.stl").string();
    std::string error, a, b;
    ASSERT_TRUE(app::exportMesh(direct, m, error)) << error;
    ASSERT_TRUE(app::exportMeshWithAssimp(assimp, m, error)) << error;
    ASSERT_TRUE(app::readWholeFile(direct, a, error));
    ASSERT_TRUE(app::readWholeFile(assimp, b, error));
    fs::remove(direct);
    fs::remove(assimp);
    ASSERT_EQ(a.size(), 84u + 50u * m.triangles.size());
    EXPECT_TRUE(a == b) << "the files differ from byte " << std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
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
