// Numbers written in the general format and read strictly, with the decimal separator.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/number_format.h"

using namespace platform;

// Checks number formatting and parsing with tables of texts and values, then the separator setting
// that both directions share. Reading must take the whole text or fail and leave the output
// variable alone. The separator outlives the call that sets it, so the last test puts the point
// back before it ends.
TEST(NumberFormat, GeneralFormatIsShortestWithFifteenDigits) {
    struct Case { double v; const char* text; };
    // The rows pin where the exponent starts: 0.00001 stays plain but 0.0000015 becomes 1.5E-6,
    // and the fifteen digits of 123456789012345 stay plain but 1e15, which needs sixteen, becomes
    // 1E15.
    for (const Case& c : std::vector<Case>{{0, "0"}, {1.23456789012345678, "1.23456789012346"}, {45, "45"},
                                           {-2.5, "-2.5"}, {0.1, "0.1"}, {0.00001, "0.00001"}, {0.0000015, "1.5E-6"},
                                           {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {1e20, "1E20"},
                                           {100, "100"}, {0.5e-3, "0.0005"}, {1.0 / 3, "0.333333333333333"}})
        EXPECT_EQ(formatGeneral(c.v), c.text) << c.v;
}

TEST(NumberFormat, ReadingIsStrict) {
    struct Case { const char* text; bool ok; double v; };
    for (const Case& c : std::vector<Case>{{"12", true, 12}, {" -3.5 ", true, -3.5}, {"+.5", true, 0.5}, {"1e3", true, 1000},
                                           {"2.", true, 2}, {"", false, 0}, {"-", false, 0}, {"1.2.3", false, 0},
                                           {"12a", false, 0}, {"1e", false, 0}, {"1e999", false, 0}, {"1,5", false, 0}}) {
        // No row expects -99, so a failed read that still wrote to v would show.
        double v = -99;
        EXPECT_EQ(parseFloat(c.text, v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.ok ? c.v : -99) << c.text;
    }
    struct IntCase { const char* text; bool ok; int32_t v; };
    // Both ends of the int32_t range are read, while 2147483648, one past the upper end, fails
    // instead of wrapping around.
    for (const IntCase& c : std::vector<IntCase>{{"42", true, 42}, {"-7", true, -7}, {" 8 ", true, 8},
                                                 {"2147483647", true, 2147483647}, {"-2147483648", true, INT32_MIN},
                                                 {"2147483648", false, 0}, {"1.0", false, 0}, {"", false, 0}, {"+", false, 0}}) {
        int32_t v = -99;
        EXPECT_EQ(parseInt(c.text, v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.v : -99) << c.text;
    }
}

TEST(NumberFormat, DecimalSeparatorIsASetting) {
    setDecimalSeparator(',');
    double v = 0;
    EXPECT_TRUE(parseFloat("1,5", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(parseFloat("1.5", v));
    EXPECT_EQ(formatGeneral(2.25), "2,25");
    setDecimalSeparator('.');
    EXPECT_EQ(formatGeneral(2.25), "2.25");
}
