// Saved variables: the storage operations over drawing attributes and the settings file.
#include "settings/saved_vars.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "host/dcal.h"
#include "settings_fixture.h"

namespace {

using settings_test::SettingsWorld;

// Exercises the save and load functions for single variables, looking both at the values they
// return and at what they leave in the drawing's attributes and the settings file. A load tries
// the drawing first, then the settings file, then the caller's default; strings ask for the file
// explicitly. The tests separate these sources by replacing the drawing, by storing different
// values in each, or by passing a default that cannot be mistaken for a saved value. Two helpers
// work below the functions under test: one counts attributes by name, the other adds an attribute
// with any type and content.
class SavedVars : public SettingsWorld {
protected:
    void SetUp() override {
        SettingsWorld::SetUp();
        openStore();
    }
    // Number of drawing attributes of that name, and the first of them.
    int count(const char* name, attrib* first = nullptr) {
        int n = 0;
        // Names are compared without regard to case. The n++ in the condition counts each match
        // and lets only the first one be copied out.
        for (const attrib& a : host.drawing().drawingAttributes())
            if (strncasecmp(a.name, name, sizeof a.name) == 0 && n++ == 0 && first) *first = a;
        return n;
    }
    // Bypasses the save functions, so a test can store a type that does not suit the variable, or
    // an integer that saveBoolVar would not write.
    void addRaw(const char* name, uint8_t type, int32_t ival, double rl = 0) {
        attrib a;
        atr_init(a, type);
        std::snprintf(a.name, sizeof a.name, "%s", name);
        a.ival = ival;
        a.rl = rl;
        atr_add2sys(a);
    }
};

TEST_F(SavedVars, EachTypeRoundTripsThroughTheDrawingOnly) {
    saveIntVar("vqA", -42, false);
    saveBoolVar("vqB", true, false);
    // 0.1 has no exact binary form, so the exact comparison below shows that the full double is
    // kept.
    saveRealVar("vqC", 0.1, false);
    saveStrVar("vqD", "text", false);
    savePointVar("vqE", point{1.5, -2, 3});
    EXPECT_EQ(loadIntVar("vqA", 0), -42);
    EXPECT_TRUE(loadBoolVar("vqB", false));
    EXPECT_EQ(loadRealVar("vqC", 0), 0.1);
    EXPECT_EQ(loadStrVar("vqD", "", false), "text");
    point p{};
    ASSERT_TRUE(loadPointVar("vqE", p));
    EXPECT_EQ(p.x, 1.5);
    EXPECT_EQ(p.y, -2);
    EXPECT_EQ(p.z, 3);
    struct { const char* name; uint8_t type; } kinds[] = {
        {"vqA", atr_int}, {"vqB", atr_int}, {"vqC", atr_rl}, {"vqD", atr_str}, {"vqE", atr_pnt}};
    for (const auto& k : kinds) {
        attrib a;
        // Exactly one attribute of each name is expected, and a boolean shares the integer type.
        ASSERT_EQ(count(k.name, &a), 1) << k.name;
        EXPECT_EQ(a.atrtype, k.type) << k.name;
    }
    EXPECT_FALSE(settingsIni().exists());  // nothing went to the file
}

TEST_F(SavedVars, FileWritersAlsoWriteTheSettingsFile) {
    saveIntVar("vqA", 7, true);
    saveBoolVar("vqB", true, true);
    saveRealVar("vqC", 2.25, true);
    saveStrVar("vqD", "dir/", true);
    const auto ini = settingsIni();
    EXPECT_EQ(ini.readInteger("Qelvane", "vqA", 0), 7);
    EXPECT_EQ(ini.readInteger("Qelvane", "vqB", 0), 1);
    EXPECT_EQ(ini.readFloat("Qelvane", "vqC", 0), 2.25);
    EXPECT_EQ(ini.readString("Qelvane", "vqD", ""), "dir/");

    host.drawing() = host::Drawing();  // a new drawing: the file supplies the values
    EXPECT_EQ(loadIntVar("vqA", 0), 7);
    EXPECT_TRUE(loadBoolVar("vqB", false));
    EXPECT_EQ(loadRealVar("vqC", 0), 2.25);
    EXPECT_EQ(loadStrVar("vqD", "", true), "dir/");
    EXPECT_EQ(loadStrVar("vqD", "dflt", false), "dflt");  // strings use the file only when asked
}

TEST_F(SavedVars, MissingEverywhereGivesTheDefault) {
    EXPECT_EQ(loadIntVar("vqNone", 13), 13);
    EXPECT_EQ(loadRealVar("vqNone", -1.5), -1.5);
    EXPECT_TRUE(loadBoolVar("vqNone", true));
    EXPECT_FALSE(loadBoolVar("vqNone", false));
    EXPECT_EQ(loadStrVar("vqNone", "d", true), "d");
    point p{9, 9, 9};
    EXPECT_FALSE(loadPointVar("vqNone", p));
    // A failed load leaves the caller's point as it was.
    EXPECT_EQ(p.x, 9);
}

// An attribute of the wrong type counts as missing, except for integers.
TEST_F(SavedVars, TypeRulesOfTheLoads) {
    // The file holds 5 while the attribute holds 3 and 2.5, so each result shows which source was
    // used.
    settingsIni().writeString("Qelvane", "vqX", "5");
    addRaw("vqX", atr_str, 3, 2.5);
    EXPECT_EQ(loadIntVar("vqX", 0), 3);        // type not checked
    EXPECT_EQ(loadRealVar("vqX", 0), 5);       // not real: the file
    EXPECT_TRUE(loadBoolVar("vqX", false));    // not integer: the file's 5
    point p;
    EXPECT_FALSE(loadPointVar("vqX", p));

    addRaw("vqY", atr_rl, 0, 4.5);
    // The attribute is a real and the call does not ask for the file, so the default is returned.
    EXPECT_EQ(loadStrVar("vqY", "d", false), "d");
    EXPECT_EQ(loadRealVar("vqY", 0), 4.5);

    // Booleans read the low byte of the integer.
    struct { int32_t stored; bool expected; } bools[] = {{0, false}, {1, true}, {256, false}, {257, true}, {-1, true}};
    // 256 is 0x100 with a low byte of 0, hence false; 257 has a low byte of 1 and -1 one of 0xFF,
    // hence true.
    for (const auto& b : bools) {
        host.drawing() = host::Drawing();
        addRaw("vqBool", atr_int, b.stored);
        EXPECT_EQ(loadBoolVar("vqBool", !b.expected), b.expected) << b.stored;
    }
}

// A name keeps a single attribute whatever is saved under it. A second attribute of the new type
// would leave the old value to be found by a load.
TEST_F(SavedVars, SavingChangesTheTypeOfTheExistingAttribute) {
    saveIntVar("vqVar", 4, false);
    saveRealVar("vqVar", 2.5, false);
    attrib a;
    ASSERT_EQ(count("vqVar", &a), 1);
    EXPECT_EQ(a.atrtype, atr_rl);
    EXPECT_EQ(loadRealVar("vqVar", 0), 2.5);
    saveStrVar("vqVar", "s", false);
    ASSERT_EQ(count("vqVar", &a), 1);
    EXPECT_EQ(a.atrtype, atr_str);
    // The attribute is now a string and nothing was written to the file, so the default comes
    // back.
    EXPECT_EQ(loadRealVar("vqVar", -1), -1);
}

// An attribute holds 255 characters, and the rest goes to a second attribute under a derived name.
// Together they hold 510, so a text of 600 loses its last 90. The settings file receives the first
// 255 only.
TEST_F(SavedVars, LongStringsUseTwoAttributes) {
    auto text = [](size_t n) {
        std::string s;
        // Stepping by 7 runs through all 26 letters before repeating, and position 255 gets
        // another letter than position 0, so a wrongly joined second part would show.
        for (size_t i = 0; i < n; ++i) s += static_cast<char>('a' + (i * 7) % 26);
        return s;
    };
    const std::string second = continuationName("vqQelSymPath");
    // Twelve characters is the longest name an attribute takes, so the derived name has to differ
    // within them.
    EXPECT_NE(second.substr(0, 12), "vqQelSymPath");  // never the first part's own name
    EXPECT_EQ(second.back(), '^');
    for (size_t n : {size_t(0), size_t(254), size_t(255), size_t(256), size_t(300), size_t(510), size_t(600)}) {
        SCOPED_TRACE(n);
        const std::string value = text(n);
        saveStrVar("vqQelSymPath", value, true);
        attrib first;
        ASSERT_EQ(count("vqQelSymPath", &first), 1);
        EXPECT_EQ(std::string(first.str), value.substr(0, 255));
        attrib rest;
        if (n > 255) {
            ASSERT_EQ(count(second.c_str(), &rest), 1);
            EXPECT_EQ(std::string(rest.str), value.substr(255, 255));
        }
        EXPECT_EQ(loadStrVar("vqQelSymPath", "", false), value.substr(0, 510));
        EXPECT_EQ(settingsIni().readString("Qelvane", "vqQelSymPath", "?"), value.substr(0, 255));
    }
    // After a long value, a value of exactly 255 characters reads back without the old tail.
    saveStrVar("vqQelSymPath", text(400), false);
    // The earlier text left 400 - 255 = 145 characters in the second attribute. A full first part
    // does not show by its length whether more follows, so this is the size at which an old tail
    // could be joined on.
    saveStrVar("vqQelSymPath", text(255), false);
    EXPECT_EQ(loadStrVar("vqQelSymPath", "", false), text(255));
}

TEST_F(SavedVars, OverlongNamesAreReportedAndNothingIsWritten) {
    const std::string name = "vqQelNameTooLong";  // 16 characters
    const std::string message = "Atr Name (" + name + ") too long\r\nKindly report this error to Quillmoor.";
    // One answer for each of the four calls below, as every one of them shows a message box.
    for (int i = 0; i < 4; ++i) answer(platform::ModalResult::OK, "too long");
    saveIntVar(name, 5, true);
    saveStrVar(name, "x", true);
    // With a name that is too long, the integer load returns 0 and not the caller's 9, while the
    // string load returns its default.
    EXPECT_EQ(loadIntVar(name, 9), 0);
    EXPECT_EQ(loadStrVar(name, "dflt", true), "dflt");
    ASSERT_EQ(log.boxes.size(), 4u);
    for (const auto& box : log.boxes) {
        EXPECT_EQ(box.text, message);
        EXPECT_EQ(box.type, platform::MsgType::Error);
    }
    EXPECT_TRUE(host.drawing().drawingAttributes().empty());
    EXPECT_FALSE(settingsIni().exists());
    // Twelve characters are fine.
    saveIntVar("vqQelTwelve_", 3, false);
    EXPECT_EQ(loadIntVar("vqQelTwelve_", 0), 3);
    EXPECT_EQ(log.boxes.size(), 4u);
}

}  // namespace
