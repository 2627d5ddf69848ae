// Typed points.
#include "app/session/typed_point.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "host/dcal.h"

namespace app {

namespace {

// NaN and infinity fail the finite test. The limit itself passes, with either sign.
bool inRange(double v) { return std::isfinite(v) && std::fabs(v) <= kLargestPointCoordinate; }

// "distance<angle" from the last point.
bool parsePolar(const std::string& text, const point& last, point& p, std::string& error) {
    // The caller has already found a '<' in the text. Without one, lt + 1 would wrap to 0 and both
    // parts would be the whole text.
    const size_t lt = text.find('<');
    const std::string dist = text.substr(0, lt), ang = text.substr(lt + 1);
    double d = 0;
    if (!todis(dist.c_str(), d) || !inRange(d)) return error = "expected @distance<angle", false;
    char* end = nullptr;
    const double deg = std::strtod(ang.c_str(), &end);
    while (end && *end == ' ') ++end;
    // Spaces may follow the angle but nothing else may, so "10<45x" is refused, as is "10<" with
    // no angle.
    if (ang.empty() || end == ang.c_str() || *end != '\0' || !std::isfinite(deg))
        return error = "expected @distance<angle, the angle in degrees", false;
    const double a = deg * std::numbers::pi / 180;
    // From (1, 2, 5), a distance of 10 at 90 degrees gives about (1, 12, 5).
    const point q{last.x + d * std::cos(a), last.y + d * std::sin(a), last.z};
    if (!inRange(q.x) || !inRange(q.y)) return error = "the point is out of range", false;
    p = q;
    return true;
}

}  // namespace

// The result is built in a local point and copied to p last, so p keeps its old value whenever
// false is returned.
bool parseTypedPoint(const std::string& text, point& p, std::string& error, const point* last) {
    const size_t at = text.find_first_not_of(' ');
    if (at != std::string::npos && text[at] == '@') {
        if (!last) return error = "no point given yet to measure from", false;
        const std::string rest = text.substr(at + 1);
        if (rest.find('<') != std::string::npos) return parsePolar(rest, *last, p, error);
        point d{};
        // The nested call gets no last point, so a second '@' as in "@@1,2" is refused. Its own
        // reason is replaced by one that shows the relative forms.
        if (!parseTypedPoint(rest, d, error)) return error = "expected @dx,dy or @dx,dy,dz or @distance<angle", false;
        // The sum is checked again because two values within the limit can add up to twice the
        // limit.
        const point q{last->x + d.x, last->y + d.y, last->z + d.z};
        if (!inRange(q.x) || !inRange(q.y) || !inRange(q.z)) return error = "the point is out of range", false;
        p = q;
        return true;
    }
    point q{0, 0, 0};
    double* c[3] = {&q.x, &q.y, &q.z};
    std::stringstream ss(text);
    std::string part;
    int n = 0;
    while (std::getline(ss, part, ',')) {
        // The count is tested first, so a fourth part is refused before c is indexed past its end.
        if (n == 3 || !todis(part.c_str(), *c[n])) return error = "expected a point x,y or x,y,z", false;
        if (!std::isfinite(*c[n]) || std::fabs(*c[n]) > kLargestPointCoordinate)
            return error = "\"" + part + "\" is out of range", false;
        ++n;
    }
    // getline yields no empty part after a final comma, so "1,2," would pass as two coordinates
    // without the test of the last character.
    if (n < 2 || (!text.empty() && text.back() == ',')) return error = "expected a point x,y or x,y,z", false;
    p = q;
    return true;
}

}  // namespace app
