// TDcadEdit: parsing through the host's notation, canonical texts, the key filter and the
// validity colours.
#include "dialogs/dcad_edit.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "host/dcal.h"
#include "host/settings_records.h"
#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/number_format.h"

namespace {

constexpr double sqFootUnits = 147456.0;            // 384 drawing units squared
constexpr double sqMetreUnits = 1587203.174406349;  // (1000 / 25.4 * 32) squared

int32_t unitStyle() { return recordGet<int32_t>(PGSavevar(), pgsavevar::unitStyle); }

bool imperialAreaStyle(int32_t style) { return style == 0 || style == 1 || style == 2 || style == 4 || style == 5; }

double areaUnitFor(double areaUnit) {
    if (areaUnit > 0) return areaUnit;
    return imperialAreaStyle(unitStyle()) ? sqFootUnits : sqMetreUnits;
}

// The text as the host reads it: at most 255 characters.
std::string cut255(const std::string& s) { return s.size() > 255 ? s.substr(0, 255) : s; }

// Runs f with the host's angle style set to degrees-minutes-seconds, then puts it back.
template <class F>
auto withDmsStyle(F f) {
    uint8_t* rec = PGSavevar();
    int32_t saved = recordGet<int32_t>(rec, pgsavevar::angleStyle);
    recordSet<int32_t>(rec, pgsavevar::angleStyle, 0);
    auto r = f();
    recordSet<int32_t>(PGSavevar(), pgsavevar::angleStyle, saved);
    return r;
}

// Rounded to a whole number, ties to even, kept within 32 bits.
int roundToInt(double v) {
    double r = std::nearbyint(v);
    if (!(r >= INT_MIN)) return INT_MIN;
    if (r > INT_MAX) return INT_MAX;
    return static_cast<int>(r);
}

}  // namespace

TDcadEdit::TDcadEdit(platform::Control* parent, std::string name, FieldType type, bool allowNegative)
    : platform::Edit(parent, std::move(name)), datatype(type), allowNeg(allowNegative) {
    validClr = color;
    errorClr = 255;
    initialTxt.clear();
}

bool TDcadEdit::valid() {
    const double remembered = number;
    const std::string txt = text();
    bool ok = false;
    double v = 0;
    int32_t n = 0;
    switch (datatype) {
        case FieldType::Distance:
            v = number;
            ok = todis(cut255(txt).c_str(), v);
            if (ok) number = v;
            break;
        case FieldType::DecDegrees:
            ok = platform::parseFloat(txt, v);
            if (ok) number = v * M_PI / 180.0;
            break;
        case FieldType::DegMinSec:
            v = number;
            ok = withDmsStyle([&] { return Str2Ang(cut255(txt).c_str(), 1, v); });
            if (ok) number = v;
            break;
        case FieldType::IntegerNum:
            ok = platform::parseInt(txt, n);
            if (ok) number = n;
            break;
        case FieldType::DecimalNum:
            ok = platform::parseFloat(txt, v);
            if (ok) number = v;
            break;
        case FieldType::TextStr: ok = true; break;
        case FieldType::Area:
            ok = platform::parseFloat(txt, v);
            if (ok) number = v * areaUnitFor(AreaUnit);
            break;
    }
    if (ok && txt == initialTxt) number = remembered;
    // Without the focus a valid text is shown in its canonical form, which may be rounded.
    // That text stands for the value just read, not for a new one: it becomes the untouched
    // text, so the next reading keeps the value. A typed value then reads the same whether
    // the dialog is closed with Enter (the field keeps the focus) or with a click on OK.
    if (ok && datatype != FieldType::TextStr && !focused()) {
        initialTxt = CanonicalText();
        setText(initialTxt);
    }
    return ok;
}

double TDcadEdit::NumValue() {
    if (!valid()) return 0;
    double v = datatype == FieldType::IntegerNum ? std::nearbyint(number) : number;
    return allowNeg ? v : std::fabs(v);
}

void TDcadEdit::SetNumValue(double x) {
    number = allowNeg ? x : std::fabs(x);
    setText(CanonicalText());
    initialTxt = text();
    ShowValidity(true);
}

int TDcadEdit::IntValue() {
    if (!valid()) return 0;
    double v = std::nearbyint(number);
    return roundToInt(allowNeg ? v : std::fabs(v));
}

void TDcadEdit::SetIntValue(int n) {
    number = allowNeg ? static_cast<double>(n) : std::fabs(static_cast<double>(n));
    setText(CanonicalText());
    ShowValidity(true);
}

std::string TDcadEdit::CanonicalText() const {
    char buf[256] = {};
    switch (datatype) {
        case FieldType::Distance:
            tostr(number, buf, 255, 0);
            return buf;
        case FieldType::DecDegrees: return platform::formatGeneral(number * 180.0 / M_PI);
        case FieldType::DegMinSec:
            withDmsStyle([&] {
                ang2str(number, buf, 255, 1, 0);
                return 0;
            });
            return buf;
        case FieldType::IntegerNum: return platform::formatGeneral(std::nearbyint(number));
        case FieldType::DecimalNum:
        case FieldType::TextStr: return platform::formatGeneral(number);
        case FieldType::Area: return platform::formatGeneral(number / areaUnitFor(AreaUnit));
    }
    return {};
}

void TDcadEdit::ShowValidity(bool ok) {
    color = ok ? validClr : errorClr;
    double r = platform::redOf(color), g = platform::greenOf(color), b = platform::blueOf(color);
    double brightness = std::sqrt(0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
    font.color = brightness <= 127 ? 0xFFFFFF : 0;
}

void TDcadEdit::doEnter() {
    initialTxt = text();
    platform::Edit::doEnter();
}

void TDcadEdit::doExit() {
    ShowValidity(valid());
    platform::Edit::doExit();
}

void TDcadEdit::keyPress(char& key) {
    if (datatype != FieldType::TextStr) {
        const unsigned char k = static_cast<unsigned char>(key);
        const char sep = platform::decimalSeparator();
        bool pass = k == 3 || k == 8 || k == 13 || k == 22 || k == 127 || (key >= '0' && key <= '9') || key == '-' ||
                    key == '/' || key == sep;
        if (key == '-' && !allowNeg) pass = false;
        if (key == '/' && !(datatype == FieldType::Distance && (unitStyle() == 0 || unitStyle() == 4))) pass = false;
        if (key == sep && datatype == FieldType::IntegerNum) pass = false;
        if (!pass) {
            key = 0;
            platform::MessageBeep(0);
        }
    }
    platform::Edit::keyPress(key);
}
