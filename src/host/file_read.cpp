// Whole-file reads with a size limit.
#include "host/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

// Loads a whole file into a string while holding it to the caller's limit, and words the reason
// when that fails. readFileLimited opens the path, asks fstat what it is, turns away folders and
// oversized regular files, then reads until the end or until the count passes the limit. A small
// wrapper closes the descriptor on every return path. Sizes are worded in GiB or MiB only when
// they divide evenly, so 1536 MiB stays "1536 MiB".
std::string byteSizeText(uint64_t bytes) {
    if (bytes >= kMiB * 1024 && bytes % (kMiB * 1024) == 0) return std::to_string(bytes / (kMiB * 1024)) + " GiB";
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string tooLargeText(uint64_t limit, const std::string& kind) {
    return "larger than " + byteSizeText(limit) + ", the limit for " + kind;
}

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor a second time.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

ReadOutcome readFileLimited(const std::string& path, uint64_t limit, const std::string& kind, std::string& out,
                            std::string& error) {
    out.clear();
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) return error = std::strerror(errno), ReadOutcome::Failed;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return error = std::strerror(errno), ReadOutcome::Failed;
    if (S_ISDIR(st.st_mode)) return error = "is a folder", ReadOutcome::Failed;
    const bool regular = S_ISREG(st.st_mode);
    if (regular && static_cast<uint64_t>(st.st_size) > limit)
        return error = tooLargeText(limit, kind), ReadOutcome::TooLarge;
    // A regular file is read in one piece of its size; a stream in growing steps, never past
    // the limit and one byte (the byte that tells it is too large).
    size_t want = regular ? static_cast<size_t>(st.st_size) + 1 : size_t{64} << 10;
    // With the spare byte, a 300-byte file gets 301 bytes of room and the closing read of 0 comes
    // without growing.
    out.resize(want);
    size_t have = 0;
    for (;;) {
        if (have == out.size()) {
            if (have > limit) break;
            // A stream limited to 100 KiB goes from 65536 to 102401 bytes, not to 131072.
            out.resize(static_cast<size_t>(std::min<uint64_t>(uint64_t{out.size()} * 2, limit + 1)));
        }
        const ssize_t n = ::read(fd.get(), out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = std::strerror(errno);
            out.clear();
            return ReadOutcome::Failed;
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    out.resize(have);
    // Checked again by count, since a stream has no size beforehand and a regular file may have
    // grown after fstat.
    if (have > limit) {
        out.clear();
        out.shrink_to_fit();
        return error = tooLargeText(limit, kind), ReadOutcome::TooLarge;
    }
    return ReadOutcome::Read;
}

}  // namespace host
