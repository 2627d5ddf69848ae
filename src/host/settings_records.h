// Byte offsets of the host settings records that the macro reads and writes, and typed access.
#pragma once

#include <cstdint>
#include <cstring>

namespace pgsv {
constexpr int circleDivs = 2;       // int32: the host's divisions of a full circle
constexpr int threeDDivs = 6;       // int32: the host's 3D circle divisions
constexpr int useThreeDDivs = 18;   // byte: non-zero when threeDDivs applies
constexpr int pickMode = 40;        // byte: the host's default pick mode: 0 group, 1 entity, 2 area
constexpr int zUser1 = 174;         // double: Z-User 1 height
constexpr int zUser2 = 182;         // double: Z-User 2 height
constexpr int zBase = 190;          // double: current Z base
constexpr int zHeight = 198;        // double: current Z height
}  // namespace pgsv

namespace pgsavevar {
constexpr int highlightDraw = 494;  // byte: set to 1 while drawing a highlight
constexpr int unitStyle = 572;      // int32: distance unit style 0..7
constexpr int precision = 576;      // int32: decimal places (fractions: denominator power of 2)
constexpr int angleStyle = 1016;    // int32: 0 deg-min-sec, 1 decimal degrees, 2 radians
}  // namespace pgsavevar

template <typename T>
T recordGet(const uint8_t* rec, int at) {
    T v;
    std::memcpy(&v, rec + at, sizeof v);
    return v;
}
template <typename T>
void recordSet(uint8_t* rec, int at, T v) {
    std::memcpy(rec + at, &v, sizeof v);
}
