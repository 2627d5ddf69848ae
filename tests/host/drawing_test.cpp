// The drawing database through the host operations: addresses, erase, groups, layers,
// selection sets, attributes, searches, polylines and the nearest entity.
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace {

class Drawing : public HostTest {};

// Runs ent_first and then ent_next until one returns false. The result keeps the order of the
// search and is empty when nothing matches.
std::vector<lgl_addr> walk(mode_type& mode) {
    std::vector<lgl_addr> out;
    lgl_addr a;
    for (bool ok = ent_first(mode, a); ok; ok = ent_next(mode, a)) out.push_back(a);
    return out;
}

bool same(const lgl_addr& a, const lgl_addr& b) { return a.page == b.page && a.ofs == b.ofs; }

TEST_F(Drawing, AddressesAreStableAndNeverReused) {
    entity a = line({0, 0, 0}, {10, 0, 0});
    entity b = line({0, 5, 0}, {10, 5, 0});
    EXPECT_FALSE(isnil(a.addr));
    EXPECT_FALSE(same(a.addr, b.addr));
    entity got;
    ASSERT_TRUE(ent_get(got, a.addr));
    EXPECT_TRUE(same(got.Next, b.addr));
    ASSERT_TRUE(ent_del(a));
    EXPECT_FALSE(ent_get(got, a.addr));
    entity c = line({0, 9, 0}, {1, 9, 0});
    // The new line must not take over the address of the erased one, or an old copy of that
    // address would lead to the wrong entity.
    EXPECT_FALSE(same(c.addr, a.addr));
    // b is read again because adding c changed its stored Next; the copy taken earlier would not
    // show the link.
    ASSERT_TRUE(ent_get(got, b.addr));
    EXPECT_TRUE(same(got.Next, c.addr));
    got.line.linpt2.x = 99;
    // got is only a copy, so the new end point reaches the drawing through ent_update, which finds
    // the entity by the address it carries.
    ASSERT_TRUE(ent_update(got));
    entity again;
    ASSERT_TRUE(ent_get(again, b.addr));
    EXPECT_EQ(again.line.linpt2.x, 99);
    // h.added counts additions, so erasing a does not lower it.
    EXPECT_EQ(h.added.size(), 3u);
    lgl_addr nil;
    setnil(nil);
    EXPECT_FALSE(ent_get(got, nil));
}

TEST_F(Drawing, GroupsCloseAtStopgroupAndSearchByGroup) {
    entity a = line({0, 0, 0}, {1, 0, 0});
    entity b = line({0, 1, 0}, {1, 1, 0});
    stopgroup();
    entity c = line({0, 2, 0}, {1, 2, 0});
    mode_type m;
    mode_init(m);
    // Any member can name the group: passing b finds a as well. c was drawn after stopgroup and so
    // stands alone, although its own group has not been closed yet.
    mode_group(m, b);
    auto found = walk(m);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(same(found[0], a.addr));
    EXPECT_TRUE(same(found[1], b.addr));
    mode_init(m);
    mode_group(m, c);
    EXPECT_EQ(walk(m).size(), 1u);
}

TEST_F(Drawing, SearchFiltersCombine) {
    entity a = line({0, 0, 0}, {10, 0, 0});
    entity arc;
    ent_init(arc, entArc);
    arc.arc.arccent = {100, 100, 0};
    arc.arc.arcrad = 10;
    arc.arc.arcbang = 0;
    arc.arc.arceang = 1;
    ent_add(arc);
    lgl_addr other;
    ASSERT_TRUE(lyr_init(other));
    // The current layer decides where new entities go, so it is saved here, switched for far alone
    // and then put back.
    lgl_addr home = getlyrcurr();
    lyr_set(other);
    entity far = line({500, 500, 0}, {510, 500, 0});
    lyr_set(home);

    mode_type m;
    h.layerSearch = false;
    mode_init(m);
    EXPECT_EQ(walk(m).size(), 2u) << "current layer only";
    h.layerSearch = true;
    mode_init(m);
    EXPECT_EQ(walk(m).size(), 3u) << "every layer that is on";
    // Even with layerSearch on, this brings the count back to two, the number drawn on the current
    // layer.
    mode_lyr(m, 0);
    EXPECT_EQ(walk(m).size(), 2u);
    mode_init1(m);
    mode_enttype(m, entArc);
    auto arcs = walk(m);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_TRUE(same(arcs[0], arc.addr));
    // Starting the mode afresh drops the arc filter; otherwise the box search below could not
    // return a line.
    mode_init1(m);
    // The box holds a, which runs from (0, 0) to (10, 0). The arc lies around (100, 100) and far
    // starts at (500, 500), so both stay out.
    mode_box(m, -1, -1, 20, 20);
    auto boxed = walk(m);
    ASSERT_EQ(boxed.size(), 1u);
    EXPECT_TRUE(same(boxed[0], a.addr));

    ssClear(3);
    // far goes in before a although it was drawn later, and the walk must return it first: a
    // selection set keeps the order of adding, not of drawing.
    ssAdd(3, far);
    ssAdd(3, a);
    mode_init(m);
    mode_ss(m, 3);
    auto set = walk(m);
    ASSERT_EQ(set.size(), 2u);
    EXPECT_TRUE(same(set[0], far.addr));
    ssClear(3);
    // An emptied set must match nothing, rather than count as no filter at all.
    mode_ss(m, 3);
    EXPECT_TRUE(walk(m).empty());

    attrib at;
    atr_init(at, atr_int);
    std::strcpy(at.name, "Mark");
    at.ival = 5;
    atr_add2ent(far, at);
    mode_init1(m);
    // The attribute was stored as "Mark", so the search by name must ignore case.
    mode_atr(m, "mark");
    auto marked = walk(m);
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_TRUE(same(marked[0], far.addr));

    // Only entities carrying the name are met, in drawing order, from either side of the
    // one found first; an erased one and one of another name are passed over.
    entity later = line({20, 0, 0}, {30, 0, 0});
    entity gone = line({40, 0, 0}, {50, 0, 0});
    for (entity* e : {&later, &a, &gone}) {
        atr_init(at, atr_int);
        std::strcpy(at.name, "MARK");
        atr_add2ent(*e, at);
    }
    atr_init(at, atr_int);
    std::strcpy(at.name, "Other");
    atr_add2ent(arc, at);
    ent_del(gone);
    mode_init1(m);
    mode_atr(m, "mark");
    marked = walk(m);
    ASSERT_EQ(marked.size(), 3u);
    // The attribute was attached to far, later and a in that order, yet the walk follows the
    // drawing: a, far, later.
    EXPECT_TRUE(same(marked[0], a.addr));
    EXPECT_TRUE(same(marked[1], far.addr));
    EXPECT_TRUE(same(marked[2], later.addr));
    mode_init1(m);
    mode_atr(m, "mark");
    // The marked entities are all lines, and the arc carries only "Other", so no entity passes
    // both filters.
    mode_enttype(m, entArc);
    EXPECT_TRUE(walk(m).empty()) << "the attribute and the kind must both match";
}

TEST_F(Drawing, WalkSurvivesErasingAsItGoes) {
    for (int i = 0; i < 5; ++i) line({0, double(i), 0}, {1, double(i), 0});
    mode_type m;
    mode_init(m);
    int seen = 0;
    lgl_addr a;
    // ent_next has to go on from an address whose entity the loop body has just erased. All five
    // must still be met, with none skipped.
    for (bool ok = ent_first(m, a); ok; ok = ent_next(m, a)) {
        entity e;
        ASSERT_TRUE(ent_get(e, a));
        ent_del(e);
        ++seen;
    }
    EXPECT_EQ(seen, 5);
    EXPECT_EQ(h.drawing().count(), 0u);
}

TEST_F(Drawing, TemporaryLayersClearAndGo) {
    lgl_addr home = getlyrcurr(), tmp;
    ASSERT_TRUE(lyr_init(tmp));
    lyr_set(tmp);
    entity e = line({0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(same(e.lyr, tmp));
    // The current layer is set back before tmp is removed, so that the drawing does not go on with
    // a current layer that is gone.
    lyr_set(home);
    lyr_clear(tmp);
    lyr_term(tmp);
    entity got;
    EXPECT_FALSE(ent_get(got, e.addr));
    EXPECT_EQ(h.drawing().layers().size(), 1u);
}

// Layers are found by name and by address however many there are and after one goes: the
// first layer of a name answers, a removed one no longer does, the others keep theirs.
TEST_F(Drawing, LayersAreFoundByNameAndAddress) {
    host::Drawing& d = h.drawing();
    std::vector<lgl_addr> made;
    // The second argument is true for L3, L10, L17 and so on, so the lookups below meet layers
    // made either way. It does not decide whether a layer is on: L11 is made with false and is
    // still on.
    for (int k = 0; k < 1000; ++k) made.push_back(d.addLayer("L" + std::to_string(k), k % 7 == 3));
    // A second L5 is a layer in its own right, but the name goes on answering with the first.
    const lgl_addr twin = d.addLayer("L5");
    EXPECT_TRUE(same(d.layerByName("L5"), made[5]));
    EXPECT_TRUE(d.isLayer(twin));
    d.removeLayer(made[3]);
    EXPECT_FALSE(d.isLayer(made[3]));
    // A name that is not found gives an address with page 0, while layerOf gives a null pointer
    // for a removed address.
    EXPECT_EQ(d.layerByName("L3").page, 0);
    EXPECT_EQ(d.layerOf(made[3]), nullptr);
    // These are the first layer, the one just after the gap left by L3, one further on and the
    // last. An index that slipped by one at the removal would answer L4 with its neighbour.
    for (int k : {0, 4, 10, 999}) {
        EXPECT_TRUE(same(d.layerByName("L" + std::to_string(k)), made[k])) << k;
        ASSERT_NE(d.layerOf(made[k]), nullptr);
        EXPECT_EQ(d.layerOf(made[k])->name, "L" + std::to_string(k));
    }
    d.setLayerOn(made[10], false);
    EXPECT_FALSE(d.layerOn(made[10]));
    EXPECT_TRUE(d.layerOn(made[11]));
    EXPECT_EQ(d.layerByName("nothing").page, 0);
}

TEST_F(Drawing, AttributesOnEntitiesAndTheDrawing) {
    entity e = line({0, 0, 0}, {1, 0, 0});
    attrib a;
    atr_init(a, atr_str);
    std::strcpy(a.name, "vqQelProfSym");
    std::strcpy(a.str, "arch");
    atr_add2ent(e, a);
    // atr_add2ent fills in the address of the caller's attribute, which was not yet attached to
    // anything.
    EXPECT_FALSE(isnil(a.addr));
    attrib found;
    ASSERT_TRUE(atr_entfind(e, "vqQelProfSym", found));
    EXPECT_STREQ(found.str, "arch");
    std::strcpy(found.str, "other");
    // found is a copy, so its new text is stored only by atr_update; the next lookup reads it back
    // to prove that.
    ASSERT_TRUE(atr_update(found));
    ASSERT_TRUE(atr_entfind(e, "vqQelProfSym", found));
    EXPECT_STREQ(found.str, "other");
    ASSERT_TRUE(atr_delent(e, found));
    EXPECT_FALSE(atr_entfind(e, "vqQelProfSym", found));

    attrib s;
    atr_init(s, atr_dis);
    std::strcpy(s.name, "vqQelShelTk");
    s.rl = 12.5;
    // The same steps now run for an attribute of the drawing itself: atr_sysfind needs only the
    // name, and atr_update serves both kinds.
    atr_add2sys(s);
    attrib got;
    ASSERT_TRUE(atr_sysfind("vqQelShelTk", got));
    EXPECT_EQ(got.atrtype, atr_dis);
    EXPECT_EQ(got.rl, 12.5);
    got.rl = 3;
    ASSERT_TRUE(atr_update(got));
    ASSERT_TRUE(atr_sysfind("vqQelShelTk", got));
    EXPECT_EQ(got.rl, 3);
    EXPECT_FALSE(atr_sysfind("missing", got));
}

// A polyline (0,0) -(bulge 1)- (10,0) - (10,10, hidden) - (0,10).
entity polyline(bool closed) {
    entity p;
    ent_init(p, entPln);
    p.polyline.plnclose = closed;
    ent_add(p);
    const point pts[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int i = 0; i < 4; ++i) {
        polyvert v;
        polyvert_init(v);
        v.pnt = pts[i];
        if (i == 0) {
            v.shape = 1;
            // A bulge of 1 makes the first side a half circle. With the chord from (0,0) to (10,0)
            // its centre is (5,0), its radius 5 and its lowest point (5,-5).
            v.bulge = 1;
        }
        v.hidden = i == 2 ? 1 : 0;
        // polyvert_add also updates the caller's p, so the returned copy holds the plnfrst and
        // plnlast that the tests walk from.
        EXPECT_TRUE(polyvert_add(v, p));
    }
    return p;
}

TEST_F(Drawing, PolylineVertexWalk) {
    for (bool closed : {false, true}) {
        entity p = polyline(closed);
        std::vector<polyvert> seen;
        polyvert v;
        lgl_addr at = p.polyline.plnfrst;
        while (polyvert_get(v, at, p.polyline.plnfrst)) {
            seen.push_back(v);
            // The last vertex has a nil Next, so the loop stops on the flag before it would follow
            // that address.
            if (v.last) break;
            at = v.Next;
        }
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[0].shape, 1);
        EXPECT_EQ(seen[0].bulge, 1);
        EXPECT_EQ(seen[0].nextpnt.x, 10);
        EXPECT_EQ(seen[1].shape, 0);
        EXPECT_EQ(seen[2].hidden, 1);
        EXPECT_EQ(seen[1].hidden, 0);
        EXPECT_TRUE(seen[3].last);
        EXPECT_TRUE(isnil(seen[3].Next));
        EXPECT_TRUE(same(seen[3].addr, p.polyline.plnlast));
        // On the last vertex nextpnt wraps to the start, (0,0), when the polyline is closed, and
        // otherwise stays at its own point, (0,10). Only y tells the two apart.
        point wrap = closed ? point{0, 0, 0} : point{0, 10, 0};
        EXPECT_EQ(seen[3].nextpnt.x, wrap.x) << closed;
        EXPECT_EQ(seen[3].nextpnt.y, wrap.y) << closed;
        // Adding a vertex keeps the addresses of those before it.
        polyvert extra;
        polyvert_init(extra);
        extra.pnt = {-5, 5, 0};
        ASSERT_TRUE(polyvert_add(extra, p));
        polyvert first;
        ASSERT_TRUE(polyvert_get(first, seen[0].addr, seen[0].addr));
        EXPECT_EQ(first.pnt.x, 0);
    }
}

TEST_F(Drawing, NearestEntityMeasuresTheGeometry) {
    // This is the greatest distance at which ent_near still accepts an entity; the points below
    // are chosen on either side of it.
    h.missDistance = 2;
    entity arc;
    ent_init(arc, entArc);
    arc.arc.arccent = {0, 0, 0};
    arc.arc.arcrad = 100;
    arc.arc.arcbang = 0;
    arc.arc.arceang = std::numbers::pi / 2;
    ent_add(arc);
    entity ln = line({200, 0, 0}, {300, 100, 0});
    entity bulged = polyline(false);  // semicircle below (0,0)-(10,0): lowest point (5,-5)
    mode_type m;
    mode_init(m);
    entity got;
    ASSERT_TRUE(ent_near(got, {70.0, 70.0, 0}, m));  // inside the arc's box but 1 from the arc
    EXPECT_TRUE(same(got.addr, arc.addr));
    EXPECT_FALSE(ent_near(got, {-70.0, -70.0, 0}, m)) << "on the circle but outside the arc";
    // The line follows y = x - 200, which gives 51 at x = 251. The point is 2 below that, so about
    // 1.41 from the line, within the limit of 2.
    ASSERT_TRUE(ent_near(got, {251, 49, 0}, m));
    EXPECT_TRUE(same(got.addr, ln.addr));
    // The point is 1 below the bottom of the half circle but 6 from its chord, so it is a hit only
    // if the bulge itself is measured. At (5,-10) the gap is 5, a miss.
    ASSERT_TRUE(ent_near(got, {5, -6, 0}, m));
    EXPECT_TRUE(same(got.addr, bulged.addr));
    EXPECT_FALSE(ent_near(got, {5, -10, 0}, m));
    mode_enttype(m, entLin);
    // The same point hit the arc earlier. With only lines allowed, the arc is passed over and the
    // one line is far out of reach.
    EXPECT_FALSE(ent_near(got, {70.0, 70.0, 0}, m)) << "the kind filter holds";
}

}  // namespace
