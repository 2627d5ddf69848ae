// Trace menu: labels, Z choices, closing, backup, offsets by point and by keyed distance.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

#include "host/dcal.h"
#include "host/settings_records.h"
#include "shell_session.h"

namespace {

// A failed assertion inside startAtPathMenu leaves only that helper, so F4 is still sent and the
// state check here fails as well.
void startTrace(MacroDriver& d) {
    startAtPathMenu(d);
    d.key("F4");
    ASSERT_EQ(d.state().state, stTraceMenu);
}

// The macro's own list, not a copy: it grows with each accepted point and shrinks on Backup, so
// read it after the input under test.
std::vector<TracePntsTyp>& picks(MacroDriver& d) { return *d.state().tracePicks; }

}  // namespace

TEST(TraceMenus, LabelsFollowThePicks) {
    MacroDriver d;
    startTrace(d);
    EXPECT_EQ(d.title(), "Trace Path");
    EXPECT_EQ(d.prompt(), "Select first point of trace path");
    EXPECT_EQ(d.label("S0").text, "Exit");
    EXPECT_EQ(d.label("S0").hint, "Return to Qelvane Path menu");
    EXPECT_EQ(d.label("F8").text, "");
    EXPECT_EQ(d.label("S7").text, "");
    EXPECT_TRUE(d.label("F1").on);  // Z base by default
    EXPECT_EQ(d.label("F5").text, "Specify Z");
    d.point(0, 0);
    EXPECT_EQ(d.prompt(), "Select next point of trace path");
    d.point(100, 0);
    EXPECT_EQ(d.label("S0").text, "Complete");
    EXPECT_EQ(d.label("S0").hint, "Process extrusion for points entered");
    EXPECT_EQ(d.label("S7").text, "Backup");
    EXPECT_EQ(d.label("S8").text, "Cancel");
    EXPECT_EQ(d.label("F8").text, "Offset");
    EXPECT_EQ(d.label("F8").hint, "Do extrusion at an offset from path that you trace");
    EXPECT_EQ(d.label("F0").hint, "Specify if extrusion path is closed or open");
}

TEST(TraceMenus, ZModeKeys) {
    MacroDriver d;
    startTrace(d);
    struct Case {
        const char* key;
        uint8_t mode;
    };
    // F1 comes last because mode 0 is already the default; only after another mode does the key
    // have something to change.
    for (const Case& c : {Case{"F2", 2}, Case{"F3", 3}, Case{"F4", 1}, Case{"F1", 0}}) {
        d.key(c.key);
        EXPECT_EQ(d.state().traceZMode, c.mode) << c.key;
        EXPECT_TRUE(d.label(c.key).on) << c.key;
    }
    d.key("F5");
    ASSERT_EQ(d.state().state, stTraceZ);
    EXPECT_EQ(d.prompt(), "Enter z value for extrusion: ");
    d.type("10");
    EXPECT_EQ(d.state().state, stTraceMenu);
    EXPECT_EQ(d.state().traceZMode, 4);
    // No fixed number is expected for the typed 10; the label and the saved attribute are both
    // compared with the value the macro stored.
    double z = d.state().traceZ;
    EXPECT_GT(z, 0);
    EXPECT_EQ(d.label("F5").text, "Z=" + disText(z));
    EXPECT_TRUE(d.label("F5").on);
    attrib atr{};
    ASSERT_TRUE(savedVar("vqQelTraceZ", atr));
    EXPECT_DOUBLE_EQ(atr.rl, z);
}

TEST(TraceMenus, SetZUserHeights) {
    MacroDriver d;
    startTrace(d);
    d.key("S4");
    ASSERT_EQ(d.state().state, stZUser1);
    EXPECT_EQ(d.prompt(), "Enter new Z-User 1 value: ");
    d.type("12");
    EXPECT_EQ(d.state().state, stTraceMenu);
    double z1 = recordGet<double>(PGSv(), pgsv::zUser1);
    EXPECT_GT(z1, 0);
    d.key("S5");
    d.key("S0");  // cancelled: the height keeps its value
    EXPECT_EQ(d.state().state, stTraceMenu);
    EXPECT_EQ(recordGet<double>(PGSv(), pgsv::zUser1), z1);
}

TEST(TraceMenus, ClosedTogglesOnTwoPicks) {
    MacroDriver d;
    startTrace(d);
    d.point(0, 0);
    d.point(100, 0);
    d.key("F0");
    EXPECT_EQ(d.state().traceClosed, 2);
    EXPECT_TRUE(d.label("F0").on);
    d.key("F0");
    EXPECT_EQ(d.state().traceClosed, 0);
}

TEST(TraceMenus, BackupAndOffsetNeedTwoPicks) {
    MacroDriver d;
    startTrace(d);
    d.point(0, 0);
    // With a single pick each of these keys must give exactly one beep and leave the menu as it
    // is. S8 matters most, since with two picks it leaves for the path menu.
    for (const char* k : {"F8", "S7", "S8"}) {
        d.beeps.clear();
        d.key(k);
        EXPECT_EQ(d.beeps, std::vector<unsigned>{0}) << k;
        EXPECT_EQ(d.state().state, stTraceMenu) << k;
    }
    d.point(100, 0);
    d.key("S7");
    EXPECT_EQ(picks(d).size(), 1u);
    EXPECT_EQ(d.label("S0").text, "Exit");
    // Backup left one pick, and Cancel is refused at one, so a second is needed again before S8.
    d.point(100, 0);
    d.key("S8");
    EXPECT_EQ(d.state().state, stPathMenu);
    EXPECT_TRUE(picks(d).empty());
}

TEST(TraceMenus, UnusedKeysBeepOthersGoToHost) {
    MacroDriver d;
    startTrace(d);
    for (const char* k : {"F6", "F7", "F9", "S1", "S2", "S3", "S6", "S9"}) {
        d.beeps.clear();
        d.key(k);
        EXPECT_EQ(d.beeps, std::vector<unsigned>{0}) << k;
    }
    d.point(0, 0);
    d.point(50, 0);
    // Menu keys have the codes 315 to 324 (F1 to F0) and 340 to 349 (S1 to S0). 330 lies between
    // the two ranges, so the macro hands it to the host instead of beeping.
    d.key(330);
    EXPECT_EQ(d.state().state, stHostKey);
    d.host().recordDisplay = true;
    size_t before = d.host().displayLog.size();
    d.resumeHostKey();
    EXPECT_EQ(d.state().state, stTraceMenu);
    EXPECT_GT(d.host().displayLog.size(), before);  // the traced line is drawn again
}

// The offset path passes through the picked point, and the words name that side of the
// direction of travel as the screen shows it (y up: +y is left of travel along +x).
TEST(TraceMenus, PointOffsetSides) {
    struct Case {
        double y;
        const char* side;
    };
    for (const Case& c : {Case{10, " to left"}, Case{-10, " to right"}}) {
        MacroDriver d;
        startTrace(d);
        d.point(0, 0);
        d.point(100, 0);
        d.key("F8");
        ASSERT_EQ(d.state().state, stOffsetMenu);
        EXPECT_EQ(d.title(), "Offset");
        EXPECT_EQ(d.label("F3").hint, "Enter offset distance on keyboard (-ve = to left)");
        d.point(50, c.y);
        EXPECT_EQ(d.state().state, stTraceMenu);
        // Only the size is checked here; the side is proved by the path points below, which must
        // lie at the picked y.
        EXPECT_NEAR(std::fabs(d.state().traceOffset), 10, 1e-9);
        EXPECT_EQ(d.error(), "Offsetting " + disText(10) + c.side);
        EXPECT_EQ(picks(d)[0].ofs, d.state().traceOffset);
        EXPECT_EQ(picks(d)[1].ofs, d.state().traceOffset);
        EXPECT_EQ(d.label("F8").text, "Off " + disText(10));
        EXPECT_TRUE(d.label("F8").on);
        ASSERT_GE(d.state().tracePnts->size(), 2u);
        for (const point& p : *d.state().tracePnts) EXPECT_NEAR(p.y, c.y, 1e-9);
    }
}

TEST(TraceMenus, PointOnTheLineCancelsTheOffset) {
    MacroDriver d;
    startTrace(d);
    d.point(0, 0);
    d.point(100, 0);
    d.key("F8");
    // (200, 0) is 100 past the end of the segment but on its extension. The offset is measured
    // from the endless line, so it comes out as 0.
    d.point(200, 0);
    EXPECT_EQ(d.error(), "Offset cancelled (set to zero)");
    EXPECT_EQ(d.state().traceOffset, 0);
}

TEST(TraceMenus, KeyedOffsetChangesOnlyTheLastSegment) {
    MacroDriver d;
    startTrace(d);
    d.point(0, 0);
    d.point(100, 0);
    d.point(100, 100);
    d.key("F8");
    d.key("F3");
    ASSERT_EQ(d.state().state, stOffsetDis);
    EXPECT_EQ(d.title(), "Offset Dis");
    EXPECT_EQ(d.label("F1").text, "Clear");  // the offset menu stays
    d.type("-4");
    EXPECT_EQ(d.state().state, stTraceMenu);
    double off = d.state().traceOffset;
    EXPECT_GT(off, 0);  // -ve = to left: the last segment runs north, so it moves west
    EXPECT_EQ(d.error(), "Offsetting " + disText(off) + " to left");
    ASSERT_GE(d.state().tracePnts->size(), 3u);
    // The last segment runs along x = 100, so a shift to the west by off puts the end of the path
    // at 100 - off.
    EXPECT_NEAR(d.state().tracePnts->back().x, 100 - off, 1e-9);
    // An offset is kept at the pick where its segment starts. Of the three picks, index 0 starts
    // the eastward segment and index 1 the northward one, so only index 1 changes.
    EXPECT_EQ(picks(d)[0].ofs, 0);
    EXPECT_EQ(picks(d)[1].ofs, off);
    EXPECT_EQ(picks(d)[2].ofs, 0);
    // The first F8 opens the offset menu; the second is a key of that menu, which stays open so
    // that F1 can follow.
    d.key("F8");
    d.key("F8");  // SetAll
    EXPECT_TRUE(d.state().offsetAll);
    EXPECT_TRUE(d.label("F8").on);
    d.key("F1");  // Clear
    EXPECT_EQ(d.state().state, stTraceMenu);
    for (const TracePntsTyp& p : picks(d)) EXPECT_EQ(p.ofs, 0);
}

TEST(TraceMenus, SquareClosedOnItsFirstPointIsClosedOnComplete) {
    MacroDriver d;
    startTrace(d);
    for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}) d.point(x, y);
    // The click on the first point closes the trace; it is no fifth pick on top of the first.
    EXPECT_EQ(d.state().tracePicks->size(), 4u);
    EXPECT_NE(d.state().traceClosed, 0);
    // The list was emptied on reaching the path menu, so this covers all five clicks, the closing
    // one included.
    EXPECT_TRUE(d.beeps.empty());
    d.key("S0");
    EXPECT_EQ(d.state().state, stPathMenu);
    // The profile square was put straight into the drawing and is not counted here, so an entry
    // can only be the macro's own output.
    EXPECT_FALSE(d.added().empty());
}

// Each pick draws only what changes; what the screen then shows is what erasing the whole trace
// and drawing it again shows: the pick lines plain, the offset path dashed, once each.
TEST(TraceMenus, PicksDrawWhatAFullRedrawWould) {
    using Line = std::tuple<double, double, double, double, int>;  // ends and line type
    // Replays the log into the lines left on the screen. A multiset keeps copies apart: a line
    // drawn twice and erased once stays in it and makes the comparison fail.
    auto shown = [](const std::vector<host::DisplayRecord>& log) {
        std::multiset<Line> on;
        for (const auto& ev : log) {
            if (ev.kind != host::DisplayEvent::Draw || ev.ent.enttype != entLin) continue;
            const Line l{ev.ent.line.linpt1.x, ev.ent.line.linpt1.y, ev.ent.line.linpt2.x, ev.ent.line.linpt2.y,
                         ev.ent.ltype};
            // Mode 1 draws and any other mode erases. An erase takes away one line with the same
            // ends in the same order, a plain one first and a dashed one only if no plain one is
            // there.
            if (ev.mode == 1) on.insert(l);
            else if (auto it = on.find(Line{std::get<0>(l), std::get<1>(l), std::get<2>(l), std::get<3>(l), 1});
                     it != on.end())
                on.erase(it);  // erasing draws in the plain line type
            else if (auto dashed = on.find(Line{std::get<0>(l), std::get<1>(l), std::get<2>(l), std::get<3>(l), 3});
                     dashed != on.end())
                on.erase(dashed);
        }
        return on;
    };
    for (const bool offset : {false, true}) {
        SCOPED_TRACE(offset ? "with an offset" : "without");
        MacroDriver d;
        startTrace(d);
        // Recording starts before the first pick, so the replay begins with an empty screen and
        // sees every trace line.
        d.host().recordDisplay = true;
        d.point(0, 0);
        d.point(100, 0);
        if (offset) {
            d.key("F8");
            d.key("F3");
            // Set while the trace has one segment; the 28 picks that follow must carry the offset
            // path along with them.
            d.type("-8");
        }
        const double ys[] = {0, 40, -30, 40, 40, 5};
        // k runs from 2 to 29, which makes 30 picks and 29 segments. The heights repeat every six
        // picks: k = 2 gives -30, k = 3 and 4 both give 40 for a level stretch, k = 5 gives 5. x
        // grows each time, so no two segments coincide.
        for (int k = 2; k < 30; ++k) d.point(100.0 * k, ys[k % 6]);
        std::multiset<Line> full;
        const auto& p = picks(d);
        for (size_t i = 0; i + 1 < p.size(); ++i) full.insert(Line{p[i].pnt.x, p[i].pnt.y, p[i + 1].pnt.x, p[i + 1].pnt.y, 1});
        const auto& q = *d.state().tracePnts;
        if (offset)
            for (size_t i = 0; i + 1 < q.size(); ++i) full.insert(Line{q[i].x, q[i].y, q[i + 1].x, q[i + 1].y, 3});
        EXPECT_EQ(shown(d.host().displayLog), full);
        // Guards the comparison above, which would also hold if the picks had been refused and
        // both sets were short or empty.
        EXPECT_EQ(full.size(), offset ? 29u + 29u : 29u);
    }
}
