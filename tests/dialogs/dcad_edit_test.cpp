// TDcadEdit driven as a user drives it: typing, pasting, leaving the field; and as dialog
// code drives it through NumValue / IntValue.
#include "dialogs/dcad_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/host_fixture.h"
#include "host/notation.h"
#include "platform/toolkit.h"
#include "platform/number_format.h"

using namespace platform;

namespace {

// Works a TDcadEdit both as a user does, by typing, pressing keys and clicking away, and as dialog
// code does, through its value setters and getters. The form has a second edit because leaving the
// field is what checks, colours and rewrites the text. The table tests use one form for all their
// rows, so each row sets the type and the other settings it depends on before it writes or types.
// Lengths are in units of 1/32 inch.
constexpr double pi = std::numbers::pi;
// A foot is 12 * 32 = 384 units, and 384 squared is 147456.
constexpr double sqFoot = 147456.0;
// A metre is 1000 / 25.4 inches, about 1259.84 units, squared here for the area.
constexpr double sqMetre = (1000 / 25.4 * 32) * (1000 / 25.4 * 32);

// The second edit is there to take the focus. Both edits are members, so they exist before the
// constructor body calls create().
class EditForm : public Form {
public:
    TDcadEdit dce{this, "dce"};
    Edit other{this, "other"};
    EditForm() : Form("TfmEdit") { create(); }
};

struct Beeps : PlatformListener {
    int count = 0;
    // Only sound 0 is counted; the comparison adds 1 for it and 0 for other sounds.
    void beep(unsigned s) override { count += s == 0; }
};

class DcadEdit : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // Each test starts from unit style 0 and angle style 0; tests that need another style set
        // it themselves.
        setStyles(0, 0, 4);
        addPlatformListener(&beeps);
        form.show();
    }
    void TearDown() override {
        // The listener is a member of the fixture, so it must be unregistered before the fixture
        // is destroyed.
        removePlatformListener(&beeps);
        HostTest::TearDown();
    }
    // Types the text as a user (pasted over the field), then leaves the field.
    void typeAndLeave(const std::string& text) {
        // A failed ASSERT returns from this helper only; the calling test continues with its own
        // checks.
        ASSERT_TRUE(form.dce.userSet(text).ok);
        ASSERT_TRUE(form.other.userClick().ok);
    }
    EditForm form;
    Beeps beeps;
};

}  // namespace

TEST_F(DcadEdit, ParsesEachKindOfField) {
    struct Case {
        FieldType type;
        int32_t unitStyle;
        double areaUnit;
        const char* text;
        bool valid;
        double number;
    };
    // Distances come back in drawing units: 1'-6" is 18 inches, so 18 * 32 = 576, and 25.4 in
    // style 3 is one inch, so 32. With AreaUnit 0 the unit style decides between square feet and
    // square metres; a nonzero AreaUnit is the factor itself, so 2 with 100 gives 200. Sixty
    // minutes and a whole number beyond 32 bits are refused.
    const std::vector<Case> cases = {
        {FieldType::Distance, 0, 0, "12", true, 384},
        {FieldType::Distance, 0, 0, "1'-6\"", true, 18 * 32},
        {FieldType::Distance, 3, 0, "25.4", true, 32},
        {FieldType::Distance, 0, 0, "abc", false, 0},
        {FieldType::DecDegrees, 0, 0, "90", true, pi / 2},
        {FieldType::DecDegrees, 0, 0, "-45.5", true, -45.5 * pi / 180},
        {FieldType::DegMinSec, 0, 0, "45.30.0", true, 45.5 * pi / 180},
        {FieldType::DegMinSec, 0, 0, "45.60.0", false, 0},
        {FieldType::IntegerNum, 0, 0, "7", true, 7},
        {FieldType::IntegerNum, 0, 0, "7.5", false, 0},
        {FieldType::IntegerNum, 0, 0, "99999999999", false, 0},
        {FieldType::DecimalNum, 0, 0, "2.25", true, 2.25},
        {FieldType::DecimalNum, 0, 0, "", false, 0},
        {FieldType::DecimalNum, 0, 0, "1.2.3", false, 0},
        {FieldType::Area, 0, 0, "2", true, 2 * sqFoot},
        {FieldType::Area, 5, 0, "2", true, 2 * sqFoot},
        {FieldType::Area, 3, 0, "2", true, 2 * sqMetre},
        {FieldType::Area, 7, 0, "2", true, 2 * sqMetre},
        {FieldType::Area, 0, 100, "2", true, 200},
    };
    for (const Case& c : cases) {
        setStyles(c.unitStyle, 1, 4);
        form.dce.datatype = c.type;
        form.dce.AreaUnit = c.areaUnit;
        // Writing 0 clears the value and the colour left by the row before, so a refused text
        // cannot pass on an old result.
        form.dce.SetNumValue(0);
        typeAndLeave(c.text);
        EXPECT_EQ(form.dce.valid(), c.valid) << c.text;
        // The tolerance grows with the value: 1e-9 up to 1, but about 0.003 for two square metres,
        // which are some 3.17 million square units.
        EXPECT_NEAR(form.dce.NumValue(), c.number, 1e-9 * std::max(1.0, std::fabs(c.number))) << c.text;
        EXPECT_EQ(form.dce.color, c.valid ? clWindow : TColor(255)) << c.text;
    }
}

TEST_F(DcadEdit, LeavingShowsTheCanonicalTextButTypingIsNeverRewritten) {
    form.dce.datatype = FieldType::DecimalNum;
    ASSERT_TRUE(form.dce.userSet("2.50").ok);
    EXPECT_TRUE(form.dce.valid());  // read while the user is in the field
    EXPECT_EQ(form.dce.text(), "2.50");
    EXPECT_EQ(form.dce.NumValue(), 2.5);
    ASSERT_TRUE(form.other.userClick().ok);
    EXPECT_EQ(form.dce.text(), "2.5");

    form.dce.datatype = FieldType::Distance;
    typeAndLeave("18");
    double back = 0;
    // The text is parsed back instead of compared with a fixed string, because its marks depend on
    // the style in force.
    ASSERT_TRUE(todis(form.dce.text().c_str(), back));
    EXPECT_NEAR(back, 18 * 32, 1e-9);
    EXPECT_NE(form.dce.text(), "18");  // shown with the style's marks
}

TEST_F(DcadEdit, AnUntouchedFieldKeepsTheExactValue) {
    form.dce.datatype = FieldType::DecimalNum;
    // This has more digits than the 15 the field shows, so reading the value back from the text
    // would lose some of them.
    const double exact = 1.23456789012345678;
    form.dce.SetNumValue(exact);
    EXPECT_EQ(form.dce.text(), "1.23456789012346");
    EXPECT_EQ(form.dce.NumValue(), exact);
    ASSERT_TRUE(form.dce.userClick().ok);  // in and out without typing
    ASSERT_TRUE(form.other.userClick().ok);
    EXPECT_EQ(form.dce.NumValue(), exact);
    typeAndLeave("1.5");
    EXPECT_EQ(form.dce.NumValue(), 1.5);

    form.dce.datatype = FieldType::DecDegrees;
    // The field shows degrees but keeps radians; an exact pi / 4 proves that the value did not go
    // through the text.
    form.dce.SetNumValue(pi / 4);
    EXPECT_EQ(form.dce.text(), "45");
    EXPECT_EQ(form.dce.NumValue(), pi / 4);
}

TEST_F(DcadEdit, NegativesAndWholeNumbers) {
    struct Case {
        FieldType type;
        bool allowNeg;
        double written;
        const char* shown;
        double num;
        int integer;
    };
    // When negatives are not allowed, a written -5 loses its sign; it is neither refused nor set
    // to 0.
    const std::vector<Case> cases = {
        {FieldType::DecimalNum, false, -5, "5", 5, 5},
        {FieldType::IntegerNum, false, -5, "5", 5, 5},
        {FieldType::IntegerNum, true, -5, "-5", -5, -5},
        {FieldType::IntegerNum, true, 2.5, "2", 2, 2},  // ties to even
        {FieldType::IntegerNum, true, 3.5, "4", 4, 4},
        {FieldType::DecimalNum, true, 3.5, "3.5", 3.5, 4},
        {FieldType::DecimalNum, true, 1e12, "1000000000000", 1e12, INT32_MAX},  // kept within 32 bits
    };
    for (const Case& c : cases) {
        form.dce.datatype = c.type;
        // The sign rule is set before the value, since it has to be in force when the value is
        // written.
        form.dce.SetAllowNegative(c.allowNeg);
        form.dce.SetNumValue(c.written);
        EXPECT_EQ(form.dce.text(), c.shown) << c.written;
        EXPECT_EQ(form.dce.NumValue(), c.num) << c.written;
        // IntValue rounds what NumValue keeps: 3.5 in a decimal field reads as 4, while the number
        // and the text stay 3.5.
        EXPECT_EQ(form.dce.IntValue(), c.integer) << c.written;
    }
    form.dce.datatype = FieldType::DecimalNum;
    form.dce.SetAllowNegative(false);
    form.dce.SetIntValue(-7);
    EXPECT_EQ(form.dce.text(), "7");
    EXPECT_EQ(form.dce.IntValue(), 7);
}

TEST_F(DcadEdit, KeyFilterRefusesWithABeep) {
    struct Case {
        FieldType type;
        bool allowNeg;
        int32_t unitStyle;
        char key;
        bool accepted;
    };
    // The slash is accepted for distances in styles 0 and 4 but not in 1 and 3. Text fields take a
    // minus sign even when negatives are not allowed.
    const std::vector<Case> cases = {
        {FieldType::Distance, true, 0, '5', true},    {FieldType::Distance, true, 0, '/', true},
        {FieldType::Distance, true, 4, '/', true},    {FieldType::Distance, true, 1, '/', false},
        {FieldType::Distance, true, 3, '/', false},   {FieldType::DecimalNum, true, 0, '/', false},
        {FieldType::Distance, true, 0, '-', true},    {FieldType::Distance, false, 0, '-', false},
        {FieldType::IntegerNum, true, 0, '.', false}, {FieldType::DecimalNum, true, 0, '.', true},
        {FieldType::DecimalNum, true, 0, 'a', false}, {FieldType::Distance, true, 0, '\'', false},
        {FieldType::IntegerNum, true, 0, ' ', false}, {FieldType::TextStr, false, 0, 'a', true},
        {FieldType::TextStr, false, 0, '-', true},    {FieldType::Area, true, 0, 'x', false},
        {FieldType::DegMinSec, true, 0, '.', true},   {FieldType::DecDegrees, true, 0, '8', true},
    };
    for (const Case& c : cases) {
        setStyles(c.unitStyle, 0, 4);
        form.dce.datatype = c.type;
        form.dce.SetAllowNegative(c.allowNeg);
        // Starting from "1" makes the result plain: an accepted key gives "1" followed by that
        // key, a refused one leaves "1".
        form.dce.setText("1");
        ASSERT_TRUE(form.dce.userClick().ok);  // caret at the end
        // The counter runs on through all rows, so only the difference made by this key is
        // compared.
        int before = beeps.count;
        ASSERT_TRUE(form.dce.userPress(c.key).ok);
        EXPECT_EQ(form.dce.text(), c.accepted ? std::string("1") + c.key : "1") << c.key;
        EXPECT_EQ(beeps.count - before, c.accepted ? 0 : 1) << c.key;
    }
    form.dce.datatype = FieldType::DecimalNum;
    form.dce.setText("1");
    ASSERT_TRUE(form.dce.userPress(8).ok);  // backspace passes
    EXPECT_EQ(form.dce.text(), "");
}

TEST_F(DcadEdit, DecimalSeparatorFollowsTheLocale) {
    setDecimalSeparator(',');
    form.dce.datatype = FieldType::DecimalNum;
    form.dce.setText("1");
    ASSERT_TRUE(form.dce.userClick().ok);
    ASSERT_TRUE(form.dce.userPress(',').ok);
    ASSERT_TRUE(form.dce.userPress('5').ok);
    ASSERT_TRUE(form.dce.userPress('.').ok);  // refused
    EXPECT_EQ(form.dce.text(), "1,5");
    EXPECT_EQ(form.dce.NumValue(), 1.5);
    form.dce.SetNumValue(2.25);
    EXPECT_EQ(form.dce.text(), "2,25");
    // The separator does not belong to the form, so it is put back for the tests that follow.
    setDecimalSeparator('.');
}

TEST_F(DcadEdit, ValidityColours) {
    struct Case {
        TColor valid, error;
        bool ok;
        TColor back, text;
    };
    // The text turns black on a background brighter than 127 and white otherwise: grey 128 just
    // gets black, red at 125.19 gets white.
    const std::vector<Case> cases = {
        {clWindow, 255, true, clWindow, clBlack},
        {clWindow, 255, false, 255, clWhite},  // red is dark (125.19)
        {clWindow, clYellow, false, clYellow, clBlack},
        {clNavy, 255, true, clNavy, clWhite},
        {RGB(128, 128, 128), 255, true, RGB(128, 128, 128), clBlack},  // 128 is over 127
    };
    for (const Case& c : cases) {
        form.dce.validClr = c.valid;
        form.dce.SetColorError(c.error);
        form.dce.ShowValidity(c.ok);
        EXPECT_EQ(form.dce.color, c.back);
        EXPECT_EQ(form.dce.font.color, c.text);
    }
    form.dce.validClr = clWindow;
    form.dce.SetColorError(255);
    form.dce.datatype = FieldType::DecimalNum;
    // An empty decimal field is invalid and reads as 0. The error colour then stays while the user
    // types and goes when code writes a value.
    typeAndLeave("");
    EXPECT_EQ(form.dce.color, TColor(255));
    EXPECT_EQ(form.dce.NumValue(), 0);
    ASSERT_TRUE(form.dce.userSet("3").ok);  // typing does not recolour
    EXPECT_EQ(form.dce.color, TColor(255));
    form.dce.SetNumValue(4);  // writing restores the valid colour
    EXPECT_EQ(form.dce.color, clWindow);
}

TEST_F(DcadEdit, DegreesMinutesSecondsUseTheirOwnStyleAndRestoreTheHosts) {
    setStyles(0, 1, 4);  // the host shows decimal degrees
    form.dce.datatype = FieldType::DegMinSec;
    form.dce.SetNumValue(45.5 * pi / 180);
    double back = 0;
    // The style is passed as 0 here, so the text must be in degrees, minutes and seconds although
    // the host's own style is 1.
    EXPECT_TRUE(host::parseAngle(form.dce.text(), 0, back)) << form.dce.text();
    EXPECT_NEAR(back, 45.5 * pi / 180, 1e-9);
    // The host's record must still say 1 after the field has formatted its text in another style.
    EXPECT_EQ(recordGet<int32_t>(PGSavevar(), pgsavevar::angleStyle), 1);
    typeAndLeave("10.15.0");
    // 15 minutes are a quarter of a degree, so 10.15.0 is 10.25 degrees.
    EXPECT_NEAR(form.dce.NumValue(), 10.25 * pi / 180, 1e-9);
    EXPECT_EQ(recordGet<int32_t>(PGSavevar(), pgsavevar::angleStyle), 1);
}

TEST_F(DcadEdit, ChangeEventsFollowTheText) {
    int changes = 0;
    form.dce.onChange = [&] { ++changes; };
    form.dce.datatype = FieldType::DecimalNum;
    form.dce.SetNumValue(3);
    form.dce.SetNumValue(3);
    // The second write of 3 leaves the text as it was, so it raises no event.
    EXPECT_EQ(changes, 1);
    form.dce.SetIntValue(4);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(form.dce.initialTxt, "3");  // IntValue leaves it alone
}
