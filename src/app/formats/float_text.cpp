// Nine significant digits of a float.
#include "app/formats/float_text.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace app {
namespace {

// 10^k for k in 0..80 as the nearest double up to 10^22 and within a few parts in 1e16 beyond,
// far below the slack nine digits leave.
constexpr std::array<double, 81> kPowers = [] {
    std::array<double, 81> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

// The nine digits of n < 10^9, two at a time.
void nineDigits(char* at, uint32_t n) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    at[8] = static_cast<char>('0' + n % 10);
    n /= 10;
    for (int i = 6; i >= 0; i -= 2, n /= 100) std::memcpy(at + i, kPairs + 2 * (n % 100), 2);
}

// The power of two of a finite, non-zero float: v is in [2^b, 2^(b+1)).
int binaryExponent(float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v) & 0x7fffffffu;
    const int biased = static_cast<int>(bits >> 23);
    if (biased != 0) return biased - 127;
    return 31 - std::countl_zero(bits) - 149;  // subnormal: its bits times 2^-149
}

}  // namespace

// Nine significant digits suffice: a float has 24 bits, so neighbouring floats lie at least
// 2^-24 (6e-8) of the value apart, and any text within half of that reads back as the same
// float. Scaling in double and rounding to nine digits errs by at most half a unit of the
// ninth digit plus a few parts in 1e16: under 5.1e-9 of the value, well inside.
char* floatText(char* at, float v) {
    if (v == 0) return *at = '0', at + 1;
    double d = v;
    if (d < 0) *at++ = '-', d = -d;
    // floor(b log10 2) (1233 / 4096 is log10 2 to within 1e-5, exact for |b| < 1000): 10^e <= d
    // < 10^(e+1) for this e or the next.
    int e = (binaryExponent(v) * 1233) >> 12;
    auto scaled = [&](int exp) {
        const int k = 8 - exp;
        return static_cast<uint64_t>((k >= 0 ? d * kPowers[static_cast<std::size_t>(k)] : d / kPowers[static_cast<std::size_t>(-k)]) + 0.5);
    };
    uint64_t m = scaled(e);
    if (m >= 1000000000) m = scaled(++e);  // the next, or the rounding carried
    if (m >= 1000000000) m /= 10, ++e;     // 9.999999995e-1 and the like
    char buf[9];
    nineDigits(buf, static_cast<uint32_t>(m));
    int kept = 9;
    while (kept > 1 && buf[kept - 1] == '0') --kept;
    if (e >= -5 && e < 9) {
        if (e < 0) {
            *at++ = '0', *at++ = '.';
            for (int z = -1; z > e; --z) *at++ = '0';
            return std::memcpy(at, buf, static_cast<std::size_t>(kept)), at + kept;
        }
        const int whole = e + 1;  // digits before the point
        if (kept <= whole) {
            std::memcpy(at, buf, static_cast<std::size_t>(whole));  // the zeros dropped come back
            return at + whole;
        }
        std::memcpy(at, buf, static_cast<std::size_t>(whole));
        at[whole] = '.';
        std::memcpy(at + whole + 1, buf + whole, static_cast<std::size_t>(kept - whole));
        return at + kept + 1;
    }
    *at++ = buf[0];
    if (kept > 1) {
        *at++ = '.';
        std::memcpy(at, buf + 1, static_cast<std::size_t>(kept - 1));
        at += kept - 1;
    }
    *at++ = 'e';
    *at++ = e < 0 ? '-' : '+';
    const int x = e < 0 ? -e : e;
    if (x >= 10) *at++ = static_cast<char>('0' + x / 10);
    *at++ = static_cast<char>('0' + x % 10);
    return at;
}

}  // namespace app
