// IniFile: reading and writing INI files as the Windows profile API does.
#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

namespace fs = std::filesystem;
using platform::IniFile;

// Checks IniFile against real files on disk: what it reads from odd or damaged text, and the exact
// bytes it leaves after writing. Each test gets its own empty folder from SetUp, with path naming
// a test.ini that does not exist yet, and TearDown deletes the folder with all its contents. Tests
// put raw bytes in place with write, work through one or more IniFile objects, and compare the
// results of reads or the bytes that text returns.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        // The process id keeps parallel runs apart and the serial keeps tests within one process
        // apart.
        dir = fs::temp_directory_path() / ("qelvane-ini-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        // A run that was cut short may have left a folder of the same name, as process ids get
        // reused.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "test.ini").string();
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before the next read.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string text() const {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path dir;
    std::string path;
};

TEST_F(IniFileTest, MissingFileGivesDefaults) {
    IniFile ini(path);
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("S", "k", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("S", "k", -4), -4);
    EXPECT_EQ(ini.readFloat("S", "k", 2.5), 2.5);
    EXPECT_FALSE(ini.valueExists("S", "k"));
}

TEST_F(IniFileTest, ReadsStringsAsTheProfileApiDoes) {
    // Each line here is one rule: stray text before the first section, blanks around names and
    // values, matched and unmatched quotes, a repeated key, a commented key, a second equals sign,
    // and a section that appears twice under names differing in case.
    write("; comment=1\r\n"
          "garbage line without equals\r\n"
          "[Other]\r\nname=other\r\n"
          "  [ Qelvane ]  \r\n"
          "  Name  =  spaced value  \r\n"
          "quoted=\"  kept blanks  \"\r\n"
          "single='x'\r\n"
          "half=\"open\r\n"
          "empty=\r\n"
          "dup=first\r\ndup=second\r\n"
          "; name=commented\r\n"
          "eq=a=b\r\n"
          "[qelvane]\r\nlate=second section\r\n");
    IniFile ini(path);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"Qelvane", "name", "spaced value"}, {"QELVANE", "NAME", "spaced value"},
        {"Other", "name", "other"},          {"Qelvane", "quoted", "  kept blanks  "},
        {"Qelvane", "single", "x"},          {"Qelvane", "half", "\"open"},
        {"Qelvane", "empty", ""},            {"Qelvane", "dup", "first"},
        {"Qelvane", "eq", "a=b"},            {"Qelvane", "late", "<none>"},
        {"Missing", "name", "<none>"},       {"Qelvane", "; name", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "<none>"), c.expected) << c.section << "/" << c.key;
}

TEST_F(IniFileTest, NumbersThatDoNotReadGiveTheDefault) {
    // The two columns differ where the notations do: $1F and 0x10 read as integers but not as
    // reals, 1.5 and -2e3 the other way round, and 2147483648 is one past the 32-bit range, so
    // only the real reads.
    struct Case {
        const char* value;
        int32_t integer;  // with default -1
        double real;      // with default -1
    } cases[] = {
        {"12", 12, 12},          {"-7", -7, -7},        {"+3", 3, 3},
        {"$1F", 31, -1},         {"0x10", 16, -1},      {"2147483647", 2147483647, 2147483647},
        {"2147483648", -1, 2147483648.0},               {"12abc", -1, -1},
        {"", -1, -1},            {"1.5", -1, 1.5},      {"-2e3", -1, -2000},
        {"abc", -1, -1},         {"nan", -1, -1},       {"inf", -1, -1},
        {"1,5", -1, -1},         {"--1", -1, -1},       {" 42 ", 42, 42},
    };
    for (const auto& c : cases) {
        // The file is rewritten for each case and read through a new object, so no case depends on
        // the one before.
        write(std::string("[S]\nk=") + c.value + "\n");
        IniFile ini(path);
        EXPECT_EQ(ini.readInteger("S", "k", -1), c.integer) << '"' << c.value << '"';
        EXPECT_EQ(ini.readFloat("S", "k", -1), c.real) << '"' << c.value << '"';
    }
}

TEST_F(IniFileTest, WritingCreatesFileAndSectionAndKeepsTheRest) {
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("Qelvane", "a", "1"));
    // A file that IniFile creates itself gets CRLF line ends.
    EXPECT_EQ(text(), "[Qelvane]\r\na=1\r\n");

    // This text uses bare LF, and the expected result shows that added lines follow the file's own
    // style.
    write("; keep me\n[One]\nx=1\n\n[Two]\ny=2\n");
    ASSERT_TRUE(ini.writeString("one", "Z", "3"));     // appended to its section, not the file
    ASSERT_TRUE(ini.writeString("TWO", "Y", "22"));    // replaced in place
    ASSERT_TRUE(ini.writeInteger("Three", "n", -5));   // a new section at the end
    // Z lands right after x=1, ahead of the blank line that ends the section, and the replaced key
    // keeps its spelling y although it was written as Y.
    EXPECT_EQ(text(), "; keep me\n[One]\nx=1\nZ=3\n\n[Two]\ny=22\n[Three]\nn=-5\n");
    EXPECT_EQ(ini.readInteger("three", "N", 0), -5);
}

TEST_F(IniFileTest, RealsReadBackExactly) {
    IniFile ini(path);
    for (double v : {0.1, -123.456, 1.0 / 3.0, 1e-300, 6.02214076e23, 0.0, -0.0, 96.0}) {
        ASSERT_TRUE(ini.writeFloat("S", "r", v));
        // With NaN as the default, a value that fails to read cannot pass, because NaN equals
        // nothing.
        double back = ini.readFloat("S", "r", std::nan(""));
        EXPECT_EQ(back, v);
        // 0.0 and -0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(back), std::signbit(v));
    }
}

TEST_F(IniFileTest, ValuesWithLineBreaksCannotBreakTheFile) {
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("S", "k", "first\r\n[Evil]\r\nk=2"));
    // The value ends at its first line break, so the rest cannot become a section or a second k.
    EXPECT_EQ(ini.readString("S", "k", ""), "first");
    EXPECT_FALSE(ini.valueExists("Evil", "k"));
    // An equals sign in a key or a closing bracket in a section name would read back as something
    // else, so such writes are refused.
    EXPECT_FALSE(ini.writeString("S", "bad=key", "v"));
    EXPECT_FALSE(ini.writeString("Bad]", "k", "v"));
}

TEST_F(IniFileTest, FailedWritesSayNoAndLeaveNothingBehind) {
    IniFile nowhere((dir / "missing-folder" / "x.ini").string());
    EXPECT_FALSE(nowhere.writeString("S", "k", "v"));
    // A refused write must not create the missing folder either.
    EXPECT_FALSE(fs::exists(dir / "missing-folder"));

    fs::create_directories(dir / "a-folder.ini");  // the file's name is taken by a folder
    IniFile blocked((dir / "a-folder.ini").string());
    EXPECT_FALSE(blocked.writeString("S", "k", "v"));

    IniFile ini(path);
    // Several writes in a row, so that a leftover from any of them would show in the count below.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ini.writeInteger("S", "k" + std::to_string(i), i));
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) ++files;
    EXPECT_EQ(files, 1);  // no temporary file is left
}

// One object reads the file once and keeps its index; what another writer changes on disk,
// and what it writes itself, is what it reads next.
TEST_F(IniFileTest, KeptReadingFollowsTheFileOnDisk) {
    write("[S]\nk=1\nother=x\n");
    IniFile kept(path);
    EXPECT_EQ(kept.readInteger("S", "k", 0), 1);
    write("[S]\nk=22\nother=x\n");  // changed behind its back
    EXPECT_EQ(kept.readInteger("S", "k", 0), 22);
    IniFile another(path);
    ASSERT_TRUE(another.writeInteger("S", "k", 3));
    ASSERT_TRUE(another.writeString("T", "new", "y"));
    EXPECT_EQ(kept.readInteger("S", "k", 0), 3);
    EXPECT_EQ(kept.readString("T", "new", ""), "y");
    // The new line goes at the end of [S] and pushes [T] down, so the next two reads check keys on
    // both sides of the insertion.
    ASSERT_TRUE(kept.writeString("S", "added", "z"));  // inserted inside [S]: lines move
    EXPECT_EQ(kept.readString("S", "other", ""), "x");
    EXPECT_EQ(kept.readString("T", "new", ""), "y");
    EXPECT_EQ(text(), "[S]\nk=3\nother=x\nadded=z\n[T]\nnew=y\n");
    fs::remove(path);
    EXPECT_EQ(kept.readInteger("S", "k", -1), -1) << "a file removed reads as missing";
}

TEST_F(IniFileTest, BrokenFileGivesDefaultsAndStaysUsable) {
    // A header without its closing bracket and a line without a key.
    std::string junk = "[S\n=novalue\n";
    // The zero bytes are built by count because a plain literal would end at the first one.
    junk += std::string(2, '\0') + "\xff\xfe[S]\nk=\x01\x02\n";
    junk.append(100000, 'x');
    junk += "\n[S]\nk2=5";  // no final line end
    write(junk);
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("S", "k", 9), 9);
    EXPECT_EQ(ini.readInteger("S", "nothing", 9), 9);
    // The file's last line has no line end, yet the added key must still read back as a key of its
    // own.
    ASSERT_TRUE(ini.writeInteger("S", "k3", 7));
    EXPECT_EQ(ini.readInteger("S", "k3", 0), 7);
    EXPECT_EQ(ini.deleteKey("S", "k3"), true);
    EXPECT_FALSE(ini.valueExists("S", "k3"));
}

}  // namespace

// A file past the limit (here a sparse one that claims 2 MiB, of which only the first line
// is written) reads as empty and is never written over, so what it holds is not lost.
TEST_F(IniFileTest, AFileTooLargeReadsAsEmptyAndIsNotRewritten) {
    write("[S]\r\nk=1\r\n");
    // Growing the file fills it with zero bytes after the ten that were written.
    fs::resize_file(path, (size_t{2} << 20));
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger("S", "k", -1), -1);
    EXPECT_FALSE(ini.writeInteger("S", "k", 2));
    EXPECT_EQ(fs::file_size(path), size_t{2} << 20);
    // The size alone would not show an overwritten start, so the ten written bytes are compared as
    // well.
    EXPECT_EQ(text().substr(0, 10), "[S]\r\nk=1\r\n");
    EXPECT_EQ(ini.readInteger("S", "k", -1), -1);
    // Cut back within the limit it reads again.
    fs::resize_file(path, 10);
    // Ten bytes are exactly the original text, and the same object must notice the change, though
    // it read the file as empty before.
    EXPECT_EQ(ini.readInteger("S", "k", -1), 1);
}
