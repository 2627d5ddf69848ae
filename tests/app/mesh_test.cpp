// Meshes: triangulation covers non-convex faces exactly; the exporters write files their
// readers accept.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "app/formats/faces.h"
#include "app/formats/file_io.h"
#include "app/formats/float_text.h"
#include "app/formats/mesh_export.h"
#include "app/formats/render_png.h"
#include "host/dcal.h"
#include "host/host.h"
#include "mesh_files.h"

namespace fs = std::filesystem;
using testing_mesh::FileMesh;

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

// Each format by its extension; none for another extension or for no faces, and nothing left
// behind then.
TEST(Mesh, ExportsWriteReadableFiles) {
    const auto faces = boxFaces(32, false);
    const fs::path dir = fs::temp_directory_path();
    std::string error, bytes;
    ASSERT_TRUE(app::exportMesh((dir / "qelvane_box.obj").string(), app::listedFaces(faces), error)) << error;
    ASSERT_TRUE(app::readWholeFile((dir / "qelvane_box.obj").string(), bytes, error));
    size_t vLines = 0, fLines = 0, nLines = 0;
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (i == 0 || bytes[i - 1] == '\n')
            vLines += bytes.compare(i, 2, "v ") == 0, fLines += bytes.compare(i, 2, "f ") == 0,
                nLines += bytes.compare(i, 3, "vn ") == 0;
    EXPECT_EQ(vLines, 8u) << "each corner once, the faces that share it refer to it";
    EXPECT_EQ(nLines, 6u) << "each face its own normal";
    EXPECT_EQ(fLines, 12u);

    ASSERT_TRUE(app::exportMesh((dir / "qelvane_box.stl").string(), app::listedFaces(faces), error)) << error;
    ASSERT_TRUE(app::readWholeFile((dir / "qelvane_box.stl").string(), bytes, error));
    EXPECT_EQ(bytes.size(), 84u + 50u * 12u);  // binary STL: header, count, 50 bytes a triangle

    ASSERT_TRUE(app::exportMesh((dir / "qelvane_box.glb").string(), app::listedFaces(faces), error)) << error;
    ASSERT_TRUE(app::readWholeFile((dir / "qelvane_box.glb").string(), bytes, error));
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "glTF");

    const std::vector<app::Face> none;
    EXPECT_FALSE(app::exportMesh((dir / "qelvane_box.ply").string(), app::listedFaces(faces), error));
    for (const char* n : {"qelvane_empty.obj", "qelvane_empty.glb", "qelvane_empty.stl"}) {
        EXPECT_FALSE(app::exportMesh((dir / n).string(), app::listedFaces(none), error)) << n;
        EXPECT_NE(error.find("no polygons"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(dir / n)) << "nothing is written half";
    }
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

// The significant digits of a number's text ("-0.0012e5": 2).
size_t significantDigits(const std::string& word) {
    std::string digits;
    for (char c : word.substr(0, word.find_first_of("eE")))
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    return digits.size();
}

// The text of a float (an OBJ normal) reads back as the same float, in at most nine significant
// digits, over a sweep of every kind of float (subnormal to the largest, both signs) and the
// neighbours of the powers of ten, where the digits carry.
TEST(Mesh, FloatTextReadsBackAsTheSameFloat) {
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 0.099999994f, 1e-5f, 9.99e-6f, 123456789.0f,
                                 1e9f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min()};
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 16381) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
        if (std::isfinite(v)) values.push_back(v);
    }
    for (int k = -45; k <= 38; ++k) {
        float p = static_cast<float>(std::pow(10.0, k));
        for (int i = 0; i < 3; ++i) p = std::nextafter(p, 0.0f);
        for (int i = 0; i < 7; ++i, p = std::nextafter(p, 1e38f)) values.push_back(p);
    }
    char text[app::kFloatTextSize + 1];
    size_t wrong = 0;
    for (float v : values) {
        char* end = app::floatText(text, v);
        ASSERT_LE(end - text, app::kFloatTextSize);
        *end = '\0';
        const std::string word(text);
        if (std::strtof(text, nullptr) != v || significantDigits(word) > 9 || word == "-0")
            if (++wrong <= 10) ADD_FAILURE() << std::hexfloat << v << " written " << word;
    }
    EXPECT_EQ(wrong, 0u) << " of " << values.size();
    *app::floatText(text, 0.5f) = '\0';
    EXPECT_STREQ(text, "0.5");
    *app::floatText(text, -1.0f) = '\0';
    EXPECT_STREQ(text, "-1");
}

// OBJ corners are the drawing's corners in millimetres exactly (each reads back as the same
// double, far from the origin too, and -0 is written 0); each corner and each normal of a group
// is written once and the group's faces refer only to its own lines; a normal reads back as the
// face's unit normal in single precision.
TEST(Mesh, ObjCornersAreExactAndWrittenOncePerGroup) {
    std::vector<app::Face> faces;
    auto face = [&](std::vector<point> pts, const char* layer) {
        app::Face f;
        f.pts = std::move(pts);
        f.edges.assign(f.pts.size(), true);
        f.layer = layer;
        faces.push_back(f);
    };
    const int sides = 9;
    auto tube = [&](int ring, int k) {  // twisted, far from the origin: no corner a short decimal
        const double a = 2 * M_PI * k / sides + 0.37 * ring, r = 10 - 0.7 * ring;
        return point{1e9 + r * std::cos(a), -7e8 + r * std::sin(a), 3.3 * ring};
    };
    for (int ring = 0; ring < 3; ++ring)
        for (int k = 0; k < sides; ++k) {
            const int k1 = (k + 1) % sides;
            face({tube(ring, k), tube(ring, k1), tube(ring + 1, k1)}, "Tube");
            face({tube(ring, k), tube(ring + 1, k1), tube(ring + 1, k)}, "Tube");
        }
    for (int i = 0; i < 3; ++i)  // a flat floor of quads, one corner at -0
        for (int j = 0; j < 3; ++j)
            face({{i + j == 0 ? -0.0 : i * 40.0, j * 40.0, 0}, {i * 40.0 + 40, j * 40.0, 0},
                  {i * 40.0 + 40, j * 40.0 + 40, 0}, {i * 40.0, j * 40.0 + 40, 0}},
                 "Floor");
    face({tube(3, 0), tube(3, 1), tube(4, 1)}, "Tube");  // the tube's layer again: a group of its own

    const fs::path path = fs::temp_directory_path() / "qelvane_exact.obj";
    std::string error, text;
    ASSERT_TRUE(app::exportMesh(path.string(), app::listedFaces(faces), error)) << error;
    ASSERT_TRUE(app::readWholeFile(path.string(), text, error));
    std::set<std::array<double, 3>> expected;
    for (const auto& f : faces)
        for (const point& p : f.pts) expected.insert({p.x * 25.4 / 32, p.y * 25.4 / 32, p.z * 25.4 / 32});

    struct Group {
        std::string name;
        size_t firstV = 0, firstN = 0;
        std::set<std::array<double, 3>> corners;
        std::set<std::array<float, 3>> normals;
    };
    std::vector<Group> groups;
    std::vector<std::array<double, 3>> vs;
    std::vector<std::array<float, 3>> ns;
    std::set<std::array<double, 3>> written;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream ls(line);
        std::string tag;
        ls >> tag;
        if (tag == "g") {
            groups.push_back({});
            ls >> groups.back().name;
            groups.back().firstV = vs.size() + 1, groups.back().firstN = ns.size() + 1;
        } else if (tag == "v") {
            ASSERT_FALSE(groups.empty());
            std::array<double, 3> v;
            for (double& x : v) {
                std::string word;
                ls >> word;
                EXPECT_NE(word, "-0") << line;
                x = std::strtod(word.c_str(), nullptr);
            }
            EXPECT_TRUE(expected.count(v)) << "not a corner of the drawing, exactly: " << line;
            EXPECT_TRUE(groups.back().corners.insert(v).second) << "written twice in one group: " << line;
            vs.push_back(v), written.insert(v);
        } else if (tag == "vn") {
            ASSERT_FALSE(groups.empty());
            std::array<float, 3> n;
            for (float& x : n) {
                std::string word;
                ls >> word;
                EXPECT_LE(significantDigits(word), 9u) << line;
                EXPECT_NE(word, "-0") << line;
                x = std::strtof(word.c_str(), nullptr);
            }
            EXPECT_TRUE(groups.back().normals.insert(n).second) << "written twice in one group: " << line;
            ns.push_back(n);
        } else if (tag == "f") {
            std::array<std::array<double, 3>, 3> c;
            std::array<float, 3> n{};
            int k = 0;
            for (std::string word; ls >> word && k < 3; ++k) {
                const size_t v = std::stoul(word), nn = std::stoul(word.substr(word.find("//") + 2));
                ASSERT_TRUE(v >= groups.back().firstV && v <= vs.size()) << "refers outside its group: " << line;
                ASSERT_TRUE(nn >= groups.back().firstN && nn <= ns.size()) << "refers outside its group: " << line;
                c[k] = vs[v - 1], n = ns[nn - 1];
            }
            ASSERT_EQ(k, 3) << line;
            // The face's unit normal by the right hand from the exact corners.
            const double u[3] = {c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
            const double w[3] = {c[2][0] - c[0][0], c[2][1] - c[0][1], c[2][2] - c[0][2]};
            const double x[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            const double l = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
            for (int a = 0; a < 3; ++a) EXPECT_NEAR(n[a], x[a] / l, 1e-6) << line;
        }
    }
    EXPECT_EQ(written, expected) << "every corner is written";
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].name, "Tube");
    EXPECT_EQ(groups[1].name, "Floor");
    EXPECT_EQ(groups[1].corners.size(), 16u);
    EXPECT_EQ(groups[1].normals.size(), 1u) << "the flat floor's faces share one normal";
    EXPECT_EQ(groups[2].corners.size(), 3u) << "the second Tube group writes its own corners";

    FileMesh m;
    std::string why;
    ASSERT_TRUE(testing_mesh::readObj(path.string(), m, why)) << why;
    testing_mesh::expectSameSurface(m, faces, 1e-6);
    fs::remove(path);
}

// A slab is a solid: its outline, the outline moved by its thickness and a side on each edge,
// every edge shared by two faces run opposite ways, enclosing area x height outward, whichever
// way the outline runs and however the thickness leans.
TEST(Mesh, SlabFacesCloseItsSolid) {
    host::Host h;
    host::setCurrent(&h);
    const std::vector<point> square = {{0, 0, 0}, {20, 0, 0}, {20, 20, 0}, {0, 20, 0}};
    const struct {
        bool clockwise;
        point thick;
        double volume;
    } cases[] = {
        {false, {0, 0, 8}, 3200}, {true, {0, 0, 8}, 3200}, {false, {0, 0, -8}, 3200},
        {true, {3, -2, 8}, 3200},  // a leaning slab keeps the volume of its plumb one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.clockwise << " " << c.thick.x << "," << c.thick.z);
        entity e;
        ent_init(e, entSlb);
        e.slab.slbnpnt = 4;
        for (int i = 0; i < 4; ++i) {
            e.slab.slbpnt[i + 1] = square[c.clockwise ? 3 - i : i];
            e.slab.slbisln[i + 1] = true;
        }
        const point& first = e.slab.slbpnt[1];
        e.slab.slbthick = {first.x + c.thick.x, first.y + c.thick.y, first.z + c.thick.z};
        const std::vector<app::Face> faces = app::entityFaces(h, e);
        ASSERT_EQ(faces.size(), 6u);
        std::map<std::array<double, 6>, int> directed;  // each directed edge, counted
        double volume = 0;
        for (const app::Face& f : faces) {
            const size_t n = f.pts.size();
            for (size_t k = 0; k < n; ++k) {
                const point& a = f.pts[k];
                const point& b = f.pts[(k + 1) % n];
                ++directed[{a.x, a.y, a.z, b.x, b.y, b.z}];
            }
            for (size_t k = 1; k + 1 < n; ++k) {  // the faces are convex: a fan from the first corner
                const point &a = f.pts[0], &b = f.pts[k], &d = f.pts[k + 1];
                volume += (a.x * (b.y * d.z - b.z * d.y) - a.y * (b.x * d.z - b.z * d.x) + a.z * (b.x * d.y - b.y * d.x)) / 6;
            }
        }
        for (const auto& [edge, count] : directed) {
            EXPECT_EQ(count, 1);
            EXPECT_EQ(directed.count({edge[3], edge[4], edge[5], edge[0], edge[1], edge[2]}), 1u);
        }
        EXPECT_NEAR(volume, c.volume, 1e-9);
    }
    entity flat;
    ent_init(flat, entSlb);
    flat.slab.slbnpnt = 4;
    for (int i = 0; i < 4; ++i) flat.slab.slbpnt[i + 1] = square[i];
    flat.slab.slbthick = square[0];
    EXPECT_EQ(app::entityFaces(h, flat).size(), 1u);  // no thickness: the outline alone
    host::setCurrent(nullptr);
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
