// DXF: a small file of every supported kind reads into the right host entities (inches to
// drawing units, thickness, hidden edges, polyface faces, object coordinates); faces
// written out read back as the same polygons; files that are not ASCII DXF are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include <dxflib/dl_writer_ascii.h>
#include <nlohmann/json.hpp>

#include "app/formats/drawing_file.h"
#include "app/formats/dxf_export.h"
#include "app/formats/dxf_import.h"
#include "app/formats/dxf_writer.h"
#include "app/formats/faces.h"
#include "app/formats/file_io.h"
#include "app/formats/output_file.h"
#include "host/settings_records.h"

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

// The buffered group writer writes what dxflib's own file writer writes for the same groups.
TEST(Dxf, BufferedWriterWritesAsDxflibDoes) {
    const double reals[] = {0.0, -0.0, 1.0, -1.0, 0.1, 1.0 / 3, 2.0 / 3, 1e-17, 5e-7, 123456789.125,
                            -2.5e10, 1e20, 0.30000000000000004, 9.999999999999999e-5, 1e100, -7.25, 1e-300};
    const int ints[] = {0, 1, -1, 7, 62, 70, 100, 2147483647, -2147483647 - 1};
    auto groups = [&](DL_Writer& w) {
        w.sectionHeader();
        w.dxfString(9, "$ACADVER");
        w.dxfString(1, std::string("AC1009"));
        for (int gc : {0, 8, 10, 39, 99, 100, 330, -1}) {
            for (double v : reals) w.dxfReal(gc, v);
            for (int v : ints) w.dxfInt(gc, v), w.dxfHex(gc, v);
        }
        w.coord(10, 1.5, -2.25, 1e-9);
        w.sectionEnd();
        w.dxfEOF();
    };
    const fs::path ours = fs::temp_directory_path() / "qelvane_dxf_writer_ours.dxf";
    const fs::path theirs = fs::temp_directory_path() / "qelvane_dxf_writer_theirs.dxf";
    {
        app::OutputFile out(ours.string());
        app::DxfWriter w(out, DL_Codes::AC1009);
        groups(w);
        std::string error;
        ASSERT_TRUE(out.commit(error)) << error;
    }
    {
        DL_WriterA w(theirs.c_str(), DL_Codes::AC1009);
        groups(w);
        w.close();
    }
    std::string a, b, error;
    ASSERT_TRUE(app::readWholeFile(ours.string(), a, error));
    ASSERT_TRUE(app::readWholeFile(theirs.string(), b, error));
    fs::remove(ours);
    fs::remove(theirs);
    EXPECT_GT(a.size(), 1000u);
    EXPECT_EQ(a, b);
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

// Block references: turned, scaled, mirrored, nested and arrayed copies of a block's entities
// land where the reference puts them; layer 0 and BYBLOCK take the reference's layer and colour.
TEST(Dxf, InsertsExplodeIntoPlacedEntities) {
    host::Host h;
    std::string error;
    std::vector<std::string> skipped;
    ASSERT_TRUE(app::importDxf(std::string(QELVANE_TEST_DATA) + "/data/blocks.dxf", h, error, &skipped)) << error;
    std::vector<entity> lines, arcs;
    for (const entity& e : entitiesOf(h)) (e.enttype == entLin ? lines : arcs).push_back(e);
    // leg ×1 turned, ×1 mirrored, ×2 in pair, ×6 in the array; loop stops at the depth limit.
    ASSERT_EQ(arcs.size(), 10u);
    EXPECT_EQ(lines.size(), 10u + 16u);
    for (const entity& a : arcs) ASSERT_EQ(a.enttype, entArc);

    // Block line (1,0)-(3,0) about base (1,0); start and end of each placed copy, in inches.
    const struct {
        double x1, y1, x2, y2;
    } expected[] = {
        {10, 10, 10, 14},  // ×2, turned 90° at (10,10)
        {0, 0, -2, 0},     // mirrored in x
        {20, 0, 22, 0}, {20, 5, 20, 7},  // nested: the pair at (20,0)
        {0, -20, 2, -20}, {10, -20, 12, -20}, {20, -20, 22, -20},
        {0, -15, 2, -15}, {10, -15, 12, -15}, {20, -15, 22, -15},  // 3 × 2 array
    };
    for (const auto& x : expected) {
        int found = 0;
        for (const entity& l : lines)
            if (std::hypot(l.line.linpt1.x - x.x1 * 32, l.line.linpt1.y - x.y1 * 32) < 1e-6 &&
                std::hypot(l.line.linpt2.x - x.x2 * 32, l.line.linpt2.y - x.y2 * 32) < 1e-6)
                ++found;
        EXPECT_EQ(found, 1) << x.x1 << "," << x.y1 << " to " << x.x2 << "," << x.y2;
    }

    // Each arc's ends are the block arc's ends (2,0) and (1,1) relative to the base, placed by
    // the same reference as its line: the arc starts where the line starts plus the turned offset.
    auto ends = [](const entity& a) {
        const auto& c = a.arc;
        return std::array<point, 2>{point{c.arccent.x + c.arcrad * std::cos(c.arcbang), c.arccent.y + c.arcrad * std::sin(c.arcbang), 0},
                                    point{c.arccent.x + c.arcrad * std::cos(c.arceang), c.arccent.y + c.arcrad * std::sin(c.arceang), 0}};
    };
    const struct {
        double cx, cy, r, ax, ay, bx, by;  // centre, radius, counter-clockwise start and end
    } arcCases[] = {
        {10, 12, 2, 10, 14, 8, 12},   // ×2 turned: (2,0)→(0,2), (1,1)→(-2,2)
        {-1, 0, 1, -1, 1, -2, 0},     // mirrored: the arc runs from the image of its end
        {21, 0, 1, 22, 0, 21, 1},
    };
    for (const auto& x : arcCases) {
        const entity* hit = nullptr;
        for (const entity& a : arcs)
            if (std::hypot(a.arc.arccent.x - x.cx * 32, a.arc.arccent.y - x.cy * 32) < 1e-6) hit = &a;
        ASSERT_NE(hit, nullptr) << x.cx << "," << x.cy;
        EXPECT_NEAR(hit->arc.arcrad, x.r * 32, 1e-9);
        const auto e = ends(*hit);
        EXPECT_NEAR(e[0].x, x.ax * 32, 1e-6);
        EXPECT_NEAR(e[0].y, x.ay * 32, 1e-6);
        EXPECT_NEAR(e[1].x, x.bx * 32, 1e-6);
        EXPECT_NEAR(e[1].y, x.by * 32, 1e-6);
    }

    // The turned copy was placed by a reference on layer Trim in red.
    const lgl_addr trim = h.drawing().layerByName("Trim");
    int onTrim = 0;
    for (const entity& l : lines)
        if (l.lyr.page == trim.page && l.lyr.ofs == trim.ofs) {
            ++onTrim;
            EXPECT_EQ(l.color, 1);
        }
    EXPECT_EQ(onTrim, 1);

    const auto told = [&](const std::string& what) {
        for (const auto& s : skipped)
            if (s.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(told("not defined (nope)"));
    EXPECT_TRUE(told("nested more than 16 deep"));
}

// The sample files of other programs (where the machine has them) load with the entities their
// ENTITIES section and the blocks it places hold, and name what is skipped.
TEST(Dxf, SampleFilesOfOtherProgramsLoad) {
    const fs::path dir = "/work/shared/samples/dxf";
    if (!fs::exists(dir)) GTEST_SKIP() << "no sample folder on this machine";
    // Counted from the files' group-0 records, blocks multiplied out by their references.
    const struct {
        const char* file;
        size_t lines, rounds, ellipses, polylines, splines, polygons;
        std::vector<std::string> skipped;
    } cases[] = {
        {"3dface.dxf", 0, 0, 0, 5, 0, 44, {"TEXT", "MTEXT"}},
        {"Spline_R2000.dxf", 0, 0, 0, 0, 1, 0, {}},
        {"cc_dxflib.dxf", 0, 0, 0, 1, 0, 0, {}},
        {"circlesellipsesarcs.dxf", 0, 3, 2, 0, 0, 0, {}},
        {"insert_bricscad_level_1.dxf", 324, 0, 0, 6, 0, 0, {"TEXT"}},
        {"issue39.dxf", 0, 0, 0, 15, 0, 0, {"MTEXT"}},
        {"issue42.dxf", 10, 17, 0, 1, 0, 0, {"DIMENSION"}},
        {"issue53.dxf", 0, 0, 0, 0, 121, 0, {}},
        {"supported_entities.dxf", 21, 3, 3, 14, 6, 0, {"MTEXT"}},
        {"threeDFaces.dxf", 0, 0, 0, 0, 0, 12, {}},
        {"POLI-ALL210_12.DXF", 0, 0, 0, 30, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        host::Host h;
        std::string error;
        std::vector<std::string> skipped;
        ASSERT_TRUE(app::importDxf((dir / c.file).string(), h, error, &skipped)) << error;
        size_t lines = 0, rounds = 0, ellipses = 0, polylines = 0, splines = 0, polygons = 0, other = 0;
        for (const entity& e : entitiesOf(h)) {
            switch (e.enttype) {
                case entLin: case entLn3: ++lines; break;
                case entArc: case entCrc: case entAr3: ++rounds; break;
                case entEll: ++ellipses; break;
                case entPln: ++polylines; break;
                case entBsp: ++splines; break;
                case entPly: ++polygons; break;
                default: ++other;
            }
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(rounds, c.rounds);
        EXPECT_EQ(ellipses, c.ellipses);
        EXPECT_EQ(polylines, c.polylines);
        EXPECT_EQ(splines, c.splines);
        EXPECT_EQ(polygons, c.polygons);
        EXPECT_EQ(other, 0u);
        EXPECT_EQ(skipped, c.skipped);
    }
}

// What an entity looks like in space, whatever fields say it: points on it, its levels and
// flags as numbers. Two entities that look the same give the same samples.
std::vector<double> samples(host::Host& h, const entity& e) {
    std::vector<double> out;
    auto put = [&](const point& p) { out.insert(out.end(), {p.x, p.y, p.z}); };
    auto onCircle = [&](const modmat& m, double r, double b, double en) {
        if (std::fabs(en - b) >= 2 * M_PI - 1e-9) {  // full: centre, radius and normal
            const point c = app::transformPoint(m, {0, 0, 0}), n = app::transformPoint(m, {0, 0, 1});
            put(c), put({n.x - c.x, n.y - c.y, n.z - c.z}), out.push_back(r);
            return;
        }
        for (double t : {b, (b + en) / 2, en}) put(app::transformPoint(m, {r * std::cos(t), r * std::sin(t), 0}));
    };
    auto at = [](const point& c) {
        modmat m{};
        m.m[0][0] = m.m[1][1] = m.m[2][2] = m.m[3][3] = 1;
        m.m[0][3] = c.x, m.m[1][3] = c.y, m.m[2][3] = c.z;
        return m;
    };
    switch (e.enttype) {
        case entLin: put(e.line.linpt1), put(e.line.linpt2); break;
        case entLn3: put(e.line3d.ln3pt1), put(e.line3d.ln3pt2); break;
        case entCrc:
            onCircle(at(e.circle.crccent), e.circle.crcrad, e.circle.crcbang, e.circle.crceang);
            out.insert(out.end(), {e.circle.crcbase, e.circle.crchite});
            break;
        case entArc:
            onCircle(at(e.arc.arccent), e.arc.arcrad, e.arc.arcbang, e.arc.arceang);
            out.insert(out.end(), {e.arc.arcbase, e.arc.archite});
            break;
        case entAr3: onCircle(e.Matrix, e.arc3d.ar3rad, e.arc3d.ar3bang, e.arc3d.ar3eang); break;
        case entEll: {
            const auto& el = e.ellipse;
            const point u{std::cos(el.ellang), std::sin(el.ellang), 0}, v{-u.y, u.x, 0};
            for (double t : {el.ellbang, (el.ellbang + el.elleang) / 2, el.elleang}) {
                const double a = el.ellrad.x * std::cos(t), b = el.ellrad.y * std::sin(t);
                put({el.ellcent.x + a * u.x + b * v.x, el.ellcent.y + a * u.y + b * v.y, el.ellBase});
            }
            out.push_back(el.ellHite);
            break;
        }
        case entPln:
            for (const auto& v : h.drawing().vertices(e.addr)) put(v.pnt), out.push_back(v.bulge);
            out.insert(out.end(), {e.polyline.plnclose ? 1.0 : 0.0, e.polyline.plbase, e.polyline.plnhite});
            break;
        case entBez:  // a Bezier curve is the B-spline of order = its point count
            for (int k = 1; k <= e.bezier.beznpnt; ++k) put(e.bezier.bezpnt[k]);
            out.push_back(e.bezier.beznpnt);
            break;
        case entBsp:
            for (int k = 1; k <= e.bspline.bspnpnt; ++k) put(e.bspline.bsppnt[k]);
            out.push_back(e.bspline.bsporder);
            break;
        case entPly:
            for (int k = 1; k <= e.polygon.plynpnt; ++k)
                put(app::transformPoint(e.Matrix, e.polygon.plypnt[k])), out.push_back(e.polygon.plyisln[k]);
            break;
        default: break;
    }
    return out;
}

std::string layerName(host::Host& h, const entity& e) {
    for (const auto& l : h.drawing().layers())
        if (l.addr.page == e.lyr.page && l.addr.ofs == e.lyr.ofs) return l.name;
    return "";
}

int runProgram(const std::string& args, std::string& err) {
    const fs::path errFile = fs::temp_directory_path() / ("qelvane_dxf_err_" + std::to_string(::getpid()));
    const int raw = std::system((std::string(QELVANE_PROGRAM) + " " + args + " >/dev/null 2>" + errFile.string()).c_str());
    std::string why;
    app::readWholeFile(errFile.string(), err, why);
    fs::remove(errFile);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// Every kind DXF can carry goes JSON → DXF → JSON through the program and looks the same.
TEST(Dxf, EveryKindRoundTripsThroughTheProgram) {
    using nlohmann::json;
    const struct {
        const char* name;
        json ent;
        uint8_t kindBack;
    } cases[] = {
        {"line with a height", {{"kind", "line"}, {"linpt1", {32, 64, 16}}, {"linpt2", {320, 96, 112}}}, entLin},
        {"3D line", {{"kind", "line3d"}, {"ln3pt1", {0, 0, 0}}, {"ln3pt2", {64, 32, 96}}}, entLn3},
        {"circle", {{"kind", "circle"}, {"crccent", {96, 96, 8}}, {"crcrad", 40}, {"crcbang", 0}, {"crceang", 2 * M_PI},
                    {"crcbase", 8}, {"crchite", 72}}, entCrc},
        {"arc", {{"kind", "arc"}, {"arccent", {-96, 0, 0}}, {"arcrad", 64}, {"arcbang", 0.5}, {"arceang", 2.5},
                 {"arcbase", 0}, {"archite", 32}}, entArc},
        // Standing up in the x-z plane, its own x axis turned from the plane's arbitrary axis.
        {"3D arc", {{"kind", "arc3d"}, {"ar3div", 36}, {"ar3rad", 48}, {"ar3bang", 0.25}, {"ar3eang", 2.0},
                    {"Matrix", {{0.6, 0, -0.8, 10}, {0, 1, 0, 20}, {0.8, 0, 0.6, 30}, {0, 0, 0, 1}}}}, entAr3},
        {"3D circle", {{"kind", "arc3d"}, {"ar3div", 36}, {"ar3rad", 20}, {"ar3bang", 0}, {"ar3eang", 2 * M_PI},
                       {"Matrix", {{1, 0, 0, 5}, {0, 0, -1, 6}, {0, 1, 0, 7}, {0, 0, 0, 1}}}}, entAr3},
        {"elliptical arc", {{"kind", "ellipse"}, {"ellcent", {10, 20, 4}}, {"ellrad", {80, 30, 0}}, {"ellbang", 0.3},
                            {"elleang", 4.0}, {"ellang", 0.7}, {"ellBase", 4}, {"ellHite", 40}}, entEll},
        {"ellipse taller than wide", {{"kind", "ellipse"}, {"ellcent", {0, 0, 0}}, {"ellrad", {20, 50, 0}},
                                      {"ellbang", 0}, {"elleang", 2 * M_PI}, {"ellang", -0.4}, {"ellBase", 0},
                                      {"ellHite", 0}}, entEll},
        {"closed polyline with bulges and a height",
         {{"kind", "polyline"}, {"plnclose", true}, {"plbase", 12}, {"plnhite", 60},
          {"vertices", {{{"pnt", {0, 0, 12}}, {"bulge", 0.5}}, {{"pnt", {96, 0, 12}}}, {{"pnt", {96, 64, 12}}, {"bulge", -1}}}}},
         entPln},
        {"open 3D polyline", {{"kind", "polyline"}, {"plnclose", false}, {"plbase", 0}, {"plnhite", 0},
                              {"vertices", {{{"pnt", {0, 0, 0}}}, {{"pnt", {32, 0, 16}}}, {{"pnt", {32, 32, 48}}}}}}, entPln},
        {"bezier", {{"kind", "bezier"}, {"bezbase", 0}, {"bezhite", 0}, {"bezpnt", {{0, 0, 0}, {32, 64, 0}, {96, 64, 8}, {128, 0, 0}}}},
         entBsp},
        {"bspline", {{"kind", "bspline"}, {"bspbase", 0}, {"bsphite", 0}, {"bsporder", 3},
                     {"bsppnt", {{0, 0, 0}, {32, 32, 0}, {64, 0, 0}, {96, 32, 0}, {128, 0, 16}}}}, entBsp},
        {"triangle with a hidden edge", {{"kind", "polygon"}, {"plypnt", {{0, 0, 0}, {64, 0, 0}, {0, 64, 32}}},
                                        {"plyisln", {true, false, true}}}, entPly},
        {"quad placed by its Matrix", {{"kind", "polygon"}, {"plypnt", {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}}},
                                       {"plyisln", {false, true, true, true}},
                                       {"Matrix", {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 100}, {0, 0, 0, 1}}}}, entPly},
    };
    json doc = {{"format", "qelvane-drawing"}, {"version", 1}, {"layers", {"Default", "Rails"}}, {"entities", json::array()}};
    int n = 0;
    for (const auto& c : cases) {
        json e = c.ent;
        e["layer"] = n % 2 ? "Rails" : "Default";
        e["color"] = 1 + n++ % 7;
        doc["entities"].push_back(e);
    }
    // A hexagon outline is written as the triangles of a polyface mesh.
    doc["entities"].push_back({{"kind", "polygon"}, {"plypnt", {{0, 0, 0}, {96, 0, 0}, {96, 32, 0}, {32, 32, 0}, {32, 96, 0}, {0, 96, 0}}}});
    // Kinds DXF cannot carry are left out and named.
    doc["entities"].push_back({{"kind", "cylinder"}, {"cyldiv", 12}, {"cylrad", 10}, {"cyllen", 20}, {"cylbang", 0},
                               {"cyleang", 2 * M_PI}, {"cylclose", true}});

    const fs::path dir = fs::temp_directory_path() / ("qelvane_dxf_round_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "in.json", dxf = dir / "out.dxf", back = dir / "back.json";
    std::string error, err;
    ASSERT_TRUE(app::writeFileAtomic(in.string(), doc.dump(), error));
    const std::string home = " --home " + (dir / "home").string();
    ASSERT_EQ(runProgram("run " + in.string() + " --save " + dxf.string() + home, err), 0) << err;
    EXPECT_NE(err.find("left out cylinder"), std::string::npos) << err;
    ASSERT_EQ(runProgram("run " + dxf.string() + " --save " + back.string() + home, err), 0) << err;

    host::Host before, after;
    ASSERT_TRUE(app::loadDrawingFile(in.string(), before, error)) << error;
    ASSERT_TRUE(app::loadDrawingFile(back.string(), after, error)) << error;
    const auto a = entitiesOf(before), b = entitiesOf(after);
    ASSERT_EQ(b.size(), std::size(cases) + 4u);  // the hexagon comes back as four triangles, no cylinder
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(b[i].enttype, cases[i].kindBack);
        EXPECT_EQ(b[i].color, a[i].color);
        EXPECT_EQ(layerName(after, b[i]), layerName(before, a[i]));
        const auto sa = samples(before, a[i]), sb = samples(after, b[i]);
        ASSERT_EQ(sa.size(), sb.size());
        for (size_t k = 0; k < sa.size(); ++k) EXPECT_NEAR(sa[k], sb[k], 1e-6) << k;
    }
    double area = 0;
    for (size_t i = std::size(cases); i < b.size(); ++i) {
        const auto f = app::entityFaces(after, b[i]);
        ASSERT_EQ(f.size(), 1u);
        area += std::fabs(app::newellNormal(f[0].pts).z) / 2;
    }
    EXPECT_NEAR(area, 96 * 32 + 32 * 64, 1e-6);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// Polylines each with its own extrusion direction, each followed by something else or last:
// every one lands in its own plane. Extrusion +x: object (x, y, elevation) is world
// (elevation, x, y); extrusion -z: world (-x, y, -elevation). Inches: 32 drawing units.
TEST(Dxf, PolylinesKeepTheirOwnExtrusion) {
    auto lw = [](const char* ext, double elevation) {
        return std::string("  0\nLWPOLYLINE\n  8\n0\n 90\n3\n 70\n0\n 38\n") + std::to_string(elevation) +
               "\n 10\n1\n 20\n1\n 10\n3\n 20\n1\n 10\n3\n 20\n4\n" + ext;
    };
    auto heavy = [](const char* ext, double elevation) {
        std::string s = std::string("  0\nPOLYLINE\n  8\n0\n 66\n1\n 10\n0\n 20\n0\n 30\n") + std::to_string(elevation) +
                        "\n 70\n0\n" + ext;
        for (auto [x, y] : {std::pair{1, 1}, {3, 1}, {3, 4}})
            s += "  0\nVERTEX\n  8\n0\n 10\n" + std::to_string(x) + "\n 20\n" + std::to_string(y) + "\n 30\n" +
                 std::to_string(elevation) + "\n";
        return s + "  0\nSEQEND\n  8\n0\n";
    };
    const char* plusX = "210\n1\n220\n0\n230\n0\n";
    const char* minusZ = "210\n0\n220\n0\n230\n-1\n";
    const std::string line = "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n0\n 31\n0\n";
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n" + lw(plusX, 2) + line + heavy(plusX, 5) + line +
                             heavy(minusZ, 6) + lw(minusZ, 7) + "  0\nENDSEC\n  0\nEOF\n";
    const fs::path p = fs::temp_directory_path() / "qelvane_extrusion_test.dxf";
    std::string error;
    ASSERT_TRUE(app::writeFileAtomic(p.string(), text, error));
    host::Host h;
    ASSERT_TRUE(app::importDxf(p.string(), h, error)) << error;
    fs::remove(p);
    std::vector<entity> polys;
    for (const entity& e : entitiesOf(h))
        if (e.enttype == entPln) polys.push_back(e);
    ASSERT_EQ(polys.size(), 4u);
    const point want[4] = {{2, 1, 1}, {5, 1, 1}, {-1, 1, -6}, {-1, 1, -7}};  // the first corner, in inches
    for (size_t i = 0; i < 4; ++i) {
        const auto vs = h.drawing().vertices(polys[i].addr);
        ASSERT_EQ(vs.size(), 3u);
        const point w = app::transformPoint(polys[i].Matrix, vs[0].pnt);
        EXPECT_NEAR(w.x, want[i].x * 32, 1e-9) << i;
        EXPECT_NEAR(w.y, want[i].y * 32, 1e-9) << i;
        EXPECT_NEAR(w.z, want[i].z * 32, 1e-9) << i;
    }
}

}  // namespace

namespace {

// 3DFACEs without area (a line, a point) are entities all the same: a drawing saved as DXF
// keeps them beside the others, and a mesh export leaves them out with a note.
TEST(Dxf, FacesWithoutAreaAreKept) {
    auto face = [](std::initializer_list<std::array<double, 3>> corners) {
        std::string s = "  0\n3DFACE\n  8\n0\n";
        int k = 0;
        for (const auto& c : corners) {
            for (int axis = 0; axis < 3; ++axis)
                s += std::to_string(10 * (axis + 1) + k) + "\n" + std::to_string(c[static_cast<size_t>(axis)]) + "\n";
            ++k;
        }
        return s;
    };
    const std::string text = "  0\nSECTION\n  2\nENTITIES\n" + face({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}) +
                             face({{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}}) +
                             face({{5, 5, 5}, {5, 5, 5}, {5, 5, 5}, {5, 5, 5}}) + "  0\nENDSEC\n  0\nEOF\n";
    const fs::path in = fs::temp_directory_path() / "qelvane_flat_in.dxf",
                   out = fs::temp_directory_path() / "qelvane_flat_out.dxf";
    std::string error;
    ASSERT_TRUE(app::writeFileAtomic(in.string(), text, error));
    host::Host h;
    ASSERT_TRUE(app::importDxf(in.string(), h, error)) << error;
    ASSERT_EQ(entitiesOf(h).size(), 3u);
    ASSERT_TRUE(app::exportDrawingDxf(out.string(), h, error)) << error;
    host::Host back;
    ASSERT_TRUE(app::importDxf(out.string(), back, error)) << error;
    const auto ents = entitiesOf(back);
    ASSERT_EQ(ents.size(), 3u) << "every 3DFACE written back";
    const point corners[3] = {{4, 4, 0}, {2, 2, 1}, {5, 5, 5}};  // each face's third corner
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(ents[i].enttype, entPly);
        EXPECT_NEAR(ents[i].polygon.plypnt[3].x, corners[i].x * 32, 1e-9) << i;
        EXPECT_NEAR(ents[i].polygon.plypnt[3].y, corners[i].y * 32, 1e-9) << i;
        EXPECT_NEAR(ents[i].polygon.plypnt[3].z, corners[i].z * 32, 1e-9) << i;
    }
    fs::remove(in), fs::remove(out);
}

}  // namespace

namespace {

// Every length $INSUNITS names scales the file into drawing units (1/32 inch), and a metric one
// gives the drawing the nearest metric unit style; a code that names no unit is read as inches
// with a note, never silently.
TEST(Dxf, EveryInsunitsCodeScalesTheFile) {
    const struct {
        int code;
        double inches;  // of one DXF unit, from the units' definitions
        int32_t style;  // the unit style after import; 9 when it stays as it was
        bool noted;
    } cases[] = {
        {0, 1, 9, false},         {1, 1, 9, false},           {2, 12, 9, false},        {3, 5280 * 12, 9, false},
        {4, 1 / 25.4, 3, false},  {5, 10 / 25.4, 6, false},   {6, 1000 / 25.4, 7, false}, {7, 1e6 / 25.4, 7, false},
        {8, 1e-6, 9, false},      {9, 1e-3, 9, false},        {10, 36, 9, false},       {11, 1e-7 / 25.4, 3, false},
        {12, 1e-6 / 25.4, 3, false}, {13, 1e-3 / 25.4, 3, false}, {14, 100 / 25.4, 6, false},
        {15, 1e4 / 25.4, 7, false}, {16, 1e5 / 25.4, 7, false}, {21, 1, 9, true}, {-3, 1, 9, true},
    };
    const fs::path p = fs::temp_directory_path() / "qelvane_insunits_test.dxf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string text = "  0\nSECTION\n  2\nHEADER\n  9\n$INSUNITS\n 70\n" + std::to_string(c.code) +
                                 "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                                 "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n2.5\n 21\n0\n 31\n0\n  0\nENDSEC\n  0\nEOF\n";
        std::string error;
        ASSERT_TRUE(app::writeFileAtomic(p.string(), text, error));
        host::Host h;
        recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, 9);
        std::vector<std::string> notes;
        ASSERT_TRUE(app::importDxf(p.string(), h, error, &notes)) << error;
        const auto es = entitiesOf(h);
        ASSERT_EQ(es.size(), 1u);
        EXPECT_NEAR(es[0].line.linpt2.x, 2.5 * 32 * c.inches, 1e-12 * 2.5 * 32 * c.inches);
        EXPECT_EQ(recordGet<int32_t>(h.savedSettings(), pgsavevar::unitStyle), c.style);
        const bool noted = std::any_of(notes.begin(), notes.end(),
                                       [](const std::string& n) { return n.find("$INSUNITS") != std::string::npos; });
        EXPECT_EQ(noted, c.noted);
    }
    fs::remove(p);
}

}  // namespace
