// The count of a sweep's faces made before the sweep: never fewer than the sweep then adds,
// exact where no face can bend, and close where twist or enlargement may split faces.
#include "geometry/sweep_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine_world.h"
#include "geometry/do_extrusion.h"

namespace engine_test {
namespace {

class SweepCount : public EngineWorld {};

TEST_F(SweepCount, CountsWhatTheSweepAdds) {
    const EntPntArr open = PathRecord(entPln, {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}}, false, 0, 40);
    const EntPntArr square = PathRecord(entPln, {{0, 0, 0}, {80, 0, 0}, {80, 80, 0}, {0, 80, 0}, {0, 0, 0}}, true, 0, 40);
    const struct {
        const char* name;
        std::function<void(MacroState&)> set;
        bool exact;  // no face can bend: the count is what is made
    } cases[] = {
        {"base", [](MacroState&) {}, true},
        {"base and height", [](MacroState& s) { s.zFlags = zAtBase | zAtHeight; }, true},
        {"slope", [](MacroState& s) { s.zFlags = zSlopeBaseToHeight; }, false},
        {"no caps", [](MacroState& s) { s.capEnds = false; }, true},
        {"frame with posts", [](MacroState& s) { s.zFlags = zAtBase | zAtHeight | zVerticals; }, false},
        {"verticals only", [](MacroState& s) { s.zFlags = zVerticals; }, false},
        {"three turns", [](MacroState& s) { s.twistType = 1, s.numTwists = 3; }, false},
        {"a turn every 7", [](MacroState& s) { s.twistType = 2, s.twistDis = 7; }, false},
        {"tapered", [](MacroState& s) { s.enlEnd = 2; }, false},
    };
    for (const auto& c : cases) {
        for (const EntPntArr* path : {&open, &square}) {
            SCOPED_TRACE(std::string(c.name) + (path == &open ? ", open path" : ", closed path"));
            TearDown();  // a fresh world for each case
            SetUp();
            c.set(S());
            outlines = {Rectangle(6, 4), RegularPolygon(9, 3)};
            const double counted = CountSweep({*path}, outlines).faces;
            Fresh();
            QelvanePath(*path);
            const double made = static_cast<double>(Output().size());
            ASSERT_GT(made, 0);
            EXPECT_GE(counted, made);
            // Closed paths count caps for a seam that may be capped.
            if (c.exact && path == &open) EXPECT_EQ(counted, made);
            EXPECT_LE(counted, 2 * made + 8 * 2) << "far more than made";
        }
    }
}

// Counts no memory could hold are still counted, and the refusal names them and the cause.
TEST_F(SweepCount, ATinyTwistDistanceIsNamedAsTheCause) {
    const EntPntArr line = PathRecord(entLin, {{0, 0, 0}, {960, 0, 0}});
    outlines = {RegularPolygon(128, 10)};
    S().twistType = 2;
    S().twistDis = 1e-300;
    const ::SweepSize size = CountSweep({line}, outlines);
    EXPECT_GT(size.faces, 1e300);
    const std::string refusal = SweepBudgetRefusal(size, 1000000);
    EXPECT_EQ(refusal.rfind("This sweep would add ", 0), 0u) << refusal;
    EXPECT_NE(refusal.find("faces, more than the limit of 1,000,000: the twist distance "), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("is too small"), std::string::npos) << refusal;

    // 1000 turns of 128 divisions: 128,000 twisted segments of 128 sides, each two triangles.
    S().twistType = 1;
    S().numTwists = 1000;
    S().twistDivs = 128;
    S().capEnds = false;
    const ::SweepSize turns = CountSweep({line}, outlines);
    EXPECT_EQ(turns.faces, 128000.0 * 128 * 2);
    EXPECT_EQ(SweepBudgetRefusal(turns, 20000000),
              "This sweep would add 32,768,000 faces, more than the limit of 20,000,000: use fewer twist turns or "
              "divisions");
    EXPECT_EQ(SweepBudgetRefusal(turns, 32768000), "");
}

}  // namespace
}  // namespace engine_test
