// Whole-file reads and honest writes.
#include "app/formats/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include "host/file_read.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// Replaces ordinary files in one step and reads whole files up to a size limit. A path is first
// classified by following its links, and that class picks the route: a missing or regular target
// gets a temporary file beside it, synced and renamed over it, while a device or FIFO is written
// into. A caller producing the file itself takes a name from tempPathFor, fills it and passes it
// to commitTempFile, which delivers or discards it. Failures come back as false with the reason in
// error.
enum class Kind { Missing, Regular, Stream, Refused };

// Where an output finally goes: symbolic links followed, and what is there.
struct Target {
    std::string path;
    Kind kind = Kind::Missing;
    // Stays zero for a Missing target; renameInto takes the mode and owner from it only for a
    // Regular one.
    struct stat st {};
    std::string why;  // Refused: the reason
};

// Links are followed by hand so that a dangling one still yields the path it points to: the file
// is then created there and the link stays a link.
Target resolve(const std::string& given) {
    Target t;
    fs::path p = given;
    for (int hops = 0;; ++hops) {
        // Ends a loop of links; a chain of 40 still resolves.
        if (hops > 40) return t.path = given, t.kind = Kind::Refused, t.why = "too many symbolic links", t;
        struct stat ls {};
        if (::lstat(p.c_str(), &ls) != 0) {
            t.path = p.string();
            // Only absence counts as Missing, the default kind; a folder that may not be searched,
            // for instance, is refused.
            if (errno == ENOENT) return t;
            return t.kind = Kind::Refused, t.why = std::strerror(errno), t;
        }
        if (!S_ISLNK(ls.st_mode)) break;
        std::error_code ec;
        const fs::path link = fs::read_symlink(p, ec);
        if (ec) return t.path = p.string(), t.kind = Kind::Refused, t.why = ec.message(), t;
        // A relative link counts from the folder holding it: a/out pointing to b/new gives
        // a/b/new.
        p = link.is_absolute() ? link : p.parent_path() / link;
    }
    t.path = p.string();
    if (::stat(t.path.c_str(), &t.st) != 0) return t.kind = Kind::Refused, t.why = std::strerror(errno), t;
    if (S_ISDIR(t.st.st_mode)) return t.kind = Kind::Refused, t.why = "is a folder", t;
    if (S_ISCHR(t.st.st_mode) || S_ISFIFO(t.st.st_mode)) return t.kind = Kind::Stream, t;
    if (!S_ISREG(t.st.st_mode)) return t.kind = Kind::Refused, t.why = "is not a regular file, device or FIFO", t;
    // The superuser may write anything; a file nobody may write to is still not to be replaced.
    if (::access(t.path.c_str(), W_OK) != 0) return t.kind = Kind::Refused, t.why = std::strerror(errno), t;
    if ((t.st.st_mode & 0222) == 0) return t.kind = Kind::Refused, t.why = "is read-only", t;
    t.kind = Kind::Regular;
    return t;
}

// A device or FIFO: written straight into. A FIFO nobody reads is an error, not a hang.
bool writeStream(const std::string& path, const std::string& bytes, std::string& error) {
    // Without O_NONBLOCK, opening a FIFO that has no reader would wait; with it the open fails
    // with ENXIO.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return error = errno == ENXIO ? "a FIFO that nobody reads" : std::strerror(errno), false;
    const int flags = ::fcntl(fd, F_GETFL);
    // Blocking again, so a slow reader makes the write wait instead of failing with EAGAIN once
    // the pipe is full.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool ok = writeAll(fd, bytes.data(), bytes.size(), error);
    // A close can report a late write error; an earlier error is kept, being nearer the cause.
    if (::close(fd) != 0 && ok) ok = false, error = std::strerror(errno);
    return ok;
}

// The temporary file copied into a device or FIFO a piece at a time.
bool copyIntoStream(const std::string& temp, const std::string& path, std::string& error) {
    const int in = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return error = std::strerror(errno), false;
    const int out = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (out < 0) {
        error = errno == ENXIO ? "a FIFO that nobody reads" : std::strerror(errno);
        ::close(in);
        return false;
    }
    const int flags = ::fcntl(out, F_GETFL);
    if (flags >= 0) ::fcntl(out, F_SETFL, flags & ~O_NONBLOCK);
    std::vector<char> buffer(size_t{1} << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false, error = std::strerror(errno);
        // Zero ends the copy with ok still true; a read error has already cleared ok, and a failed
        // write clears it here.
        if (n <= 0 || !(ok = writeAll(out, buffer.data(), static_cast<size_t>(n), error))) break;
    }
    ::close(in);
    if (::close(out) != 0 && ok) ok = false, error = std::strerror(errno);
    return ok;
}

// Makes the rename itself last through a crash. Failure is ignored, since the new file is already
// in place.
void syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary file is complete: synced, given the mode (and owner) of the file it replaces,
// and renamed over it.
bool renameInto(const std::string& temp, const Target& t, std::string& error) {
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return error = std::strerror(errno), false;
    bool ok = true;
    if (t.kind == Kind::Regular) {
        // The mask drops the file type bits: 0100644 gives 0644. A new file keeps the mode it was
        // created with.
        ok = ::fchmod(fd, t.st.st_mode & 07777) == 0;
        if (ok && ::geteuid() == 0 && ::fchown(fd, t.st.st_uid, t.st.st_gid) != 0) ok = true;  // best effort
    }
    // Synced before the rename, so that a crash cannot leave the target's name on data not yet on
    // disk. The short circuit keeps errno from a failed fchmod.
    ok = ok && ::fsync(fd) == 0;
    if (!ok) error = std::strerror(errno);
    ::close(fd);
    if (ok && ::rename(temp.c_str(), t.path.c_str()) != 0) ok = false, error = std::strerror(errno);
    if (ok) syncFolder(fs::path(t.path).parent_path());
    return ok;
}

// The temporary file's name without the writer's process number: the target's own name when
// it is short, else its start and a hash of it, so that a name near the file system's limit
// still leaves room for the temporary one beside it, and an interrupted run's file is found.
std::string tempPrefix(const fs::path& target) {
    const std::string name = target.filename().string();
    constexpr size_t kLongest = 64;
    if (name.size() <= kLongest) return "." + name + ".tmp";
    uint64_t hash = 1469598103934665603ull;  // FNV-1a: the same in every build and run
    for (unsigned char c : name) hash = (hash ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    // At most 1 + 32 + 1 + 16 + 4 = 54 bytes before the process number, however long the target's
    // name is.
    return "." + name.substr(0, 32) + "~" + hex + ".tmp";
}

// The same folder means the same file system as a rule, which rename needs.
std::string tempBeside(const std::string& target) {
    const fs::path p(target);
    return (p.parent_path() / (tempPrefix(p) + std::to_string(::getpid()))).string();
}

std::string tempElsewhere() {
    static std::atomic<int> serial{0};
    std::error_code ec;
    fs::path dir = fs::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    // The serial keeps names apart when one process has several outputs under way.
    return (dir / ("qelvane-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".tmp")).string();
}

}  // namespace

// A write may take only part of the data, so the rest is offered again; a write of zero bytes
// becomes EIO rather than an endless loop.
bool writeAll(int fd, const char* data, size_t n, std::string& error) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return error = std::strerror(w < 0 ? errno : EIO), false;
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool readWholeFile(const std::string& path, std::string& out, std::string& error, uint64_t limit,
                   const std::string& kind) {
    try {
        return host::readFileLimited(path, limit, kind, out, error) == host::ReadOutcome::Read;
    } catch (const std::bad_alloc&) {
        // Gives back whatever was already read before the message needs memory of its own.
        out = std::string();
        return error = "too large to read in the memory available", false;
    }
}

bool readWholeFile(const std::string& path, std::string& out, std::string& error) {
    return readWholeFile(path, out, error, host::kOwnFileLimit, "a file of the program's own");
}

// A refused target also gets a name here; the refusal is reported when commitTempFile resolves the
// path again.
std::string tempPathFor(const std::string& path) {
    const Target t = resolve(path);
    return t.kind == Kind::Stream || t.kind == Kind::Refused ? tempElsewhere() : tempBeside(t.path);
}

bool commitTempFile(const std::string& temp, const std::string& path, bool ok, std::string& error) {
    std::error_code ec;
    // The caller's own error text is left as it is.
    if (!ok) {
        fs::remove(temp, ec);
        return false;
    }
    const Target t = resolve(path);
    bool done = false;
    if (t.kind == Kind::Refused) {
        error = t.why;
    } else if (t.kind == Kind::Stream) {
        done = copyIntoStream(temp, t.path, error);
    } else {
        done = renameInto(temp, t, error);
    }
    // After a successful rename the temporary name no longer exists; a stream was only copied to,
    // so its temporary file must still go.
    if (!done) fs::remove(temp, ec);
    else if (t.kind == Kind::Stream) fs::remove(temp, ec);
    return done;
}

bool writeFileAtomic(const std::string& path, const std::string& bytes, std::string& error) {
    const Target t = resolve(path);
    if (t.kind == Kind::Refused) return error = t.why, false;
    if (t.kind == Kind::Stream) return writeStream(t.path, bytes, error);
    const std::string temp = tempBeside(t.path);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return error = std::strerror(errno), false;
    bool ok = writeAll(fd, bytes.data(), bytes.size(), error);
    if (::close(fd) != 0 && ok) ok = false, error = std::strerror(errno);
    // Also removes the temporary file when the write or close failed.
    return commitTempFile(temp, path, ok, error);
}

// Finds leftovers by the name tempBeside builds: for plan.dxf, .plan.dxf.tmp followed by digits
// alone. Files that tempElsewhere named are not looked for.
std::vector<std::string> removeStaleTempFiles(const std::string& path) {
    std::vector<std::string> removed;
    const Target t = resolve(path);
    if (t.kind == Kind::Stream || t.kind == Kind::Refused) return removed;
    const fs::path target(t.path);
    const std::string prefix = tempPrefix(target);
    std::error_code ec;
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // Ten digits hold any int and cannot overflow stoll.
        if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long long pid = std::stoll(digits);
        if (pid > INT_MAX) continue;
        // Only a file whose writer no longer runs is left over.
        if (pid == ::getpid() || pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code rm;
        if (it->is_regular_file(rm) && fs::remove(it->path(), rm)) removed.push_back(it->path().string());
    }
    return removed;
}

// Gives the last extension with its dot: "A.DXF" becomes ".dxf", and a name without one gives an
// empty string.
std::string lowerExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

}  // namespace app
