// Distance and angle notation; the dcal.h wrappers read the styles from PGSavevar.
#include "host/notation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <optional>

#include "host/dcal.h"
#include "host/host.h"
#include "host/settings_records.h"

namespace host {

namespace {

// Converts lengths in drawing units and angles in radians to text and back. The format functions
// choose a layout by style; the parse functions move a Scanner over the typed text and set their
// result only once the whole text has been understood. The C operations at the end read style and
// precision from the current host's settings at each call, so a changed setting takes effect at
// once. Text goes out through put, which limits its length.
constexpr double perInch = 32.0;
constexpr double perFoot = 384.0;
constexpr double perMm = 32.0 / 25.4;

// Drawing units in one unit of the style's plain numbers.
double plainUnit(int32_t style) {
    switch (style) {
        case 2: return perFoot;
        case 3: return perMm;
        case 6: return perMm * 10;
        case 7: return perMm * 1000;
        // Styles 0, 1, 4 and 5 all count a plain number in inches.
        default: return perInch;
    }
}

// Fixed decimals without trailing zeros; "-0" shows as "0".
std::string decimals(double v, int32_t places) {
    // With at most ten places, a number at the 1e15 limit needs 28 characters, well within the
    // buffer.
    places = std::clamp(places, 0, 10);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, v);
    std::string s(buf);
    // Zeros are dropped only behind a decimal point; otherwise "100" would become "1". "10.50"
    // gives "10.5", and "10.00" gives "10".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value rounds to this: -0.001 with two places prints as "-0.00", which is
    // stripped to "-0".
    if (s == "-0") s = "0";
    return s;
}

// Whole inches and a reduced fraction from a count of 1/den inch steps (non-negative).
std::string inchesWithFraction(long long steps, long long den) {
    long long whole = steps / den, num = steps % den;
    long long d = den;
    // Halving is enough to reduce the fraction because den is a power of two: 104 steps of 1/16
    // are 6 and 8/16, shown as "6 1/2".
    while (num != 0 && num % 2 == 0) {
        num /= 2;
        d /= 2;
    }
    std::string s = std::to_string(whole);
    if (num != 0) s += " " + std::to_string(num) + "/" + std::to_string(d);
    return s;
}

}  // namespace

std::string formatDistance(double dis, int32_t style, int32_t precision) {
    if (!std::isfinite(dis)) return "0";
    bool negative = dis < 0;
    double a = std::fabs(dis);
    std::string sign = negative ? "-" : "";
    switch (style) {
        case 0:
        case 4: {
            long long den = 1LL << std::clamp(precision, 0, 8);
            // The whole length is rounded once, before it is split, so the carry reaches the feet:
            // 11.99 inches in sixteenths is 192 steps and shows as 1'-0", not 0'-12".
            long long steps = std::llround(a / perInch * static_cast<double>(den));
            if (steps == 0) sign.clear();
            if (style == 4) {
                long long whole = steps / den;
                std::string t = inchesWithFraction(steps, den);
                if (whole == 0 && steps % den != 0) t = t.substr(2);  // "1/2" rather than "0 1/2"
                return sign + t + "\"";
            }
            long long perFootSteps = 12 * den;
            long long feet = steps / perFootSteps;
            return sign + std::to_string(feet) + "'-" + inchesWithFraction(steps % perFootSteps, den) + "\"";
        }
        case 1: {
            double scale = std::pow(10.0, std::clamp(precision, 0, 10));
            // Rounded before the split for the same reason: 11.996 inches with two places becomes
            // 12 and shows as 1'-0".
            double inches = std::round(a / perInch * scale) / scale;
            // The small addition keeps a quotient just below a whole number from losing a foot;
            // the max below then stops the rest from turning negative.
            double feet = std::floor(inches / 12 + 1e-12);
            double rest = std::max(0.0, inches - feet * 12);
            if (inches == 0) sign.clear();
            return sign + decimals(feet, 0) + "'-" + decimals(rest, precision) + "\"";
        }
        case 2: return decimals(dis / perFoot, precision) + "'";
        case 5: return decimals(dis / perInch, precision) + "\"";
        case 3:
        case 6:
        case 7: return decimals(dis / plainUnit(style), precision);
        default: return decimals(dis / perInch, precision) + "\"";
    }
}

namespace {

// A tiny scanner over the typed text.
struct Scanner {
    // Only a reference is held, so the text must outlive the scanner. The readers advance i past
    // what they accept and put it back when they find nothing.
    const std::string& s;
    size_t i = 0;
    void skipSpace() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    bool done() const { return i >= s.size(); }
    // Gives a zero character beyond the end, so looking ahead needs no length check.
    char peek(size_t k = 0) const { return i + k < s.size() ? s[i + k] : '\0'; }
    bool digit(size_t k = 0) const { return std::isdigit(static_cast<unsigned char>(peek(k))) != 0; }

    // digits [. digits] | . digits
    std::optional<double> decimal() {
        size_t start = i;
        double v = 0;
        bool any = false;
        while (digit()) {
            v = v * 10 + (s[i] - '0');
            ++i;
            any = true;
        }
        // The point counts only with a digit behind it. In "6." it stays unread, and the parser
        // then refuses the text for what is left over.
        if (peek() == '.' && digit(1)) {
            ++i;
            double f = 0.1;
            while (digit()) {
                v += f * (s[i] - '0');
                f /= 10;
                ++i;
            }
            any = true;
        }
        if (!any) {
            i = start;
            return std::nullopt;
        }
        return v;
    }

    // A whole number followed by "/den"; restores the position when there is none.
    std::optional<double> fraction() {
        size_t start = i;
        if (!digit()) return std::nullopt;
        double num = 0;
        while (digit()) num = num * 10 + (s[i++] - '0');
        // In "6 1/2" the digits 6 are not followed by a slash, so the position goes back and
        // decimal() can read them.
        if (peek() != '/') {
            i = start;
            return std::nullopt;
        }
        ++i;
        if (!digit()) {
            i = start;
            return std::nullopt;
        }
        double den = 0;
        while (digit()) den = den * 10 + (s[i++] - '0');
        if (den == 0) {
            i = start;
            return std::nullopt;
        }
        return num / den;
    }

    // A number: "1/2", "6 1/2", "6.5", "6". Negative results never occur here.
    std::optional<double> number() {
        // Tried first, because decimal() would take the 1 of "1/2" and stop at the slash.
        if (auto f = fraction()) return f;
        auto whole = decimal();
        if (!whole) return std::nullopt;
        size_t save = i;
        if (peek() == ' ' || peek() == '\t') {
            skipSpace();
            // A fraction joins only a whole number: "6 1/2" is 6.5, but after "6.5" the position
            // returns to before the blank and "1/2" stays unread.
            if (auto f = fraction(); f && *whole == std::floor(*whole)) return *whole + *f;
            i = save;
        }
        return whole;
    }

    // A unit mark: returns drawing units per unit, 0 when none.
    double mark() {
        size_t save = i;
        skipSpace();
        auto word = [&](const char* w) {
            size_t n = std::strlen(w);
            if (s.compare(i, n, w) != 0) return false;
            // A letter right after the unit means another word, so the m of "mi" is not taken as
            // metres.
            char after = peek(n);
            if (std::isalpha(static_cast<unsigned char>(after))) return false;
            i += n;
            return true;
        };
        if (peek() == '\'') { ++i; return perFoot; }
        if (peek() == '"') { ++i; return perInch; }
        if (word("mm")) return perMm;
        if (word("cm")) return perMm * 10;
        if (word("m")) return perMm * 1000;
        i = save;
        return 0;
    }
};

}  // namespace

bool parseDistance(const std::string& text, int32_t style, double& dis) {
    if (text.size() > 255) return false;
    Scanner sc{text};
    sc.skipSpace();
    double sign = 1;
    if (sc.peek() == '-' || sc.peek() == '+') {
        sign = sc.peek() == '-' ? -1 : 1;
        ++sc.i;
        sc.skipSpace();
    }
    auto first = sc.number();
    if (!first) return false;
    double unit = sc.mark();
    double total = 0;
    // The exact comparison works because mark() returns this very constant.
    if (unit == perFoot) {
        total = *first * perFoot;
        // Inches may follow the feet: 10'-6 1/2", 10' 6", 10'6.
        size_t save = sc.i;
        sc.skipSpace();
        // The dash joins feet and inches and is not a minus sign; it is skipped only when a digit,
        // point or blank follows.
        if (sc.peek() == '-' && (sc.digit(1) || sc.peek(1) == '.' || sc.peek(1) == ' ')) {
            ++sc.i;
            sc.skipSpace();
        }
        // 10'-6 1/2" gives 10 * 384 + 6.5 * 32 = 4048 units. The inch mark may be missing, but any
        // other unit here is refused.
        if (auto inches = sc.number()) {
            double m = sc.mark();
            if (m != 0 && m != perInch) return false;
            total += *inches * perInch;
        } else {
            sc.i = save;
        }
    } else {
        // A mark overrides the style. Without one, "10.5" in style 2 is 10.5 * 384 = 4032 units.
        total = *first * (unit != 0 ? unit : plainUnit(style));
    }
    sc.skipSpace();
    // Leftover characters refuse the whole text, and dis is still unchanged at this point.
    if (!sc.done() || !std::isfinite(total)) return false;
    dis = sign * total;
    return true;
}

std::string formatAngle(double radians, int32_t style, int32_t precision) {
    if (!std::isfinite(radians)) return "0";
    if (style == 2) return decimals(radians, precision);
    double deg = radians * 180 / std::numbers::pi;
    if (style != 0) return decimals(deg, precision);
    // Degrees, minutes and whole seconds, rounded to the second.
    bool negative = deg < 0;
    // Rounding to seconds once lets carries run into minutes and degrees: 45.5 degrees is 163800
    // seconds and shows as 45.30.0.
    long long secs = std::llround(std::fabs(deg) * 3600);
    std::string s = negative && secs != 0 ? "-" : "";
    s += std::to_string(secs / 3600) + "." + std::to_string(secs / 60 % 60) + "." + std::to_string(secs % 60);
    return s;
}

bool parseAngle(const std::string& text, int32_t style, double& radians) {
    if (text.size() > 255) return false;
    Scanner sc{text};
    sc.skipSpace();
    double sign = 1;
    if (sc.peek() == '-' || sc.peek() == '+') {
        sign = sc.peek() == '-' ? -1 : 1;
        ++sc.i;
    }
    double value = 0;
    if (style == 0) {
        // d[.m[.s[.fraction of s]]]: whole parts separated by dots.
        double parts[4] = {0, 0, 0, 0};
        int n = 0;
        while (n < 4) {
            // Digits must follow a dot, so "45." and "45..30" are refused.
            if (!sc.digit()) return false;
            double v = 0;
            size_t digits = 0;
            while (sc.digit()) {
                v = v * 10 + (sc.s[sc.i++] - '0');
                ++digits;
            }
            // The fourth part is a decimal fraction of a second. Counting its digits keeps leading
            // zeros: "05" is 5 / 100, not 5 / 10.
            parts[n] = n == 3 ? v / std::pow(10.0, static_cast<double>(digits)) : v;
            ++n;
            if (sc.peek() != '.') break;
            ++sc.i;
        }
        // Minutes and seconds must stay below 60; the degrees have no such limit. "45.30"
        // therefore means 45 and a half degrees here.
        if (n > 1 && (parts[1] >= 60 || parts[2] >= 60)) return false;
        value = (parts[0] + parts[1] / 60 + (parts[2] + parts[3]) / 3600) * std::numbers::pi / 180;
    } else {
        auto v = sc.decimal();
        if (!v) return false;
        value = style == 2 ? *v : *v * std::numbers::pi / 180;
    }
    sc.skipSpace();
    if (!sc.done() || !std::isfinite(value)) return false;
    radians = sign * value;
    return true;
}

}  // namespace host

namespace {

int32_t setting(int at) { return recordGet<int32_t>(host::current().savedSettings(), at); }

// maxLen does not count the terminator, so out needs room for one more byte: 256 for the callers
// that pass 255. A negative maxLen writes just the terminator.
void put(const std::string& text, char* out, int32_t maxLen) {
    if (out == nullptr) return;
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(std::clamp(maxLen, 0, 255)));
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

extern "C" {

void cvdisst(double dis, char* out) {
    put(host::formatDistance(dis, setting(pgsavevar::unitStyle), setting(pgsavevar::precision)), out, 255);
}

bool todis(const char* text, double& dis) {
    // The null test must come first, since the call builds a std::string from text.
    return text != nullptr && host::parseDistance(text, setting(pgsavevar::unitStyle), dis);
}

// flag: the host's display option; the text is the same as cvdisst's.
void tostr(double dis, char* out, int32_t maxLen, int32_t /*flag*/) {
    put(host::formatDistance(dis, setting(pgsavevar::unitStyle), setting(pgsavevar::precision)), out, maxLen);
}

void cvangst(double ang, char* out) {
    put(host::formatAngle(ang, setting(pgsavevar::angleStyle), setting(pgsavevar::precision)), out, 255);
}

// flag1, flag2: the host's display options; the text is the same as cvangst's.
void ang2str(double ang, char* out, int32_t maxLen, int32_t /*flag1*/, int32_t /*flag2*/) {
    put(host::formatAngle(ang, setting(pgsavevar::angleStyle), setting(pgsavevar::precision)), out, maxLen);
}

// flag 0: the angle is normalised into [0, 2π); any other value keeps it as typed (signed,
// more than a turn allowed).
bool Str2Ang(const char* text, int32_t flag, double& ang) {
    // Parsed into a local, so ang keeps its value when the text is refused.
    double v = 0;
    if (text == nullptr || !host::parseAngle(text, setting(pgsavevar::angleStyle), v)) return false;
    if (flag == 0) angnormalize(v);
    ang = v;
    return true;
}

}  // extern "C"
