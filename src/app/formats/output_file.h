// An output written as it is made: bytes gather in a buffer and go to a temporary file
// beside the target, renamed over it on commit, so a reader never sees half a file and a
// large output never has to be held whole in memory. A full buffer is written by a thread of
// the file's own while the next one fills, so making the bytes and copying them to the system
// go side by side.
#pragma once

#include <cstddef>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace app {

class OutputFile {
public:
    // Opens the temporary file; a failure is kept and reported by commit (ok() is false).
    explicit OutputFile(std::string path);
    ~OutputFile();  // an output never committed is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& path() const { return path_; }

    void write(std::string_view bytes) {
        if (used_ + bytes.size() > kFlushAt) {
            flush();
            if (bytes.size() > kFlushAt) return writeOut(bytes.data(), bytes.size());
        }
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }
    // Room for n <= bufferSize bytes at the end of the buffer, to be filled in place and then
    // given by wrote(count).
    static constexpr size_t bufferSize = size_t{1} << 20;
    char* room(size_t n) {
        if (used_ + n > kFlushAt) flush();
        return buffer_.get() + used_;
    }
    void wrote(size_t n) { used_ += n; }
    void put(char c) {
        if (used_ >= kFlushAt) flush();
        buffer_[used_++] = c;
    }
    // Replaces bytes already written at offset (a header whose count is known only at the
    // end); the file is always a regular one, so this works for streams too.
    void rewrite(size_t offset, std::string_view bytes);
    // For a reader of an output still being written: everything written so far put in the
    // temporary file (tempPath), and its size.
    size_t sync();
    const std::string& tempPath() const { return temp_; }
    // Writes what is left and renames the file into place (when keep is true; else removes
    // it). false with the system's reason in error.
    bool commit(std::string& error, bool keep = true);

private:
    static constexpr size_t kFlushAt = bufferSize;
    // Hands the buffer to the writer thread (started by the first) and goes on in the other.
    void flush();
    // Everything handed over written, and the writer's failure, if any, in error_.
    void drain();
    void writeOut(const char* p, size_t n);
    void writeBehind();
    std::string path_, temp_, error_;
    std::unique_ptr<char[]> buffer_ = std::make_unique_for_overwrite<char[]>(kFlushAt);
    size_t used_ = 0;
    int fd_ = -1;
    bool done_ = false;

    // The writer thread's side: the buffer it writes (pending_ bytes of it, 0 when idle).
    std::unique_ptr<char[]> behind_;
    size_t pending_ = 0;
    bool closing_ = false;
    std::string behindError_;
    std::mutex mutex_;
    std::condition_variable handed_, written_;
    std::thread writer_;
};

}  // namespace app
