// Symbols: made from a search, written, read back with their attributes; bad files refused.
#include <cstring>
#include <fstream>

#include "host_fixture.h"

namespace {

// Makes a symbol from entities in the drawing of h, writes it to a file, reads it into a second
// host and compares geometry, attributes and links. sym_write takes the full file name, while
// sym_read is given it without .dsf; both return 0 on success. A symbol's entities are walked by
// address from frstent along Next to lastent, and a polyline's vertices start at plnfrst. The
// other tests expect a non-zero result from files that cannot be used and from a path that cannot
// be written.
class Symbols : public HostTest {};

TEST_F(Symbols, SymbolWriteReadRoundTrip) {
    entity poly;
    ent_init(poly, entPly);
    // Corners and their flags are counted from 1, so index 0 is left alone.
    poly.polygon.plynpnt = 3;
    poly.polygon.plypnt[1] = {110, 200, 0};
    poly.polygon.plypnt[2] = {130, 200, 0};
    poly.polygon.plypnt[3] = {120, 230, 5};
    poly.polygon.plyisln[1] = true;
    poly.polygon.plyisln[2] = false;
    poly.polygon.plyisln[3] = true;
    ent_add(poly);
    entity pl;
    ent_init(pl, entPln);
    pl.polyline.plnclose = true;
    // Added before its vertices, which are attached to pl one by one.
    ent_add(pl);
    for (int i = 0; i < 3; ++i) {
        polyvert v;
        polyvert_init(v);
        // The vertices are (100,200), (110,205) and (120,210). Only the second has a bulge and
        // only the third is hidden, so a swapped order would show after reading.
        v.pnt = {100.0 + 10 * i, 200.0 + 5 * i, 0};
        v.bulge = i == 1 ? 0.5 : 0;
        v.shape = i == 1 ? 1 : 0;
        v.hidden = i == 2;
        polyvert_add(v, pl);
    }
    attrib ea;
    atr_init(ea, atr_rl);
    std::strcpy(ea.name, "vqQelShelTk");
    ea.rl = 4.5;
    atr_add2ent(poly, ea);
    ssClear(11);
    ssAdd(11, poly);
    ssAdd(11, pl);
    mode_type m;
    mode_init(m);
    mode_ss(m, 11);
    sym_type sym;
    // The insertion point (100,200,0) is taken off each coordinate: the corner (110,200,0) is
    // stored as (10,0,0), and a z of 5 stays 5.
    ASSERT_TRUE(sym_create(sym, m, {100, 200, 0}, "prof", 0, 0));
    attrib sa;
    atr_init(sa, atr_dis);
    // The same name as on the polygon but another type and value, so mixing up the symbol's
    // attributes with an entity's would be noticed.
    std::strcpy(sa.name, "vqQelShelTk");
    sa.rl = 7.25;
    atr_add2sym(sym, sa);
    // SetUp leaves no folder behind, and the file needs one to be written into.
    std::filesystem::create_directories(home);
    std::string file = (home / "prof").string();
    ASSERT_EQ(sym_write(sym, (file + ".dsf").c_str()), 0);

    // A second, empty host proves that the data comes from the file and not from entities still
    // held by h.
    host::Host fresh;
    host::setCurrent(&fresh);
    sym_type back;
    ASSERT_EQ(sym_read(file.c_str(), "prof", back), 0);
    EXPECT_EQ(back.num, 2);
    attrib got;
    ASSERT_TRUE(atr_symfind(back, "vqQelShelTk", got));
    EXPECT_EQ(got.atrtype, atr_dis);
    EXPECT_EQ(got.rl, 7.25);
    entity e;
    ASSERT_TRUE(ent_get(e, back.frstent));
    ASSERT_EQ(e.enttype, entPly);
    ASSERT_EQ(e.polygon.plynpnt, 3);
    EXPECT_EQ(e.polygon.plypnt[1].x, 10);  // relative to the insertion point
    EXPECT_EQ(e.polygon.plypnt[3].y, 30);
    EXPECT_EQ(e.polygon.plypnt[3].z, 5);
    EXPECT_FALSE(e.polygon.plyisln[2]);
    ASSERT_TRUE(atr_entfind(e, "vqQelShelTk", got));
    EXPECT_EQ(got.rl, 4.5);
    ASSERT_TRUE(ent_get(e, e.Next));
    // The entity after the first must be the last one, as num is 2.
    EXPECT_TRUE(e.addr.page == back.lastent.page && e.addr.ofs == back.lastent.ofs);
    ASSERT_EQ(e.enttype, entPln);
    EXPECT_TRUE(e.polyline.plnclose);
    polyvert v;
    ASSERT_TRUE(polyvert_get(v, e.polyline.plnfrst, e.polyline.plnfrst));
    EXPECT_EQ(v.pnt.x, 0);
    ASSERT_TRUE(polyvert_get(v, v.Next, e.polyline.plnfrst));
    EXPECT_EQ(v.bulge, 0.5);
    // 205 less the insertion point's 200.
    EXPECT_EQ(v.pnt.y, 5);
    ASSERT_TRUE(polyvert_get(v, v.Next, e.polyline.plnfrst));
    EXPECT_EQ(v.hidden, 1);
    EXPECT_EQ(fresh.drawing().count(), 0u) << "a symbol's entities are not in the drawing";
    // fresh is destroyed when this body ends, so it must not stay the current host.
    host::setCurrent(&h);
}

TEST_F(Symbols, SymbolReadRefusesMissingAndBrokenFiles) {
    sym_type sym;
    EXPECT_NE(sym_read((home / "nothing").string().c_str(), "x", sym), 0);
    std::filesystem::create_directories(home);
    // The first group breaks the format: wrong version, no entity list, unknown kind, a point of
    // two numbers, flags that don't match the corner count, a name that is too long, a number
    // given as text. Later cases have the right form but useless geometry, such as a zero radius,
    // a coordinate of 1e300 or a polyline with one vertex.
    const char* broken[] = {
        "",
        "{not json",
        "[1,2,3]",
        R"({"format":"qelvane-symbol","version":2,"entities":[]})",
        R"({"format":"qelvane-symbol","version":1})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"blob"}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"line","linpt1":[0,0]}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"polygon","plypnt":"x"}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"polygon","plypnt":[[0,0,0]],"plyisln":[true,false]}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[],"attributes":[{"name":"waytoolongname1","type":"int","value":1}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[],"attributes":[{"name":"a","type":"int","value":"1"}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"polyline","vertices":[{"pnt":[0,0,0],"bulge":"b"}]}]})",
        // Read, but nothing to make a profile of.
        "hello",
        R"({"format":"qelvane-symbol","version":1,"entities":[]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"circle","crccent":[0,0,0],"crcrad":0}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"line","linpt1":[0,0,1e300]}]})",
        R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"polyline","vertices":[{"pnt":[0,0,0]}]}]})",
    };
    int i = 0;
    for (const char* text : broken) {
        // Each case gets its own file, so none can pass or fail on the text of the one before.
        std::string file = (home / ("bad" + std::to_string(i++))).string();
        // The unnamed stream closes at the end of the statement, so the text is on disk before
        // sym_read opens the file.
        std::ofstream(file + ".dsf") << text;
        EXPECT_NE(sym_read(file.c_str(), "bad", sym), 0) << text;
    }
    // More entities than a profile could want: refused before they are held.
    std::string many = R"({"format":"qelvane-symbol","version":1,"entities":[)";
    // k runs from 0 to 10000 inclusive, which makes 10001 lines.
    for (int k = 0; k <= 10000; ++k) many += std::string(k ? "," : "") + R"({"kind":"line","linpt2":[5,0,0]})";
    std::ofstream((home / "many.dsf").string()) << many << "]}";
    EXPECT_NE(sym_read((home / "many").string().c_str(), "many", sym), 0);
    std::string ok = (home / "ok").string();
    std::ofstream(ok + ".dsf") << R"({"format":"qelvane-symbol","version":1,"entities":[{"kind":"line","linpt2":[5,0,0]}]})";
    // The same kind of line on its own is accepted, even without linpt1, so the refusal above is
    // due to the number of entities.
    EXPECT_EQ(sym_read(ok.c_str(), "ok", sym), 0);
    EXPECT_EQ(sym.num, 1);
}

TEST_F(Symbols, SymbolWriteFailsOnAnUnwritablePath) {
    line({0, 0, 0}, {1, 0, 0});
    mode_type m;
    // No selection set is chosen here, and sym_create still has to find the line just added.
    mode_init(m);
    sym_type sym;
    ASSERT_TRUE(sym_create(sym, m, {0, 0, 0}, "s", 1, 0));
    // The folders in between do not exist, so the file cannot be opened and the result must say
    // so.
    EXPECT_NE(sym_write(sym, (home / "no" / "such" / "dir" / "s.dsf").string().c_str()), 0);
}

}  // namespace
