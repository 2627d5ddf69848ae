// Writes the user's answer to the pending request into the macro's input record and target.
#include "host/input_answer.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "host/dcal.h"
#include "host/number_limits.h"

namespace host {

namespace {
// Turns one user action (a picked point, a key or typed text) into the bytes the macro reads, and
// closes the pending request. An answer function first checks that the request kind accepts the
// action, then checks any value, then writes the record and target, and sets the kind to None
// last. A refused answer returns before any write, so the request stays pending and the user can
// try again. The request holds pointers to the macro's record and target, so both must still exist
// when the answer arrives.
bool isPoint(RequestKind k) { return k == RequestKind::Point || k == RequestKind::PointP; }
std::string tooLarge(const std::string& t) {
    return "out of range: \"" + t + "\" (numbers are limited to 1e15 and -1e15)";
}
// Angle is left out because its answer also needs a handle in bytes 0..3 of the record.
bool isValue(RequestKind k) {
    return k == RequestKind::Distance || k == RequestKind::GetDis || k == RequestKind::Real ||
           k == RequestKind::Integer;
}
}  // namespace

bool requestNeedsInput(const Request& r) {
    return r.kind != RequestKind::None && r.kind != RequestKind::HostKey;
}

bool answerPoint(Host& h, const point& p, std::string& error) {
    Request& r = h.request();
    if (!isPoint(r.kind) || r.input == nullptr) {
        error = "a point was given, but the macro does not ask for a point";
        return false;
    }
    // Checked before anything is written, so a refused point leaves the record untouched.
    if (!pointInRange(p)) {
        error = "out of range: the point's coordinates are limited to 1e15 and -1e15";
        return false;
    }
    setInputPoint(*r.input, p);
    // setInputPoint fills bytes 0..24 only; without this the key code of an earlier answer would
    // remain in bytes 25..28.
    writeInt32(*r.input, input_layout::keyAt, 0);
    r.kind = RequestKind::None;
    return true;
}

bool answerKey(Host& h, int32_t key, std::string& error) {
    Request& r = h.request();
    if (r.input == nullptr || !requestNeedsInput(r)) {
        error = "a key was given, but the macro does not ask for input";
        return false;
    }
    if (isPoint(r.kind)) {
        // Point requests carry the key in bytes 25..28 with result kind 2, value requests in bytes
        // 9..12 with byte 8 set to 1, so the two setters are not interchangeable.
        setInputKey(*r.input, key);
    } else if (isValue(r.kind)) {
        setInputValueKey(*r.input, key);
    } else {  // angle: the entry ends with the key; the handle still names the unchanged angle
        setInputValueKey(*r.input, key);
        if (r.realTarget != nullptr)
            writeInt32(*r.input, input_layout::angleHandleAt, static_cast<int32_t>(h.handleFor(r.realTarget)));
    }
    r.kind = RequestKind::None;
    return true;
}

bool answerText(Host& h, const std::string& text, std::string& error) {
    Request& r = h.request();
    if (r.input == nullptr || !requestNeedsInput(r) || isPoint(r.kind)) {
        error = "text was typed, but the macro does not ask for a value";
        return false;
    }
    std::string t = text.size() > 255 ? text.substr(0, 255) : text;
    switch (r.kind) {
        case RequestKind::Distance:
        case RequestKind::GetDis: {
            double v = 0;
            // todis takes the unit style from current(), so h has to be the current host.
            if (!todis(t.c_str(), v)) {
                error = "not a distance: \"" + t + "\"";
                return false;
            }
            if (!numberInRange(v)) return error = tooLarge(t), false;
            *r.realTarget = v;
            setInputValueEntered(*r.input);
            break;
        }
        case RequestKind::Real: {
            char* end = nullptr;
            double v = std::strtod(t.c_str(), &end);
            while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
            // Trailing blanks were skipped above, so "12.5 " passes while "12.5x" stops at the x.
            // Text without a number leaves end at the start, and isfinite refuses "inf", "nan" and
            // an overflow such as 1e999.
            if (end == t.c_str() || end == nullptr || *end != '\0' || !std::isfinite(v)) {
                error = "not a number: \"" + t + "\"";
                return false;
            }
            if (!numberInRange(v)) return error = tooLarge(t), false;
            *r.realTarget = v;
            setInputValueEntered(*r.input);
            break;
        }
        case RequestKind::Integer: {
            char* end = nullptr;
            long v = std::strtol(t.c_str(), &end, 10);
            while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
            // "12.5" stops at the dot and is refused. Where long has 64 bits, 3000000000 parses
            // but fails the range test instead of being cut by the cast.
            if (end == t.c_str() || end == nullptr || *end != '\0' || v < INT32_MIN || v > INT32_MAX) {
                error = "not a whole number: \"" + t + "\"";
                return false;
            }
            *r.intTarget = static_cast<int32_t>(v);
            setInputValueEntered(*r.input);
            break;
        }
        case RequestKind::Angle: {
            double v = 0;
            // The 1 keeps the angle as typed, signed and possibly beyond a full turn; 0 would
            // normalise it.
            if (!Str2Ang(t.c_str(), 1, v)) {
                error = "not an angle: \"" + t + "\"";
                return false;
            }
            if (!numberInRange(v)) return error = tooLarge(t), false;
            *r.realTarget = v;
            // No entered flag is set here: bytes 8..12 keep what they held, and the macro reaches
            // the angle through the handle.
            writeInt32(*r.input, input_layout::angleHandleAt,
                       static_cast<int32_t>(h.handleFor(r.realTarget)));
            break;
        }
        default:
            error = "text was typed, but the macro does not ask for a value";
            return false;
    }
    r.kind = RequestKind::None;
    return true;
}

void performHostKey(Host& h) {
    Request& r = h.request();
    if (r.kind != RequestKind::HostKey) return;
    DisplayEvent ev{DisplayEvent::HostKey};
    // Reads bytes 25..28, where answerKey puts a key pressed at a point request, so the macro can
    // pass that same record on.
    ev.key = r.input == nullptr ? 0 : inputKey(*r.input);
    h.notifyDisplay(ev);
    r.kind = RequestKind::None;
}

}  // namespace host
