// Exports read back: every mesh format by the suite's own reader (each triangle one of the
// drawing's faces' with its winding and normal, the faces covered, the volume, the unit), glB
// also by the Khronos glTF validator and DXF by ezdxf's recover and audit; over shapes that
// broke exports (a hollow ring, a concave tilted cap, a drawing far from the origin) and every
// bundled example run once with all its outputs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>

#include "app/demo.h"
#include "app/formats/drawing_file.h"
#include "app/formats/dxf_export.h"
#include "app/formats/dxf_import.h"
#include "app/formats/entity_json.h"
#include "app/formats/mesh_export.h"
#include "host/settings_records.h"
#include "mesh_files.h"

namespace fs = std::filesystem;
using testing_mesh::FileMesh;

namespace {

fs::path scratch(const std::string& name) {
    const fs::path p = fs::temp_directory_path() / ("qelvane_roundtrip_" + std::to_string(::getpid())) / name;
    fs::create_directories(p.parent_path());
    return p;
}

// Runs a command; gives its exit status and what it printed (both streams).
int run(const std::string& command, std::string& printed) {
    printed.clear();
    FILE* p = ::popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) printed.append(buf, n);
    const int raw = ::pclose(p);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

void expectValidGlb(const fs::path& file) {
    const fs::path script = fs::path(QELVANE_SOURCE_DIR) / "tests/app/gltf/validate.mjs";
    ASSERT_TRUE(fs::exists(fs::path(QELVANE_SOURCE_DIR) / "tests/app/gltf/node_modules/gltf-validator"))
        << "the glTF validator is missing: run scripts/install-deps.sh --test";
    std::string printed;
    EXPECT_EQ(run("node " + script.string() + " " + file.string(), printed), 0) << printed;
    EXPECT_NE(printed.find("errors 0 warnings 0"), std::string::npos) << printed;
}

// ezdxf's recover and audit; gives what the script printed.
std::string expectSoundDxf(const fs::path& file) {
    std::string printed;
    EXPECT_EQ(run("/usr/bin/python3 " + (fs::path(QELVANE_SOURCE_DIR) / "tests/app/dxf_audit.py").string() + " " +
                      file.string(),
                  printed),
              0)
        << printed;
    EXPECT_NE(printed.find("recover 0 audit 0"), std::string::npos) << printed;
    return printed;
}

app::Face face(std::vector<point> pts, int32_t color = 1, std::string layer = "Sweep") {
    app::Face f;
    f.pts = std::move(pts);
    f.edges.assign(f.pts.size(), true);
    f.color = color;
    f.layer = std::move(layer);
    return f;
}

// A prism over a simple outline (counter-clockwise in plan), faces outward; inward: reversed.
void prism(std::vector<app::Face>& out, const std::vector<point>& outline, double z0, double z1, bool inward,
           int32_t color) {
    std::vector<std::vector<point>> faces;
    std::vector<point> bottom, top;
    for (size_t i = outline.size(); i-- > 0;) bottom.push_back({outline[i].x, outline[i].y, z0});
    for (const point& p : outline) top.push_back({p.x, p.y, z1});
    faces.push_back(bottom), faces.push_back(top);
    for (size_t i = 0; i < outline.size(); ++i) {
        const point& a = outline[i];
        const point& b = outline[(i + 1) % outline.size()];
        faces.push_back({{a.x, a.y, z0}, {b.x, b.y, z0}, {b.x, b.y, z1}, {a.x, a.y, z1}});
    }
    for (auto& f : faces) {
        if (inward) std::reverse(f.begin(), f.end());
        out.push_back(face(f, color));
    }
}

std::vector<point> ngon(int n, double r) {
    std::vector<point> pts;
    for (int k = 0; k < n; ++k) pts.push_back({r * std::cos(2 * M_PI * k / n), r * std::sin(2 * M_PI * k / n), 0});
    return pts;
}

// A ring (a prism with a hole through it: outer and inner walls, caps in quads) with a closed
// cavity inside its material: the cavity's surface faces into it.
std::vector<app::Face> shelledRing() {
    std::vector<app::Face> faces;
    const int n = 12;
    const auto outer = ngon(n, 400), inner = ngon(n, 160);
    for (int k = 0; k < n; ++k) {
        const int k1 = (k + 1) % n;
        auto at = [](const point& p, double z) { return point{p.x, p.y, z}; };
        faces.push_back(face({at(outer[k], 0), at(outer[k1], 0), at(outer[k1], 200), at(outer[k], 200)}));
        faces.push_back(face({at(inner[k1], 0), at(inner[k], 0), at(inner[k], 200), at(inner[k1], 200)}, 3));
        faces.push_back(face({at(outer[k], 200), at(outer[k1], 200), at(inner[k1], 200), at(inner[k], 200)}, 5));
        faces.push_back(face({at(outer[k1], 0), at(outer[k], 0), at(inner[k], 0), at(inner[k1], 0)}, 5));
    }
    std::vector<point> cavity;
    for (const point& p : ngon(n, 60)) cavity.push_back({p.x + 280, p.y, 0});
    prism(faces, cavity, 40, 160, true, 2);
    for (auto& f : faces)
        if (f.color == 2) f.layer = "Cavity";
    return faces;
}

// A comb-shaped prism whose outline has runs of collinear corners, tilted on two axes and set
// at room size away from the origin: its caps are concave and in no plane of the axes, so
// their collinear corners turn by rounding alone.
std::vector<app::Face> concaveTiltedCap() {
    const std::vector<point> comb = {{0, 0, 0},     {100, 0, 0},   {200, 0, 0},   {300, 0, 0},  {300, 100, 0},
                                     {300, 200, 0}, {250, 200, 0}, {250, 100, 0}, {200, 100, 0}, {150, 100, 0},
                                     {150, 200, 0}, {100, 200, 0}, {100, 100, 0}, {50, 100, 0}, {50, 200, 0},
                                     {0, 200, 0},   {0, 100, 0}};
    std::vector<app::Face> faces;
    prism(faces, comb, 0, 60, false, 4);
    const double a = 0.7, b = 0.4, size = 37.3;
    for (auto& f : faces)
        for (point& p : f.pts) {
            const point q{p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
            p = {size * (q.x * std::cos(b) - q.z * std::sin(b)) + 4321.5, size * q.y - 2718.25,
                 size * (q.x * std::sin(b) + q.z * std::cos(b)) + 1414.2};
        }
    return faces;
}

std::vector<app::Face> moved(std::vector<app::Face> faces, const point& by) {
    for (auto& f : faces)
        for (point& p : f.pts) p = {p.x + by.x, p.y + by.y, p.z + by.z};
    return faces;
}

// The faces' extent: the tolerance of a single-precision file is relative to it.
double reach(const std::vector<app::Face>& faces, const point& about = {0, 0, 0}) {
    double r = 0;
    for (const auto& f : faces)
        for (const point& p : f.pts)
            r = std::max({r, std::fabs(p.x - about.x), std::fabs(p.y - about.y), std::fabs(p.z - about.z)});
    return r;
}

// OBJ, glB and DXF of the faces, read back; STL too unless far is set, when it must be
// refused without an origin and right with one.
void expectEveryFormat(const std::string& name, const std::vector<app::Face>& faces, const point* far) {
    const auto source = app::listedFaces(faces);
    std::string error, why;
    {
        SCOPED_TRACE(name + ".obj");
        const fs::path p = scratch(name + ".obj");
        ASSERT_TRUE(app::exportMesh(p.string(), source, error)) << error;
        FileMesh m;
        ASSERT_TRUE(testing_mesh::readObj(p.string(), m, why)) << why;
        EXPECT_EQ(m.unit, "millimetres");
        testing_mesh::expectSameSurface(m, faces, 1e-9 * reach(faces) + 1e-9);
    }
    {
        SCOPED_TRACE(name + ".glb");
        const fs::path p = scratch(name + ".glb");
        ASSERT_TRUE(app::exportMesh(p.string(), source, error)) << error;
        FileMesh m;
        ASSERT_TRUE(testing_mesh::readGlb(p.string(), m, why)) << why;
        EXPECT_EQ(m.unit, "metres");
        // Single precision about the translation: relative to the drawing's own size.
        testing_mesh::expectSameSurface(m, faces, 1e-6 * reach(faces, far ? *far : point{0, 0, 0}));
        expectValidGlb(p);
    }
    {
        SCOPED_TRACE(name + ".stl");
        const fs::path p = scratch(name + ".stl");
        app::MeshExportOptions o;
        if (far) {
            EXPECT_FALSE(app::exportMesh(p.string(), source, error)) << "far from the origin, single precision loses it";
            EXPECT_NE(error.find("--stl-origin"), std::string::npos) << error;
            EXPECT_NE(error.find(" mm"), std::string::npos) << error;
            EXPECT_EQ(error.find("no polygons"), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(p));
            o.stlOrigin = *far;
        }
        ASSERT_TRUE(app::exportMesh(p.string(), source, error, o)) << error;
        FileMesh m;
        ASSERT_TRUE(testing_mesh::readStl(p.string(), m, why, far ? *far : point{0, 0, 0})) << why;
        EXPECT_EQ(m.unit, "millimetres");
        testing_mesh::expectSameSurface(m, faces, 1e-6 * reach(faces, far ? *far : point{0, 0, 0}));
    }
    {
        SCOPED_TRACE(name + ".dxf");
        const fs::path p = scratch(name + ".dxf");
        ASSERT_TRUE(app::exportDxf(p.string(), faces, error)) << error;
        expectSoundDxf(p);
        host::Host h;
        ASSERT_TRUE(app::importDxf(p.string(), h, error)) << error;
        FileMesh m;  // the faces read back, as triangles of their own
        for (const auto& f : app::drawingFaces(h))
            for (const auto& t : app::triangulate(f.pts)) m.triangles.push_back({{f.pts[t[0]], f.pts[t[1]], f.pts[t[2]]}});
        testing_mesh::expectSameSurface(m, faces, 1e-9 * reach(faces) + 1e-6);
    }
}

TEST(ExportRoundTrip, ShapesThatBrokeExports) {
    expectEveryFormat("ring", shelledRing(), nullptr);
    expectEveryFormat("cap", concaveTiltedCap(), nullptr);
    const point far{1e9, -7e8, 3e5};
    expectEveryFormat("far", moved(shelledRing(), far), &far);
}

// The hollow ring keeps its cavity: the volume is the material's, not the ring's with the
// cavity turned inside out.
TEST(ExportRoundTrip, HollowPartsKeepTheirWinding) {
    const auto faces = shelledRing();
    const double material = testing_mesh::volumeOf(faces, {0, 0, 0});
    std::vector<app::Face> cavity;
    for (const auto& f : faces)
        if (f.layer == "Cavity") cavity.push_back(f);
    ASSERT_LT(testing_mesh::volumeOf(cavity, {0, 0, 0}), 0) << "the cavity faces into itself";
    for (const char* ext : {".obj", ".glb"}) {
        const fs::path p = scratch(std::string("hollow") + ext);
        std::string error, why;
        ASSERT_TRUE(app::exportMesh(p.string(), app::listedFaces(faces), error)) << error;
        FileMesh m;
        ASSERT_TRUE(ext == std::string(".obj") ? testing_mesh::readObj(p.string(), m, why)
                                               : testing_mesh::readGlb(p.string(), m, why))
            << why;
        EXPECT_NEAR(testing_mesh::volumeOf(m, {0, 0, 0}), material, 1e-5 * material) << ext;
        if (ext == std::string(".glb")) {
            EXPECT_EQ(m.nodes, (std::vector<std::string>{"Cavity", "Sweep"})) << "a node per layer";
            EXPECT_EQ(m.materials, (std::set<std::string>{"colour 1", "colour 2", "colour 3", "colour 5"}));
        }
    }
}

// The unit of a DXF file follows the drawing's unit style (millimetres for a metric one,
// inches otherwise), as ezdxf reads it; read back, a metric file gives the drawing a metric
// unit style and every corner comes back where it was.
TEST(ExportRoundTrip, DxfStatesTheDrawingsUnit) {
    const struct {
        int32_t style, insunits, styleBack;
    } cases[] = {{0, 1, 0}, {5, 1, 0}, {3, 4, 3}, {6, 4, 3}, {7, 4, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("unit style " + std::to_string(c.style));
        host::Host h;
        recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, c.style);
        entity e = app::blankEntity(entPly);
        const point corners[3] = {{0, 0, 0}, {1270, 0, 64}, {0, 960, 32}};
        for (int k = 0; k < 3; ++k) e.polygon.plypnt[k + 1] = corners[k], e.polygon.plyisln[k + 1] = true;
        e.polygon.plynpnt = 3;
        h.drawing().add(e);
        const fs::path p = scratch("units-" + std::to_string(c.style) + ".dxf");
        std::string error;
        ASSERT_TRUE(app::exportDrawingDxf(p.string(), h, error)) << error;
        const std::string audit = expectSoundDxf(p);
        EXPECT_NE(audit.find("insunits " + std::to_string(c.insunits) + "\n"), std::string::npos) << audit;
        host::Host back;
        ASSERT_TRUE(app::importDxf(p.string(), back, error)) << error;
        EXPECT_EQ(recordGet<int32_t>(back.savedSettings(), pgsavevar::unitStyle), c.styleBack);
        const auto faces = app::drawingFaces(back);
        ASSERT_EQ(faces.size(), 1u);
        ASSERT_EQ(faces[0].pts.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(faces[0].pts[k].x, corners[k].x, 1e-9);
            EXPECT_NEAR(faces[0].pts[k].y, corners[k].y, 1e-9);
            EXPECT_NEAR(faces[0].pts[k].z, corners[k].z, 1e-9);
        }
    }
}

// Two outputs naming one file are refused before the session runs; nothing is written.
TEST(ExportRoundTrip, OutputsNamingOneFileAreRefused) {
    const fs::path dir = scratch("clash");
    const std::string x = (dir / "x").string();
    const struct {
        std::string args, named;
    } cases[] = {
        {"--save " + x + ".dxf --export " + x + ".dxf", "--save"},
        {"--save " + x + ".json --transcript " + x + ".json", "--save"},
        {"--export " + x + ".obj --export " + dir.string() + "/../clash/x.obj", "--export"},
        {"--render " + x + ".png --export " + x + ".stl --transcript " + x + ".png", "--render"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::string printed;
        EXPECT_EQ(run(std::string(QELVANE_PROGRAM) + " run " + c.args + " --home " + (dir / "home").string(), printed), 2)
            << printed;
        EXPECT_NE(printed.find("name one file"), std::string::npos) << printed;
        EXPECT_NE(printed.find(c.named), std::string::npos) << printed;
        EXPECT_EQ(printed.find("wrote"), std::string::npos) << printed;
        for (const char* ext : {".dxf", ".json", ".obj", ".png", ".stl"}) EXPECT_FALSE(fs::exists(x + ext)) << ext;
    }
}

// Every example run once with every output: each file written once, each read back.
TEST(ExportRoundTrip, EveryExampleInOneRun) {
    for (const auto& ex : app::findExamples(fs::path(QELVANE_SOURCE_DIR) / "examples")) {
        SCOPED_TRACE(ex.name);
        const fs::path home = scratch("home-" + ex.name), saved = scratch(ex.name + "-saved.json");
        std::map<std::string, fs::path> files;
        std::string args = "run " + ex.drawing.string() + " --script " + ex.script.string() + " --home " +
                           home.string() + " --save " + saved.string();
        for (const char* ext : {"obj", "stl", "glb", "dxf"}) {
            files[ext] = scratch(ex.name + "." + ext);
            args += std::string(" --export ") + files[ext].string();
        }
        std::string printed;
        ASSERT_EQ(run(std::string(QELVANE_PROGRAM) + " " + args, printed), 0) << printed;
        for (const auto& [ext, path] : files) {
            const std::regex wrote("(^|\\n)wrote " + path.string() + "\\n");
            EXPECT_EQ(std::distance(std::sregex_iterator(printed.begin(), printed.end(), wrote), std::sregex_iterator()), 1)
                << printed;
        }
        host::Host h;
        std::string error, why;
        ASSERT_TRUE(app::loadDrawingFile(saved.string(), h, error)) << error;
        const auto faces = app::drawingFaces(h);  // the examples start with no polygons
        ASSERT_FALSE(faces.empty());
        FileMesh obj, stl, glb;
        ASSERT_TRUE(testing_mesh::readObj(files["obj"].string(), obj, why)) << why;
        testing_mesh::expectSameSurface(obj, faces, 1e-9 * reach(faces) + 1e-9);
        ASSERT_TRUE(testing_mesh::readStl(files["stl"].string(), stl, why)) << why;
        testing_mesh::expectSameSurface(stl, faces, 1e-6 * reach(faces));
        ASSERT_TRUE(testing_mesh::readGlb(files["glb"].string(), glb, why)) << why;
        testing_mesh::expectSameSurface(glb, faces, 1e-6 * reach(faces));
        expectValidGlb(files["glb"]);
        expectSoundDxf(files["dxf"]);
    }
}

}  // namespace
