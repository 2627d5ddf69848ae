// Typed points.
#include "app/session/typed_point.h"

#include <cmath>
#include <sstream>

#include "host/dcal.h"

namespace app {

bool parseTypedPoint(const std::string& text, point& p, std::string& error) {
    point q{0, 0, 0};
    double* c[3] = {&q.x, &q.y, &q.z};
    std::stringstream ss(text);
    std::string part;
    int n = 0;
    while (std::getline(ss, part, ',')) {
        if (n == 3 || !todis(part.c_str(), *c[n])) return error = "expected a point x,y or x,y,z", false;
        if (!std::isfinite(*c[n]) || std::fabs(*c[n]) > kLargestPointCoordinate)
            return error = "\"" + part + "\" is out of range", false;
        ++n;
    }
    if (n < 2 || (!text.empty() && text.back() == ',')) return error = "expected a point x,y or x,y,z", false;
    p = q;
    return true;
}

}  // namespace app
