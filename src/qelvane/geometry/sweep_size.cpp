// Counting a sweep's faces from its inputs, and the refusal of one too large.
#include "geometry/sweep_size.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "geometry/twist_enlarge.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

// The length of the twist divisions along this path; 0 when the twist divides nothing.
double twistDivision(const SweepPath& path) {
    const MacroState& m = ms();
    if (!((m.twistType == 1 || m.twistType == 2) && !(path.flags & zVerticals)) || m.twistDivs <= 0) return 0;
    if (m.twistType == 2) return m.twistDis / m.twistDivs;
    if (m.numTwists == 0) return 0;
    return std::fabs(path.pathLength / (m.twistDivs * m.numTwists));
}

// The pieces the twist cuts a segment into (the rule of TwistPieces, kept in a double for
// ratios no integer holds), at least the segment itself.
double twistPieces(double d) {
    const double r = std::nearbyint(d);
    return std::max(1.0, std::fabs(d - r) < 0.009 ? r : std::ceil(d));
}

// Entries of the enlargement profile fitted over length, the first and last included.
double fittedEntries(const std::vector<EnlStation>& enl, double length, bool repeat, double period) {
    const double own = enl.back().pos, c = static_cast<double>(enl.size());
    if (!repeat || own < kTolerance) return c;
    if (period < kTolerance || RealEqual(period, own)) period = own;
    return std::ceil(length / period) * (c - 1) + 1;
}

// Stations the enlargement profile may add inside the path (its inner entries).
double enlargementStations(const SweepPath& path) {
    const MacroState& m = ms();
    std::vector<EnlStation> enl;
    if (!EnlargementProfileAllowed(path.enttyp, m.zFlags) || !ReadEnlargementProfile(enl)) return 0;
    return std::max(0.0, fittedEntries(enl, path.pathLength, m.enlRepeat, m.enlRepeatDis) - 2);
}

// Levels of a post: two, or one per entry of the enlargement profile fitted to its height.
double postLevels(const SweepPath& path) {
    std::vector<EnlStation> enl;
    if (!EnlargementKindAccepted(path.enttyp) || !ReadEnlargementProfile(enl)) return 2;
    return fittedEntries(enl, std::fabs(path.zh - path.zb), ms().enlRepeat, 0);
}

struct OutlineSides {
    double edges = 0;    // visible edges
    bool capped = false; // caps can close it
};

OutlineSides sidesOf(const tProfileArray& outline) {
    const PreparedOutline p = PrepareOutline(outline, false);
    const size_t m = p.points.size();
    OutlineSides s;
    if (m < 2) return s;
    const size_t edges = p.closed ? m : m - 1;
    for (size_t k = 0; k < edges && k < p.visible.size(); ++k) s.edges += p.visible[k];
    s.capped = ms().capEnds && m >= 3 && m <= static_cast<size_t>(maxpoly);
    return s;
}

void countVerticalsOnly(const SweepPath& path, const SweepStations& st, const std::vector<OutlineSides>& sides,
                        SweepSize& size) {
    const int n = st.count();
    double posts = 0;
    for (int i = 0; i < n; ++i) posts += (i < n - 1 || !path.closed) && SegmentVisible(path, st, std::min(i, n - 2));
    const double bands = postLevels(path) - 1;
    // Enlarged posts may bend their faces.
    const double perQuad = bands > 1 || ms().enlStart != ms().enlEnd ? 2 : 1;
    size.pathSegments += posts * bands;
    for (const OutlineSides& s : sides) {
        size.profileSides += s.edges;
        size.faces += posts * (bands * s.edges * perQuad + (s.capped ? 2 : 0));
    }
}

void countPath(const EntPntArr& record, const std::vector<OutlineSides>& sides, SweepSize& size) {
    const MacroState& m = ms();
    SweepPath path;
    if (!PreparePath(record, m.zFlags, path, m.zPathMode)) return;
    const SweepStations st = StationsOf(path);
    if (path.flags == zVerticals) return countVerticalsOnly(path, st, sides, size);
    const int n = st.count();
    const double division = twistDivision(path);
    const bool divided = division > 0 && std::isfinite(division);
    // Segments once divided (each visible segment in twist pieces), posts and cap places.
    double segments = 0, posts = 0, capPlaces = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (!SegmentVisible(path, st, i)) continue;
        const double length = st.along[i + 1] - st.along[i];
        segments += divided ? twistPieces(length / division) : 1;
        posts += PostAtStart(path, st, i) + PostAtEnd(path, st, i);
        capPlaces += !JoinsPrevious(path, st, i) + !JoinsNext(path, st, i);
    }
    if (path.closed) capPlaces += 2;  // a seam whose end sections differ is capped
    const double own = static_cast<double>(n - 1);
    const double enl = enlargementStations(path);
    size.pathSegments += own;
    size.twistSegments += std::max(0.0, segments - own);
    size.enlSegments += enl;
    segments += enl;

    const uint8_t f = path.flags;
    const bool verticals = f & zVerticals, atBase = f & zAtBase, atHeight = f & zAtHeight;
    const double kinds = InBaseGroup(f) + HasSlope(f) +
                         (atHeight && !(atBase && RealEqual(path.zStart, path.zEnd)) && path.enttyp != entCon);
    const double capGroups = ((InBaseGroup(f) && !verticals) || (verticals && !atBase) || HasSlope(f)) +
                             ((atHeight && !verticals) || (verticals && !atHeight));
    // Twisted, enlarged or sloping sections may bend the faces between them into two triangles.
    const bool bends = divided || enl > 0 || m.enlStart != 1 || m.enlEnd != 1 || HasSlope(f);
    const double perQuad = bends ? 2 : 1;
    for (const OutlineSides& s : sides) {
        size.profileSides += s.edges * kinds;
        size.faces += segments * s.edges * kinds * perQuad + posts * s.edges + (s.capped ? capPlaces * capGroups : 0);
    }
}

// 32768000 as "32,768,000"; counts beyond any real run in powers of ten.
std::string countText(double v) {
    char buf[64];
    if (!(v < 1e18)) {
        std::snprintf(buf, sizeof buf, "%.3g", v);
        return buf;
    }
    std::snprintf(buf, sizeof buf, "%.0f", v);
    std::string digits = buf, out;
    for (size_t k = 0; k < digits.size(); ++k) {
        if (k > 0 && (digits.size() - k) % 3 == 0) out += ',';
        out += digits[k];
    }
    return out;
}

// What makes the sweep large, as advice to the user.
std::string whatToLower(const SweepSize& s) {
    const MacroState& m = ms();
    const double stations = s.pathSegments + s.twistSegments + s.enlSegments;
    if (s.profileSides > stations) return "use a profile of fewer points";
    if (s.twistSegments >= s.pathSegments && s.twistSegments >= s.enlSegments) {
        if (m.twistType == 2) {
            char dis[256] = {};
            cvdisst(m.twistDis, dis);
            return std::string("the twist distance ") + dis + " is too small; make it longer or use fewer divisions";
        }
        return "use fewer twist turns or divisions";
    }
    if (s.enlSegments >= s.pathSegments) return "use a longer enlargement repeat distance or fewer profile points";
    return "use fewer path points or curve divisions";
}

}  // namespace

SweepSize CountSweep(const std::vector<EntPntArr>& paths, const std::vector<tProfileArray>& outlines) {
    std::vector<OutlineSides> sides;
    sides.reserve(outlines.size());
    for (const tProfileArray& o : outlines) sides.push_back(sidesOf(o));
    SweepSize size;
    for (const EntPntArr& p : paths) countPath(p, sides, size);
    return size;
}

std::string SweepBudgetRefusal(const SweepSize& size, int64_t budget) {
    if (size.faces <= static_cast<double>(budget)) return {};
    return "This sweep would add " + countText(size.faces) + " faces, more than the limit of " +
           countText(static_cast<double>(budget)) + ": " + whatToLower(size);
}
