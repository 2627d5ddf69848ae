// Points typed at the command line (the browser host's entry line and the terminal shell).
#include <gtest/gtest.h>

#include <optional>

#include "app/session/typed_point.h"
#include "host/host.h"
#include "host/settings_records.h"

namespace {

TEST(TypedPoint, ReadInTheDrawingsNotation) {
    host::Host h;
    recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, 5);  // decimal inches
    host::setCurrent(&h);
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

}  // namespace
