// Shared helpers of the fuzz targets: invariant checks that stop the run with a message, a
// scratch file for readers that take a path, and a host made current for the whole process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "host/host.h"

namespace fuzz {

[[noreturn]] inline void fail(const char* file, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what.c_str());
    std::abort();
}

// The input as text.
inline std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A scratch folder of this process (made once, removed at exit) and files in it.
const std::string& scratchDir();
// Writes bytes to scratchDir()/name and gives the path.
std::string writeScratch(const std::string& name, const std::string& bytes);
std::string readScratch(const std::string& name);

// A host with its home in the scratch folder, current for the whole process.
host::Host& processHost();

// Every number in the document is finite (NaN would be saved as null).
bool allNumbersFinite(const nlohmann::json& doc);
// Every entity of the drawing (and every polyline vertex) within the limit of numbers: what
// the program loads it can save and load again.
bool drawingInRange(const host::Drawing& d);

// A cheap pseudo-random stream over the input's bytes, for targets that take both data and
// choices from one input: each call consumes bytes, then gives zero once they run out.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool empty() const { return p_ >= end_; }
    uint8_t byte() { return empty() ? 0 : *p_++; }
    // Up to n bytes as a string (fewer when the input ends).
    std::string take(size_t n) {
        size_t k = std::min<size_t>(n, static_cast<size_t>(end_ - p_));
        std::string s(reinterpret_cast<const char*>(p_), k);
        p_ += k;
        return s;
    }
    std::string rest() { return take(static_cast<size_t>(end_ - p_)); }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

}  // namespace fuzz

#define FUZZ_CHECK(cond, what)                                 \
    do {                                                       \
        if (!(cond)) ::fuzz::fail(__FILE__, __LINE__, (what)); \
    } while (0)
