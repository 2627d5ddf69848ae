// Point and plan geometry: bulge arcs, crossz, distance from a line, intersections, angles.
#include <cmath>
#include <numbers>

#include "host_fixture.h"

namespace {

// Checks the plan geometry functions. Bulge arcs are tested by what must hold for any arc: both
// ends at distance r from the centre, angles that point at the ends, and a sweep and side that fit
// the bulge. The other functions are compared with small results worked by hand.
class Points : public HostTest {};

constexpr double pi = std::numbers::pi;

struct BulgeCase {
    point p1, p2;
    double bulge;
};

// Bulges of 1 and -1 are half circles in opposite directions, 2.5 is more than a half circle and
// 0.05 is nearly flat.
const BulgeCase bulges[] = {
    {{0, 0, 0}, {2, 0, 0}, 1},      {{0, 0, 0}, {2, 0, 0}, -1},      {{0, 0, 0}, {10, 0, 0}, 0.414},
    {{3, 4, 0}, {-2, 9, 0}, -0.2},  {{1, 1, 0}, {1, 5, 0}, 2.5},     {{-5, 2, 0}, {7, -3, 0}, 0.05},
};

TEST_F(Points, BulgeArcsPassThroughBothEndsWithTheirAngle) {
    for (const BulgeCase& c : bulges) {
        point centre;
        double r, a1, a2;
        bool ccw;
        bulge_to_arc(c.p1, c.p2, c.bulge, centre, r, a1, a2, ccw);
        EXPECT_EQ(ccw, c.bulge > 0);
        EXPECT_NEAR(std::hypot(c.p1.x - centre.x, c.p1.y - centre.y), r, 1e-9);
        EXPECT_NEAR(std::hypot(c.p2.x - centre.x, c.p2.y - centre.y), r, 1e-9);
        EXPECT_NEAR(centre.x + r * std::cos(a1), c.p1.x, 1e-9);
        EXPECT_NEAR(centre.y + r * std::sin(a1), c.p1.y, 1e-9);
        EXPECT_NEAR(centre.x + r * std::cos(a2), c.p2.x, 1e-9);
        // The sweep from p1 in the arc's direction is the included angle 4·atan|bulge|.
        double sweep = ccw ? a2 - a1 : a1 - a2;
        // The difference is negative when the arc crosses angle zero; normalising adds the missing
        // turn.
        angnormalize(sweep);
        EXPECT_NEAR(sweep, 4 * std::atan(std::fabs(c.bulge)), 1e-9);
        // The arc's midpoint lies on the side the direction says: right of p1→p2 for ccw.
        double mid = ccw ? a1 + sweep / 2 : a1 - sweep / 2;
        point m{centre.x + r * std::cos(mid), centre.y + r * std::sin(mid), 0};
        EXPECT_EQ(crossz(c.p1, c.p2, m) < 0, ccw);
    }
}

TEST_F(Points, PlanHelpers) {
    // Positive when the third point lies left of the direction from the first to the second,
    // negative when right.
    EXPECT_DOUBLE_EQ(crossz({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), 1);
    EXPECT_DOUBLE_EQ(crossz({0, 0, 0}, {0, 1, 0}, {1, 0, 0}), -1);
    EXPECT_DOUBLE_EQ(dis_from_line({0, 0, 0}, {10, 0, 0}, {50, 3, 0}), 9);  // squared, unbounded
    // The distance from (0,2) to the line y = x is √2, which squared is 2.
    EXPECT_DOUBLE_EQ(dis_from_line({1, 1, 0}, {2, 2, 0}, {0, 2, 0}), 2);
    point x;
    ASSERT_TRUE(intr_linlin({0, 0, 0}, {4, 4, 0}, {0, 4, 0}, {4, 0, 0}, x, true));
    EXPECT_NEAR(x.x, 2, 1e-12);
    EXPECT_NEAR(x.y, 2, 1e-12);
    // The lines meet at (2,2), beyond the ends of both segments, so the last argument alone
    // decides the result.
    EXPECT_FALSE(intr_linlin({0, 0, 0}, {1, 1, 0}, {0, 4, 0}, {1, 3, 0}, x, true));
    EXPECT_TRUE(intr_linlin({0, 0, 0}, {1, 1, 0}, {0, 4, 0}, {1, 3, 0}, x, false));
    EXPECT_FALSE(intr_linlin({0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 2, 0}, x, false));  // parallel
    // The direction runs from the first point to the second, here straight down.
    EXPECT_NEAR(angle({1, 1, 0}, {1, 0, 0}), 1.5 * pi, 1e-12);
    double a = -pi / 2;
    angnormalize(a);
    EXPECT_NEAR(a, 1.5 * pi, 1e-12);
    a = 4 * pi;
    angnormalize(a);
    EXPECT_NEAR(a, 0, 1e-12);
    point c;
    cylind_cart(2, pi / 2, 5, c);
    EXPECT_NEAR(c.x, 0, 1e-12);
    EXPECT_NEAR(c.y, 2, 1e-12);
    EXPECT_EQ(c.z, 5);
}

}  // namespace
