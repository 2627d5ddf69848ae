// Exports read back: every mesh format by the suite's own reader (each triangle one of the
// drawing's faces' with its winding and normal, the faces covered, the volume, the unit), glB
// also by the Khronos glTF validator and DXF by ezdxf's recover and audit; over shapes that
// broke exports (a hollow ring, a concave tilted cap, a drawing far from the origin), every
// bundled example run once with all its outputs, and a drawing in millimetres beside one in
// inches, each file's numbers in the unit it states.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <limits>
#include <map>
#include <regex>
#include <sstream>

#include "app/demo.h"
#include "app/formats/drawing_file.h"
#include "app/formats/dxf_export.h"
#include "app/formats/dxf_import.h"
#include "app/formats/entity_json.h"
#include "app/formats/file_io.h"
#include "app/formats/mesh_export.h"
#include "host/settings_records.h"
#include "mesh_files.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;
using testing_mesh::FileMesh;

namespace {

fs::path scratch(const std::string& name) { return test_support::scratchPath("qelvane_roundtrip_", name); }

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

// A drawing run once with every output (and saved): each file written once, each read back by
// our readers against the drawing's faces, glB by the glTF validator, DXF by ezdxf. Gives the
// files by extension, with "json" the saved drawing, and what ezdxf printed.
struct Outputs {
    std::map<std::string, fs::path> files;
    std::string dxfAudit;
};

Outputs runWithEveryOutput(const std::string& name, const fs::path& drawing, const fs::path& script) {
    Outputs o;
    const fs::path home = scratch("home-" + name);
    o.files["json"] = scratch(name + "-saved.json");
    std::string args = "run " + drawing.string() + " --script " + script.string() + " --home " + home.string() +
                       " --save " + o.files["json"].string();
    for (const char* ext : {"obj", "stl", "glb", "dxf"}) {
        o.files[ext] = scratch(name + "." + ext);
        args += std::string(" --export ") + o.files[ext].string();
    }
    std::string printed;
    EXPECT_EQ(run(std::string(QELVANE_PROGRAM) + " " + args, printed), 0) << printed;
    for (const auto& [ext, path] : o.files) {
        const std::regex wrote("(^|\\n)wrote " + path.string() + "\\n");
        EXPECT_EQ(std::distance(std::sregex_iterator(printed.begin(), printed.end(), wrote), std::sregex_iterator()), 1)
            << printed;
    }
    host::Host h;
    std::string error, why;
    EXPECT_TRUE(app::loadDrawingFile(o.files["json"].string(), h, error)) << error;
    const auto faces = app::drawingFaces(h);  // the drawings start with no polygons
    EXPECT_FALSE(faces.empty());
    FileMesh obj, stl, glb;
    EXPECT_TRUE(testing_mesh::readObj(o.files["obj"].string(), obj, why)) << why;
    testing_mesh::expectSameSurface(obj, faces, 1e-9 * reach(faces) + 1e-9);
    EXPECT_TRUE(testing_mesh::readStl(o.files["stl"].string(), stl, why)) << why;
    testing_mesh::expectSameSurface(stl, faces, 1e-6 * reach(faces));
    EXPECT_TRUE(testing_mesh::readGlb(o.files["glb"].string(), glb, why)) << why;
    testing_mesh::expectSameSurface(glb, faces, 1e-6 * reach(faces));
    expectValidGlb(o.files["glb"]);
    o.dxfAudit = expectSoundDxf(o.files["dxf"]);
    return o;
}

// Every example run once with every output.
TEST(ExportRoundTrip, EveryExampleInOneRun) {
    for (const auto& ex : app::findExamples(fs::path(QELVANE_SOURCE_DIR) / "examples")) {
        SCOPED_TRACE(ex.name);
        runWithEveryOutput(ex.name, ex.drawing, ex.script);
    }
}

// An axis-aligned box: low corner, then high corner.
using Box = std::array<double, 6>;

void grow(Box& b, double x, double y, double z) {
    const double v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) b[k] = std::min(b[k], v[k]), b[k + 3] = std::max(b[k + 3], v[k]);
}

Box emptyBox() {
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, inf, -inf, -inf, -inf};
}

std::string fileText(const fs::path& p) {
    std::string text, error;
    EXPECT_TRUE(app::readWholeFile(p.string(), text, error)) << error;
    return text;
}

// The numbers the files hold, as they are written: OBJ's corners, STL's corners, glB's
// positions by their accessors' bounds less the node's translation (the validator checks the
// bounds), in each file's own axes.
Box objBox(const fs::path& p) {
    Box b = emptyBox();
    std::istringstream in(fileText(p));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("v ", 0) == 0) {
            double x, y, z;
            std::istringstream(line.substr(2)) >> x >> y >> z;
            grow(b, x, y, z);
        }
    return b;
}

Box stlBox(const fs::path& p) {
    Box b = emptyBox();
    const std::string bytes = fileText(p);
    for (size_t at = 84; at + 50 <= bytes.size(); at += 50) {
        float v[9];
        std::memcpy(v, bytes.data() + at + 12, sizeof v);
        for (int k = 0; k < 9; k += 3) grow(b, v[k], v[k + 1], v[k + 2]);
    }
    return b;
}

Box glbBox(const fs::path& p) {
    Box b = emptyBox();
    const std::string bytes = fileText(p);
    uint32_t jsonLength = 0;
    std::memcpy(&jsonLength, bytes.data() + 12, 4);
    const auto doc = nlohmann::json::parse(bytes.substr(20, jsonLength));
    for (const auto& node : doc["nodes"]) {
        const auto t = node.value("translation", std::vector<double>{0, 0, 0});
        for (const auto& prim : doc["meshes"][node["mesh"].get<size_t>()]["primitives"]) {
            const auto& pos = doc["accessors"][prim["attributes"]["POSITION"].get<size_t>()];
            for (const char* end : {"min", "max"}) {
                const auto v = pos[end].get<std::vector<double>>();
                grow(b, v[0] + t[0], v[1] + t[1], v[2] + t[2]);
            }
        }
    }
    return b;
}

// ezdxf's extents of the DXF's modelspace.
Box dxfBox(const std::string& audit) {
    Box b = emptyBox();
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(audit, found, std::regex("extents ([^\\n]*)"));
        return found;
    }();
    EXPECT_FALSE(m.empty()) << audit;
    if (m.empty()) return b;
    std::istringstream in(m[1].str());
    for (double& v : b) in >> v;
    return b;
}

void expectBox(const Box& got, const Box& want, double tol, const std::string& what) {
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " bound " << k;
}

// A drawing in millimetres (a test drawing: a crown moulding round a room of 4000 x 3000 mm,
// ceiling 2400 mm, the profile 80 mm high) and one in inches (the crown-moulding example: a room
// of 144 x 120 in, ceiling 84 in, the profile 4 in high), each run with every output: each file
// states its unit, and the numbers in it are the room's sizes in that unit, as drawn.
TEST(ExportRoundTrip, MetricAndImperialDrawingsInTheirUnits) {
    const fs::path source(QELVANE_SOURCE_DIR);
    const struct {
        std::string name;
        fs::path folder;
        int32_t style, insunits;
        Box mm, dxf;  // the moulding's extent in millimetres, and in the DXF file's unit
    } cases[] = {
        {"metric", source / "tests/app/data/metric-moulding", 3, 4, {0, 0, 2320, 4000, 3000, 2400},
         {0, 0, 2320, 4000, 3000, 2400}},
        {"imperial", source / "examples/crown-moulding", 5, 1, {0, 0, 2032, 3657.6, 3048, 2133.6},
         {0, 0, 80, 144, 120, 84}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outputs o = runWithEveryOutput(c.name, c.folder / "drawing.json", c.folder / "session.script");
        host::Host h;
        std::string error;
        ASSERT_TRUE(app::loadDrawingFile(o.files.at("json").string(), h, error)) << error;
        EXPECT_EQ(recordGet<int32_t>(h.savedSettings(), pgsavevar::unitStyle), c.style);

        const std::string obj = fileText(o.files.at("obj"));
        EXPECT_NE(obj.find("\n# units: millimetres"), std::string::npos);
        expectBox(objBox(o.files.at("obj")), c.mm, 1e-9, "OBJ, mm");

        EXPECT_NE(fileText(o.files.at("stl")).substr(0, 80).find("millimetres"), std::string::npos);
        expectBox(stlBox(o.files.at("stl")), c.mm, 1e-3, "STL, mm");

        FileMesh glb;
        std::string why;
        ASSERT_TRUE(testing_mesh::readGlb(o.files.at("glb").string(), glb, why)) << why;
        EXPECT_EQ(glb.unit, "metres");
        // glTF's axes: x, then the drawing's z up, then the drawing's -y.
        const Box& mm = c.mm;
        expectBox(glbBox(o.files.at("glb")), {mm[0] / 1000, mm[2] / 1000, -mm[4] / 1000, mm[3] / 1000, mm[5] / 1000, -mm[1] / 1000},
                  1e-6, "glB, m");

        EXPECT_NE(o.dxfAudit.find("insunits " + std::to_string(c.insunits) + "\n"), std::string::npos) << o.dxfAudit;
        expectBox(dxfBox(o.dxfAudit), c.dxf, 1e-9, "DXF");
    }
}

}  // namespace
