// Points typed at the command line (the browser host's entry line and the terminal shell).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "app/session/typed_point.h"
#include "host/host.h"
#include "host/settings_records.h"

namespace {

TEST(TypedPoint, ReadInTheDrawingsNotation) {
    host::Host h;
    recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, 5);  // decimal inches
    // parseTypedPoint takes no host, so this one must be current for its unit style to apply to
    // the texts below.
    host::setCurrent(&h);
    // An inch is 32 units in the expected points, so -6.25 becomes -200 and 2' is 24 inches, or
    // 768. A z left out comes back as 0, and nullopt marks a text that must be refused.
    const std::pair<const char*, std::optional<point>> cases[] = {
        {"1,2", point{32, 64, 0}},
        {"1,2,3", point{32, 64, 96}},
        {"-6.25,0", point{-200, 0, 0}},
        {"1\",2'", point{32, 768, 0}},
        {" 1 , 2 ", point{32, 64, 0}},
        {"1", std::nullopt},
        {"1,2,", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"a,b", std::nullopt},
        {"", std::nullopt},
        {"1e20,0", std::nullopt},
    };
    for (const auto& [text, want] : cases) {
        // No expected coordinate is 7, so a 7 still in p afterwards shows that the parser did not
        // write it.
        point p{7, 7, 7};
        std::string error;
        const bool ok = app::parseTypedPoint(text, p, error);
        ASSERT_EQ(ok, want.has_value()) << text << ": " << error;
        if (want) {
            EXPECT_DOUBLE_EQ(p.x, want->x) << text;
            EXPECT_DOUBLE_EQ(p.y, want->y) << text;
            EXPECT_DOUBLE_EQ(p.z, want->z) << text;
        } else {
            EXPECT_FALSE(error.empty()) << text;
            EXPECT_DOUBLE_EQ(p.x, 7) << "a refused text leaves the point alone";
        }
    }
}

// Relative and polar input measured from the last point, checked against the plain
// coordinates they must land on.
TEST(TypedPoint, RelativeAndPolarFromTheLastPoint) {
    host::Host h;
    recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, 5);  // decimal inches
    host::setCurrent(&h);
    // The z is not 0, so the cases show what happens to it: @1,2 gives 320+32, -64+64 and keeps
    // 16, while a third number is added, 16+96 = 112.
    const point last{320, -64, 16};
    const double r = 10 * 32;  // 10"
    // Angles are degrees counter-clockwise from the x axis: @10<90 adds 320 to y alone, and
    // @10<-30 lands near 597.13, -224.
    const std::pair<const char*, std::optional<point>> cases[] = {
        {"@1,2", point{352, 0, 16}},
        {" @ 1 , 2 ,3", point{352, 0, 112}},
        {"@-10,0", point{0, -64, 16}},
        {"@10<0", point{last.x + r, last.y, 16}},
        {"@10<90", point{last.x, last.y + r, 16}},
        {"@10<225", point{last.x - r / std::sqrt(2.0), last.y - r / std::sqrt(2.0), 16}},
        {"@10<-30", point{last.x + r * std::sqrt(3.0) / 2, last.y - r / 2, 16}},
        {"@10<", std::nullopt},
        {"@10<east", std::nullopt},
        {"@<45", std::nullopt},
        {"@1", std::nullopt},
        {"@", std::nullopt},
        {"@1e20,0", std::nullopt},
    };
    for (const auto& [text, want] : cases) {
        point p{7, 7, 7};
        std::string error;
        const bool ok = app::parseTypedPoint(text, p, error, &last);
        ASSERT_EQ(ok, want.has_value()) << text << ": " << error;
        if (want) {
            // Sines, cosines and square roots round, so these results are held to a tolerance
            // instead of the near-exact comparison used for plain coordinates.
            EXPECT_NEAR(p.x, want->x, 1e-9) << text;
            EXPECT_NEAR(p.y, want->y, 1e-9) << text;
            EXPECT_NEAR(p.z, want->z, 1e-9) << text;
        } else {
            EXPECT_FALSE(error.empty()) << text;
            EXPECT_DOUBLE_EQ(p.x, 7) << "a refused text leaves the point alone";
        }
    }
    // Without a point given yet there is nothing to measure from.
    point p{};
    std::string error;
    // The same text is accepted above with &last; here that argument is left out, and the message
    // must say why it fails.
    EXPECT_FALSE(app::parseTypedPoint("@1,2", p, error));
    EXPECT_NE(error.find("no point"), std::string::npos) << error;
}

}  // namespace
