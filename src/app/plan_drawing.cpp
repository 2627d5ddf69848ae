// The plan drawing, built on the host's own entity shapes.
#include "app/plan_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "host/entity_shape.h"
#include "host/notation.h"

namespace app {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

bool finite(const point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The arc's points, start to end; the sweep is brought within one turn first, so angles
// of any size give a bounded number of points.
std::vector<Point2D> arcLine(const host::ShapePiece& piece) {
    double sweep = std::fabs(piece.sweep);
    if (!std::isfinite(sweep) || !std::isfinite(piece.startAngle) || !std::isfinite(piece.radius) ||
        !finite(piece.centre))
        return {};
    if (sweep > kTwoPi) sweep = std::fmod(sweep, kTwoPi) == 0 ? kTwoPi : std::fmod(sweep, kTwoPi);
    if (sweep == 0) sweep = kTwoPi;
    const double start = std::fmod(piece.startAngle, kTwoPi);
    const double dir = piece.sweep < 0 ? -1 : 1;
    const int n = std::clamp(static_cast<int>(std::ceil(sweep / kTwoPi * kArcPiecesPerTurn)), 2, kArcPiecesPerTurn);
    std::vector<Point2D> out;
    out.reserve(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const double a = start + dir * sweep * i / n;
        out.push_back({piece.centre.x + piece.radius * std::cos(a), piece.centre.y + piece.radius * std::sin(a)});
    }
    return out;
}

// Joins pieces that meet end to start into one polyline.
void appendPiece(std::vector<std::vector<Point2D>>& lines, std::vector<Point2D> pts) {
    if (pts.size() < 2) return;
    if (!lines.empty()) {
        const Point2D& end = lines.back().back();
        if (end.x == pts.front().x && end.y == pts.front().y) {
            lines.back().insert(lines.back().end(), pts.begin() + 1, pts.end());
            return;
        }
    }
    lines.push_back(std::move(pts));
}

// The style's own units in drawing units, each with the counts it is used for: feet and
// inches styles count inches below a foot and feet from a foot up.
struct Unit {
    double length, fromCount, belowCount;
};
std::vector<Unit> unitsOf(int32_t unitStyle) {
    switch (unitStyle) {
        case 0:
        case 1: return {{32, 0, 12}, {384, 1, 1e300}};
        case 2: return {{384, 0, 1e300}};
        case 3: return {{32 / 25.4, 0, 1e300}};
        case 6: return {{320 / 25.4, 0, 1e300}};
        case 7: return {{32000 / 25.4, 0, 1e300}};
        default: return {{32, 0, 1e300}};
    }
}

}  // namespace

std::vector<std::vector<Point2D>> planLines(const entity& e, std::vector<Point2D>* snaps) {
    host::EntityShape shape;
    std::vector<std::vector<Point2D>> lines;
    if (!host::entityShape(e, shape)) return lines;
    // Each point once, in the order met; a set keeps a long polyline from costing the square
    // of its vertices (+ 0.0 makes -0 and 0 one point, as == has it).
    std::set<std::pair<double, double>> known;
    if (snaps)
        for (const Point2D& q : *snaps) known.insert({q.x + 0.0, q.y + 0.0});
    auto snap = [&](const point& p) {
        if (!snaps || !finite(p)) return;
        if (known.insert({p.x + 0.0, p.y + 0.0}).second) snaps->push_back({p.x, p.y});
    };
    for (const host::ShapePiece& piece : shape.pieces) {
        snap(piece.a);
        snap(piece.b);
        if (piece.arc) snap(piece.centre);
        if (piece.arc) {
            appendPiece(lines, arcLine(piece));
        } else if (finite(piece.a) && finite(piece.b)) {
            appendPiece(lines, {{piece.a.x, piece.a.y}, {piece.b.x, piece.b.y}});
        }
    }
    return lines;
}

std::vector<PlanEntity> planEntities(host::Host& h, bool skipAdded) {
    std::set<std::pair<int32_t, int32_t>> hiddenLayers;
    for (const host::Layer& l : h.drawing().layers())
        if (!l.on) hiddenLayers.insert({l.addr.page, l.addr.ofs});
    host::setCurrent(&h);
    std::vector<PlanEntity> out;
    h.drawing().eachAddress([&](const lgl_addr& addr) {
        if (skipAdded && h.added.contains(addr)) return;
        entity e;
        if (!h.drawing().get(addr, e) || hiddenLayers.count({e.lyr.page, e.lyr.ofs})) return;
        PlanEntity p{addr, e.enttype, e.color, {}, {}};
        p.lines = planLines(e, &p.snaps);
        if (!p.lines.empty()) out.push_back(std::move(p));
    });
    return out;
}

std::vector<ScaleStep> scaleSteps(int32_t unitStyle, int32_t precision) {
    std::vector<ScaleStep> steps;
    for (const Unit& unit : unitsOf(unitStyle)) {
        for (int exponent = -4; exponent <= 7; ++exponent) {
            for (const double m : {1.0, 2.0, 5.0}) {
                const double count = m * std::pow(10.0, exponent);
                if (count < unit.fromCount || count >= unit.belowCount) continue;
                const double length = count * unit.length;
                ScaleStep s{length, host::formatDistance(length, unitStyle, precision)};
                // A step the notation cannot show exactly would be labelled wrong: left out.
                double back = 0;
                if (!host::parseDistance(s.label, unitStyle, back) || std::fabs(back - length) > 1e-6 * length) continue;
                if (!steps.empty() && steps.back().length >= length) continue;
                steps.push_back(std::move(s));
            }
        }
    }
    return steps;
}

ScaleStep pickScaleStep(const std::vector<ScaleStep>& steps, double maxLength) {
    if (steps.empty()) return {};
    ScaleStep best = steps.front();
    for (const ScaleStep& s : steps)
        if (s.length <= maxLength) best = s;
    return best;
}

}  // namespace app
