// The plan drawing: every entity kind has its outline where the entity lies, arcs of any
// angle are bounded, the scale bar's steps read back as their lengths, and the render draws
// kinds it used to leave out.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>

#include <nlohmann/json.hpp>

#include "app/formats/drawing_file.h"
#include "app/plan_drawing.h"
#include "app/formats/render_png.h"
#include "host/notation.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Loads small JSON drawings into a host and checks the plan outlines, scale steps and pictures
// made from them. The outline tests fill a fresh host through load, call planEntities and measure
// the points it returns, either by their bounding box or by their distance from a centre. The
// render test carries on to a PNG file and counts its dark pixels. The scale test needs no drawing
// and goes from a length to its label and back.
struct Box {
    // Starts inside out, the low corner at the largest double and the high corner at its negative,
    // so the first point sets all four sides. With no points it stays that way and cannot match an
    // expected box. The later members are set from x0, so x0 must stay first.
    double x0 = std::numeric_limits<double>::max(), y0 = x0, x1 = -x0, y1 = -x0;
};

Box boxOf(const std::vector<std::vector<Point2D>>& lines) {
    Box b;
    for (const auto& line : lines)
        for (const Point2D& p : line) {
            b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
            b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
        }
    return b;
}

// Wraps the entities in a complete document and reads it into h. ASSERT_TRUE needs a function that
// returns void, and on failure it leaves load only, not the test that called it.
void load(host::Host& h, const json& entities) {
    std::string error;
    // 32 circle divisions: curves are divided into 8 pieces a span.
    const json doc = {{"format", "qelvane-drawing"}, {"version", 1}, {"settings", {{"circleDivs", 32}}},
                      {"entities", entities}};
    ASSERT_TRUE(app::drawingFromJson(doc, h, error)) << error;
}

// Rows of a 4 x 4 matrix with the translation in the last column. A point (x, y, 0) goes to (x +
// 100, 0, y), so an arc of radius 10 about the origin spans x from 90 to 110 and is flat in plan.
const json kTurnedUp = json::array({json::array({1, 0, 0, 100}), json::array({0, 0, -1, 0}),
                                    json::array({0, 1, 0, 0}), json::array({0, 0, 0, 1})});

TEST(PlanDrawing, EveryKindIsDrawnWhereItLies) {
    const double pi = std::numbers::pi;
    struct Case {
        json entity;
        Box expected;
    };
    // The boxes are x0, y0, x1, y1 as seen from above, so heights such as cyllen drop out. Equal
    // begin and end angles stand for a full turn on the cylinder and cones. The Bezier's top is
    // 7.5, not 10: halfway along, its two middle points weigh 3/8 each, and 3/8 of 10 twice is
    // 7.5. A bulge is the tangent of a quarter of the arc's angle, so 1 means a half turn.
    const std::vector<Case> cases = {
        {{{"kind", "line"}, {"linpt1", {0, 0, 0}}, {"linpt2", {10, 5, 0}}}, {0, 0, 10, 5}},
        {{{"kind", "circle"}, {"crccent", {5, 5, 0}}, {"crcrad", 10}}, {-5, -5, 15, 15}},
        {{{"kind", "arc"}, {"arccent", {0, 0, 0}}, {"arcrad", 10}, {"arcbang", 0}, {"arceang", pi / 2}}, {0, 0, 10, 10}},
        {{{"kind", "ellipse"}, {"ellcent", {0, 0, 0}}, {"ellrad", {20, 10, 0}}, {"ellbang", 0}, {"elleang", 2 * pi}},
         {-20, -10, 20, 10}},
        {{{"kind", "text"}, {"txtpnt", {0, 0, 0}}, {"txtsize", 10}, {"txtaspect", 1}, {"txtstr", "AB"}}, {0, 0, 20, 10}},
        {{{"kind", "line3d"}, {"ln3pt1", {0, 0, 0}}, {"ln3pt2", {3, 4, 5}}}, {0, 0, 3, 4}},
        {{{"kind", "bspline"}, {"bsppnt", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}}}, {0, 0, 10, 0}},
        {{{"kind", "bezier"}, {"bezpnt", {{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}}}, {0, 0, 10, 7.5}},
        {{{"kind", "arc3d"}, {"ar3rad", 10}, {"ar3bang", 0}, {"ar3eang", pi}}, {-10, 0, 10, 10}},
        // Turned up on end and moved: the half circle is seen edge on.
        {{{"kind", "arc3d"}, {"ar3rad", 10}, {"ar3bang", 0}, {"ar3eang", pi}, {"Matrix", kTurnedUp}}, {90, 0, 110, 0}},
        {{{"kind", "polygon"}, {"plypnt", {{0, 0, 0}, {10, 0, 0}, {0, 10, 3}}}}, {0, 0, 10, 10}},
        {{{"kind", "cylinder"}, {"cylrad", 5}, {"cyllen", 20}, {"cylbang", 0}, {"cyleang", 0}}, {-5, -5, 5, 5}},
        {{{"kind", "cone"}, {"conrad", 5}, {"concent", {0, 0, 10}}, {"conbang", 0}, {"coneang", 0}}, {-5, -5, 5, 5}},
        {{{"kind", "trncone"}, {"trnrad1", 5}, {"trnrad2", 2}, {"trncent", {0, 0, 10}}, {"trnbang", 0}, {"trneang", 0}},
         {-5, -5, 5, 5}},
        {{{"kind", "block"}, {"blkpnt", {{0, 0, 0}, {10, 0, 0}, {0, 4, 0}, {0, 0, 3}}}}, {0, 0, 10, 4}},
        {{{"kind", "slab"}, {"slbpnt", {{0, 0, 0}, {8, 0, 0}, {8, 8, 0}, {0, 8, 0}}}, {"slbthick", {0, 0, 5}}},
         {0, 0, 8, 8}},
        // A half-turn bulge from (0,0) to (10,0): a half circle of radius 5 on one side.
        {{{"kind", "polyline"}, {"vertices", {{{"pnt", {0, 0, 0}}, {"bulge", 1}}, {{"pnt", {10, 0, 0}}}}}},
         {0, -5, 10, 0}},
    };
    for (const Case& c : cases) {
        // A new host for each case keeps earlier entities out, so exactly one plan entity is
        // expected.
        host::Host h;
        load(h, json::array({c.entity}));
        const auto plan = app::planEntities(h);
        ASSERT_EQ(plan.size(), 1u) << c.entity.dump();
        const Box b = boxOf(plan[0].lines);
        // The tolerance is far below the sag of a chord, so a curve's outline needs a point
        // practically at each extreme and not just near it.
        for (const auto& [got, want] : {std::pair{b.x0, c.expected.x0}, {b.y0, c.expected.y0}, {b.x1, c.expected.x1},
                                        {b.y1, c.expected.y1}})
            EXPECT_NEAR(got, want, 1e-6) << c.entity.dump();
        // A line of a single point would leave the box right but draw nothing.
        for (const auto& line : plan[0].lines) EXPECT_GE(line.size(), 2u) << c.entity.dump();
        EXPECT_FALSE(plan[0].snaps.empty()) << c.entity.dump();
    }
}

TEST(PlanDrawing, ArcsOfAnyAngleAreBoundedAndOnTheirCircle) {
    // The readers take angles up to 1e15 radians.
    const double angles[][2] = {{1e15, -1e15}, {0, 1e15}, {-7e14, 3.0}, {0, 0}, {-1e15, 1e15}, {2.5, 2.5 + 1e-13}};
    // The pairs run backwards and forwards over huge sweeps, and also cover no sweep at all and
    // one of 1e-13.
    for (const auto& a : angles) {
        host::Host h;
        load(h, json::array({{{"kind", "arc"}, {"arccent", {100, 0, 0}}, {"arcrad", 10}, {"arcbang", a[0]},
                              {"arceang", a[1]}}}));
        const auto plan = app::planEntities(h);
        ASSERT_EQ(plan.size(), 1u);
        size_t points = 0;
        for (const auto& line : plan[0].lines)
            for (const Point2D& p : line) {
                ++points;
                // The centre is at (100, 0), so the distance is taken from there. Points worked
                // out from a huge angle must still lie on the circle.
                EXPECT_NEAR(std::hypot(p.x - 100, p.y), 10, 1e-9) << a[0] << " " << a[1];
            }
        // Holds for the pairs with no sweep or hardly any as well, so those may not shrink to a
        // dot or a single chord.
        EXPECT_GE(points, 3u);
        // A full turn in n pieces has n + 1 points, the last one closing it. A count that grew
        // with the angle would be enormous for 1e15.
        EXPECT_LE(points, static_cast<size_t>(app::kArcPiecesPerTurn) + 1) << a[0] << " " << a[1];
    }
}

TEST(PlanDrawing, ScaleStepsReadBackAsTheirLengths) {
    struct Case {
        int32_t style, precision;
        double length;  // a round length the steps must hold, in drawing units
    };
    // With 32 units to the inch, 384 is a foot, 320 / 25.4 is 10 millimetres and 32000 / 25.4 is a
    // metre.
    const Case cases[] = {{0, 4, 384}, {0, 4, 32}, {1, 2, 32 * 5}, {2, 2, 384 * 10}, {3, 1, 320 / 25.4},
                          {4, 4, 32 * 2}, {5, 3, 32}, {6, 2, 320 / 25.4}, {7, 3, 32000 / 25.4}};
    for (const Case& c : cases) {
        const auto steps = app::scaleSteps(c.style, c.precision);
        ASSERT_FALSE(steps.empty()) << c.style;
        bool found = false;
        for (size_t i = 0; i < steps.size(); ++i) {
            double back = 0;
            // The label is read in the same style it was written in, so a label rounded too far
            // shows up as a different length.
            ASSERT_TRUE(host::parseDistance(steps[i].label, c.style, back)) << steps[i].label;
            EXPECT_NEAR(back, steps[i].length, 1e-6 * steps[i].length) << steps[i].label;
            if (i > 0) {
                // Strictly rising, so no length appears twice.
                EXPECT_GT(steps[i].length, steps[i - 1].length);
            }
            found = found || std::fabs(steps[i].length - c.length) < 1e-9 * c.length;
        }
        EXPECT_TRUE(found) << "style " << c.style << " has a step of " << c.length;
        // Asked for half as much again as a known step, the pick must come back to that step: for
        // 384 the request is 576, and the answer is 384 and not something longer.
        const auto pick = app::pickScaleStep(steps, c.length * 1.5);
        EXPECT_NEAR(pick.length, c.length, 1e-9 * c.length) << "style " << c.style;
    }
}

// Neutral dark pixels (entities are drawn near black; axes are coloured) in the plan half,
// above the scale bar.
int inkInPlan(const fs::path& png) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    const int w = cairo_image_surface_get_width(s), hgt = cairo_image_surface_get_height(s);
    // Rows are reached by the stride, which may be more than four bytes times the width.
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int ink = 0;
    // Leaves out the bottom 100 rows and stops 4 pixels short of the middle. In a 600 x 400
    // picture that is x below 296 and y below 300.
    for (int y = 0; y < hgt - 100; ++y)
        for (int x = 0; x < w / 2 - 4; ++x) {
            // Each pixel is one 32-bit value in the machine's byte order, with red in bits 16 to
            // 23, green in 8 to 15 and blue in 0 to 7.
            const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
            const int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
            // Dark red alone does not make a pixel neutral: the channels must also lie within 7 of
            // their neighbours, which keeps coloured axes out of the count.
            if (r < 90 && std::abs(r - g) < 8 && std::abs(g - b) < 8) ++ink;
        }
    // The pixel data belongs to the surface, so it is released only after the last read.
    cairo_surface_destroy(s);
    return ink;
}

TEST(PlanDrawing, TheRenderDrawsEveryKind) {
    const fs::path png = fs::temp_directory_path() / ("qelvane_plan_" + std::to_string(::getpid()) + ".png");
    for (const char* kind : {"cylinder", "cone", "arc3d", "trncone"}) {
        host::Host h;
        json e = {{"kind", kind}};
        if (std::string(kind) == "cylinder") e.update({{"cylrad", 50}, {"cyllen", 20}});
        if (std::string(kind) == "cone") e.update({{"conrad", 50}, {"concent", {0, 0, 10}}});
        if (std::string(kind) == "arc3d") e.update({{"ar3rad", 50}, {"ar3bang", 0}, {"ar3eang", 3}});
        if (std::string(kind) == "trncone") e.update({{"trnrad1", 50}, {"trnrad2", 20}, {"trncent", {0, 0, 10}}});
        load(h, json::array({e}));
        std::string error;
        // All kinds share one file name. Stopping on a failed render keeps the count below from
        // being taken on the picture of the kind before.
        ASSERT_TRUE(app::renderPng(png.string(), h, {}, error, {600, 400})) << error;
        EXPECT_GT(inkInPlan(png), 100) << kind << " is drawn in plan";
    }
    // An arc whose angles are huge is drawn, and the render finishes.
    host::Host h;
    load(h, json::array({{{"kind", "arc"}, {"arccent", {0, 0, 0}}, {"arcrad", 50}, {"arcbang", 1e15}, {"arceang", -1e15}}}));
    std::string error;
    ASSERT_TRUE(app::renderPng(png.string(), h, {}, error, {600, 400})) << error;
    EXPECT_GT(inkInPlan(png), 100);
    fs::remove(png);
}

}  // namespace
