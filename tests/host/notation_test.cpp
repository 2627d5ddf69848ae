// Distance and angle notation: every unit style round trips, typed forms, bad text.
#include <cmath>
#include <numbers>

#include "host/notation.h"
#include "host_fixture.h"

namespace {

// Turns distances and angles into text and back under each display style. setStyles has to run
// before a conversion, because style and precision come from the settings and not from arguments.
// Distances are in drawing units, 32 to the inch, and angles in radians.
class Notation : public HostTest {};

struct StyleCase {
    int32_t style;
    double dis;          // drawing units
    const char* shown;   // at precision 4
};

// 126.5 inches = 4048 units; 3213.1 mm exactly.
const StyleCase shownCases[] = {
    {0, 4048, "10'-6 1/2\""}, {1, 4048, "10'-6.5\""}, {2, 4048, "10.5417'"}, {3, 4048, "3213.1"},
    {4, 4048, "126 1/2\""},   {5, 4048, "126.5\""},   {6, 4048, "321.31"},   {7, 4048, "3.2131"},
    {0, -4048, "-10'-6 1/2\""}, {0, 0, "0'-0\""},     {4, 16, "1/2\""},      {0, 383.99, "1'-0\""},
};

// The last case of the table tests the carry: 383.99 units is just under 12 inches, so rounding
// must give 1'-0" and not 0'-12".
TEST_F(Notation, NotationShowsEachStyle) {
    for (const StyleCase& c : shownCases) {
        setStyles(c.style, 1, 4);
        char buf[256];
        cvdisst(c.dis, buf);
        EXPECT_STREQ(buf, c.shown) << "style " << c.style << " value " << c.dis;
    }
}

TEST_F(Notation, NotationRoundTripsInEveryStyle) {
    // Lengths that are exact at each style's precision come back as the same units.
    const double lengths[] = {4048, -4048, 32, 1, 384 * 25, 12.5, 0};
    for (int32_t style = 0; style < 8; ++style)
        for (double d : lengths) {
            setStyles(style, 1, 6);
            char buf[256];
            tostr(d, buf, 255, 0);
            // An impossible start value, so a todis that returns true without writing a result
            // fails the check below.
            double back = 1e99;
            ASSERT_TRUE(todis(buf, back)) << "style " << style << " text " << buf;
            // Styles 0 and 4 show fractions of an inch; half of 1/64 inch is 0.25 units. The
            // others show decimals and are held to a closer limit.
            double tol = style == 0 || style == 4 ? 32.0 / 64 / 2 : 1e-3;
            EXPECT_NEAR(back, d, tol) << "style " << style << " text " << buf;
        }
}

struct TypedCase {
    int32_t style;
    const char* text;
    double dis;
};

const TypedCase typedCases[] = {
    {0, "10'-6 1/2\"", 4048}, {0, "10'6", 4032},     {0, "10' 6 1/2", 4048}, {0, "6 1/2", 208},
    {0, "1/2", 16},           {0, "-6\"", -192},     {0, "  +2'  ", 768},    {2, "10.5", 4032},
    {2, "6\"", 192},          {3, "25.4", 32},       {3, "2.54cm", 32},      {7, "0.0254", 32},
    {6, "1 m", 32000 / 25.4}, {5, "1.5", 48},        {3, "1'", 384},         {1, "10'-6.5\"", 4048},
};

TEST_F(Notation, NotationReadsTypedForms) {
    for (const TypedCase& c : typedCases) {
        setStyles(c.style, 1, 4);
        double v = 0;
        ASSERT_TRUE(todis(c.text, v)) << c.text;
        EXPECT_NEAR(v, c.dis, 1e-9) << c.text;
    }
}

TEST_F(Notation, NotationRefusesBadText) {
    const char* bad[] = {"", "abc", "1/0", "12x", "--3", "3'-", "1.2.3", "5 mm cm", "6\"-2'", "1e5", "'", "3 /4"};
    for (int32_t style : {0, 3}) {
        setStyles(style, 1, 4);
        for (const char* t : bad) {
            // A refused text must leave the caller's value alone, which 77 shows.
            double v = 77;
            EXPECT_FALSE(todis(t, v)) << "style " << style << " '" << t << "'";
            EXPECT_EQ(v, 77) << t;
        }
    }
    // Only digits, and still within the range of a double, so neither its form nor an overflow
    // explains the refusal.
    std::string huge(300, '1');
    double v = 0;
    EXPECT_FALSE(todis(huge.c_str(), v));
}

TEST_F(Notation, NotationCutsToMaxLen) {
    setStyles(0, 1, 4);
    char buf[256];
    // The limit counts characters without the closing zero: three of them leave 10' from 10'-6
    // 1/2".
    tostr(4048, buf, 3, 0);
    EXPECT_STREQ(buf, "10'");
}

struct AngleCase {
    int32_t style;
    double degrees;
    const char* shown;
};

// Style 0 is degrees, minutes and seconds: 10.2525 degrees is 10 degrees and 15.15 minutes, thus
// 10.15.9. Style 2 is radians.
const AngleCase angleCases[] = {
    {0, 45.5, "45.30.0"}, {0, 10.2525, "10.15.9"}, {1, 45.5, "45.5"}, {1, -90, "-90"},
    {2, 180, "3.1416"},   {0, 0, "0.0.0"},
};

TEST_F(Notation, AnglesShowAndReadBackInEachStyle) {
    for (const AngleCase& c : angleCases) {
        setStyles(0, c.style, 4);
        double rad = c.degrees * std::numbers::pi / 180;
        char buf[256];
        cvangst(rad, buf);
        EXPECT_STREQ(buf, c.shown);
        double back = 0;
        ASSERT_TRUE(Str2Ang(buf, 1, back)) << buf;
        // Radians shown to four decimals can be off by half of the last one, 5e-5.
        EXPECT_NEAR(back, rad, c.style == 2 ? 5e-5 : 1e-6) << buf;
    }
}

TEST_F(Notation, AngleFlagDecidesNormalisation) {
    setStyles(0, 1, 4);
    double a = 0;
    ASSERT_TRUE(Str2Ang("-90", 0, a));
    // Flag 0 brings the angle into one positive turn, so -90 becomes 270 degrees. Flag 1 keeps
    // sign and whole turns, so 720 stays 4π.
    EXPECT_NEAR(a, 1.5 * std::numbers::pi, 1e-12);
    ASSERT_TRUE(Str2Ang("-90", 1, a));
    EXPECT_NEAR(a, -0.5 * std::numbers::pi, 1e-12);
    ASSERT_TRUE(Str2Ang("720", 1, a));
    EXPECT_NEAR(a, 4 * std::numbers::pi, 1e-12);
    setStyles(0, 0, 4);
    ASSERT_TRUE(Str2Ang("45.30", 1, a));
    EXPECT_NEAR(a, 45.5 * std::numbers::pi / 180, 1e-12);
    // 45.60.0 fails because 60 minutes would already be the next degree.
    for (const char* t : {"", "45.60.0", "x", "45..3", "45.30.0 deg"}) EXPECT_FALSE(Str2Ang(t, 1, a)) << t;
}

}  // namespace
