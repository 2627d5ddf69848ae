// The profile definition saved at finish and offered again as the previous profile.
#include "settings/profile_definition.h"

#include <cstring>

#include "host/dcal.h"
#include "settings/previous_profile.h"
#include "settings/saved_vars.h"
#include "settings_fixture.h"

namespace {

using settings_test::SettingsWorld;

// Saves a current profile into the drawing and loads it back as the previous profile, checking
// which definitions are offered again and which are refused. The fixture owns two vectors and
// hooks them into the state, one as the profile being saved and one as the place the load fills.
// Most tests go through restart(), which saves, spoils the previous profile and loads, so whatever
// is found afterwards came from the load. Tests that change the drawing between saving and loading
// make the two calls themselves. Profiles made of entities are followed through marks on those
// entities, which the fixture can count.
class ProfileDefinition : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        openStore();
        state->profile.profiles = &current;
        state->prevProfile.profiles = &previous;
    }
    void TearDown() override {
        // The vectors are members of this class and are destroyed before the base class, so the
        // state must not keep pointers to them.
        state->profile.profiles = nullptr;
        state->prevProfile.profiles = nullptr;
        SettingsWorld::TearDown();
    }
    // Saves the current profile and starts again on the same drawing.
    void restart() {
        SaveProfileDefinition();
        previous = {tProfile{}};  // something to be replaced
        // A point that no test saves, so a later check can tell whether the load wrote a reference
        // point or left it alone.
        state->prevProfile.refPoint = point{-1, -1, -1};
        state->prevProfile.mods = 0;
        LoadPreviousProfile();
    }
    // Returns the address under which the line is stored, which is what an entity profile refers
    // to; the y value keeps the lines apart.
    lgl_addr addLine(double y) {
        entity e;
        ent_init(e, entLin);
        e.line.linpt1 = {0, y, 0};
        e.line.linpt2 = {100, y, 0};
        ent_add(e);
        return e.addr;
    }
    // Counts marks and not entities, so an entity marked twice would show up as 2.
    int marked() {
        int n = 0;
        for (const lgl_addr& a : host.drawing().addresses())
            for (const attrib& atr : host.drawing().attributes(a))
                if (std::strcmp(atr.name, "vqQelProfEnt") == 0) ++n;
        return n;
    }
    // All other members start at zero, which the tests of impossible parameters rely on: a bare
    // circle has radius 0.
    static tProfile item(tProfileType t) {
        tProfile p{};
        p.ProfileType = t;
        return p;
    }
    std::vector<tProfile> current, previous;
};

// Each modifier has a fixed column, v, h, r and R in that order, with a blank where it is off.
// Horizontal mirror with a half turn is therefore " h R". The case of r and R matters, as they
// stand for 90 and 180 degrees.
TEST_F(ProfileDefinition, ModsAreFourLetters) {
    struct Case {
        uint8_t mods;
        const char* text;
    } cases[] = {{0, "    "}, {modVertMirror, "v   "}, {modHorizMirror, " h  "}, {modRotate90, "  r "},
                 {modRotate180, "   R"}, {0x0F, "vhrR"}, {modHorizMirror | modRotate180, " h R"}};
    for (const auto& c : cases) {
        EXPECT_EQ(ModsToString(c.mods), c.text);
        EXPECT_EQ(ModsFromString(c.text), c.mods);
    }
    EXPECT_EQ(ModsFromString("hvRr"), 0);  // letters count only in their own place
    // Text shorter than four characters is accepted, and the missing columns count as off.
    EXPECT_EQ(ModsFromString("v"), modVertMirror);
}

TEST_F(ProfileDefinition, ParameterProfilesComeBack) {
    tProfile circle = item(p_circle);
    circle.radius = 48;
    circle.cportion = tophalf;
    tProfile polygon = item(p_polygon);
    polygon.plyradius = 30;
    // The largest number of sides that is still offered; 21 is refused in the next test.
    polygon.numsides = 20;
    polygon.pportion = righthalf;
    tProfile rect = item(p_rectangle);
    rect.width = 12;
    rect.height = 0.5;
    rect.rportion = bottomhalf;
    for (const tProfile& p : {circle, polygon, rect}) {
        SCOPED_TRACE(int(p.ProfileType));
        current = {p};
        state->profile.mods = modHorizMirror | modRotate90;
        restart();
        ASSERT_EQ(previous.size(), 1u);
        const tProfile& got = previous[0];
        EXPECT_EQ(got.ProfileType, p.ProfileType);
        // The parameters of the other kinds are compared too. They are zero in the saved item and
        // must come back as zero, so a circle may not pick up a width.
        EXPECT_EQ(got.radius, p.radius);
        EXPECT_EQ(got.cportion, p.cportion);
        EXPECT_EQ(got.plyradius, p.plyradius);
        EXPECT_EQ(got.numsides, p.numsides);
        EXPECT_EQ(got.pportion, p.pportion);
        EXPECT_EQ(got.width, p.width);
        EXPECT_EQ(got.height, p.height);
        EXPECT_EQ(got.rportion, p.rportion);
        EXPECT_EQ(state->prevProfile.mods, modHorizMirror | modRotate90);
        EXPECT_EQ(state->prevProfile.refPoint.x, -1);  // only entity profiles carry a reference point
    }
    EXPECT_FALSE(settingsIni().exists());  // the definition lives in the drawing only
}

// Each row has one thing wrong: sides outside 3 to 20, a radius or height that is not positive, or
// a portion value that does not exist. restart() leaves one item in the previous profile, so an
// empty result means that the load cleared it and did not simply return.
TEST_F(ProfileDefinition, ImpossibleParametersAreNotOffered) {
    struct Case {
        const char* name;
        tProfile p;
    } cases[] = {
        {"polygon of 21 sides", [] { auto p = item(p_polygon); p.plyradius = 10; p.numsides = 21; return p; }()},
        {"polygon of 2 sides", [] { auto p = item(p_polygon); p.plyradius = 10; p.numsides = 2; return p; }()},
        {"polygon without radius", [] { auto p = item(p_polygon); p.numsides = 6; return p; }()},
        {"circle without radius", item(p_circle)},
        {"circle of negative radius", [] { auto p = item(p_circle); p.radius = -3; return p; }()},
        {"flat rectangle", [] { auto p = item(p_rectangle); p.width = 10; return p; }()},
        {"unknown portion", [] { auto p = item(p_circle); p.radius = 5; p.cportion = tPortion(9); return p; }()},
    };
    for (const auto& c : cases) {
        current = {c.p};
        restart();
        EXPECT_TRUE(previous.empty()) << c.name;
    }
}

TEST_F(ProfileDefinition, SymbolProfileNeedsItsFile) {
    // The saved name has no extension; the load looks for the file with .dsf added.
    const std::string name = home + "/symbols/moulding";
    tProfile sym = item(p_symbol);
    std::strcpy(sym.name, name.c_str());
    current = {sym};
    restart();
    EXPECT_TRUE(previous.empty());  // no moulding.dsf

    settings_test::writeText(name + ".dsf", "symbol");
    // The same definition is saved again, so the file that now exists is the only difference from
    // the first attempt.
    restart();
    ASSERT_EQ(previous.size(), 1u);
    EXPECT_EQ(previous[0].ProfileType, p_symbol);
    EXPECT_STREQ(previous[0].name, name.c_str());
}

TEST_F(ProfileDefinition, EntityProfileComesBackWhileItsEntitiesLast) {
    const lgl_addr a = addLine(0), b = addLine(10), c = addLine(20);
    current = {item(p_entity), item(p_entity), item(p_entity)};
    current[0].adr = a;
    current[1].adr = b;
    current[2].adr = c;
    state->profile.refPoint = point{5, 6, 7};
    state->profile.mods = modVertMirror;
    restart();
    ASSERT_EQ(previous.size(), 3u);
    EXPECT_EQ(marked(), 3);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(previous[i].ProfileType, p_entity);
        // The entities come back in the order in which they were saved, since each is compared at
        // the same index.
        EXPECT_EQ(previous[i].adr.ofs, current[i].adr.ofs);
    }
    EXPECT_EQ(state->prevProfile.refPoint.y, 6);
    EXPECT_EQ(state->prevProfile.mods, modVertMirror);

    // One of the three erased: 2 found where 3 were saved.
    host.drawing().erase(b);
    previous = {tProfile{}};
    // Calls the load alone, because restart() would save a new definition over the one that still
    // expects three entities.
    LoadPreviousProfile();
    EXPECT_TRUE(previous.empty());
}

TEST_F(ProfileDefinition, SavingAnEntityProfileMovesTheMarks) {
    const lgl_addr a = addLine(0), b = addLine(10);
    current = {item(p_entity), item(p_entity)};
    current[0].adr = a;
    current[1].adr = b;
    restart();
    EXPECT_EQ(marked(), 2);
    const lgl_addr c = addLine(20);
    current = {item(p_entity)};
    current[0].adr = c;
    restart();
    // Saving has to take the marks off the first two lines. If they stayed, three marked entities
    // would be found where one was saved, and the profile would be refused.
    EXPECT_EQ(marked(), 1);
    ASSERT_EQ(previous.size(), 1u);
    EXPECT_EQ(previous[0].adr.ofs, c.ofs);
}

TEST_F(ProfileDefinition, EntityProfileWithoutReferencePointIsNotOffered) {
    const lgl_addr a = addLine(0);
    current = {item(p_entity)};
    current[0].adr = a;
    SaveProfileDefinition();
    // Also proves that the save wrote the point, since removing an attribute that is not there
    // would fail the assertion.
    ASSERT_TRUE(host.drawing().removeDrawingAttribute("vqQelRefPnt"));
    previous = {tProfile{}};
    LoadPreviousProfile();
    EXPECT_TRUE(previous.empty());
}

TEST_F(ProfileDefinition, NothingSavedOrUnknownKindOffersNothing) {
    previous = {tProfile{}};
    LoadPreviousProfile();
    EXPECT_TRUE(previous.empty());
    // A stored kind that the load does not know is treated like no definition at all.
    saveIntVar("vqQelProfTyp", 5, false);
    previous = {tProfile{}};
    LoadPreviousProfile();
    EXPECT_TRUE(previous.empty());
    current.clear();  // an empty profile saves nothing
    SaveProfileDefinition();
    // Still the 5 from above: saving an empty profile neither overwrites nor removes the stored
    // kind, which the default of -1 would reveal.
    EXPECT_EQ(loadIntVar("vqQelProfTyp", -1), 5);
}

}  // namespace
