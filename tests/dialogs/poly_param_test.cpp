// The profile parameters dialog: linked fields, shape choice, thumbnail, OK checks and the
// item it gives its caller.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dialog_world.h"
#include "dialogs/poly_param.h"
#include "host/settings_records.h"
#include "platform/ini_file.h"

using namespace dialogs_test;
using platform::ModalResult;

namespace {

class PolyParam : public DialogWorld {
protected:
    void SetUp() override {
        // The base set-up runs first, since the unit style is written into the host it prepares.
        DialogWorld::SetUp();
        recordSet<int32_t>(host.savedSettings(), pgsavevar::unitStyle, 3);  // millimetres
    }
};

// Converts millimetres to the dialog's internal lengths, which count 32 to the inch: 25.4 mm gives
// 32 and 10 mm gives about 12.6.
double mm(double v) { return v * 32 / 25.4; }

}  // namespace

// The side of a regular polygon is 2 * radius * sin(pi / n). For a hexagon the sine is 0.5, so
// side and radius are equal. For a triangle a side of 10 gives a radius of 10 / sqrt(3), about
// 5.77.
TEST_F(PolyParam, LinkedFieldsFollowEachOther) {
    struct Case {
        const char* what;
        int sides;
        const char* field;
        const char* value;
        const char* other;
        double expected;  // millimetres
    } cases[] = {
        {"hexagon radius", 6, "dcePlyRadius", "10", "dceSideLen", 10},
        {"triangle side", 3, "dceSideLen", "10", "dcePlyRadius", 10 / std::sqrt(3.0)},
        {"circle diameter", 8, "dceDiam", "7", "dceCircRad", 3.5},
        {"circle radius", 8, "dceCircRad", "2", "dceDiam", 4},
    };
    for (const Case& c : cases) {
        // A new dialog for each row keeps values typed for one shape out of the next.
        TFmPolyParam dlg;
        dlg.show();
        // The count is set before the field, because the link between side and radius depends on
        // it.
        dlg.seNumSides.setValue(c.sides);
        std::string error;
        ASSERT_TRUE(platform::applyFormAction(dlg, Set(c.field, c.value), error)) << error;
        auto* other = dynamic_cast<TDcadEdit*>(dlg.findControl(c.other));
        ASSERT_NE(other, nullptr);
        EXPECT_NEAR(other->NumValue(), mm(c.expected), 1e-6) << c.what;
        auto* typed = dynamic_cast<TDcadEdit*>(dlg.findControl(c.field));
        // Updating the partner field must not reformat the one being typed in, so "10" stays
        // exactly "10".
        EXPECT_EQ(typed->text(), c.value) << c.what << ": the typed text stays";
        dlg.hide();
    }
}

TEST_F(PolyParam, SidesKeepTheRadiusAndNameTheShape) {
    TFmPolyParam dlg;
    // A new dialog already stands at eight sides before any count is set.
    EXPECT_EQ(dlg.lblShape.caption(), "(Octagon)");
    dlg.dcePlyRadius.SetNumValue(mm(10));
    // The same dialog goes through all the counts without the radius being set again, so any drift
    // from one change to the next would add up and show.
    for (int n : {3, 4, 6, 12, 20}) {
        dlg.seNumSides.setValue(n);
        EXPECT_NEAR(dlg.dcePlyRadius.NumValue(), mm(10), 1e-9);
        // The side is what adapts to a new count: at a radius of 10 mm it is about 17.3 mm for 3
        // sides and 10 mm for 6.
        EXPECT_NEAR(dlg.dceSideLen.NumValue(), 2 * mm(10) * std::sin(std::numbers::pi / n), 1e-6) << n;
        EXPECT_EQ(dlg.lblShape.caption(), PolygonName(n));
    }
    EXPECT_STREQ(PolygonName(6), "(Hexagon)");
    EXPECT_STREQ(PolygonName(16), "(Hexakaidecagon)");
    // A count without a name gives an empty string, not a null pointer.
    EXPECT_STREQ(PolygonName(21), "");
}

// The p_entity row stands for no preset, as neither button below is set for it. Focus then lands
// on the circle radius, and entering that field checks the circle.
TEST_F(PolyParam, FirstEntryChoosesTheShapeThatWasPreset) {
    struct Case {
        tProfileType preset;
        const char* focused;
        bool circle, polygon, rectangle;
    } cases[] = {{p_entity, "dceCircRad", true, false, false},
                 {p_polygon, "seNumSides", false, true, false},
                 {p_rectangle, "dceWidth", false, false, true}};
    for (const Case& c : cases) {
        TFmPolyParam dlg;
        // A preset shape's fields are the only tab stops; otherwise the circle radius is first.
        if (c.preset == p_polygon) dlg.rbPolygon.setChecked(true);
        if (c.preset == p_rectangle) dlg.rbRectangle.setChecked(true);
        dlg.show();
        // Stops here if nothing has focus, because the next line dereferences the control.
        ASSERT_NE(dlg.activeControl(), nullptr);
        EXPECT_EQ(dlg.activeControl()->name, c.focused);
        EXPECT_EQ(dlg.rbCircle.checked(), c.circle);
        EXPECT_EQ(dlg.rbPolygon.checked(), c.polygon);
        EXPECT_EQ(dlg.rbRectangle.checked(), c.rectangle);
        // Later entries into the circle fields choose the circle.
        ASSERT_TRUE(dlg.dceDiam.userClick());
        // A click in a field counts as entering it, which selects the shape the field belongs to.
        // This must work from whichever shape was checked before.
        EXPECT_TRUE(dlg.rbCircle.checked());
        ASSERT_TRUE(dlg.dceHeight.userClick());
        EXPECT_TRUE(dlg.rbRectangle.checked());
        dlg.hide();
    }
}

// The rows with one rectangle size show that a single zero is enough to refuse. The third row
// never clicks the rectangle button, so filling in the width must have chosen that shape.
TEST_F(PolyParam, OkRefusesZeroSizesWithTheirWarnings) {
    struct Case {
        std::vector<platform::FormAction> actions;
        const char* warning;
    } cases[] = {
        {{Click("rbCircle")}, "Circle Radius cannot be zero"},
        {{Click("rbPolygon"), Set("dcePlyRadius", "")}, "Polygon Radius cannot be zero"},
        {{Set("dceWidth", "5")}, "Rectangle Width and Height must both be non-zero"},
        {{Set("dceHeight", "5"), Click("rbRectangle")}, "Rectangle Width and Height must both be non-zero"},
    };
    for (const Case& c : cases) {
        std::vector<platform::FormAction> actions = c.actions;
        actions.push_back(Click("btnOK"));
        actions.push_back(Click("btnCancel"));  // still open after the warning
        // The answers are queued before the dialog runs, because RunPolyParamDialog returns only
        // once it has closed.
        answerDialog("TFmPolyParam", actions);
        answerMessage(ModalResult::OK, c.warning);
        // Emptied for each row so that the count of one below covers this run alone.
        log.boxes.clear();
        // The result is empty because the script ends with Cancel. OK alone left the dialog open.
        EXPECT_FALSE(RunPolyParamDialog(nullptr).has_value()) << c.warning;
        ASSERT_EQ(log.boxes.size(), 1u) << c.warning;
        EXPECT_EQ(log.boxes[0].text, c.warning);
        EXPECT_EQ(log.boxes[0].type, platform::MsgType::Warning);
    }
}

// Lengths are typed in millimetres but come back in internal units. The portion can be scripted by
// index ("1" is the top half) or by its caption.
TEST_F(PolyParam, OkGivesTheItemOfTheCheckedShape) {
    struct Case {
        std::vector<platform::FormAction> actions;
        tProfileType kind;
        double a, b;  // millimetres: radius / radius / width, height
        int sides;
        tPortion portion;
    } cases[] = {
        {{Set("dceCircRad", "5"), Set("rgPortion", "1")}, p_circle, 5, 0, 0, tophalf},
        {{Set("seNumSides", "6"), Set("dceSideLen", "4"), Set("rgPortion", "Left Half")}, p_polygon, 4, 0, 6, lefthalf},
        {{Set("dceWidth", "30"), Set("dceHeight", "20")}, p_rectangle, 30, 20, 0, complete},
        // The polygon fields are not checked while the circle is chosen.
        {{Click("rbPolygon"), Click("rbCircle"), Set("dceCircRad", "1")}, p_circle, 1, 0, 0, complete},
    };
    for (const Case& c : cases) {
        std::vector<platform::FormAction> actions = c.actions;
        actions.push_back(Click("btnOK"));
        answerDialog("TFmPolyParam", actions);
        std::optional<tProfile> item = RunPolyParamDialog(nullptr);
        ASSERT_TRUE(item.has_value());
        EXPECT_EQ(item->ProfileType, c.kind);
        // Each shape has its own size and portion fields in the item, so only those of the
        // expected kind are compared.
        switch (c.kind) {
            case p_circle:
                EXPECT_NEAR(item->radius, mm(c.a), 1e-6);
                EXPECT_EQ(item->cportion, c.portion);
                break;
            case p_polygon:
                // The script types the side, while the item stores the radius: 4 / 2 / sin(30
                // degrees) = 4 mm. The 6 in the formula is the side count of the only polygon row.
                EXPECT_NEAR(item->plyradius, mm(c.a) / 2 / std::sin(std::numbers::pi / 6), 1e-6);
                EXPECT_EQ(item->numsides, c.sides);
                EXPECT_EQ(item->pportion, c.portion);
                break;
            default:
                EXPECT_NEAR(item->width, mm(c.a), 1e-6);
                EXPECT_NEAR(item->height, mm(c.b), 1e-6);
                EXPECT_EQ(item->rportion, c.portion);
        }
    }
    // The position is kept under the dialog's name.
    platform::IniFile shared(SharedFilePath());
    // The default of -1 shows up only when the key is absent, so any other value proves that the
    // width was written.
    EXPECT_NE(shared.readInteger("Qelvane", "FmPolyParam-width", -1), -1);
}

TEST_F(PolyParam, PresetIsShownAndCancelGivesNothing) {
    tProfile preset{};
    preset.ProfileType = p_rectangle;
    preset.width = mm(40);
    preset.height = mm(10);
    preset.rportion = bottomhalf;
    // Only the height is typed. Width, shape and portion have to come through from the preset.
    answerDialog("TFmPolyParam", {Set("dceHeight", "20"), Click("btnOK")});
    std::optional<tProfile> item = RunPolyParamDialog(&preset);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->ProfileType, p_rectangle);
    // The tolerance is tighter than for the height, because the width never passes through typed
    // millimetre text.
    EXPECT_NEAR(item->width, mm(40), 1e-9);
    EXPECT_NEAR(item->height, mm(20), 1e-6);
    EXPECT_EQ(item->rportion, bottomhalf);
    // A changed width must not leak out when the dialog is cancelled, so the result is empty
    // rather than the preset.
    answerDialog("TFmPolyParam", {Set("dceWidth", "7"), Click("btnCancel")});
    EXPECT_FALSE(RunPolyParamDialog(&preset).has_value());
}

namespace {

// Drawn pixels of the thumbnail.
PixelBox Black(TFmPolyParam& dlg) { return findPixels(*dlg.Image1.picture(), isColour(platform::clBlack)); }

}  // namespace

TEST_F(PolyParam, ThumbnailKeepsTheShapesProportions) {
    TFmPolyParam dlg;
    const int W = dlg.Image1.width(), H = dlg.Image1.height();
    // The larger dimension of the shape is drawn across 2 * R pixels. With a thumbnail 100 wide, R
    // is 45 and the shape spans 90.
    const int R = static_cast<int>(std::nearbyint(0.45 * W));
    dlg.rbRectangle.setChecked(true);
    // Only the ratio of the two sizes matters here, so plain numbers do without unit conversion.
    dlg.dceWidth.SetNumValue(4);
    dlg.dceHeight.SetNumValue(1);
    PixelBox b = Black(dlg);
    EXPECT_NEAR(b.maxX - b.minX, 2 * R, 1);
    // At 4 to 1 the height is a quarter of the width: 90 pixels wide gives about 22 high.
    EXPECT_NEAR(b.maxY - b.minY, std::nearbyint(2 * R / 4.0), 1);
    // Changing the value is enough to redraw the thumbnail. No draw call is needed.
    dlg.dceHeight.SetNumValue(4);  // a square
    b = Black(dlg);
    EXPECT_NEAR(b.maxX - b.minX, 2 * R, 1);
    EXPECT_NEAR(b.maxY - b.minY, 2 * R, 1);
    // The red cross marks the centre.
    const PixelBox red = findPixels(*dlg.Image1.picture(), isColour(platform::clRed));
    ASSERT_FALSE(red.empty());
    EXPECT_NEAR((red.minX + red.maxX) / 2.0, W / 2, 1);
    EXPECT_NEAR((red.minY + red.maxY) / 2.0, H / 2, 1);
}

TEST_F(PolyParam, HalfPortionsShowOnlyTheirSide) {
    struct Case {
        const char* shape;
        int portion;
    } cases[] = {{"rbCircle", tophalf}, {"rbPolygon", tophalf}, {"rbRectangle", tophalf},
                 {"rbCircle", righthalf}, {"rbPolygon", bottomhalf}, {"rbRectangle", lefthalf}};
    for (const Case& c : cases) {
        TFmPolyParam dlg;
        // All three shapes get their sizes up front, so whichever button a row checks has
        // something to draw.
        dlg.dceCircRad.SetNumValue(10);
        dlg.dcePlyRadius.SetNumValue(10);
        dlg.dceWidth.SetNumValue(10);
        dlg.dceHeight.SetNumValue(6);
        static_cast<platform::RadioButton*>(dlg.findControl(c.shape))->setChecked(true);
        // Measured before a half is chosen, as the reference for the outer edge.
        const PixelBox whole = Black(dlg);
        // The portion value is used directly as the item index, so the order of the group's items
        // has to match the enum.
        dlg.rgPortion.setItemIndex(c.portion);
        const PixelBox half = Black(dlg);
        const int cx = dlg.Image1.width() / 2, cy = dlg.Image1.height() / 2;
        ASSERT_FALSE(half.empty()) << c.shape;
        switch (c.portion) {
            // Rows grow downwards, so the top half has to end at or above the centre row. Its
            // outer edge must equal that of the whole shape, which shows that the half is neither
            // rescaled nor moved to the centre.
            case tophalf: EXPECT_LE(half.maxY, cy) << c.shape; EXPECT_EQ(half.minY, whole.minY); break;
            // One pixel of slack allows for rounding of the cut edge at the centre.
            case bottomhalf: EXPECT_GE(half.minY, cy - 1) << c.shape; EXPECT_EQ(half.maxY, whole.maxY); break;
            case lefthalf: EXPECT_LE(half.maxX, cx) << c.shape; EXPECT_EQ(half.minX, whole.minX); break;
            case righthalf: EXPECT_GE(half.minX, cx - 1) << c.shape; EXPECT_EQ(half.maxX, whole.maxX); break;
        }
    }
}

TEST_F(PolyParam, OpensWhereItWasLastPlaced) {
    {
        TFmPolyParam first;  // no saved place yet: centred on the host's window
        first.show();
        const platform::Rect on = platform::hostWindowRect();
        // For a host window at 100 that is 800 wide, a dialog 300 wide opens at 100 + 500 / 2 =
        // 350.
        EXPECT_EQ(first.left(), on.left + (on.width - first.width()) / 2);
        first.hide();
    }
    // The arguments run left, width, top, height, as the checks below show, and the name has no
    // leading T.
    StoreFormPosition("FmPolyParam", 40, 400, 50, 500);
    TFmPolyParam dlg;
    dlg.show();
    EXPECT_EQ(dlg.left(), 40);
    EXPECT_EQ(dlg.top(), 50);
    EXPECT_EQ(dlg.width(), 400);
    EXPECT_EQ(dlg.height(), 500);
    dlg.hide();
}
