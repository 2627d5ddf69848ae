// Distance and angle notation of the host: text in each unit and angle style and back.
// Drawing units are 1/32 inch. The dcal.h operations use the current host's styles.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Unit styles (settings unitStyle):
//   0 feet-inches-fractions 10'-6 1/2"   1 feet and decimal inches 10'-6.5"
//   2 decimal feet 10.5417'              3 millimetres 3213.1
//   4 inches and fractions 126 1/2"      5 decimal inches 126.5"
//   6 centimetres 321.31                 7 metres 3.2131
// precision: decimal places, or for styles 0 and 4 the power of two of the fraction's
// denominator (4: sixteenths). Trailing zeros of decimals are dropped.
std::string formatDistance(double dis, int32_t unitStyle, int32_t precision);

// Reads a length typed in unitStyle: optional sign, numbers with decimals or fractions
// (6 1/2, 1/2), unit marks ' " mm cm m, feet followed by inches (10'-6 1/2", 10'6).
// A number without a mark is in the style's unit (inches for 0, 1, 4, 5; feet for 2).
// False, and dis unchanged, for anything else.
bool parseDistance(const std::string& text, int32_t unitStyle, double& dis);

// Angle styles (settings angleStyle): 0 degrees.minutes.seconds (45.30.0 is 45°30'),
// 1 decimal degrees, 2 radians. Decimals to precision, trailing zeros dropped.
std::string formatAngle(double radians, int32_t angleStyle, int32_t precision);
bool parseAngle(const std::string& text, int32_t angleStyle, double& radians);

}  // namespace host
