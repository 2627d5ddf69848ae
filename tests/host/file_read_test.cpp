// Whole-file reads with a size limit: regular files by their size, pipes and devices as they
// stream, and the symbol file reader that uses them.
#include "host/file_read.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "host/symbol_file.h"

namespace {

namespace fs = std::filesystem;
using host::ReadOutcome;

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("qelvane-read-" + std::to_string(::getpid()));
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

// Writes count bytes into the FIFO (endless when count is 0) until the reader goes away.
std::thread feed(const fs::path& fifo, size_t count) {
    return std::thread([fifo, count] {
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd < 0) return;
        const std::string chunk(4096, 'x');
        for (size_t sent = 0; count == 0 || sent < count;) {
            const size_t n = count == 0 ? chunk.size() : std::min(chunk.size(), count - sent);
            const ssize_t w = ::write(fd, chunk.data(), n);
            if (w <= 0) break;  // the reader has closed its end
            sent += static_cast<size_t>(w);
        }
        ::close(fd);
    });
}

}  // namespace

TEST(FileRead, SizesAreNamedInTheirLargestUnit) {
    EXPECT_EQ(host::byteSizeText(16 << 20), "16 MiB");
    EXPECT_EQ(host::byteSizeText(uint64_t{1} << 30), "1 GiB");
    EXPECT_EQ(host::byteSizeText(1500), "1500 bytes");
    EXPECT_EQ(host::tooLargeText(16 << 20, "a session script"), "larger than 16 MiB, the limit for a session script");
}

TEST(FileRead, FilesWithinTheLimitAreReadWhole) {
    Folder f;
    const fs::path plain = f.dir / "plain";
    std::ofstream(plain, std::ios::binary) << std::string(1000, 'a');
    std::string out, error;
    EXPECT_EQ(host::readFileLimited(plain, 1000, "a test", out, error), ReadOutcome::Read) << error;
    EXPECT_EQ(out, std::string(1000, 'a'));
    EXPECT_EQ(host::readFileLimited(plain, 999, "a test", out, error), ReadOutcome::TooLarge);
    EXPECT_EQ(error, "larger than 999 bytes, the limit for a test");
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(host::readFileLimited(f.dir, 1000, "a test", out, error), ReadOutcome::Failed);
    EXPECT_EQ(error, "is a folder");
    EXPECT_EQ(host::readFileLimited((f.dir / "none").string(), 1000, "a test", out, error), ReadOutcome::Failed);

    // A FIFO that ends within the limit is read whole, however it arrives.
    const fs::path fifo = f.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer = feed(fifo, 300000);
    EXPECT_EQ(host::readFileLimited(fifo, 300000, "a test", out, error), ReadOutcome::Read) << error;
    writer.join();
    EXPECT_EQ(out.size(), 300000u);
}

// Endless and huge inputs: a sparse file claiming 8 GiB is refused by its size, /dev/zero and
// an endless pipe once they pass the limit; nothing holds more than the limit.
TEST(FileRead, EndlessAndHugeFilesStopAtTheLimit) {
    Folder f;
    ::signal(SIGPIPE, SIG_IGN);
    const fs::path sparse = f.dir / "sparse";
    std::ofstream(sparse).put('x');
    fs::resize_file(sparse, uint64_t{8} << 30);
    const fs::path fifo = f.dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string out, error;
    EXPECT_EQ(host::readFileLimited(sparse, host::kScriptFileLimit, "a session script", out, error),
              ReadOutcome::TooLarge);
    EXPECT_EQ(error, "larger than 16 MiB, the limit for a session script");
    EXPECT_EQ(host::readFileLimited("/dev/zero", 1 << 20, "a test", out, error), ReadOutcome::TooLarge);
    EXPECT_TRUE(out.empty());
    std::thread writer = feed(fifo, 0);
    EXPECT_EQ(host::readFileLimited(fifo, 1 << 20, "a test", out, error), ReadOutcome::TooLarge);
    writer.join();
    EXPECT_EQ(error, "larger than 1 MiB, the limit for a test");

    // A symbol file past its limit is refused with the limit named.
    const fs::path symbol = f.dir / "huge.dsf";
    std::ofstream(symbol).put('{');
    fs::resize_file(symbol, host::kSymbolFileLimit + 1);
    host::Symbol s;
    EXPECT_FALSE(host::readSymbolFile(symbol.string(), s, error));
    EXPECT_NE(error.find("64 MiB"), std::string::npos) << error;
    EXPECT_NE(error.find("huge.dsf"), std::string::npos) << error;
}
