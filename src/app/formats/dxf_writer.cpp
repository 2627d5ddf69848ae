// DXF groups into a buffered output file.
#include "app/formats/dxf_writer.h"

#include <bit>
#include <charconv>
#include <cctype>
#include <cstring>

namespace app {

// The group code right-aligned in three columns, then the value, each on its own line.
void DxfWriter::group(int gc, std::string_view value) const {
    char code[16];
    char* c = code;
    if (gc < 10) *c++ = ' ', *c++ = ' ';
    else if (gc < 100) *c++ = ' ';
    c = std::to_chars(c, code + sizeof code - 1, gc).ptr;
    *c++ = '\n';
    const size_t codeSize = static_cast<size_t>(c - code), size = codeSize + value.size() + 1;
    if (size > OutputFile::bufferSize) {  // a value too long for the buffer goes on its own
        out_.write({code, codeSize});
        out_.write(value);
        out_.put('\n');
        return;
    }
    // The usual short group is laid straight into the file's buffer.
    char* p = out_.room(size);
    std::memcpy(p, code, codeSize);
    std::memcpy(p + codeSize, value.data(), value.size());
    p[size - 1] = '\n';
    out_.wrote(size);
}

// Sixteen decimals, then the zeros at the end cut away down to one decimal.
void DxfWriter::dxfReal(int gc, double value) const {
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    Written& w = written_[(bits * 0x9E3779B97F4A7C15ull) >> 52];
    if (w.size != 0 && w.bits == bits) return group(gc, {w.text, w.size});
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 16);
    size_t n = static_cast<size_t>(r.ptr - buf);
    const char* dot = static_cast<const char*>(std::memchr(buf, '.', n));
    if (dot != nullptr) {
        size_t end = static_cast<size_t>(dot - buf) + 2;
        for (size_t i = end - 1; i < n; ++i)
            if (buf[i] != '0') end = std::max(end, i + 1);
        if (end < n) n = end;
    }
    if (n <= sizeof w.text) {
        w.bits = bits;
        w.size = static_cast<uint8_t>(n);
        std::memcpy(w.text, buf, n);
    }
    group(gc, {buf, n});
}

void DxfWriter::dxfInt(int gc, int value) const {
    char buf[16];
    group(gc, {buf, static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, value).ptr - buf)});
}

void DxfWriter::dxfHex(int gc, int value) const {
    char buf[16];
    const size_t n = static_cast<size_t>(std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(value), 16).ptr - buf);
    for (size_t i = 0; i < n; ++i) buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(buf[i])));
    group(gc, {buf, n});
}

void DxfWriter::dxfString(int gc, const char* value) const { group(gc, value != nullptr ? value : ""); }

void DxfWriter::dxfString(int gc, const std::string& value) const { group(gc, value); }

}  // namespace app
