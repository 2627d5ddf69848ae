// File operations and the module file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cairo.h>

#include "platform/files.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
// Runs the platform file helpers against real folders and files in the system's temporary folder,
// then checks path splitting and the lookup of the module that holds an address. The two helpers
// here write and read back whole files, so a copy or move is judged by content as well as by
// return value. The folder test is one long sequence in which later steps rely on the files that
// earlier ones left behind.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
std::string read(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(Files, FoldersCopyMoveDelete) {
    // The process id keeps two simultaneous runs out of one another's folder.
    std::string root = fs::temp_directory_path() / ("qelvane-files-" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::string dir = root + "/a/b/c";
    EXPECT_FALSE(directoryExists(dir));
    ASSERT_TRUE(forceDirectories(dir));
    EXPECT_TRUE(directoryExists(dir));
    EXPECT_TRUE(forceDirectories(dir));  // already there
    std::string f1 = dir + "/one.ini", f2 = dir + "/two.ini", f3 = root + "/three.ini";
    write(f1, "first");
    EXPECT_TRUE(fileExists(f1));
    EXPECT_FALSE(fileExists(dir));  // a folder is not a file
    ASSERT_TRUE(copyFile(f1, f2, true));
    EXPECT_EQ(read(f2), "first");
    write(f1, "second");
    // With true as the third argument an existing target is refused, so f2 keeps "first" although
    // f1 now holds "second".
    EXPECT_FALSE(copyFile(f1, f2, true));  // the target exists
    EXPECT_EQ(read(f2), "first");
    EXPECT_TRUE(copyFile(f1, f2, false));
    EXPECT_EQ(read(f2), "second");
    EXPECT_FALSE(moveFile(f1, f2));  // never replaces
    ASSERT_TRUE(moveFile(f1, f3));
    EXPECT_FALSE(fileExists(f1));
    EXPECT_EQ(read(f3), "second");
    EXPECT_TRUE(deleteFile(f3));
    EXPECT_FALSE(deleteFile(f3));
    // f3 was deleted just above, so this copy has no source to read.
    EXPECT_FALSE(copyFile(f3, f1, false));
    EXPECT_FALSE(forceDirectories(f2 + "/below-a-file"));
    fs::remove_all(root);
}

TEST(Files, PathParts) {
    EXPECT_EQ(extractFilePath("/usr/lib/Qelvane.dmx"), "/usr/lib/");
    EXPECT_EQ(extractFileName("/usr/lib/Qelvane.dmx"), "Qelvane.dmx");
    EXPECT_EQ(extractFilePath("Qelvane.dmx"), "");
    EXPECT_EQ(extractFileName("dir/"), "");
}

TEST(Files, ModuleFileNameIsTheFileHoldingTheCode) {
    std::string self = moduleFileName(reinterpret_cast<const void*>(&extractFileName));
    ASSERT_FALSE(self.empty());
    EXPECT_TRUE(fileExists(self));
    EXPECT_EQ(fs::canonical(self), fs::canonical("/proc/self/exe"));  // linked into this test program
    // This address lies in a shared library, so the lookup must follow the address and not simply
    // name the running program.
    std::string cairo = moduleFileName(reinterpret_cast<const void*>(&::cairo_version));
    EXPECT_NE(cairo.find("libcairo"), std::string::npos) << cairo;
}
