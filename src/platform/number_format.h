// Numbers as text the way the toolkit's format routines write and read them, with the
// locale's decimal separator (a platform setting, '.' unless changed).
#pragma once

#include <cstdint>
#include <string>

#include "platform/api.h"

namespace platform {

QELVANE_PLATFORM_API char decimalSeparator();
QELVANE_PLATFORM_API void setDecimalSeparator(char c);

// The general format: shortest form with up to 15 significant digits; fixed notation
// unless the value needs more than 15 integer digits or is below 0.00001, then "1.5E-6".
QELVANE_PLATFORM_API std::string formatGeneral(double v);
// A decimal number: optional blanks around, sign, digits with one decimal separator,
// optional exponent. False for anything else, and for overflow.
QELVANE_PLATFORM_API bool parseFloat(const std::string& text, double& v);
// A whole number within 32 bits: optional blanks around, sign, digits.
QELVANE_PLATFORM_API bool parseInt(const std::string& text, int32_t& v);

}  // namespace platform
