// The section profile window: its picture, the mirror and turn boxes, and save as symbol with
// the symbol read back as a profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "dialog_world.h"
#include "dialogs/profile.h"
#include "dialogs/save_symbol.h"
#include "geometry/process_profile.h"
#include "host/settings_records.h"
#include "settings/saved_vars.h"

using namespace dialogs_test;
using platform::clBlack;
using platform::clPurple;
using platform::clRed;
using platform::clSilver;

namespace {

// A shorthand for outline points. The flags describe the edge that starts at the point, and
// leaving them out gives a visible edge that is not part of the shell wall.
struct Pt {
    double x, y;
    bool visible = true;
    bool thick = false;
};

// When closed is set, an edge also runs from the last point back to the first, so the first point
// is not repeated in the list.
tProfileArray Outline(const std::vector<Pt>& pts, bool closed) {
    tProfileArray o;
    for (const Pt& p : pts) o.points.push_back({point{p.x, p.y, 0}, p.visible, p.thick});
    o.closed = closed;
    return o;
}

tProfile Item(tProfileType kind) {
    // Value initialisation zeroes every field, so a test sets only the sizes and portion its kind
    // needs.
    tProfile t{};
    t.ProfileType = kind;
    return t;
}

// The window works on the fixture's outlines and settings through pointers. Tests put data there
// directly, call DrawProfile and then look for coloured pixels in the picture.
class ProfileWindow : public DialogWorld {
protected:
    void SetUp() override {
        DialogWorld::SetUp();
        form = std::make_unique<TFmProfile>();
        form->SetProfileData(&s().profile, &s().shellThickness, s().symbolFolder, &outlines, s().hostWindow);
    }
    void TearDown() override {
        // The window is destroyed before the base fixture tears down the data it points to.
        form.reset();
        DialogWorld::TearDown();
    }
    // Returns the live picture, so results from before a redraw must be taken out as pixel boxes
    // first.
    const platform::Canvas& pic() { return *form->Image1.picture(); }
    std::unique_ptr<TFmProfile> form;
};

}  // namespace

TEST_F(ProfileWindow, DrawsNothingBeforeItHasDataOrOutlines) {
    TFmProfile fresh;
    outlines.push_back(Outline({{0, 0}, {10, 0}, {10, 10}}, true));
    // This window has outlines to draw but no data. The fixture's window below has data but no
    // outlines.
    EXPECT_FALSE(fresh.DrawProfile());  // no SetProfileData yet
    EXPECT_FALSE(fresh.visible());
    outlines.clear();
    EXPECT_FALSE(form->DrawProfile());
    EXPECT_FALSE(form->visible());
    // Only hidden edges: drawn into, but not shown.
    outlines.push_back(Outline({{0, 0, false}, {10, 0, false}, {10, 10, false}}, true));
    EXPECT_FALSE(form->DrawProfile());
    EXPECT_FALSE(form->visible());
}

TEST_F(ProfileWindow, ReferenceMarkStaysInsideWhenTheProfileLiesAtPositiveX) {
    // The bounds include the reference point at the origin, so x runs from 0 to 200 although the
    // square begins at 100. In y the square lies evenly around 0.
    outlines.push_back(Outline({{100, -50}, {200, -50}, {200, 50}, {100, 50}}, true));
    ASSERT_TRUE(form->DrawProfile());
    EXPECT_TRUE(form->visible());
    const PixelBox red = findPixels(pic(), isColour(clRed));
    const PixelBox black = findPixels(pic(), isColour(clBlack));
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(black.empty());
    const int W = pic().width();
    EXPECT_LT(red.maxX, W / 10);  // the origin is the left end of the bounds
    // Vertically the mark sits in the middle of the square's height.
    EXPECT_NEAR((red.minY + red.maxY) / 2.0, (black.minY + black.maxY) / 2.0, 1.5);
    // The square spans the right half of the scaled width: 100 of 200 units.
    EXPECT_NEAR(black.maxX - black.minX, (black.maxX - (red.minX + red.maxX) / 2.0) / 2.0, 2.0);
}

TEST_F(ProfileWindow, ThicknessEdgesAreGreyTheOthersBlack) {
    // The left edge (from point 4 back to point 1) belongs to the shell wall.
    outlines.push_back(Outline({{0, 0}, {100, 0}, {100, 100}, {0, 100, true, true}}, true));
    ASSERT_TRUE(form->DrawProfile());
    const PixelBox grey = findPixels(pic(), isColour(clSilver));
    const PixelBox black = findPixels(pic(), isColour(clBlack));
    ASSERT_FALSE(grey.empty());
    EXPECT_EQ(grey.minX, grey.maxX);  // one vertical line
    // The black top and bottom edges start at the grey line's corners, so the two colours may meet
    // or overlap by a pixel there.
    EXPECT_LT(grey.maxX, black.minX + 2);
    EXPECT_GT(black.maxX, grey.maxX + 50);
}

TEST_F(ProfileWindow, ClosingEdgeIsDrawnOnlyForClosedOutlines) {
    for (bool closed : {false, true}) {
        // The outlines are replaced on each pass. The missing edge would run from (100, 100) to
        // (0, 0) and pass through (50, 50), the centre of the bounds, where no other edge comes
        // near.
        outlines = {Outline({{0, 0}, {100, 0}, {100, 100}}, closed)};
        ASSERT_TRUE(form->DrawProfile());
        const PixelBox black = findPixels(pic(), isColour(clBlack));
        // The closing edge runs diagonally through the middle of the drawn box.
        const int mx = (black.minX + black.maxX) / 2, my = (black.minY + black.maxY) / 2;
        // Looks at a block of 5 by 5 pixels, since rounding can put the diagonal slightly beside
        // the computed centre.
        bool diagonal = false;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) diagonal |= pic().pixel(mx + dx, my + dy) == clBlack;
        EXPECT_EQ(diagonal, closed) << (closed ? "closed" : "open");
    }
}

TEST_F(ProfileWindow, RotateBoxTurnsThePictureWithoutRebuildingTheOutlines) {
    // A wide bar right of the reference point.
    outlines.push_back(Outline({{50, 0}, {250, 0}, {250, 40}, {50, 40}}, true));
    ASSERT_TRUE(form->DrawProfile());
    const PixelBox before = findPixels(pic(), isColour(clBlack));
    const PixelBox markBefore = findPixels(pic(), isColour(clRed));
    // A copy, so that a rebuild or change of the outlines by the click would be noticed.
    const std::vector<tProfileArray> kept = outlines;
    ASSERT_TRUE(form->cbRotate90.userClick());
    // The click only stores the turn in mods. The turn is applied when drawing, and the outline
    // points keep their values.
    EXPECT_EQ(s().profile.mods, modRotate90);
    ASSERT_EQ(outlines.size(), kept.size());
    EXPECT_EQ(outlines[0].points[1].p.x, kept[0].points[1].p.x);
    const PixelBox after = findPixels(pic(), isColour(clBlack));
    const PixelBox markAfter = findPixels(pic(), isColour(clRed));
    // The bar measures 200 by 40, a ratio of 5, so a factor of 3 leaves room for line width and
    // rounding.
    EXPECT_GT(before.maxX - before.minX, 3 * (before.maxY - before.minY));
    EXPECT_GT(after.maxY - after.minY, 3 * (after.maxX - after.minX));  // now tall
    // Counter-clockwise: the bar now lies above the mark, which was at its left.
    EXPECT_LT(markBefore.maxX, before.minX);
    // A counter-clockwise quarter turn takes (50, 0) to (0, 50), so the bar moves above the mark.
    // The mark then has the larger row numbers.
    EXPECT_GT(markAfter.minY, after.maxY);
}

TEST_F(ProfileWindow, BoxesFollowModsWithoutChangingThem) {
    outlines.push_back(Outline({{0, 0}, {100, 0}, {100, 50}}, true));
    s().profile.mods = modHorizMirror | modRotate90;
    ASSERT_TRUE(form->DrawProfile());
    // Drawing sets the boxes from mods. That must not count as a click, or it would alter the very
    // flags being shown.
    EXPECT_EQ(s().profile.mods, modHorizMirror | modRotate90);
    EXPECT_TRUE(form->cbHorizFlip.checked());
    EXPECT_FALSE(form->cbVertFlip.checked());
    EXPECT_TRUE(form->cbRotate90.checked());
    EXPECT_FALSE(form->cbRotate180.checked());
    ASSERT_TRUE(form->cbRotate180.userClick());
    // A click adds its own flag and leaves the other two as they were.
    EXPECT_EQ(s().profile.mods, modHorizMirror | modRotate90 | modRotate180);
}

TEST_F(ProfileWindow, SizeCaptionInPurpleAboveTheMiddleForParametricProfiles) {
    struct Case {
        tProfileType kind;
        bool caption;
    } cases[] = {{p_circle, true}, {p_rectangle, true}, {p_entity, false}};
    for (const Case& c : cases) {
        tProfile t = Item(c.kind);
        t.radius = 96;
        t.width = 96;
        t.height = 48;
        profiles = {t};
        // The same outline serves all three kinds, so only the kind of the profile decides whether
        // a caption appears.
        outlines = {Outline({{-48, -24}, {48, -24}, {48, 24}, {-48, 24}}, true)};
        ASSERT_TRUE(form->DrawProfile());
        const PixelBox purple = findPixels(pic(), isColour(clPurple));
        EXPECT_EQ(!purple.empty(), c.caption) << int(c.kind);
        if (c.caption) {
            EXPECT_LE(purple.maxY, pic().height() / 2);
        }
    }
    EXPECT_EQ(SizeCaption(Item(p_entity)), "");
}

TEST_F(ProfileWindow, SaveButtonBeepsForAnEmptyProfileAndIsOffForSymbols) {
    // The handler is called directly, so it runs whether or not the button is enabled.
    form->btnSaveSymbolClick();
    EXPECT_EQ(log.beeps, std::vector<unsigned>{0});
    EXPECT_TRUE(log.files.empty());
    tProfile sym = Item(p_symbol);
    profiles = {sym};
    outlines = {Outline({{0, 0}, {10, 0}, {10, 10}}, true)};
    ASSERT_TRUE(form->DrawProfile());
    EXPECT_FALSE(form->btnSaveSymbol.enabled());
    // The button's state is refreshed by drawing, so the changed kind takes effect only after the
    // next DrawProfile.
    profiles[0].ProfileType = p_circle;
    form->DrawProfile();
    EXPECT_TRUE(form->btnSaveSymbol.enabled());
}

namespace {

std::vector<point> PolygonPoints(const entity& e) {
    std::vector<point> v;
    // The host's polygon arrays count from 1 to plynpnt, while the returned vector counts from 0.
    for (int i = 1; i <= e.polygon.plynpnt; ++i) v.push_back(e.polygon.plypnt[i]);
    return v;
}

}  // namespace

// The portion is cut after the turn. A 4 by 2 rectangle turned by 90 degrees is 2 wide and 4 high,
// so its top half covers y from 0 to 2. The edge created by the cut is marked invisible: the first
// edge for that rectangle, the closing one for the right half and the hexagon.
TEST(SaveSymbol, ParametricEntitiesFollowPortionMirrorAndTurn) {
    host::Host h;
    // There is no fixture here, so the test installs its own host and takes it away again before h
    // goes out of scope.
    host::setCurrent(&h);
    const double c = std::cos(std::numbers::pi / 8);
    const double r3 = std::sqrt(3.0) / 2;
    struct Case {
        const char* what;
        tProfileType kind;
        tPortion portion;
        int sides;
        double radius, width, height;
        uint8_t mods;
        std::vector<point> pts;
        std::vector<bool> visible;
        const char* suffix;
    } cases[] = {
        {"rect rot90", p_rectangle, complete, 0, 0, 4, 2, modRotate90,
         {{-1, -2, 0}, {1, -2, 0}, {1, 2, 0}, {-1, 2, 0}}, {true, true, true, true}, "x"},
        {"rect rot90 top", p_rectangle, tophalf, 0, 0, 4, 2, modRotate90,
         {{-1, 0, 0}, {1, 0, 0}, {1, 2, 0}, {-1, 2, 0}}, {false, true, true, true}, "_top"},
        {"rect right", p_rectangle, righthalf, 0, 0, 4, 2, 0,
         {{0, -1, 0}, {2, -1, 0}, {2, 1, 0}, {0, 1, 0}}, {true, true, true, false}, "_rht"},
        {"hexagon top", p_polygon, tophalf, 6, 1, 0, 0, 0,
         {{1, 0, 0}, {0.5, r3, 0}, {-0.5, r3, 0}, {-1, 0, 0}}, {true, true, true, false}, "_"},
        {"octagon top", p_polygon, tophalf, 8, 1, 0, 0, 0,
         {{c, 0, 0}}, {}, "_"},
        {"square mirrored", p_polygon, complete, 4, 1, 0, 0, modHorizMirror,
         {{std::sqrt(0.5), -std::sqrt(0.5), 0}, {-std::sqrt(0.5), -std::sqrt(0.5), 0}}, {}, "_"},
    };
    for (const Case& k : cases) {
        tProfile t = Item(k.kind);
        t.numsides = k.sides;
        t.plyradius = k.radius;
        // Polygon and rectangle read different portion fields. Filling both lets one column of the
        // table serve either kind.
        t.pportion = t.rportion = k.portion;
        t.width = k.width;
        t.height = k.height;
        entity e{};
        std::string name;
        ASSERT_TRUE(ParametricSymbolEntity(t, k.mods, e, name)) << k.what;
        EXPECT_EQ(e.enttype, entPly) << k.what;
        EXPECT_NE(name.find(k.suffix), std::string::npos) << k.what << " " << name;
        const std::vector<point> got = PolygonPoints(e);
        if (k.visible.empty()) {  // only the leading points are checked
            for (size_t i = 0; i < k.pts.size(); ++i) {
                EXPECT_NEAR(got[i].x, k.pts[i].x, 1e-9) << k.what;
                EXPECT_NEAR(got[i].y, k.pts[i].y, 1e-9) << k.what;
            }
            // Rows without visibility flags list only their first points, so the size and edge
            // checks below do not apply to them.
            continue;
        }
        // Stops on a different count, because the loop indexes both lists.
        ASSERT_EQ(got.size(), k.pts.size()) << k.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, k.pts[i].x, 1e-9) << k.what << " " << i;
            EXPECT_NEAR(got[i].y, k.pts[i].y, 1e-9) << k.what << " " << i;
            // The flags count from 1 like the points, hence the offset.
            EXPECT_EQ(e.polygon.plyisln[i + 1], k.visible[i]) << k.what << " " << i;
        }
    }
    host::setCurrent(nullptr);
}

TEST(SaveSymbol, OctagonTopHalfGetsBothAxisCrossings) {
    host::Host h;
    host::setCurrent(&h);
    tProfile t = Item(p_polygon);
    t.numsides = 8;
    t.plyradius = 1;
    t.pportion = tophalf;
    entity e{};
    std::string name;
    ASSERT_TRUE(ParametricSymbolEntity(t, 0, e, name));
    const std::vector<point> got = PolygonPoints(e);
    // Four corners lie above the axis, at 22.5, 67.5, 112.5 and 157.5 degrees. The cut adds a
    // point on the axis at each end, which makes six.
    ASSERT_EQ(got.size(), 6u);
    // The octagon's left and right sides are vertical at this distance from the centre, about
    // 0.924, so that is where they cross y = 0.
    const double c = std::cos(std::numbers::pi / 8);
    EXPECT_NEAR(got.front().x, c, 1e-9);
    EXPECT_NEAR(got.back().x, -c, 1e-9);
    for (const point& p : got) EXPECT_GE(p.y, 0);
    EXPECT_FALSE(e.polygon.plyisln[6]);  // the closing edge on y = 0
    host::setCurrent(nullptr);
}

// Quote marks become dots, slashes and angle brackets become dashes, colon and bar become
// underscores, and star and question mark become spaces. Each character is replaced by exactly
// one, so the length stays the same.
TEST(SaveSymbol, CleanSymbolNameReplacesFileNameCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"Circle1'-6\"", "Circle1.-6."}, {"a/b\\c>d<e", "a-b-c-d-e"}, {"x:y|z", "x_y_z"}, {"p*q?", "p q "},
        {"Rect_4x2_top", "Rect_4x2_top"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(CleanSymbolName(in), out);
}

TEST_F(ProfileWindow, ProposedNameIsCleanedBeforeTheChooserOpens) {
    recordSet<int32_t>(host.savedSettings(), pgsavevar::unitStyle, 0);  // feet and inches
    tProfile t = Item(p_circle);
    t.radius = 18 * 32;  // 1'-6"
    profiles = {t};
    // An empty answer makes the file chooser behave as cancelled.
    answerFile(std::nullopt);
    const size_t before = host.added.size();
    form->btnSaveSymbolClick();
    ASSERT_EQ(log.files.size(), 1u);
    EXPECT_EQ(log.files[0].title, "Select Symbol File");
    EXPECT_EQ(log.files[0].filter, "DataCAD Symbol Files|*.dsf");
    EXPECT_FALSE(log.files[0].mustExist);
    // rfind with position 0 matches only at the start, so this checks the prefix. The size after
    // it is left open.
    EXPECT_EQ(log.files[0].fileName.rfind("Circle", 0), 0u);
    EXPECT_EQ(log.files[0].fileName.find_first_of("'\"/"), std::string::npos) << log.files[0].fileName;
    // Cancelled: nothing added, folder unchanged, both windows brought back on top.
    EXPECT_EQ(host.added.size(), before);
    EXPECT_STREQ(s().symbolFolder, "");
    ASSERT_GE(log.orders.size(), 2u);
    // The host window is raised first and the profile window second, so the profile window ends up
    // in front.
    EXPECT_EQ(log.orders[0].first, platform::hostWindowHandle);
    EXPECT_EQ(log.orders[1].first, form->handle());
}

namespace {

// Distance from p to the nearest edge of the outline.
double ToOutline(const point& p, const tProfileArray& o) {
    // Larger than any real distance, and also the result for an outline without edges.
    double best = 1e300;
    const size_t n = o.points.size();
    // Visits n edges when closed and n - 1 when open: four points give edges 0 to 3 or 0 to 2.
    // Adding 1 on the left avoids n - 1, which would wrap round for an empty outline.
    for (size_t i = 0; i + 1 < n + (o.closed ? 1 : 0); ++i) {
        const point& a = o.points[i].p;
        const point& b = o.points[(i + 1) % n].p;
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        // The position along the edge of the point closest to p, from 0 at a to 1 at b. Two equal
        // points have no direction, so the edge is treated as the point a.
        double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
        // Beyond the ends the nearest place is the end point itself, not the extended line.
        t = std::clamp(t, 0.0, 1.0);
        best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
    }
    return best;
}

// Every point of each outline lies on the other's outlines.
void ExpectSameOutlines(const std::vector<tProfileArray>& a, const std::vector<tProfileArray>& b, double tol,
                        const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    // Both directions are needed. One alone would miss an outline that lies on the other but
    // leaves part of it out.
    for (const auto& [from, to] : {std::pair{&a, &b}, std::pair{&b, &a}})
        for (const tProfileArray& o : *from)
            for (const tProfileArrayItem& it : o.points) {
                double best = 1e300;
                // Compares with the nearest of all outlines, so neither their order nor their
                // starting points have to match.
                for (const tProfileArray& q : *to) best = std::min(best, ToOutline(it.p, q));
                EXPECT_LT(best, tol) << what << " at " << it.p.x << "," << it.p.y;
            }
}

}  // namespace

TEST_F(ProfileWindow, SavedParametricSymbolReadsBackAsTheSameOutlines) {
    struct Case {
        tProfileType kind;
        tPortion portion;
    } cases[] = {{p_circle, complete}, {p_circle, tophalf}, {p_circle, lefthalf}, {p_polygon, complete},
                 {p_polygon, bottomhalf}, {p_polygon, righthalf}, {p_rectangle, complete}, {p_rectangle, tophalf},
                 {p_rectangle, lefthalf}};
    std::filesystem::create_directories(home + "/symbols");
    int n = 0;
    for (const Case& c : cases) {
        tProfile t = Item(c.kind);
        t.radius = t.plyradius = 64;
        t.numsides = 6;
        t.width = 96;
        t.height = 40;
        t.cportion = t.pportion = t.rportion = c.portion;
        profiles = {t};
        // Not zero, so the reset after saving can be seen. The outlines built here must still
        // equal those read back with the reference at zero.
        s().profile.refPoint = point{5, 7, 0};
        s().shellThickness = 4;
        BuildProfileOutlines(false);
        // Copied, because reading the symbol back rebuilds the shared outlines.
        const std::vector<tProfileArray> made = outlines;
        // The path is kept without its extension. The chooser's answer gets ".dsf", while the
        // symbol profile below is named without it.
        const std::string path = home + "/symbols/shape" + std::to_string(++n);
        const std::string what = "kind " + std::to_string(c.kind) + " portion " + std::to_string(c.portion);
        answerFile(path + ".dsf");
        const size_t added = host.added.size();
        form->btnSaveSymbolClick();
        // Saving a parametric shape adds exactly one entity to the drawing.
        EXPECT_EQ(host.added.size(), added + 1) << what;
        EXPECT_EQ(host.menu().error, "Symbol Saved") << what;
        EXPECT_EQ(s().profile.refPoint.x, 0) << what;
        EXPECT_EQ(std::string(s().symbolFolder), home + "/symbols/") << what;
        // Read back as a symbol profile: the same outlines and the same shell.
        tProfile sym = Item(p_symbol);
        std::snprintf(sym.name, sizeof sym.name, "%s", path.c_str());
        profiles = {sym};
        // Cleared first, so the thickness of 4 checked below can only come from the saved symbol.
        s().shellThickness = 0;
        BuildProfileOutlines(false);
        EXPECT_EQ(s().shellThickness, 4) << what;
        // The tolerance is 5 percent of the radius, here 3.2 units.
        ExpectSameOutlines(made, outlines, 0.05 * t.radius, what);
    }
    // The folder is also stored as a saved variable, with its trailing slash, not only in the
    // current settings.
    EXPECT_EQ(loadStrVar("vqQelSymPath", "", false), home + "/symbols/");
}

TEST_F(ProfileWindow, SavedEntityProfileKeepsItsReferencePoint) {
    auto line = [](point a, point b) {
        entity e{};
        ent_init(e, entLin);
        e.line.linpt1 = a;
        e.line.linpt2 = b;
        ent_add(e);
        return e.addr;
    };
    // The reference is a corner of the triangle, well away from the drawing's origin, so losing it
    // would shift the result by (100, 50).
    const point ref{100, 50, 0};
    const std::vector<std::pair<point, point>> sides = {
        {{100, 50, 0}, {200, 50, 0}}, {{200, 50, 0}, {200, 90, 0}}, {{200, 90, 0}, {100, 50, 0}}};
    for (const auto& [a, b] : sides) {
        tProfile t = Item(p_entity);
        t.adr = line(a, b);
        // Each side is a separate line entity with its own profile item. The three together form
        // the section.
        profiles.push_back(t);
    }
    s().profile.refPoint = ref;
    BuildProfileOutlines(false);
    const std::vector<tProfileArray> made = outlines;
    ASSERT_FALSE(made.empty());
    std::filesystem::create_directories(home + "/symbols");
    const std::string path = home + "/symbols/tri";
    answerFile(path);  // chosen without the extension
    const size_t added = host.added.size();
    form->btnSaveSymbolClick();
    EXPECT_EQ(host.added.size(), added);  // entity profiles add nothing to the drawing
    EXPECT_EQ(host.menu().error, "Symbol Saved");
    ASSERT_EQ(log.files.size(), 1u);
    // An entity profile has no size to build a name from, so the chooser opens with an empty one.
    EXPECT_EQ(log.files[0].fileName, "");
    // The extension is added when the chosen name lacks it.
    EXPECT_TRUE(std::filesystem::exists(path + ".dsf"));
    tProfile sym = Item(p_symbol);
    std::snprintf(sym.name, sizeof sym.name, "%s", path.c_str());
    profiles = {sym};
    // The first outlines were built with the reference at (100, 50) and these with it at zero.
    // They agree only if the symbol was saved with the reference as its own origin.
    s().profile.refPoint = point{0, 0, 0};
    BuildProfileOutlines(false);
    // Straight lines should come back almost exactly, so the tolerance is far smaller than for the
    // parametric shapes.
    ExpectSameOutlines(made, outlines, 1e-6, "triangle");
}

TEST_F(ProfileWindow, FailedWriteIsReportedAndTheFolderStillRemembered) {
    tProfile t = Item(p_rectangle);
    t.width = t.height = 10;
    profiles = {t};
    answerFile(home + "/missing/sub/rect.dsf");  // a folder that does not exist
    form->btnSaveSymbolClick();
    // Only the start and end of the message are fixed. The error detail between them may vary.
    EXPECT_EQ(host.menu().error.rfind("Error ", 0), 0u) << host.menu().error;
    EXPECT_NE(host.menu().error.find(" saving Symbol"), std::string::npos);
    // The folder is taken from the chosen path up to its last slash, and is kept although nothing
    // was written.
    EXPECT_EQ(std::string(s().symbolFolder), home + "/missing/sub/");
}
