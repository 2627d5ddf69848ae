// The settings store: opening at start-up, the macro-folder change, per-key access and
// window positions.
#include "settings/settings_file.h"

#include <functional>


#include "settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::ModalResult;
using settings_test::readText;
using settings_test::SettingsWorld;
using settings_test::writeText;

using SettingsFile = SettingsWorld;

// Builds the complete expected text of the copy question, so that tests compare it whole, CRLF
// breaks included. Both folders go in exactly as recorded, closing separator and all. The
// failed-copy test nests the same text inside the start-up error message.
std::string question(const std::string& previous, const std::string& current) {
    return "Settings for this macro are stored in a file in your macro path.\r\n\r\n"
           "Last time you used the macro this path was:\r\n" +
           previous + "\r\n\r\nIt is now:\r\n" + current + "\r\n\r\n" +
           "Would you like to copy settings from the previous path to the current one?";
}

// With nothing recorded yet, opening writes the current macro folder as PathMCR and also reports
// it as the previous folder. The two are then equal, so there is no change to ask about.
TEST_F(SettingsFile, FirstStartMakesTheSharedFileAndAsksNothing) {
    openStore();
    EXPECT_TRUE(fs::is_regular_file(sharedFile()));
    EXPECT_EQ(platform::IniFile(sharedFile()).readString("Qelvane", "PathMCR", ""), macros());
    EXPECT_EQ(SettingsFilePath(), settingsFile());
    EXPECT_EQ(PreviousMacroFolder(), macros());
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_FALSE(fs::exists(settingsFile()));  // made by the first write, not by opening
}

// The fallback 7 differs from the written 1, so getting 1 back proves that the stored value is
// used and not the default.
TEST_F(SettingsFile, SettingsFileKeysRoundTripInTheProductSection) {
    openStore();
    EXPECT_EQ(ReadSettingInt("vqQelCapEnd", 7), 7);
    ASSERT_TRUE(WriteSettingInt("vqQelCapEnd", 1));
    ASSERT_TRUE(WriteSettingReal("vqZBsPlusDis", 12.75));
    ASSERT_TRUE(WriteSettingStr("vqQelSymPath", "/sym/"));
    EXPECT_EQ(ReadSettingInt("vqQelCapEnd", 7), 1);
    // Exact comparison works here because 12.75 is 8 + 4 + 0.5 + 0.25, which a double holds
    // without rounding.
    EXPECT_EQ(ReadSettingReal("vqZBsPlusDis", 0), 12.75);
    EXPECT_EQ(ReadSettingStr("vqQelSymPath", ""), "/sym/");
    EXPECT_EQ(settingsIni().readInteger("Qelvane", "vqQelCapEnd", 0), 1);  // really in the file
}

// The macro folder has changed since the last start: what happens to the two settings files.
TEST_F(SettingsFile, MacroFolderChangeCarriesSettingsOver) {
    // Each row says which files exist before opening and what must be on disk afterwards; the
    // words "old", "current" and "earlier" are the file contents. For "both, Yes" the current path
    // ends up holding "old", while the text "current" has moved to the "-old" file. For "both, No"
    // neither file changes.
    struct Case {
        const char* name;
        bool oldFile, currentFile, earlierKept;
        ModalResult answer;  // None: no question expected
        const char* expectCurrent;
        const char* expectKept;  // "" when no "-old" file is expected
    } cases[] = {
        {"only old: silent copy", true, false, false, ModalResult::None, "old", ""},
        {"both, Yes", true, true, false, ModalResult::Yes, "old", "current"},
        {"both, Yes replaces -old", true, true, true, ModalResult::Yes, "old", "current"},
        {"both, No", true, true, false, ModalResult::No, "current", ""},
        {"only current", false, true, false, ModalResult::None, "current", ""},
        {"neither", false, false, false, ModalResult::None, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from an empty home and an empty box log, because one fixture serves the
        // whole loop. Without this, files and boxes of the row before would count in the checks
        // below.
        fs::remove_all(home);
        log.boxes.clear();
        const std::string oldFolder = home + "/old macros/";
        // The recorded folder keeps its closing separator, because PreviousMacroFolder and the
        // question text are both compared with this exact spelling.
        writeText(sharedFile(), "[Qelvane]\r\nPathMCR=" + oldFolder + "\r\n");
        if (c.oldFile) writeText(oldFolder + "Qelvane.ini", "old");
        if (c.currentFile) writeText(settingsFile(), "current");
        if (c.earlierKept) writeText(settingsFile() + "-old", "earlier");
        // The answer has to be queued before opening, since the question is asked and answered
        // inside OpenSettingsStore.
        if (c.answer != ModalResult::None) answer(c.answer);

        ASSERT_TRUE(OpenSettingsStore("Qelvane"));
        // Opening has by now replaced PathMCR with the current folder, as the next check shows.
        // PreviousMacroFolder must still give the value that was recorded before.
        EXPECT_EQ(PreviousMacroFolder(), oldFolder);
        EXPECT_EQ(platform::IniFile(sharedFile()).readString("Qelvane", "PathMCR", ""), macros());
        if (c.answer == ModalResult::None) {
            EXPECT_TRUE(log.boxes.empty());
        } else {
            ASSERT_EQ(log.boxes.size(), 1u);
            EXPECT_EQ(log.boxes[0].text, question(oldFolder, macros()));
            EXPECT_EQ(log.boxes[0].type, platform::MsgType::Confirmation);
            EXPECT_EQ(log.boxes[0].buttons, unsigned(platform::mbYes | platform::mbNo));
        }
        // An empty expectCurrent means no file at all: with neither file present, opening must not
        // leave an empty one behind.
        EXPECT_EQ(fs::exists(settingsFile()), *c.expectCurrent != '\0');
        if (*c.expectCurrent) {
            EXPECT_EQ(readText(settingsFile()), c.expectCurrent);
        }
        const std::string kept = settingsFile() + "-old";
        if (*c.expectKept) {
            EXPECT_EQ(readText(kept), c.expectKept);
        } else {
            // Where no kept copy is expected, opening must neither create a "-old" file nor remove
            // one that was there before.
            EXPECT_EQ(fs::exists(kept), c.earlierKept);
        }
        if (c.oldFile) {
            EXPECT_EQ(readText(oldFolder + "Qelvane.ini"), "old");  // the source stays
        }
    }
}

TEST_F(SettingsFile, FolderDifferingOnlyInCaseCountsAsUnchanged) {
    const std::string shouted = home + "/MACROS";  // and without the closing separator
    writeText(sharedFile(), "[Qelvane]\nPathMCR=" + shouted + "\n");
    // On a case-sensitive file system this is a second folder with its own settings file. Both
    // files then exist, so a comparison that minded case, or the missing separator, would ask the
    // copy question.
    writeText(shouted + "/Qelvane.ini", "shouted");
    writeText(settingsFile(), "current");
    openStore();
    EXPECT_TRUE(log.boxes.empty());
    EXPECT_EQ(readText(settingsFile()), "current");
}

// A PathMCR key with no value does not count as a change of folder. The current folder is used in
// its place and written back, so the next start finds a real path.
TEST_F(SettingsFile, EmptyRecordedFolderIsTakenAsTheCurrentOne) {
    writeText(sharedFile(), "[Qelvane]\nPathMCR=\n");
    openStore();
    EXPECT_EQ(PreviousMacroFolder(), macros());
    EXPECT_EQ(platform::IniFile(sharedFile()).readString("Qelvane", "PathMCR", ""), macros());
    EXPECT_TRUE(log.boxes.empty());
}

TEST_F(SettingsFile, SharedFolderThatCannotBeMadeRefusesToStart) {
    // A plain file already holds the name the directory needs, so creating the directory fails
    // whatever rights the user running the tests has.
    writeText(support() + "quillmoor", "a file where the folder should be");
    answer(ModalResult::OK);
    EXPECT_FALSE(OpenSettingsStore("Qelvane"));
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].text, "Failed to create required directory (" + support() + "quillmoor)\r\n\r\nMacro will exit");
    EXPECT_EQ(log.boxes[0].type, platform::MsgType::Error);
    EXPECT_EQ(log.boxes[0].buttons, unsigned(platform::mbOK));
    // A refused store reads nothing and writes nothing.
    EXPECT_EQ(SettingsFilePath(), "");
    // With an empty settings path, a write reports false and a read hands back the caller's
    // default, here 3.
    EXPECT_FALSE(WriteSettingInt("k", 1));
    EXPECT_EQ(ReadSettingInt("k", 3), 3);
}

TEST_F(SettingsFile, UnwritableSharedFileRefusesToStart) {
    // The parent folder exists here, so opening gets past the directory step and fails later, at
    // the file itself. That gives a different message from the test above.
    fs::create_directories(sharedFile());  // a folder in the file's place cannot be written
    answer(ModalResult::OK);
    EXPECT_FALSE(OpenSettingsStore("Qelvane"));
    ASSERT_EQ(log.boxes.size(), 1u);
    // The brackets are empty because no question was asked before the failure; compare the failed
    // copy below, where they hold the question.
    EXPECT_EQ(log.boxes[0].text, "Initialisation Failure ()\r\n\r\nMacro will exit");
    EXPECT_EQ(log.boxes[0].type, platform::MsgType::Error);
}

TEST_F(SettingsFile, FailedCopyAfterTheQuestionNamesTheQuestion) {
    const std::string oldFolder = home + "/old/";
    writeText(sharedFile(), "[Qelvane]\nPathMCR=" + oldFolder + "\n");
    writeText(oldFolder + "Qelvane.ini", "old");
    writeText(settingsFile(), "current");
    // The kept name is taken by a directory, and the entry inside means that it cannot be removed
    // or replaced like an empty one.
    fs::create_directories(settingsFile() + "-old/blocker");  // the current file cannot be kept
    // Two boxes appear in this order: the copy question, then the error that ends the start. The
    // answers are queued to match.
    answer(ModalResult::Yes);
    answer(ModalResult::OK);
    EXPECT_FALSE(OpenSettingsStore("Qelvane"));
    ASSERT_EQ(log.boxes.size(), 2u);
    EXPECT_EQ(log.boxes[1].text, "Initialisation Failure (" + question(oldFolder, macros()) + ")\r\n\r\nMacro will exit");
    EXPECT_EQ(readText(settingsFile()), "current");  // nothing lost
}

// Stands in for a real window: four values indexed by the number of a FormEdge, and a record of
// the order in which edges were set. The array order must match the enum values, because restore
// casts the edge straight to an index.
struct Window {
    int32_t v[4] = {100, 300, 50, 200};  // left, width, top, height
    std::vector<FormEdge> applied;
};

// Connects a Window to RestoreFormPosition through a getter and a setter. onApply runs after each
// edge has been stored and recorded, so it sees a window that is only partly restored.
void restore(const std::string& name, Window& w, std::function<void()> onApply = {}) {
    RestoreFormPosition(
        name, [&](FormEdge e) { return w.v[static_cast<int>(e)]; },
        [&](FormEdge e, int32_t value) {
            w.v[static_cast<int>(e)] = value;
            w.applied.push_back(e);
            if (onApply) onApply();
        });
}

TEST_F(SettingsFile, WindowPositionsAreStoredAndRestoredInOrder) {
    openStore();
    StoreFormPosition("TfmConfirmParam", 11, 222, 33, 444);
    platform::IniFile shared(sharedFile());
    EXPECT_EQ(shared.readInteger("Qelvane", "TfmConfirmParam-width", 0), 222);

    Window w;
    restore("TfmConfirmParam", w);
    EXPECT_EQ((std::vector<int32_t>(w.v, w.v + 4)), (std::vector<int32_t>{11, 222, 33, 444}));
    EXPECT_EQ(w.applied, (std::vector<FormEdge>{FormEdge::Left, FormEdge::Width, FormEdge::Top, FormEdge::Height}));

    // Missing and unreadable keys keep the window's own values.
    shared.writeString("Qelvane", "fmOther-top", "12px");
    // Only the height can be used. Left and width have no key and stay 100 and 300, top holds
    // "12px", which is no integer, and stays 50, and height becomes 77.
    shared.writeInteger("Qelvane", "fmOther-height", 77);
    Window other;
    restore("fmOther", other);
    EXPECT_EQ((std::vector<int32_t>(other.v, other.v + 4)), (std::vector<int32_t>{100, 300, 50, 77}));
}

TEST_F(SettingsFile, RestoredPositionsStayOnASaneScreen) {
    openStore();
    // Left -99999 is raised to -7680 and width 40000 is cut to 7680, while top and height both
    // come down to 4320. The top is the largest int32_t, so limiting it must not overflow.
    StoreFormPosition("fmHuge", -99999, 40000, 2147483647, 20000);
    Window w;
    restore("fmHuge", w);
    EXPECT_EQ((std::vector<int32_t>(w.v, w.v + 4)), (std::vector<int32_t>{-7680, 7680, 4320, 4320}));
}

TEST_F(SettingsFile, RestoringDoesNotStoreHalfAppliedPositions) {
    openStore();
    StoreFormPosition("fm", 1, 2, 3, 4);
    platform::IniFile shared(sharedFile());
    // Changing only the left in the file sets up the test. After left is applied the window holds
    // 500, 300, 50, 200, and if the callback could store that, the saved width 2 would become 300
    // before it was read.
    shared.writeInteger("Qelvane", "fm-left", 500);
    Window w;
    // Starts true and is combined with each callback's result, so a single call outside the
    // loading state would leave it false.
    bool loadingSeen = true;
    // A window that stores its position when moved, as a resize handler would.
    restore("fm", w, [&] {
        loadingSeen = loadingSeen && LoadingFormPositions();
        StoreFormPosition("fm", w.v[0], w.v[1], w.v[2], w.v[3]);
    });
    EXPECT_TRUE(loadingSeen);
    EXPECT_FALSE(LoadingFormPositions());
    EXPECT_EQ(shared.readInteger("Qelvane", "fm-width", 0), 2);
    EXPECT_EQ(w.v[0], 500);
    StoreFormPosition("fm", 9, 8, 7, 6);  // outside a restore it stores again
    EXPECT_EQ(shared.readInteger("Qelvane", "fm-left", 0), 9);
}

TEST_F(SettingsFile, NoSharedFileKeepsNoPositions) {
    openStore();
    // With the shared file gone, storing must not create it again. Restoring then never calls the
    // setter, so the window keeps its own size.
    fs::remove(sharedFile());
    StoreFormPosition("fm", 1, 2, 3, 4);
    EXPECT_FALSE(fs::exists(sharedFile()));
    Window w;
    restore("fm", w);
    EXPECT_TRUE(w.applied.empty());
    EXPECT_EQ(w.v[1], 300);
}

}  // namespace
