// Whole sessions: a profile, a path, and the polygons the run adds, checked as solids.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "host/dcal.h"
#include "shell_session.h"

namespace {

using Key = std::tuple<long, long, long>;
// Rounds to thousandths of a unit, so that corners calculated separately for neighbouring faces
// compare as equal. For example, 31.9996 and 32 both become 32000.
Key keyOf(const point& p) {
    return {std::lround(p.x * 1000), std::lround(p.y * 1000), std::lround(p.z * 1000)};
}

// Collects the polygons a run has added and passes over other entity types. The vertex array is
// read from 1 to plynpnt, because its first used entry is 1 and not 0.
std::vector<std::vector<point>> faces(const MacroDriver& d) {
    std::vector<std::vector<point>> out;
    for (const entity& e : d.added()) {
        if (e.enttype != entPly) continue;
        std::vector<point> f;
        for (int k = 1; k <= e.polygon.plynpnt; ++k) f.push_back(e.polygon.plypnt[k]);
        out.push_back(f);
    }
    return out;
}

// Every edge of a closed surface is shared by exactly two faces, used once each way.
bool closedSurface(const std::vector<std::vector<point>>& fs) {
    // Counts each edge by direction. Two faces that meet properly run along their common edge in
    // opposite directions, so a repeated direction means a flipped or duplicate face.
    std::map<std::pair<Key, Key>, int> directed;
    for (const auto& f : fs)
        for (size_t i = 0; i < f.size(); ++i) {
            // The remainder joins the last vertex back to the first, which closes the outline.
            Key a = keyOf(f[i]), b = keyOf(f[(i + 1) % f.size()]);
            // Sides that shrink to nothing after rounding are left out, because they have no
            // neighbour to match.
            if (a != b) directed[{a, b}]++;
        }
    for (const auto& [edge, n] : directed) {
        auto back = directed.find({edge.second, edge.first});
        if (n != 1 || back == directed.end() || back->second != 1) return false;
    }
    // With no edges at all the result is false, so an empty run cannot pass as a closed solid.
    return !directed.empty();
}

// Splits each face into a fan of triangles from its first vertex and adds the signed tetrahedra
// they form with the origin. The total is the enclosed volume only for a closed surface. Its sign
// follows the direction of the faces, which is why callers usually take fabs.
double volume(const std::vector<std::vector<point>>& fs) {
    double v = 0;
    for (const auto& f : fs)
        for (size_t i = 1; i + 1 < f.size(); ++i) {
            const point &a = f[0], &b = f[i], &c = f[i + 1];
            // This is the triple product a · (b × c), six times the tetrahedron's volume; the
            // division by 6 is done once at the end.
            v += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
        }
    return v / 6;
}

// With no faces, lo stays at 1e300 and hi at -1e300, so callers first make sure that there are
// some.
void zRange(const std::vector<std::vector<point>>& fs, double& lo, double& hi) {
    lo = 1e300;
    hi = -1e300;
    for (const auto& f : fs)
        for (const point& p : f) {
            lo = std::min(lo, p.z);
            hi = std::max(hi, p.z);
        }
}

}  // namespace

TEST(ExtrusionRun, SquareAlongALineMakesAClosedSolid) {
    MacroDriver d;
    startAtPathMenu(d);  // square of side 32
    // S1 is a toggle, so it is pressed only when caps are off. Without end caps the swept tube
    // would be open and closedSurface would fail.
    if (!d.state().capEnds) d.key("S1");
    d.addLine(point{0, 0, 0}, point{320, 0, 0});
    d.key("F1");
    // The pick lies 2 units off the middle of the line, so it relies on the pick distance and not
    // on an exact hit.
    d.point(160, 2);
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_TRUE(d.state().pathEntities->empty());
    auto fs = faces(d);
    ASSERT_FALSE(fs.empty());
    EXPECT_TRUE(closedSurface(fs));
    // The section 32 by 32 over a length of 320 gives 327680. The tolerance is a millionth of
    // that, about 0.33.
    EXPECT_NEAR(std::fabs(volume(fs)), 32.0 * 32.0 * 320.0, 1e-6 * 32 * 32 * 320);
    std::set<int32_t> groups;
    for (const entity& e : d.added()) groups.insert(d.host().drawing().groupOf(e.addr));
    // Everything the run adds must share one group number, so the solid can be handled as a unit.
    EXPECT_EQ(groups.size(), 1u);
}

TEST(ExtrusionRun, TwoJoinedLinesAreOnePath) {
    MacroDriver d;
    startAtPathMenu(d);
    if (!d.state().capEnds) d.key("S1");
    // Closing the group before and after the two lines puts them in a group of their own. With F2,
    // one pick near the first line then brings in both.
    stopgroup();
    d.addLine(point{0, 0, 0}, point{160, 0, 0});
    d.addLine(point{160, 0, 0}, point{160, 160, 0});
    stopgroup();
    d.key("F2");
    d.point(80, 1);
    auto fs = faces(d);
    ASSERT_FALSE(fs.empty());
    EXPECT_TRUE(closedSurface(fs));
    std::set<int32_t> groups;
    for (const entity& e : d.added()) groups.insert(d.host().drawing().groupOf(e.addr));
    EXPECT_EQ(groups.size(), 1u);
}

TEST(ExtrusionRun, TracedPathAtItsOwnZ) {
    MacroDriver d;
    startAtPathMenu(d);
    if (!d.state().capEnds) d.key("S1");
    d.key("F4");
    d.key("F5");
    d.type("10");
    // Read back from the state, so the test does not depend on how the typed 10 is converted to
    // drawing units.
    double z = d.state().traceZ;
    d.point(0, 0);
    d.point(320, 0);
    // Ends the trace, which also runs the sweep and goes back to the path menu.
    d.key("S0");
    EXPECT_EQ(d.state().state, stPathMenu);
    auto fs = faces(d);
    ASSERT_FALSE(fs.empty());
    EXPECT_TRUE(closedSurface(fs));
    double lo, hi;
    zRange(fs, lo, hi);
    EXPECT_NEAR((lo + hi) / 2, z, 1e-6);  // the square is centred on its reference point
    EXPECT_NEAR(std::fabs(volume(fs)), 32.0 * 32.0 * 320.0, 1e-6 * 32 * 32 * 320);
}

TEST(ExtrusionRun, TracedClosedSquareIsARing) {
    MacroDriver d;
    startAtPathMenu(d);
    d.key("F4");
    // The last point repeats the first, and this is what closes the path. Mitred corners gain
    // outside what they lose inside, so the volume is the centre line times the section: 1600 *
    // 1024 = 1638400. S1 is not pressed, since caps do not matter to a ring.
    for (auto [x, y] : {std::pair{0, 0}, {400, 0}, {400, 400}, {0, 400}, {0, 0}}) d.point(x, y);
    d.key("S0");
    auto fs = faces(d);
    ASSERT_FALSE(fs.empty());
    EXPECT_TRUE(closedSurface(fs));  // a closed ring needs no caps
    // Mitred square ring: centre-line length 1600 times the section.
    EXPECT_NEAR(std::fabs(volume(fs)), 32.0 * 32.0 * 1600.0, 1e-3);
}

TEST(ExtrusionRun, SectionWiderThanACornerIsSweptAndWarnedOnTheErrorLine) {
    MacroDriver d;
    startAtPathMenu(d);
    d.key("F4");
    // A U-turn 10 across with the 32-wide section: its inner sides overlap.
    for (auto [x, y] : {std::pair{0, 0}, {400, 0}, {400, 10}, {0, 10}}) d.point(x, y);
    // The section reaches 16 to each side of the path, but the two long legs are only 10 apart.
    // This gives a warning and not a refusal: the polygons are added and the message names the
    // corner at 400,0.
    d.key("S0");
    auto fs = faces(d);
    EXPECT_FALSE(fs.empty());  // made all the same
    EXPECT_EQ(d.error(), "the profile is wider than the corner at 400,0 allows; the sweep overlaps itself there");
}

TEST(ExtrusionRun, EnlargementWarningCancelCreatesNothing) {
    MacroDriver d;
    startAtPathMenu(d);
    d.state().enlStart = 2;
    // Together with a start factor of 2, these flags bring up the warning that enlargement will be
    // ignored. Both are written straight into the state to skip the menus.
    d.state().zFlags = zVerticals | zAtHeight;
    d.addLine(point{0, 0, 0}, point{320, 0, 0});
    d.key("F1");
    d.answerMessage(platform::ModalResult::Cancel, "Enlargement setting will be ignored:");
    d.point(160, 1);
    ASSERT_EQ(d.messages.size(), 1u);
    EXPECT_EQ(d.messages[0].type, platform::MsgType::Warning);
    EXPECT_EQ(d.messages[0].buttons, static_cast<unsigned>(platform::mbOK | platform::mbCancel));
    // Cancel must act before anything is added. The picked line stays in the path list, so the
    // user can change the settings without picking it again.
    EXPECT_TRUE(d.added().empty());
    EXPECT_EQ(d.state().pathEntities->size(), 1u);  // stays picked
    EXPECT_EQ(d.state().state, stPathMenu);
}

// A profile whose points lie closer than the point tolerance would be swept as another
// shape: the run refuses it on the error line and adds nothing; one just large enough runs.
TEST(ExtrusionRun, ProfileSmallerThanThePointToleranceIsRefused) {
    // The first two radii lie below the limit and the third above it. The 1e-4 tested further down
    // only separates these cases and is not itself tried.
    for (double radius : {3e-5, 1e-7, 1e-3}) {
        SCOPED_TRACE(radius);
        MacroDriver d;
        startAtPathMenu(d);
        // Replaces the square from the usual start with a single tiny circle, put directly into
        // the profile list, so only the size of the profile decides the outcome.
        tProfile circle{};
        circle.ProfileType = p_circle;
        circle.radius = radius;
        circle.cportion = complete;
        *d.state().profile.profiles = {circle};
        d.addLine(point{0, 0, 0}, point{320, 0, 0});
        d.key("F1");
        d.point(160, 0);
        EXPECT_EQ(d.state().state, stPathMenu);
        if (radius < 1e-4) {
            EXPECT_TRUE(d.added().empty());
            EXPECT_NE(d.error().find("Profile too small"), std::string::npos) << d.error();
            // A refusal is heard as well as shown: the run beeps, adds nothing and goes back to
            // the path menu.
            EXPECT_FALSE(d.beeps.empty());
        } else {
            EXPECT_FALSE(d.added().empty());
        }
    }
}

TEST(ExtrusionRun, NoWarningWithoutEnlargement) {
    MacroDriver d;
    startAtPathMenu(d);
    // The flags are set but both factors are left alone, so there is nothing to ignore. The run
    // goes straight through and empties the path list.
    d.state().zFlags = zVerticals | zAtBase;
    d.addLine(point{0, 0, 0}, point{320, 0, 0});
    d.key("F1");
    d.point(160, 1);
    EXPECT_TRUE(d.messages.empty());
    EXPECT_TRUE(d.state().pathEntities->empty());
}

TEST(ExtrusionRun, RectangleByParametersAlongALine) {
    MacroDriver d;
    d.addLine(point{0, 0, 0}, point{320, 0, 0});
    ASSERT_NE(d.start(), 0);
    EXPECT_TRUE(d.state().profileFormExists);  // the preview window is made at start-up
    platform::ScriptedAnswer dlg;
    dlg.kind = platform::ScriptedAnswer::Dialog;
    dlg.dialogName = "TFmPolyParam";
    // The steps are carried out in the order listed: choose the shape, fill in its sizes, then
    // confirm.
    dlg.actions = {{platform::FormAction::Click, "rbRectangle", ""},
                   {platform::FormAction::Set, "dceWidth", "2"},
                   {platform::FormAction::Set, "dceHeight", "1"},
                   {platform::FormAction::Click, "btnOK", ""}};
    d.op().push(dlg);
    // The dialog opens and closes within this one key call, so its script has to be waiting
    // already.
    d.key("F9");
    ASSERT_TRUE(d.op().failures().empty()) << d.op().failures()[0];
    ASSERT_EQ(d.state().state, stPathMenu);
    const tProfile& item = d.state().profile.profiles->at(0);
    ASSERT_EQ(item.ProfileType, p_rectangle);
    EXPECT_DOUBLE_EQ(item.width, 64);  // inches in drawing units of 1/32 inch
    EXPECT_DOUBLE_EQ(item.height, 32);
    // F7 and S1 are toggles, so each is pressed only if needed. The confirm dialog must be off,
    // because no answer for it is queued, and the caps must be on for a closed solid.
    if (d.state().showConfirm) d.key("F7");
    if (!d.state().capEnds) d.key("S1");
    d.key("F1");
    d.point(100, 1);
    auto fs = faces(d);
    ASSERT_FALSE(fs.empty());
    EXPECT_TRUE(closedSurface(fs));
    // The sizes 2 and 1 became 64 and 32 units, so over 320 the volume is 655360.
    EXPECT_NEAR(std::fabs(volume(fs)), 64.0 * 32.0 * 320.0, 1e-3);
}

namespace {
// Scripts a dialog in which a single button is pressed and no field is changed.
platform::ScriptedAnswer clickIn(const char* dialog, const char* button) {
    platform::ScriptedAnswer a;
    a.kind = platform::ScriptedAnswer::Dialog;
    a.dialogName = dialog;
    a.actions = {{platform::FormAction::Click, button, ""}};
    return a;
}

// A line path picked with the confirm dialog on or off; the faces the run made.
std::vector<std::vector<point>> sweepLine(bool confirm, const char* button, MacroDriver& d) {
    startAtPathMenu(d);
    // Relies on the confirm dialog being off after the usual start, so one press of the toggle
    // switches it on.
    if (confirm) d.key("F7");
    d.addLine(point{0, 0, 0}, point{320, 0, 0});
    d.key("F1");
    // Queued after F1 and before the point, because picking the line is what starts the run and
    // opens the dialog.
    if (confirm) d.op().push(clickIn("TfmConfirmParam", button));
    d.point(160, 1);
    EXPECT_TRUE(d.op().failures().empty()) << d.op().failures().front();
    return faces(d);
}
}  // namespace

TEST(ExtrusionRun, ConfirmOkSweepsAsWithoutTheDialog) {
    std::vector<std::vector<point>> a, b;
    {
        // The inner block ends the first session before the second begins; only its faces are kept
        // for comparison.
        MacroDriver plain;
        a = sweepLine(false, "", plain);
    }
    MacroDriver confirmed;
    b = sweepLine(true, "btnOK", confirmed);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(confirmed.dialogs, std::vector<std::string>{"TfmConfirmParam"});
    ASSERT_EQ(a.size(), b.size());
    // The signed volumes are compared without fabs, so the faces must also be turned the same way
    // in both runs.
    EXPECT_NEAR(volume(a), volume(b), 1e-6);
    EXPECT_TRUE(confirmed.state().pathEntities->empty());
}

TEST(ExtrusionRun, ConfirmCancelCreatesNothing) {
    MacroDriver d;
    auto fs = sweepLine(true, "Button1", d);  // the dialog's Cancel button
    EXPECT_TRUE(fs.empty());
    // Cancelling the dialog leaves the line picked, like cancelling the enlargement warning, and
    // the macro stays in the path menu.
    EXPECT_EQ(d.state().pathEntities->size(), 1u);
    EXPECT_EQ(d.state().state, stPathMenu);
}

TEST(ExtrusionRun, AdvancedAndAboutOpenTheirDialogs) {
    MacroDriver d;
    startAtPathMenu(d);
    // Each script names the dialog it is meant for and is queued just before its key. The recorded
    // names then confirm that S8 and S9 opened the right ones, in that order.
    d.op().push(clickIn("TfmAdvanced", "btnCancel"));
    d.key("S8");
    d.op().push(clickIn("TfmAbout", "Button1"));
    d.key("S9");
    EXPECT_EQ(d.dialogs, (std::vector<std::string>{"TfmAdvanced", "TfmAbout"}));
    EXPECT_TRUE(d.op().failures().empty());
    EXPECT_EQ(d.state().state, stPathMenu);
}
