// Streamed atomic output files.
#include "app/formats/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/formats/file_io.h"

namespace app {

OutputFile::OutputFile(std::string path) : path_(std::move(path)), temp_(tempPathFor(path_)) {
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) error_ = std::strerror(errno);
}

OutputFile::~OutputFile() {
    if (!done_) {
        std::string ignored;
        commit(ignored, false);
    }
    if (writer_.joinable()) {
        {
            // Set under the lock so the writer cannot miss it between testing its condition and
            // going to sleep. The join is needed after a commit too, since commit leaves the
            // thread waiting.
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        handed_.notify_one();
        writer_.join();
    }
}

void OutputFile::flush() {
    if (used_ == 0) return;
    if (!ok() || fd_ < 0) {
        // After a failure the bytes are dropped, so callers can go on filling the buffer and learn
        // the reason from commit.
        used_ = 0;
        return;
    }
    if (!writer_.joinable()) {
        behind_ = std::make_unique_for_overwrite<char[]>(kFlushAt);
        writer_ = std::thread([this] { writeBehind(); });
    }
    std::unique_lock lock(mutex_);
    // Only once pending_ is 0 has the writer finished with behind_, so the swap below cannot take
    // a buffer still being written.
    written_.wait(lock, [&] { return pending_ == 0; });
    if (!behindError_.empty()) {
        error_ = behindError_;
        used_ = 0;
        return;
    }
    std::swap(buffer_, behind_);
    pending_ = used_;
    used_ = 0;
    lock.unlock();
    handed_.notify_one();
}

void OutputFile::drain() {
    flush();
    if (!writer_.joinable()) return;
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return pending_ == 0; });
    if (!behindError_.empty() && ok()) error_ = behindError_;
}

void OutputFile::writeBehind() {
    std::unique_lock lock(mutex_);
    for (;;) {
        handed_.wait(lock, [&] { return closing_ || pending_ > 0; });
        // Tested on pending_ and not closing_, so a buffer already handed over is written before
        // the thread ends.
        if (pending_ == 0) return;
        const size_t n = pending_;
        // Unlocked while writing so the caller can fill the other buffer; pending_ stays above 0
        // and keeps flush away from behind_.
        lock.unlock();
        std::string error;
        writeAll(fd_, behind_.get(), n, error);
        lock.lock();
        if (!error.empty() && behindError_.empty()) behindError_ = error;
        pending_ = 0;
        written_.notify_one();
    }
}

size_t OutputFile::sync() {
    drain();
    // After the drain the file position is the size: rewrite uses pwrite, which does not move it.
    const off_t end = fd_ >= 0 ? ::lseek(fd_, 0, SEEK_CUR) : -1;
    return end > 0 ? static_cast<size_t>(end) : 0;
}

void OutputFile::writeOut(const char* p, size_t n) {
    // Earlier bytes must reach the file first, or this block would land ahead of them.
    drain();
    if (ok()) writeAll(fd_, p, n, error_);  // a failure leaves its reason in error_
}

void OutputFile::rewrite(size_t offset, std::string_view bytes) {
    drain();
    size_t done = 0;
    while (ok() && done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk instead of being
            // retried forever.
            error_ = std::strerror(n < 0 ? errno : ENOSPC);
            break;
        }
        done += static_cast<size_t>(n);
    }
}

bool OutputFile::commit(std::string& error, bool keep) {
    if (done_) return error = "already written", false;
    done_ = true;
    if (fd_ >= 0) {
        if (keep) drain();
        else if (writer_.joinable()) {
            // Buffered bytes are discarded, but a write in progress must end before its descriptor
            // is closed.
            std::unique_lock lock(mutex_);
            written_.wait(lock, [&] { return pending_ == 0; });
        }
        if (::close(fd_) != 0 && ok()) error_ = std::strerror(errno);
        fd_ = -1;
    }
    std::string why = error_;
    if (!commitTempFile(temp_, path_, keep && ok(), why)) {
        if (keep) error = why;
        return false;
    }
    return true;
}

}  // namespace app
