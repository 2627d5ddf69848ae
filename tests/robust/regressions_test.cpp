// Smallest sessions that broke a robustness invariant in random runs, kept as regressions.
#include <gtest/gtest.h>

#include "host/dcal.h"
#include "support/macro_driver.h"

namespace {

// Picks the entity at `at` as the profile with `ref` as reference point and runs a sweep
// along a line of length 320, with end caps on.
void sweepProfile(MacroDriver& d, point at, point ref) {
    d.addLine(point{0, 0, 0}, point{320, 0, 0});
    ASSERT_NE(d.start(), 0);
    d.key("F1");  // entity mode
    d.point(at.x, at.y);
    ASSERT_EQ(d.state().state, stProfileRef) << d.error();
    d.point(ref.x, ref.y);
    ASSERT_EQ(d.state().state, stPathMenu) << d.error();
    if (d.state().showConfirm) d.key("F7");
    if (!d.state().capEnds) d.key("S1");
    ASSERT_TRUE(d.state().capEnds);
    d.key("F1");
    d.point(160, 0);
}

}  // namespace

// A profile of one open line has no area to cap: every polygon added has 3 or more points.
TEST(RobustRegressions, AnOpenLineProfileAddsNoPolygonOfTwoPoints) {
    MacroDriver d;
    d.addLine(point{1000, 1000, 0}, point{1000, 1032, 0});
    sweepProfile(d, point{1000, 1016, 0}, point{1000, 1000, 0});
    ASSERT_FALSE(d.added().empty());
    for (const entity& e : d.added()) {
        if (e.enttype != entPly) continue;
        EXPECT_GE(e.polygon.plynpnt, 3);
    }
}
