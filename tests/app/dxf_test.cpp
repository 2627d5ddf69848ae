// DXF: a small file of every supported kind reads into the right host entities (inches to
// drawing units, thickness, hidden edges, polyface faces, object coordinates); faces
// written out read back as the same polygons; files that are not ASCII DXF are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/dxf_export.h"
#include "app/dxf_import.h"
#include "app/faces.h"
#include "app/file_io.h"

namespace fs = std::filesystem;

namespace {

std::vector<entity> entitiesOf(host::Host& h) {
    std::vector<entity> out;
    for (const auto& a : h.drawing().addresses()) {
        entity e;
        if (h.drawing().get(a, e)) out.push_back(e);
    }
    return out;
}

TEST(Dxf, ImportsEveryKindOfTheFixture) {
    host::Host h;
    std::string error;
    ASSERT_TRUE(app::importDxf(std::string(QELVANE_TEST_DATA) + "/data/shapes.dxf", h, error)) << error;
    const auto ents = entitiesOf(h);
    ASSERT_EQ(ents.size(), 7u);  // line, arc, circle (3D), polyline, 3D face, two polyface faces

    const entity& line = ents[0];
    ASSERT_EQ(line.enttype, entLin);
    EXPECT_DOUBLE_EQ(line.line.linpt2.x, 320);            // 10 inches
    EXPECT_DOUBLE_EQ(line.line.linpt1.z, 32);             // base at the elevation
    EXPECT_DOUBLE_EQ(line.line.linpt2.z, 32 + 64);        // height: elevation + thickness
    EXPECT_EQ(line.color, 3);                             // by layer
    EXPECT_EQ(h.drawing().layerByName("Rails").page, line.lyr.page);
    EXPECT_EQ(h.drawing().layerByName("Rails").ofs, line.lyr.ofs);

    const entity& arc = ents[1];
    ASSERT_EQ(arc.enttype, entArc);
    EXPECT_DOUBLE_EQ(arc.arc.arcrad, 96);
    EXPECT_NEAR(arc.arc.arceang - arc.arc.arcbang, M_PI / 2, 1e-12);
    EXPECT_EQ(arc.color, 5);

    // Seen from below: the circle's centre (4,0) in object coordinates lies at x = -4.
    const entity& circle = ents[2];
    ASSERT_EQ(circle.enttype, entAr3);
    const point c = app::transformPoint(circle.Matrix, {0, 0, 0});
    EXPECT_NEAR(c.x, -128, 1e-9);
    EXPECT_NEAR(circle.arc3d.ar3rad, 48, 1e-12);

    const entity& poly = ents[3];
    ASSERT_EQ(poly.enttype, entPln);
    EXPECT_TRUE(poly.polyline.plnclose);
    const auto vs = h.drawing().vertices(poly.addr);
    ASSERT_EQ(vs.size(), 3u);
    EXPECT_DOUBLE_EQ(vs[0].bulge, 1.0);
    EXPECT_DOUBLE_EQ(vs[2].pnt.y, 64);

    const entity& face = ents[4];
    ASSERT_EQ(face.enttype, entPly);
    ASSERT_EQ(face.polygon.plynpnt, 4);
    const bool shown[] = {false, true, false, true};  // flags 1 and 4: first and third edges hidden
    for (int k = 0; k < 4; ++k) EXPECT_EQ(face.polygon.plyisln[k + 1], shown[k]) << k;

    for (int i : {5, 6}) {
        ASSERT_EQ(ents[static_cast<size_t>(i)].enttype, entPly);
        EXPECT_EQ(ents[static_cast<size_t>(i)].polygon.plynpnt, 3);
        EXPECT_FALSE(ents[static_cast<size_t>(i)].polygon.plyisln[3]);  // the diagonal
        EXPECT_DOUBLE_EQ(ents[static_cast<size_t>(i)].polygon.plypnt[1].z, 64);
    }
}

TEST(Dxf, ExportedFacesReadBackTheSame) {
    // A triangle, a quad with a hidden edge and a non-convex hexagon (a polyface mesh).
    std::vector<app::Face> faces(3);
    faces[0].pts = {{0, 0, 0}, {320, 0, 0}, {0, 320, 32}};
    faces[0].edges = {true, true, true};
    faces[1].pts = {{0, 0, 64}, {64, 0, 64}, {64, 64, 64}, {0, 64, 64}};
    faces[1].edges = {true, false, true, true};
    faces[2].pts = {{0, 0, 0}, {96, 0, 0}, {96, 32, 0}, {32, 32, 0}, {32, 96, 0}, {0, 96, 0}};
    faces[2].edges = std::vector<bool>(6, true);
    const fs::path path = fs::temp_directory_path() / "qelvane_faces_test.dxf";
    std::string error;
    ASSERT_TRUE(app::exportDxf(path.string(), faces, error)) << error;
    host::Host h;
    ASSERT_TRUE(app::importDxf(path.string(), h, error)) << error;
    fs::remove(path);
    const auto back = app::drawingFaces(h);
    ASSERT_EQ(back.size(), 2u + 4u);  // the hexagon comes back as its four triangles
    for (size_t f = 0; f < 2; ++f) {
        ASSERT_EQ(back[f].pts.size(), faces[f].pts.size());
        for (size_t k = 0; k < faces[f].pts.size(); ++k) {
            EXPECT_NEAR(back[f].pts[k].x, faces[f].pts[k].x, 1e-6);
            EXPECT_NEAR(back[f].pts[k].y, faces[f].pts[k].y, 1e-6);
            EXPECT_NEAR(back[f].pts[k].z, faces[f].pts[k].z, 1e-6);
            EXPECT_EQ(back[f].edges[k], faces[f].edges[k]);
        }
    }
    double area = 0;
    int outline = 0;
    for (size_t f = 2; f < back.size(); ++f) {
        area += std::fabs(app::newellNormal(back[f].pts).z) / 2;
        for (bool e : back[f].edges) outline += e ? 1 : 0;
    }
    EXPECT_NEAR(area, 96 * 32 + 32 * 64, 1e-6);  // the L's area
    EXPECT_EQ(outline, 6);                        // only its six outline edges are drawn
}

TEST(Dxf, RefusesWhatIsNotAsciiDxf) {
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"bin.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "binary"},
        {"garbage.dxf", "hello world\nthis is not dxf\n", "not a DXF file"},
        {"trunc.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\n", "truncated"},
        {"noeof.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n", "truncated"},
        {"empty.dxf", "", "empty"},
    };
    for (const auto& c : cases) {
        const fs::path p = fs::temp_directory_path() / c.name;
        std::string error;
        ASSERT_TRUE(app::writeFileAtomic(p.string(), c.text, error));
        host::Host h;
        EXPECT_FALSE(app::importDxf(p.string(), h, error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(p.string()), std::string::npos) << error;
        fs::remove(p);
    }
}

// The sample files of other programs load without a crash (where the machine has them).
TEST(Dxf, SampleFilesOfOtherProgramsLoad) {
    const fs::path dir = "/work/shared/samples/dxf";
    if (!fs::exists(dir)) GTEST_SKIP() << "no sample folder on this machine";
    for (const auto& entry : fs::directory_iterator(dir)) {
        const auto ext = entry.path().extension().string();
        if (ext != ".dxf" && ext != ".DXF") continue;
        host::Host h;
        std::string error;
        EXPECT_TRUE(app::importDxf(entry.path().string(), h, error)) << error;
        EXPECT_GT(h.drawing().count(), 0u) << entry.path();
    }
}

}  // namespace
