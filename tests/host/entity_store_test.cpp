// Compact entity storage through the drawing: every kind reads back as it was added,
// polygons across many pool chunks, growing and shrinking updates, odd point counts,
// erased entities kept for the added list, deep copies, and display only when watched.
#include <cstddef>
#include <cstring>
#include <vector>

#include "host_fixture.h"

namespace {

// Puts entities into the drawing and reads them back by address, to show that the stored form
// loses nothing. The path is mostly the same: build an entity, let ent_add store it and fill in
// its addr, then pass that address to ent_get, ent_update or ent_del and compare the result with
// the copy kept by the test. polygon and fillKind make recognisable contents, and expectPolygon
// and sameBytes compare them. Later tests look at what surrounds the storage: the added list,
// copies of the drawing, group numbers, and the display events sent to listeners or the log.
class EntityStore : public HostTest {};

// The fields of the different kinds share one start, so the offset of line serves for each kind
// filled or compared here.
constexpr size_t unionOffset = offsetof(entity, line);

// Deterministic non-zero bytes for a kind's own fields (bools kept 0 or 1).
void fillKind(entity& e, size_t bytes, unsigned seed) {
    auto* p = reinterpret_cast<unsigned char*>(&e) + unionOffset;
    // The mask keeps bytes within 0 to 63: seed 1 starts 3, 10, 17. No double built from them can
    // be NaN or infinite, as those need a top byte of 0x7f or 0xff.
    for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>((seed * 131 + i * 7) & 0x3f);
}

bool sameBytes(const entity& a, const entity& b, size_t from, size_t n) {
    // This compares representations, not values: 0.0 and -0.0 would differ, and padding inside the
    // range counts too.
    return std::memcmp(reinterpret_cast<const unsigned char*>(&a) + from,
                       reinterpret_cast<const unsigned char*>(&b) + from, n) == 0;
}

point P(double x, double y, double z) { return point{x, y, z}; }

// base tells polygons apart: polygon(4, 1) has (3, -1, 1) as point 2. With whole-number bases the
// coordinates are exact in binary, so the tests can compare them without tolerance. Points are
// numbered from 1, and n may go up to 256.
entity polygon(int n, double base, bool flagsAlternate = true) {
    entity e;
    ent_init(e, entPly);
    e.polygon.plynpnt = n;
    for (int k = 1; k <= n; ++k) {
        e.polygon.plypnt[k] = P(base + k, base - k, base * 0.5 + k * 0.25);
        e.polygon.plyisln[k] = flagsAlternate ? (k % 2 == 0) : true;
    }
    return e;
}

void expectPolygon(const entity& got, const entity& want) {
    // A failed ASSERT leaves this helper only; the calling test carries on.
    ASSERT_EQ(got.enttype, entPly);
    ASSERT_EQ(got.polygon.plynpnt, want.polygon.plynpnt);
    for (int k = 1; k <= want.polygon.plynpnt; ++k) {
        EXPECT_EQ(got.polygon.plypnt[k].x, want.polygon.plypnt[k].x) << k;
        EXPECT_EQ(got.polygon.plypnt[k].y, want.polygon.plypnt[k].y) << k;
        EXPECT_EQ(got.polygon.plypnt[k].z, want.polygon.plypnt[k].z) << k;
        EXPECT_EQ(got.polygon.plyisln[k], want.polygon.plyisln[k]) << k;
    }
}

TEST_F(EntityStore, EveryKindReadsBackWithItsCommonFieldsAndMatrix) {
    // bytes is how much of the kind's fields is filled and later compared. For the last three
    // kinds it stops just before the bool, which may hold nothing but 0 or 1.
    struct Case {
        uint8_t kind;
        size_t bytes;
    };
    // Kinds without bools in their fields get arbitrary bytes; the rest get their floats.
    const Case cases[] = {{entLin, sizeof(lineFields)},     {entCrc, sizeof(circleFields)},
                          {entArc, sizeof(arcFields)},      {entEll, sizeof(ellipseFields)},
                          {entTxt, sizeof(textFields)},     {entLn3, sizeof(line3dFields)},
                          {entBsp, sizeof(bsplineFields)},  {entBez, sizeof(bezierFields)},
                          {entAr3, sizeof(arc3dFields)},    {entBlk, sizeof(blockFields)},
                          {entCyl, offsetof(cylinderFields, cylclose)},
                          {entCon, offsetof(coneFields, conclose)},
                          {entTrn, offsetof(trnconeFields, trnclose)}};
    std::vector<entity> made;
    unsigned seed = 1;
    for (const Case& c : cases) {
        entity e;
        ent_init(e, c.kind);
        fillKind(e, c.bytes, seed);
        e.color = static_cast<int32_t>(seed + 2);
        e.ltype = static_cast<int32_t>(seed % 3);
        e.Width = static_cast<int32_t>(seed + 5);
        e.spacing = 0.5 * seed;
        // Odd seeds keep the matrix from ent_init, so both a plain and a rotated one are read
        // back.
        if (seed % 2 == 0) catrotate(e.Matrix, 0.1 * seed, 2);  // some carry a placement
        ent_add(e);
        // The copy is taken after ent_add, so it holds the address and layer checked below. One
        // push per case keeps made and cases in step by index.
        made.push_back(e);
        ++seed;
    }
    for (size_t i = 0; i < made.size(); ++i) {
        entity got;
        ASSERT_TRUE(ent_get(got, made[i].addr));
        SCOPED_TRACE(int(made[i].enttype));
        EXPECT_EQ(got.enttype, made[i].enttype);
        EXPECT_EQ(got.color, made[i].color);
        EXPECT_EQ(got.ltype, made[i].ltype);
        EXPECT_EQ(got.Width, made[i].Width);
        EXPECT_EQ(got.spacing, made[i].spacing);
        EXPECT_EQ(got.lyr.ofs, made[i].lyr.ofs);
        EXPECT_TRUE(sameBytes(got, made[i], offsetof(entity, Matrix), sizeof(modmat)));
        EXPECT_TRUE(sameBytes(got, made[i], unionOffset, cases[i].bytes));
    }
}

TEST_F(EntityStore, SlabKeepsThicknessPointsAndFlags) {
    entity s;
    ent_init(s, entSlb);
    s.slab.slbnpnt = 3;
    s.slab.slbthick = P(1, 2, 40);
    for (int k = 1; k <= 3; ++k) {
        s.slab.slbpnt[k] = P(10.0 * k, 5.0 * k, 1);
        s.slab.slbisln[k] = k != 2;
    }
    ent_add(s);
    entity got;
    ASSERT_TRUE(ent_get(got, s.addr));
    EXPECT_EQ(got.slab.slbnpnt, 3);
    EXPECT_EQ(got.slab.slbthick.z, 40);
    // Four points cover slots 0 to 3, so the unused slot 0 must come back unchanged as well.
    EXPECT_TRUE(sameBytes(got, s, offsetof(entity, slab.slbpnt), sizeof(point) * 4));
    EXPECT_TRUE(got.slab.slbisln[1]);
    EXPECT_FALSE(got.slab.slbisln[2]);
    EXPECT_TRUE(got.slab.slbisln[3]);
}

TEST_F(EntityStore, ManyPolygonsAcrossChunksReadBackExactly) {
    // More records and points than one chunk of either pool holds, sizes varying.
    std::vector<entity> made;
    for (int i = 0; i < 5000; ++i) {
        // Each seventh polygon has the full 256 points and the others 3 to 7, so long and short
        // runs of points alternate in storage.
        entity e = polygon(i % 7 == 0 ? 256 : 3 + i % 5, i);
        ent_add(e);
        made.push_back(e);
    }
    EXPECT_EQ(h.drawing().count(), made.size());
    // A stride of 7 lands on the 256-point polygons. The last one, i = 4999, is read separately
    // below and has 7 points.
    for (size_t i = 0; i < made.size(); i += 7) {
        entity got;
        ASSERT_TRUE(ent_get(got, made[i].addr));
        expectPolygon(got, made[i]);
    }
    entity last;
    ASSERT_TRUE(ent_get(last, made.back().addr));
    expectPolygon(last, made.back());
}

TEST_F(EntityStore, UpdatesGrowAndShrinkPolygonsWithoutDisturbingNeighbours) {
    entity a = polygon(4, 1), b = polygon(4, 2), c = polygon(6, 3);
    ent_add(a);
    ent_add(b);
    ent_add(c);
    entity grown = polygon(40, 9);
    // Taking over b's address makes the update replace b, growing it from 4 to 40 points between
    // its neighbours a and c.
    grown.addr = b.addr;
    ASSERT_TRUE(ent_update(grown));
    entity shrunk = polygon(3, 7, false);
    shrunk.addr = c.addr;
    ASSERT_TRUE(ent_update(shrunk));
    entity got;
    ASSERT_TRUE(ent_get(got, a.addr));
    expectPolygon(got, a);
    ASSERT_TRUE(ent_get(got, b.addr));
    expectPolygon(got, grown);
    ASSERT_TRUE(ent_get(got, c.addr));
    expectPolygon(got, shrunk);
    // Slot 4 held x = 7 in the old c, and got held x = 13 there from the read before. Neither may
    // show through.
    EXPECT_EQ(got.polygon.plypnt[4].x, 0) << "points past the count read as zero";
    entity wrongKind;
    ent_init(wrongKind, entLin);
    wrongKind.addr = a.addr;
    // An update may change an entity's contents but not its kind: a stored polygon refuses a line.
    EXPECT_FALSE(ent_update(wrongKind));
}

TEST_F(EntityStore, PointCountsOutsideTheLimitAreKeptAsGiven) {
    for (int32_t given : {300, -2, 0, 256}) {
        // The points are filled for a count of 256 first, then the count alone is overwritten, so
        // the last slot has a known value even when the count says 300.
        entity e = polygon(256, given);
        e.polygon.plynpnt = given;
        ent_add(e);
        entity got;
        ASSERT_TRUE(ent_get(got, e.addr));
        EXPECT_EQ(got.polygon.plynpnt, given);
        if (given >= 256) {
            EXPECT_EQ(got.polygon.plypnt[256].x, e.polygon.plypnt[256].x);
        }
        // An update back to a plain count drops the odd one.
        got.polygon.plynpnt = 4;
        ASSERT_TRUE(ent_update(got));
        entity again;
        ASSERT_TRUE(ent_get(again, e.addr));
        EXPECT_EQ(again.polygon.plynpnt, 4);
    }
}

TEST_F(EntityStore, AddedListFollowsTheDrawingAndKeepsErasedEntities) {
    entity a = polygon(4, 1), b = polygon(5, 2);
    ent_add(a);
    // line also adds the entity it returns, which makes l the second of the three additions.
    entity l = line(P(0, 0, 0), P(3, 0, 0));
    ent_add(b);
    ASSERT_EQ(h.added.size(), 3u);
    EXPECT_EQ(h.added[1].line.linpt2.x, 3);
    expectPolygon(h.added.back(), b);
    l.line.linpt2.x = 8;
    ASSERT_TRUE(ent_update(l));
    EXPECT_EQ(h.added[1].line.linpt2.x, 8) << "the list reads the drawing as it is now";
    ASSERT_TRUE(ent_del(a));
    const entity gone = h.added[0];
    // The erased polygon keeps its place, points and address in the list, so the indexes of later
    // entries do not shift.
    expectPolygon(gone, a);
    EXPECT_EQ(gone.addr.ofs, a.addr.ofs);
    EXPECT_TRUE(h.added.contains(b.addr));
    std::vector<int> kinds;
    for (const entity& e : h.added) kinds.push_back(e.enttype);
    EXPECT_EQ(kinds, (std::vector<int>{entPly, entLin, entPly}));
    h.added.clear();
    EXPECT_TRUE(h.added.empty());
    EXPECT_FALSE(h.added.contains(b.addr));
    // Clearing the list leaves the drawing alone: l and b are still live, and a was erased
    // earlier.
    EXPECT_EQ(h.drawing().count(), 2u);
}

TEST_F(EntityStore, AddedListSkipsSymbolEntitiesBetweenAdditions) {
    entity a = line(P(0, 0, 0), P(1, 0, 0));
    host::Symbol sym;
    std::strcpy(sym.rec.name, "post");
    entity inSymbol;
    ent_init(inSymbol, entLin);
    sym.entities.push_back(inSymbol);
    h.drawing().addSymbol(sym);  // takes an entity address the macro did not add
    entity b = line(P(0, 2, 0), P(1, 2, 0));
    ASSERT_EQ(h.added.size(), 2u);
    // The addresses of a and b are not adjacent here, so the list cannot find its entries by
    // counting on from the first address.
    EXPECT_EQ(h.added.address(0).ofs, a.addr.ofs);
    EXPECT_EQ(h.added.address(1).ofs, b.addr.ofs);
    EXPECT_EQ(h.added[1].line.linpt1.y, 2);
}

TEST_F(EntityStore, CopiedDrawingIsIndependent) {
    entity a = polygon(4, 1);
    ent_add(a);
    host::Drawing copy = h.drawing();
    entity grown = polygon(30, 5);
    grown.addr = a.addr;
    // The update grows the polygon from 4 to 30 points in the original. If the two drawings shared
    // storage, the copy would show the change at the same address.
    ASSERT_TRUE(h.drawing().update(grown));
    entity got;
    ASSERT_TRUE(copy.get(a.addr, got));
    expectPolygon(got, a);
    ASSERT_TRUE(h.drawing().get(a.addr, got));
    expectPolygon(got, grown);
}

TEST_F(EntityStore, GroupsCloseOnlyWhenTheyHoldALiveEntity) {
    entity a = line(P(0, 0, 0), P(1, 0, 0));
    const int32_t first = h.drawing().groupOf(a.addr);
    ASSERT_TRUE(ent_del(a));
    stopgroup();  // the open group holds nothing live: it stays open
    entity b = line(P(0, 1, 0), P(1, 1, 0));
    EXPECT_EQ(h.drawing().groupOf(b.addr), first);
    stopgroup();
    entity c = line(P(0, 2, 0), P(1, 2, 0));
    EXPECT_EQ(h.drawing().groupOf(c.addr), first + 1);
    h.drawing().setGroup(c.addr, first + 5);  // moved past the open group: a fresh one opens
    stopgroup();
    entity d = line(P(0, 3, 0), P(1, 3, 0));
    // The next number follows the group c was moved to, first + 5, and not first + 1, which was
    // open before the move.
    EXPECT_EQ(h.drawing().groupOf(d.addr), first + 6);
}

struct Watcher : host::HostListener {
    int draws = 0;
    // The comparison adds 1 for a Draw event and 0 for other kinds.
    void display(const host::DisplayEvent& ev) override { draws += ev.kind == host::DisplayEvent::Draw; }
};

TEST_F(EntityStore, DrawingIsLoggedOnlyWhenSomeoneWatches) {
    entity a = line(P(0, 0, 0), P(1, 0, 0));
    ent_draw(a, 1);
    EXPECT_TRUE(h.displayLog.empty()) << "nobody watches";
    Watcher w;
    h.addListener(&w);
    ent_draw(a, 1);
    EXPECT_EQ(w.draws, 1);
    EXPECT_TRUE(h.displayLog.empty()) << "a listener alone does not fill the log";
    // The drawing holds a pointer to a local object, so w is removed before it goes out of scope.
    // Its count must then stay at 1 through the next draw.
    h.removeListener(&w);
    h.recordDisplay = true;
    ent_draw(a, 2);
    ASSERT_EQ(h.displayLog.size(), 1u);
    // The logged mode is the second argument of ent_draw, 2 here, which tells this draw from the
    // earlier ones made with 1.
    EXPECT_EQ(h.displayLog[0].mode, 2);
    EXPECT_EQ(h.displayLog[0].ent.line.linpt2.x, 1);
    EXPECT_EQ(w.draws, 1);
}

}  // namespace
