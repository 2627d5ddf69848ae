// Display events: drawing, highlight, rubber band and drag are recorded and heard.
#include "host_fixture.h"

namespace {

class Display : public HostTest {};

struct Recorder : host::HostListener {
    int added = 0, groups = 0;
    std::vector<host::DisplayRecord> events;  // the entity drawn is lent for the call: kept as a copy
    void entityAdded(const entity&) override { ++added; }
    void groupClosed() override { ++groups; }
    void display(const host::DisplayEvent& ev) override {
        host::DisplayRecord& r = events.emplace_back(host::DisplayRecord{ev});
        // Events such as the rubber band carry no entity, so drawn is tested before the copy is
        // made.
        if (ev.drawn) r.ent = *ev.drawn;
    }
};

TEST_F(Display, EventsReachTheLogAndTheListeners) {
    Recorder r;
    h.recordDisplay = true;
    // The listener has to be registered before the line is made, or entityAdded and groupClosed
    // would go uncounted.
    h.addListener(&r);
    entity e = line({0, 0, 0}, {5, 0, 0});
    stopgroup();
    ent_draw(e, 3);
    ent_draw_dl(e, 1, true);
    // GetSetRubbx returns the setting it replaces: false at first, then the true that was just
    // set.
    EXPECT_FALSE(GetSetRubbx(true));
    EXPECT_TRUE(GetSetRubbx(false));
    setrubpnt({1, 2, 3});
    drag2Pt({0, 0, 0}, {4, 4, 0}, 2, 7);
    h.removeListener(&r);
    // This draw comes after the listener has left, so it is the seventh record in the log but
    // never reaches r.
    ent_draw(e, 0);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(r.groups, 1);
    ASSERT_EQ(r.events.size(), 6u);
    EXPECT_EQ(r.events[0].kind, host::DisplayEvent::Draw);
    EXPECT_EQ(r.events[0].mode, 3);
    EXPECT_EQ(r.events[0].ent.line.linpt2.x, 5);
    EXPECT_EQ(r.events[1].kind, host::DisplayEvent::DrawDl);
    EXPECT_TRUE(r.events[1].on);
    // Events 2 and 3 are the two GetSetRubbx calls, which puts setrubpnt at index 4.
    EXPECT_EQ(r.events[4].p1.z, 3);
    EXPECT_EQ(r.events[5].kind, host::DisplayEvent::Drag);
    EXPECT_EQ(r.events[5].p2.x, 4);
    EXPECT_EQ(h.displayLog.size(), 7u) << "the log keeps what no listener heard";
}

}  // namespace
