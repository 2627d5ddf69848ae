// The host's input record: what the host collected for the macro's last input request.
// The byte layout is the host's and is kept exactly:
//   after a point request: byte 0 result kind (0 point, 2 key), bytes 1..24 the point
//     (three doubles, unaligned), bytes 25..28 the key code (int32);
//   after a distance, real or integer request: byte 8 is 0 when a value was entered,
//     bytes 9..12 the key code that ended the entry otherwise;
//   after an angle request: bytes 0..3 hold the address of the angle. The host of this
//     layout is a 32-bit program; on 64-bit systems those four bytes carry a 32-bit handle
//     that the host resolves (host_resolve_handle), not a pointer.
//   Before an angle request the macro sets bytes 8..11 to the integer 10 and byte 12 to 0.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/records.h"

struct inputRec {
    uint8_t bytes[64];
};

namespace input_layout {
constexpr int resultKind = 0;
constexpr int pointAt = 1;
constexpr int keyAt = 25;
constexpr int valueFlag = 8;
constexpr int valueKeyAt = 9;
constexpr int angleHandleAt = 0;
constexpr int anglePrimeIntAt = 8;
constexpr int anglePrimeByteAt = 12;
}  // namespace input_layout

constexpr uint8_t resPoint = 0;
constexpr uint8_t resKey = 2;

inline int32_t readInt32(const inputRec& in, int at) {
    int32_t v;
    std::memcpy(&v, in.bytes + at, sizeof v);
    return v;
}
inline void writeInt32(inputRec& in, int at, int32_t v) { std::memcpy(in.bytes + at, &v, sizeof v); }

inline uint8_t inputResultKind(const inputRec& in) { return in.bytes[input_layout::resultKind]; }
inline int32_t inputKey(const inputRec& in) { return readInt32(in, input_layout::keyAt); }
inline point inputPoint(const inputRec& in) {
    point p;
    std::memcpy(&p, in.bytes + input_layout::pointAt, sizeof p);
    return p;
}
// After a distance, real or integer request: true when a value was entered.
inline bool inputValueEntered(const inputRec& in) { return in.bytes[input_layout::valueFlag] == 0; }
inline int32_t inputValueKey(const inputRec& in) { return readInt32(in, input_layout::valueKeyAt); }

inline void setInputPoint(inputRec& in, const point& p) {
    in.bytes[input_layout::resultKind] = resPoint;
    std::memcpy(in.bytes + input_layout::pointAt, &p, sizeof p);
}
inline void setInputKey(inputRec& in, int32_t key) {
    in.bytes[input_layout::resultKind] = resKey;
    writeInt32(in, input_layout::keyAt, key);
}
inline void setInputValueEntered(inputRec& in) { in.bytes[input_layout::valueFlag] = 0; }
inline void setInputValueKey(inputRec& in, int32_t key) {
    in.bytes[input_layout::valueFlag] = 1;
    writeInt32(in, input_layout::valueKeyAt, key);
}
