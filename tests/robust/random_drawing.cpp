// Random drawings: entity fields by kind, with the degenerate cases mixed in.
#include "random_drawing.h"

#include <cmath>
#include <string>

using nlohmann::json;

namespace {

// Builds a whole drawing document as JSON from one random generator. randomDrawing makes a Builder
// tied to the result's handle list, asks it for one to ten entities of random kinds, then adds the
// settings and wraps both in the document. While the Builder makes points for the entities, it
// also records them as handles, so document and handles grow together. All draws come from the
// same generator, so adding or removing one changes everything generated after it.
int uniform(std::mt19937_64& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
double real(std::mt19937_64& rng, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
bool chance(std::mt19937_64& rng, double p) { return std::bernoulli_distribution(p)(rng); }

struct Builder {
    std::mt19937_64& rng;
    std::vector<point>& handles;
    point last{0, 0, 0};

    // A point: a fresh one, or the previous one again (coincident points).
    point pnt(bool flat = false) {
        // The first call can repeat the origin, since last starts there. Later repeats can come
        // from an earlier entity, so neighbouring entities may share a point.
        point p = chance(rng, 0.15) ? last
                                    : point{randomCoordinate(rng), randomCoordinate(rng), flat ? 0.0 : randomCoordinate(rng) * 0.1};
        // A repeated point may carry a height from an earlier call that was not flat, so z is
        // cleared here and not just for fresh points.
        if (flat) p.z = 0;
        last = p;
        handles.push_back(p);
        return p;
    }
    static json j(const point& p) { return json::array({p.x, p.y, p.z}); }
    // Half of the draws are ordinary; zero, 1e-9 and 1e9 take a sixth each.
    double radius() {
        switch (uniform(rng, 0, 5)) {
            case 0: return 0;
            case 1: return 1e-9;
            case 2: return 1e9;
            default: return real(rng, 1, 500);
        }
    }
    // Radians. Besides ordinary angles this gives exactly zero, exactly one full turn, and
    // negative angles down to -20, which is more than three turns back.
    double angle() {
        switch (uniform(rng, 0, 5)) {
            case 0: return 0;
            case 1: return 2 * M_PI;
            case 2: return -real(rng, 0, 20);
            default: return real(rng, 0, 2 * M_PI);
        }
    }
    double level() { return chance(rng, 0.3) ? 0 : real(rng, -200, 400); }
    json points(int lo, int hi, bool flat) {
        json a = json::array();
        const int n = uniform(rng, lo, hi);
        for (int i = 0; i < n; ++i) a.push_back(j(pnt(flat)));
        return a;
    }
    // One flag per vertex: callers pass the size of the point list they just made, so the two
    // arrays stay the same length.
    json flags(size_t n) {
        json a = json::array();
        for (size_t i = 0; i < n; ++i) a.push_back(chance(rng, 0.8));
        return a;
    }
    // A self-intersecting outline: a bow tie around a random place.
    json bowTie() {
        const point c = pnt(true);
        // The added 1 keeps the bow tie open when radius() gives 0.
        const double r = radius() + 1;
        json a = json::array();
        // The order makes the crossing: (-1,-1) to (1,1) and (1,-1) to (-1,1) are both diagonals
        // and meet at c, while the other two edges are upright sides.
        for (auto [dx, dy] : {std::pair{-1, -1}, {1, 1}, {1, -1}, {-1, 1}}) {
            point p{c.x + dx * r, c.y + dy * r, 0};
            handles.push_back(p);
            a.push_back(j(p));
        }
        return a;
    }
    // Takes kinds 0 to 15. Each case replaces e whole, so the optional group can be added only
    // after the switch.
    json entity(int kind) {
        json e;
        switch (kind) {
            case 0: e = {{"kind", "line"}, {"linpt1", j(pnt())}, {"linpt2", j(pnt())}}; break;
            case 1:
                e = {{"kind", "circle"}, {"crccent", j(pnt(true))}, {"crcrad", radius()}, {"crcbang", angle()},
                     {"crceang", angle()}, {"crcbase", level()}, {"crchite", level()}};
                break;
            case 2: e = {{"kind", "bezier"}, {"bezbase", level()}, {"bezhite", level()}, {"bezpnt", points(2, 12, true)}}; break;
            case 3:
                e = {{"kind", "arc"}, {"arccent", j(pnt(true))}, {"arcrad", radius()}, {"arcbang", angle()},
                     {"arceang", angle()}, {"arcbase", level()}, {"archite", level()}};
                break;
            case 4:
                e = {{"kind", "ellipse"}, {"ellcent", j(pnt(true))}, {"ellrad", json::array({radius(), radius(), 0})},
                     {"ellbang", angle()}, {"elleang", angle()}, {"ellang", angle()}, {"ellBase", level()},
                     {"ellHite", level()}};
                break;
            case 5:
                e = {{"kind", "text"}, {"txtpnt", j(pnt(true))}, {"txtpnt2", j(pnt(true))}, {"txtsize", radius()},
                     {"txtang", angle()}, {"txtaspect", 1.0}, {"txtslant", 0.0},
                     {"txtstr", chance(rng, 0.2) ? std::string() : std::string("Ab1-") + std::to_string(uniform(rng, 0, 99))}};
                break;
            case 6: e = {{"kind", "line3d"}, {"ln3pt1", j(pnt())}, {"ln3pt2", j(pnt())}}; break;
            case 7:
                e = {{"kind", "bspline"}, {"bspbase", level()}, {"bsphite", level()}, {"bsporder", uniform(rng, 2, 5)},
                     {"bsppnt", points(2, 12, true)}};
                break;
            case 8:
                // No centre is written here, so this kind adds no handle, and neither does the
                // cylinder. A drawing made of just these has an empty handle list.
                e = {{"kind", "arc3d"}, {"ar3div", uniform(rng, 0, 64)}, {"ar3rad", radius()}, {"ar3bang", angle()},
                     {"ar3eang", angle()}};
                break;
            case 9: {
                // One in five is a bow tie. The others have 3 to 8 corners, or in a tenth of cases
                // up to 256, and about half of them get random heights, so their corners need not
                // lie in one plane.
                json pts = chance(rng, 0.2) ? bowTie() : points(3, chance(rng, 0.1) ? 256 : 8, chance(rng, 0.5));
                e = {{"kind", "polygon"}, {"plypnt", pts}, {"plyisln", flags(pts.size())}};
                break;
            }
            case 10:
                e = {{"kind", "cylinder"}, {"cyldiv", uniform(rng, 0, 64)}, {"cylrad", radius()}, {"cyllen", level()},
                     {"cylbang", angle()}, {"cyleang", angle()}, {"cylclose", chance(rng, 0.5)}};
                break;
            case 11:
                e = {{"kind", "cone"}, {"condiv", uniform(rng, 0, 64)}, {"conrad", radius()}, {"concent", j(pnt())},
                     {"conbang", angle()}, {"coneang", angle()}, {"conclose", chance(rng, 0.5)}};
                break;
            case 12: e = {{"kind", "block"}, {"blkpnt", points(4, 4, false)}}; break;
            case 13: {
                json pts = points(3, 8, true);
                // The thickness is written as a vector along z, and its level may be zero or
                // negative.
                e = {{"kind", "slab"}, {"slbthick", j(point{0, 0, level()})}, {"slbpnt", pts}, {"slbisln", flags(pts.size())}};
                break;
            }
            case 14:
                e = {{"kind", "trncone"}, {"trndiv", uniform(rng, 0, 64)}, {"trncent", j(pnt())}, {"trnrad1", radius()},
                     {"trnrad2", radius()}, {"trnbang", angle()}, {"trneang", angle()}, {"trnclose", chance(rng, 0.5)}};
                break;
            // Kind 15, the one value randomDrawing passes that has no case of its own.
            default: {
                json vs = json::array();
                if (chance(rng, 0.2)) {
                    // bowTie() already returns its corners as JSON arrays, so they are wrapped
                    // without j().
                    for (const auto& p : bowTie()) vs.push_back({{"pnt", p}});
                } else {
                    const int n = uniform(rng, 2, 9);
                    for (int i = 0; i < n; ++i) {
                        // Flatness is drawn per vertex, so one polyline can mix heights.
                        json v = {{"pnt", j(pnt(chance(rng, 0.7)))}};
                        // Most vertices carry no bulge key at all; of those that do, a tenth get
                        // the extreme 1e6.
                        if (chance(rng, 0.3)) v["bulge"] = chance(rng, 0.1) ? 1e6 : real(rng, -2, 2);
                        if (chance(rng, 0.1)) v["hidden"] = true;
                        vs.push_back(v);
                    }
                }
                e = {{"kind", "polyline"}, {"plnclose", chance(rng, 0.5)}, {"plbase", level()}, {"plnhite", level()},
                     {"vertices", vs}};
                break;
            }
        }
        // With just three group numbers for up to ten entities, several often share one.
        if (chance(rng, 0.3)) e["group"] = uniform(rng, 1, 3);
        return e;
    }
};

}  // namespace

double randomCoordinate(std::mt19937_64& rng) {
    switch (uniform(rng, 0, 9)) {
        case 0: return 0;
        case 1: return real(rng, -1e-6, 1e-6);
        case 2: return chance(rng, 0.5) ? 1e12 : -1e12;
        // Rounding to whole units makes equal coordinates in separate points more likely.
        default: return std::round(real(rng, -2000, 2000));
    }
}

RandomDrawing randomDrawing(std::mt19937_64& rng) {
    RandomDrawing out;
    // The Builder holds a reference to out.handles, so out must outlive it.
    Builder b{rng, out.handles};
    json ents = json::array();
    const int n = uniform(rng, 1, 10);
    for (int i = 0; i < n; ++i) ents.push_back(b.entity(uniform(rng, 0, 15)));
    // Drawn ahead of the settings because zHeight reuses it in a fifth of drawings, giving a
    // height range of zero.
    const double zBase = b.level();
    out.doc = {{"format", "qelvane-drawing"},
               {"version", 1},
               {"settings",
                {{"unitStyle", uniform(rng, 0, 7)},
                 {"angleStyle", uniform(rng, 0, 2)},
                 {"zBase", zBase},
                 {"zHeight", chance(rng, 0.2) ? zBase : b.level()},
                 {"zUser1", b.level()},
                 {"zUser2", b.level()},
                 {"circleDivs", uniform(rng, 3, 72)}}},
               {"entities", ents}};
    return out;
}
