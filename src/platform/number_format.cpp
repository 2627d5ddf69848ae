// Number text in the general format and strict reading, with the locale's decimal separator.
#include "platform/number_format.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
// Turns doubles into text and text into doubles and 32-bit integers, with one process-wide decimal
// separator. formatGeneral and parseFloat both use it, so text written under one separator may not
// parse after a change. The two parsers scan the characters themselves and set their output only
// on success.
char separator = '.';
}

char decimalSeparator() { return separator; }
void setDecimalSeparator(char c) { separator = c; }

std::string formatGeneral(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    // Negative zero compares equal to 0 as well, so it loses its sign.
    if (v == 0) return "0";
    // 15 significant digits; digits and exponent from the scientific form.
    char buf[64];
    // Rounding happens here, before the notation is chosen, so exp already fits the rounded
    // digits: 999999999999999.9 becomes 1.00000000000000e+15 and is written "1E15".
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string s(buf);
    size_t e = s.find('e');
    int exp = std::atoi(s.c_str() + e + 1);
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (std::isdigit(static_cast<unsigned char>(s[i]))) digits += s[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = v < 0 ? "-" : "";
    if (exp >= 15 || std::fabs(v) < 0.00001) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += separator + digits.substr(1);
        out += "E" + std::to_string(exp);
    } else if (exp < 0) {
        out += "0";
        out += separator;
        // For 0.0025 exp is -3 and digits is "25", so two zeros go in between.
        out += std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    } else {
        size_t intDigits = static_cast<size_t>(exp) + 1;
        // 1500 has digits "15" and intDigits 4, so two zeros are added; 12.5 has "125" and 2, so
        // it is split after "12".
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits);
            out += separator;
            out += digits.substr(intDigits);
        }
    }
    return out;
}

namespace {
std::string trimmed(const std::string& t) {
    size_t a = 0, b = t.size();
    while (a < b && t[a] == ' ') ++a;
    while (b > a && t[b - 1] == ' ') --b;
    return t.substr(a, b - a);
}
}  // namespace

bool parseFloat(const std::string& text, double& v) {
    std::string t = trimmed(text);
    std::string c;  // the number in C notation
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        char ch = t[i];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            c += ch;
            ++digits;
        } else if (ch == separator && !point) {
            c += '.';
            point = true;
        } else {
            break;
        }
    }
    // "5." and ".5" pass, but a lone sign or separator does not.
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
        int expDigits = 0;
        for (; i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); ++i, ++expDigits) c += t[i];
        if (expDigits == 0) return false;
    }
    if (i != t.size()) return false;
    errno = 0;
    double r = std::strtod(c.c_str(), nullptr);
    // ERANGE is also set for results too small to represent; those are accepted as the tiny value
    // or zero strtod gives.
    if (errno == ERANGE && std::isinf(r)) return false;
    if (!std::isfinite(r)) return false;
    v = r;
    return true;
}

bool parseInt(const std::string& text, int32_t& v) {
    std::string t = trimmed(text);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    if (i == t.size()) return false;
    long long r = 0;
    for (; i < t.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
        r = r * 10 + (t[i] - '0');
        // Stopping here keeps r from overflowing on long input. The limit is one above the largest
        // int32_t so that "-2147483648" gets through; the check after the sign refuses the
        // positive one.
        if (r > 2147483648LL) return false;
    }
    if (neg) r = -r;
    if (r > 2147483647LL || r < -2147483648LL) return false;
    v = static_cast<int32_t>(r);
    return true;
}

}  // namespace platform
