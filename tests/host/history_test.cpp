// The undo history: a step taken back leaves the drawing as it was before, and done again
// as the step left it, entity for entity at the same addresses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

// Everything the drawing shows of its live entities, by address, as bytes and lists.
struct SlotDump {
    size_t slot = 0;
    std::string bytes;  // the entity as get gives it
    int32_t group = 0;
    std::vector<std::string> attributes;
    std::vector<std::string> vertices;
    bool operator==(const SlotDump&) const = default;
};

struct DrawingDump {
    std::vector<SlotDump> slots;
    size_t count = 0;
    std::vector<std::string> added;  // the added list's addresses
    bool operator==(const DrawingDump&) const = default;
};

std::string addrText(const lgl_addr& a) { return std::to_string(a.page) + ":" + std::to_string(a.ofs); }

DrawingDump dump(host::Host& h) {
    DrawingDump d;
    const host::Drawing& dr = h.drawing();
    for (size_t i = 0; i < dr.slotCount(); ++i) {
        SlotDump s;
        s.slot = i;
        const lgl_addr a = host::Drawing::slotAddress(i);
        entity e;
        if (!dr.get(a, e)) continue;
        {
            s.bytes.assign(reinterpret_cast<const char*>(&e), sizeof e);
            s.group = dr.groupOf(a);
            for (const attrib& t : dr.attributes(a))
                s.attributes.push_back(std::string(t.name) + "=" + std::to_string(t.atrtype) + "/" +
                                       std::to_string(t.ival) + "/" + std::to_string(t.rl) + "/" + t.str + "@" +
                                       addrText(t.addr));
            for (const host::StoredVertex& v : dr.vertices(a))
                s.vertices.push_back(std::to_string(v.pnt.x) + "," + std::to_string(v.pnt.y) + "," +
                                     std::to_string(v.bulge) + (v.hidden ? "h" : "") + "@" + addrText(v.addr));
        }
        d.slots.push_back(std::move(s));
    }
    d.count = dr.count();
    h.added.eachAddress([&](const lgl_addr& a) { d.added.push_back(addrText(a)); });
    return d;
}

entity polygon(double x, int corners) {
    entity e;
    ent_init(e, entPly);
    e.polygon.plynpnt = corners;
    for (int k = 1; k <= corners; ++k) {
        e.polygon.plypnt[k] = point{x + k, k * 0.5 * k, 10.0 * k};
        e.polygon.plyisln[k] = k % 2 == 0;
    }
    return e;
}

attrib attribute(const char* name, int32_t value) {
    attrib a;
    atr_init(a, atr_int);
    std::strncpy(a.name, name, 12);
    a.ival = value;
    return a;
}

class HistoryTest : public HostTest {
protected:
    // A drawing as a file brings it: lines, a polyline with vertices, a polygon, attributes.
    void SetUp() override {
        HostTest::SetUp();
        first = line({0, 0, 0}, {100, 0, 0});
        second = line({0, 50, 0}, {100, 50, 0});
        ent_init(pline, entPln);
        ent_add(pline);
        for (int k = 0; k < 3; ++k) {
            polyvert v;
            polyvert_init(v);
            v.pnt = point{10.0 * k, 5.0 * k, 0};
            v.bulge = k == 1 ? 0.25 : 0;
            polyvert_add(v, pline);
        }
        entity p = polygon(0, 4);
        ent_add(p);
        attrib a = attribute("Room", 7);
        atr_add2ent(first, a);
        stopgroup();
        h.added.clear();  // what the file brought is not the macro's
        h.history.setSettingsPrefix("vq");
        h.history.record();
    }

    // One step of every kind of change: faces added in two groups, a line moved, one erased,
    // an attribute added to an entity that was there, a vertex added, an entity added and
    // erased within the step, an attribute on a new face.
    void bigStep() {
        stopgroup();
        for (int k = 0; k < 5; ++k) {
            entity f = polygon(20.0 * k, 3 + k);
            ent_add(f);
            if (k == 2) {
                attrib a = attribute("Mark", 3);
                atr_add2ent(f, a);
            }
            if (k == 2) stopgroup();
        }
        stopgroup();
        entity moved;
        ASSERT_TRUE(ent_get(moved, first.addr));
        moved.line.linpt2 = point{200, 10, 5};
        moved.color = 4;
        ASSERT_TRUE(ent_update(moved));
        ASSERT_TRUE(ent_del(second));
        attrib note = attribute("Note", 9);
        atr_add2ent(pline, note);
        polyvert v;
        polyvert_init(v);
        v.pnt = point{40, 40, 0};
        ASSERT_TRUE(polyvert_add(v, pline));
        entity temp = polygon(-50, 3);
        ent_add(temp);
        ASSERT_TRUE(ent_del(temp));
    }

    entity first, second, pline;
};

TEST_F(HistoryTest, UndoPutsBackExactlyAndRedoDoesTheStepAgain) {
    const DrawingDump before = dump(h);
    bigStep();
    h.history.commit();
    const DrawingDump after = dump(h);
    ASSERT_NE(before, after);

    const auto undone = h.undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->added, 5u);
    EXPECT_EQ(undone->changed, 3u);  // the line moved, the line erased, the polyline
    EXPECT_EQ(dump(h), before);
    EXPECT_FALSE(h.history.canUndo());

    const auto redone = h.redo();
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->added, 5u);
    EXPECT_EQ(dump(h), after);  // the same entities at the same addresses

    ASSERT_TRUE(h.undo());
    EXPECT_EQ(dump(h), before);
    // Nothing more to take back: the drawing stays as it is.
    EXPECT_FALSE(h.undo());
    EXPECT_EQ(dump(h), before);
}

TEST_F(HistoryTest, StepsGoBackInTurnAndANewStepDropsWhatWasUndone) {
    const DrawingDump d0 = dump(h);
    entity a = polygon(0, 3);
    ent_add(a);
    h.history.commit();
    const DrawingDump d1 = dump(h);
    bigStep();  // changes pending: undo commits them first and takes them back
    const DrawingDump d2 = dump(h);
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(dump(h), d1);
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(dump(h), d0);
    ASSERT_TRUE(h.redo());
    ASSERT_TRUE(h.redo());
    EXPECT_EQ(dump(h), d2);
    EXPECT_FALSE(h.redo());

    ASSERT_TRUE(h.undo());
    entity b = polygon(5, 4);
    ent_add(b);
    h.history.commit();
    EXPECT_FALSE(h.history.canRedo());
    EXPECT_FALSE(h.redo());
    // Addresses are never used twice: the new face is not where the undone ones were (the
    // step after a added six entities).
    EXPECT_EQ(b.addr.ofs, a.addr.ofs + 7);
    ASSERT_TRUE(h.undo());
    EXPECT_EQ(dump(h), d1);
}

TEST_F(HistoryTest, SettingsKeptInAttributesStayAsTheyAre) {
    // A step that only changes settings is no step.
    attrib s = attribute("vqQelEnlProf", 1);
    atr_add2ent(pline, s);
    h.history.commit();
    EXPECT_FALSE(h.history.canUndo());
    EXPECT_FALSE(h.history.modified());

    // A setting changed along with a face added: undo takes the face and leaves the setting.
    entity f = polygon(0, 5);
    ent_add(f);
    attrib found;
    ASSERT_TRUE(atr_entfind(pline, "vqQelEnlProf", found));
    found.ival = 2;
    ASSERT_TRUE(atr_update(found));
    attrib t = attribute("vqQelProfEnt", 1);
    atr_add2ent(first, t);
    attrib other = attribute("Tag", 5);
    atr_add2ent(first, other);
    ASSERT_TRUE(h.undo());
    entity gone;
    EXPECT_FALSE(ent_get(gone, f.addr));
    ASSERT_TRUE(atr_entfind(pline, "vqQelEnlProf", found));
    EXPECT_EQ(found.ival, 2);
    EXPECT_TRUE(atr_entfind(first, "vqQelProfEnt", found));
    EXPECT_FALSE(atr_entfind(first, "Tag", found));
    EXPECT_TRUE(atr_entfind(first, "Room", found));
    ASSERT_TRUE(h.redo());
    EXPECT_TRUE(atr_entfind(first, "Tag", found));
    EXPECT_TRUE(atr_entfind(first, "vqQelProfEnt", found));
}

TEST_F(HistoryTest, ModifiedFollowsTheSavedRevision) {
    EXPECT_FALSE(h.history.modified());
    entity f = polygon(0, 3);
    ent_add(f);
    EXPECT_TRUE(h.history.modified());  // pending changes count
    h.history.markSaved();
    EXPECT_FALSE(h.history.modified());
    ASSERT_TRUE(h.undo());
    EXPECT_TRUE(h.history.modified());
    ASSERT_TRUE(h.redo());
    EXPECT_FALSE(h.history.modified());
    ASSERT_TRUE(h.undo());
    entity g = polygon(1, 3);
    ent_add(g);
    h.history.commit();
    EXPECT_TRUE(h.history.modified());  // another state than the saved one
}

TEST_F(HistoryTest, ListenersHearUndoAndRedo) {
    struct Heard : host::HostListener {
        std::vector<std::string> events;
        void undone(const host::StepSummary& s) override { events.push_back("undo " + std::to_string(s.added)); }
        void redone(const host::StepSummary& s) override { events.push_back("redo " + std::to_string(s.added)); }
    } heard;
    h.addListener(&heard);
    entity f = polygon(0, 3), g = polygon(1, 3);
    ent_add(f);
    ent_add(g);
    h.undo();
    h.undo();  // nothing left: nobody is told
    h.redo();
    h.removeListener(&heard);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"undo 2", "redo 2"}));
}

}  // namespace
