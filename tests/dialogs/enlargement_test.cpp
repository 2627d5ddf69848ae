// The enlargement profile window: the factor grid, the graph, repeat availability, reverse,
// the repeat length dialog and dropping the profile.
#include <gtest/gtest.h>

#include "dialog_world.h"
#include "dialogs/enlargement.h"

using namespace dialogs_test;
using platform::ModalResult;

// Each row gives a highest factor and the lines it must produce. A factor of 7 gets a step of 2
// and four lines ending at 8, and 50 gets a step of 13 ending at 4 * 13 = 52. The top line may
// also stay below the factor, as with 0.15 and its single line at 0.1, and 0.05 gives no lines.
TEST(EnlargementGrid, LinesFollowTheHighestFactor) {
    struct Case {
        double mf;
        std::vector<std::string> labels;
        double top;
    } cases[] = {{0.05, {}, 0},
                 {0.15, {"0.1"}, 0.1},
                 {0.3, {"0.2", "0.4"}, 0.4},
                 {1.0, {"0.25", "0.5", "0.75", "1.0"}, 1.0},
                 {2.0, {"0.5", "1.0", "1.5", "2.0"}, 2.0},
                 {7, {" 2", " 4", " 6", " 8"}, 8},
                 {50, {"13", "26", "39", "52"}, 52}};
    for (const Case& c : cases) {
        const std::vector<GridLine> g = EnlargementGrid(c.mf);
        std::vector<std::string> labels;
        for (const GridLine& l : g) labels.push_back(l.label);
        EXPECT_EQ(labels, c.labels) << c.mf;
        // The 0.05 row expects an empty grid, and calling back() on an empty vector is undefined.
        if (!g.empty()) {
            EXPECT_DOUBLE_EQ(g.back().factor, c.top) << c.mf;
        }
    }
}

namespace {

class EnlargeWindow : public DialogWorld {
protected:
    // A polyline through the points, marked with reference length r, made the enlargement profile.
    void makeLine(const std::vector<Point2D>& pts, double r) {
        // The polyline has to be in the drawing before vertices and the attribute can be attached
        // to it.
        entity e{};
        ent_init(e, entPln);
        ent_add(e);
        for (const Point2D& p : pts) {
            polyvert pv{};
            polyvert_init(pv);
            pv.pnt = point{p.x, p.y, 0};
            polyvert_add(pv, e);
        }
        // The record is fetched again by its address once the vertices are in, so the attribute
        // goes onto the stored polyline.
        ent_get(e, e.addr);
        attrib atr{};
        atr_init(atr, atr_rl);
        std::snprintf(atr.name, sizeof atr.name, "vqQelEnlProf");
        atr.rl = r;
        atr_add2ent(e, atr);
        s().enlProfileAdr = e.addr;
        form = std::make_unique<TfmEnlargeProfile>();
        // The window receives pointers into s(). Tests can therefore change a setting and redraw,
        // or click a control and read the result back from s().
        form->SetEnlargePfl(&s().enlProfileAdr, &s().enlRepeat, &s().enlRepeatDis, &s().state, &s().enlDivs,
                            &s().enlEqualDivs, &s().enlReversed, &s().enlAxes);
        form->show();
        form->DrawProfile();
    }
    void TearDown() override {
        // The window goes first, while the settings it points to are still in place.
        form.reset();
        DialogWorld::TearDown();
    }
    // The y of the black line in a picture column (-1 when none).
    int lineY(int x) {
        const platform::Canvas& c = *form->imgEnlProf.picture();
        // Rows count downwards, so the scan returns the topmost black pixel, and a smaller result
        // means a higher factor.
        for (int y = 0; y < c.height(); ++y)
            if (c.pixel(x, y) == platform::clBlack) return y;
        return -1;
    }
    std::unique_ptr<TfmEnlargeProfile> form;
};

}  // namespace

TEST_F(EnlargeWindow, SlopedLineCannotRepeat) {
    // Repeat starts switched on, so the window itself has to clear it when it finds unequal ends.
    s().enlRepeat = true;
    // With reference length 100 the ends have factors 100/100 = 1 and 200/100 = 2.
    makeLine({{0, 100}, {1000, 200}}, 100);
    EXPECT_FALSE(s().enlRepeat);
    EXPECT_EQ(form->rbRepeat.caption(), "Repeat (N/A)");
    EXPECT_TRUE(form->rbStretcb.checked());
    answerMessage(ModalResult::OK, "Repeat is only valid when the starting and ending enlargements are the same");
    ASSERT_TRUE(form->rbRepeat.userClick());
    EXPECT_FALSE(s().enlRepeat);
    EXPECT_TRUE(form->rbStretcb.checked());
    EXPECT_FALSE(form->btnRptDisReset.enabled());
    // Grey grid lines are drawn for factors up to 2.
    EXPECT_FALSE(findPixels(*form->imgEnlProf.picture(), isColour(platform::clSilver)).empty());
}

TEST_F(EnlargeWindow, ReverseMirrorsTheGraphAndTwiceRestoresIt) {
    makeLine({{0, 100}, {1000, 300}}, 100);
    // This is a copy, because each later redraw paints into the same picture.
    const platform::Canvas before = *form->imgEnlProf.picture();
    const int W = before.width();
    const int leftY = lineY(40), rightY = lineY(W - 3);
    EXPECT_GT(leftY, rightY);  // rising to the right
    ASSERT_TRUE(form->btnReverse.userClick());
    EXPECT_TRUE(s().enlReversed);
    EXPECT_LT(lineY(40), lineY(W - 3));  // now falling
    ASSERT_TRUE(form->btnReverse.userClick());
    EXPECT_FALSE(s().enlReversed);
    // Comparing every third pixel in both directions covers about a ninth of the picture.
    const platform::Canvas& after = *form->imgEnlProf.picture();
    for (int y = 0; y < before.height(); y += 3)
        for (int x = 0; x < W; x += 3) ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
}

TEST_F(EnlargeWindow, AxisMessageAndGraphHeight) {
    struct Case {
        uint8_t axes;
        const char* text;
    } cases[] = {{0, ""}, {1, "X-axis ONLY"}, {2, "Y-axis ONLY"}, {3, "NOT APPLIED to either axis"}};
    // Both ends have factor 1 and the middle 1.5.
    makeLine({{0, 100}, {500, 150}, {1000, 100}}, 100);
    for (const Case& c : cases) {
        s().enlAxes = c.axes;
        form->DrawProfile();
        const auto& lbl = form->lblXYEnlargeMsg;
        EXPECT_EQ(lbl.caption(), c.text);
        const int bottom = form->imgEnlProf.top() + form->imgEnlProf.height();
        // With no message the picture reaches down to the label's bottom edge. With one it ends a
        // pixel above the label.
        EXPECT_EQ(bottom, c.axes == 0 ? lbl.top() + lbl.height() : lbl.top() - 1) << int(c.axes);
    }
}

TEST_F(EnlargeWindow, RepeatLengthResetsToTheLinesLength) {
    s().enlRepeat = true;
    s().enlRepeatDis = 10;
    // The ends are both 100, so repeat stays allowed, and x runs from 200 to 1200, which gives the
    // length of 1000 expected below.
    makeLine({{200, 100}, {700, 180}, {1200, 100}}, 100);
    EXPECT_TRUE(s().enlRepeat);
    EXPECT_TRUE(form->rbRepeat.checked());
    EXPECT_TRUE(form->btnRptDisReset.enabled());
    answerDialog("TfmEnlRptDis", {Click("Button1"), Click("Button2")});
    ASSERT_TRUE(form->btnRptDisReset.userClick());
    EXPECT_DOUBLE_EQ(s().enlRepeatDis, 1000);
    EXPECT_NE(form->rbRepeat.caption().find("Repeat "), std::string::npos);
    answerDialog("TfmEnlRptDis", {Set("dceRptDis", "12"), Click("Button3")});
    ASSERT_TRUE(form->btnRptDisReset.userClick());
    EXPECT_DOUBLE_EQ(s().enlRepeatDis, 1000);  // cancelled
}

TEST_F(EnlargeWindow, CancelDropsTheProfileAndRelabelsThePathMenu) {
    s().state = stPathMenu;
    s().enlAxes = 2;
    makeLine({{0, 100}, {1000, 100}}, 100);
    // The address is copied now because the click sets s().enlProfileAdr to nil.
    const lgl_addr line = s().enlProfileAdr;
    ASSERT_TRUE(form->btnCancel.userClick());
    EXPECT_TRUE(isnil(s().enlProfileAdr));
    EXPECT_EQ(s().enlAxes, 0);
    EXPECT_FALSE(form->visible());
    entity e{};
    attrib atr{};
    // The polyline itself must survive. Only its marking attribute is removed.
    ASSERT_TRUE(ent_get(e, line));
    EXPECT_FALSE(atr_entfind(e, "vqQelEnlProf", atr));
    const host::Label& l = host.menu().labels[12];
    EXPECT_EQ(l.text, "Enlarge");
    EXPECT_FALSE(l.on);
}
