// Fuzz target: the host's distance and angle notation (todis, Str2Ang) in every unit and
// angle style. A text is refused leaving the value as it was, or read as a finite value;
// what the host shows of a value reads back to it within the shown precision.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "fuzz_support.h"
#include "host/dcal.h"
#include "host/settings_records.h"

namespace {

constexpr double sentinel = -12345.678;

// The largest error the shown text of a distance may carry, in drawing units.
double distanceStep(int32_t style, int32_t precision) {
    const double perInch = 32, perMm = 32 / 25.4;
    switch (style) {
        case 0:
        case 4: return perInch / std::pow(2.0, std::clamp(precision, 0, 8));
        case 2: return 384 * std::pow(10.0, -std::clamp(precision, 0, 10));
        case 3: return perMm * std::pow(10.0, -std::clamp(precision, 0, 10));
        case 6: return 10 * perMm * std::pow(10.0, -std::clamp(precision, 0, 10));
        case 7: return 1000 * perMm * std::pow(10.0, -std::clamp(precision, 0, 10));
        default: return perInch * std::pow(10.0, -std::clamp(precision, 0, 10));
    }
}

double angleStep(int32_t style, int32_t precision) {
    const double degree = std::numbers::pi / 180;
    if (style == 0) return degree / 3600;
    if (style == 2) return std::pow(10.0, -std::clamp(precision, 0, 10));
    return degree * std::pow(10.0, -std::clamp(precision, 0, 10));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::Host& h = fuzz::processHost();
    fuzz::ByteReader in(data, size);
    // Styles beyond the documented ones are tried too: the host must not trust the record.
    const uint8_t u = in.byte(), a = in.byte(), p = in.byte();
    const int32_t unitStyle = u < 240 ? u % 8 : static_cast<int8_t>(u);
    const int32_t angleStyle = a < 240 ? a % 3 : static_cast<int8_t>(a);
    const int32_t precision = p < 240 ? p % 9 : static_cast<int8_t>(p);
    recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, unitStyle);
    recordSet<int32_t>(h.savedSettings(), pgsavevar::angleStyle, angleStyle);
    recordSet<int32_t>(h.savedSettings(), pgsavevar::precision, precision);
    const std::string text = in.rest();
    const bool documented = unitStyle >= 0 && unitStyle <= 7 && angleStyle >= 0 && angleStyle <= 2 &&
                            precision >= 0 && precision <= 8;

    double dis = sentinel;
    if (!todis(text.c_str(), dis)) {
        FUZZ_CHECK(dis == sentinel, "a refused distance changed the value");
    } else {
        FUZZ_CHECK(std::isfinite(dis), "a distance read as a number that is not finite");
        char shown[256];
        cvdisst(dis, shown);
        FUZZ_CHECK(std::char_traits<char>::length(shown) <= 255, "a shown distance longer than 255 characters");
        if (documented && std::fabs(dis) < 1e9) {
            double back = sentinel;
            FUZZ_CHECK(todis(shown, back), std::string("the host's own distance text is refused: ") + shown);
            FUZZ_CHECK(std::fabs(back - dis) <= distanceStep(unitStyle, precision) * 0.5 + 1e-9 * std::fabs(dis) + 1e-9,
                       std::string("a shown distance reads back to another value: ") + shown);
        }
    }

    for (int32_t flag : {0, 1}) {
        double ang = sentinel;
        if (!Str2Ang(text.c_str(), flag, ang)) {
            FUZZ_CHECK(ang == sentinel, "a refused angle changed the value");
            continue;
        }
        FUZZ_CHECK(std::isfinite(ang), "an angle read as a number that is not finite");
        if (flag == 0) FUZZ_CHECK(ang >= 0 && ang < 2 * std::numbers::pi, "a normalised angle outside [0, 2pi)");
        char shown[256];
        cvangst(ang, shown);
        if (documented && std::fabs(ang) < 1e6) {
            double back = sentinel;
            FUZZ_CHECK(Str2Ang(shown, 1, back), std::string("the host's own angle text is refused: ") + shown);
            FUZZ_CHECK(std::fabs(back - ang) <= angleStep(angleStyle, precision) * 0.5 + 1e-9 * std::fabs(ang) + 1e-12,
                       std::string("a shown angle reads back to another value: ") + shown);
        }
    }
    return 0;
}
