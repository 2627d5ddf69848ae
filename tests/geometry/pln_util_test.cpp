// The enlargement-profile line check, its messages, and its arc sampling.
#include "geometry/pln_util.h"

#include <gtest/gtest.h>

#include "geometry_fixture.h"

using namespace geometry_test;

namespace {

class PlnUtil : public GeometryWorld {};

// Scripts an OK press for one message box; it has to be pushed before the call that opens the box.
platform::ScriptedAnswer Ok() {
    platform::ScriptedAnswer a;
    a.kind = platform::ScriptedAnswer::Message;
    a.result = platform::ModalResult::OK;
    return a;
}

const char* const kTurnsBack =
    "Line NOT suitable - It must always travel in one x-direction (either left to right or right to left)";

TEST_F(PlnUtil, SuitableAndUnsuitableLines) {
    struct Case {
        const char* name;
        std::vector<Vertex> vs;
        bool closed;
        const char* error;  // nullptr: suitable
    };
    // A bulge is the tangent of a quarter of the swept angle: a half circle gives tan(45°) = 1,
    // three quarters give tan(67.5°), about 2.414.
    const double half = 1, big = std::tan(3 * kPi / 8);  // bulges of a half and three quarter circle
    // A vertical segment is accepted between two that run the same way but not as the first one.
    // Half circles just stay within their ends in x, while the three quarter arc of radius 14.14
    // spans x from -4.14 to 24.14 and so turns back. It stays above y = 0, which leaves direction
    // as its only fault.
    const Case cases[] = {
        {"left to right", {{0, 10}, {10, 20}, {30, 5}}, false, nullptr},
        {"right to left", {{30, 5}, {10, 20}, {0, 10}}, false, nullptr},
        {"vertical in the middle", {{0, 10}, {10, 10}, {10, 30}, {20, 30}}, false, nullptr},
        {"vertical first, then right", {{0, 10}, {0, 20}, {10, 20}}, false, kTurnsBack},
        {"turns back", {{0, 10}, {10, 20}, {5, 25}}, false, kTurnsBack},
        {"half circle, one way", {{0, 20, 0, half}, {20, 20}}, false, nullptr},
        {"half circle, other way", {{0, 20, 0, -half}, {20, 20}}, false, nullptr},
        {"more than a half circle", {{0, 40, 0, big}, {20, 40}}, false, kTurnsBack},
        {"touches y = 0", {{0, 0}, {10, 5}}, false, nullptr},
        {"below y = 0", {{0, -0.001}, {10, 5}}, false, "Lines that go below Y-zero are not suitable"},
        {"closed", {{0, 10}, {10, 20}, {20, 10}}, true, "Closed polylines are not suitable"},
    };
    for (const Case& c : cases) {
        const entity e = addPolyline(c.vs, c.closed);
        // With false the check only answers and leaves the menu error empty; with true it also
        // reports.
        EXPECT_EQ(CheckProfileLine(e, false), c.error == nullptr) << c.name;
        EXPECT_TRUE(host.menu().error.empty()) << c.name;
        if (c.error == nullptr) continue;
        // Messages over 40 characters are also shown in a box. The one about Y-zero has 43 and is
        // boxed; the one about closed polylines has 33 and is not.
        const bool boxed = std::string(c.error).size() > 40;
        if (boxed) op.push(Ok());
        log.beeps.clear();
        log.boxes.clear();
        EXPECT_FALSE(CheckProfileLine(e, true)) << c.name;
        EXPECT_EQ(host.menu().error, c.error) << c.name;
        EXPECT_EQ(log.beeps, std::vector<unsigned>{0}) << c.name;
        ASSERT_EQ(log.boxes.size(), boxed ? 1u : 0u) << c.name;
        // The next case first expects an empty error after its silent check, so this one must not
        // linger.
        host.menu().error.clear();
    }
}

TEST_F(PlnUtil, TurningBackIsBoxedWithTheDashBroken) {
    const entity e = addPolyline({{0, 10}, {10, 20}, {5, 25}});
    op.push(Ok());
    EXPECT_FALSE(CheckProfileLine(e, true));
    ASSERT_EQ(log.boxes.size(), 1u);
    // The menu keeps the one-line text, while the box replaces the dash with a colon and a blank
    // line.
    EXPECT_EQ(log.boxes[0].text,
              "Line NOT suitable:\r\n\r\nIt must always travel in one x-direction (either left to right or right to left)");
    EXPECT_EQ(log.boxes[0].type, platform::MsgType::Error);
    EXPECT_EQ(log.boxes[0].buttons, unsigned(platform::mbOK));
}

TEST_F(PlnUtil, OtherKindsAreNotPolylines) {
    const entity ln = addLine({0, 1, 0}, {5, 1, 0});
    EXPECT_FALSE(CheckProfileLine(ln, true));
    EXPECT_EQ(host.menu().error, "Selected entity is not a polyline");
    EXPECT_TRUE(log.boxes.empty());
}

TEST_F(PlnUtil, RoundedArcSampling) {
    struct Case {
        double start, end;
        int divisions;
        size_t count;
    };
    // The sweep is measured in grid steps of a full turn over divisions and rounded up, with one
    // point more than steps. A quarter of 128 is 32 steps and 33 points; 32.3 steps become 33 and
    // give 34 points. An excess of 0.00005 is dropped, and a zero sweep leaves one point.
    const Case cases[] = {
        {0, kPi / 2, 128, 33},
        {1, 1 + 2 * kPi * 32.3 / 128, 128, 34},
        {1, 1 + 2 * kPi * 32.00005 / 128, 128, 33},
        {2, 2, 128, 1},
        {5.5, 0.5, 36, 9},  // through 0: 7.35 grid steps
    };
    for (const Case& c : cases) {
        std::vector<point> pts;
        ArcToPointsRounded({3, 4, 7}, c.divisions, pts, 10, c.start, c.end);
        EXPECT_EQ(pts.size(), c.count) << c.start << " " << c.end;
        for (size_t k = 0; k < pts.size(); ++k) {
            EXPECT_NEAR(std::hypot(pts[k].x - 3, pts[k].y - 4), 10, 1e-9);
            EXPECT_EQ(pts[k].z, 7);
            if (k > 0) {
                EXPECT_NEAR(Dist(pts[k], pts[k - 1]), Dist(pts[1], pts[0]), 1e-9);  // equal steps
            }
        }
        if (pts.size() > 1) {
            const double a0 = std::atan2(pts[0].y - 4, pts[0].x - 3), a1 = std::atan2(pts.back().y - 4, pts.back().x - 3);
            // atan2 answers within half a turn of zero, so an angle such as 5.5 comes back a full
            // turn lower; remainder removes that difference.
            EXPECT_NEAR(std::remainder(a0 - c.start, 2 * kPi), 0, 1e-9);
            EXPECT_NEAR(std::remainder(a1 - c.end, 2 * kPi), 0, 1e-9);
        }
    }
}

}  // namespace
