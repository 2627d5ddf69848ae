// Enlargement profile, twist stations and angles, and per-segment start/end factors.
#include "geometry/twist_enlarge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/ent_to_pnt_arr.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

// Enlarges and twists a sweep by giving its stations factors and angles, adding stations where the
// shape changes between existing ones. A profile is read from a tagged polyline, fitted to the
// path length and merged into the stations; twist then cuts the segments further and sets an angle
// at each station. Both insertions go through StationBuilder, which rebuilds the parallel lists
// and measures them again, because later steps read along by station index. Positions in the
// profile and in along must use the same length, so fitting precedes merging. Settings come from
// the current MacroState.
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr char kEnlTag[] = "vqQelEnlProf";

point lerp(const point& a, const point& b, double t) {
    return point{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Builds the path's new station list from inserted stations; keeps visibility and a
// station-aligned Pnts2 in step.
struct StationBuilder {
    // The source is held by reference and read while the new lists grow, so it must not change
    // before finish moves them in. copy and insert only append, so callers must work in path
    // order.
    explicit StationBuilder(const SweepStations& p) : path(p), railAligned(p.rail.size() == p.stations.size()) {
        stations.reserve(p.stations.size());
        visible.reserve(p.stations.size());
    }
    void copy(size_t k, double factor) {
        stations.push_back(path.stations[k]);
        stations.back().factor = factor;
        visible.push_back(path.visible[k]);
        if (railAligned) rail.push_back(path.rail[k]);
    }
    // A station at fraction t of segment s, carrying the segment's visibility.
    void insert(size_t s, double t, double factor) {
        const SweepStation& a = path.stations[s];
        const SweepStation& b = path.stations[s + 1];
        // Both ends of segment s must exist. The interpolated twist is provisional, since
        // SetTwistAngles overwrites it when the path twists.
        stations.push_back(SweepStation{lerp(a.p, b.p, t), lerp(a.twist, b.twist, t), factor});
        visible.push_back(path.visible[s]);
        if (railAligned) rail.push_back(lerp(path.rail[s], path.rail[s + 1], t));
    }
    void finish(SweepStations& p) {
        p.stations = std::move(stations);
        p.visible = std::move(visible);
        if (railAligned) p.rail = std::move(rail);
        MeasureStations(p);
    }
    const SweepStations& path;
    bool railAligned;
    std::vector<SweepStation> stations;
    std::vector<bool> visible;
    std::vector<point> rail;
};

double referenceValue(const attrib& a, bool& ok) {
    // ok separates a stored 0 from an attribute type that holds no number.
    ok = true;
    if (a.atrtype == atr_rl || a.atrtype == atr_dis) return a.rl;
    if (a.atrtype == atr_int) return a.ival;
    ok = false;
    return 0;
}

double twistDivisionLength(const SweepPath& path) {
    const MacroState& m = ms();
    // A result of 0 makes InsertTwistStations cut nothing. With type 2, a distance of 600 and 12
    // divisions give 50; otherwise a path of 1200 with 8 divisions and 3 turns gives 1200 / 24 =
    // 50. The absolute value keeps the length positive for a negative number of turns.
    if (m.twistDivs <= 0) return 0;
    if (m.twistType == 2) return m.twistDis / m.twistDivs;
    if (m.numTwists == 0) return 0;
    return std::fabs(path.pathLength / (m.twistDivs * m.numTwists));
}

}  // namespace

void AddEnlargementStations(const SweepPath& path, SweepStations& st) {
    const MacroState& m = ms();
    std::vector<EnlStation> enl;
    if (EnlargementProfileAllowed(path.enttyp, m.zFlags) && ReadEnlargementProfile(enl)) {
        FitEnlargementProfile(enl, path.pathLength, m.enlRepeat, m.enlRepeatDis);
        MergeEnlargementStations(st, enl);
        st.enlProfile = true;
    }
}

void AddTwistStations(const SweepPath& path, SweepStations& st) {
    const MacroState& m = ms();
    // The Verticals flag turns twisting off even when other flags are set with it.
    st.twisting = (m.twistType == 1 || m.twistType == 2) && !(path.flags & zVerticals);
    if (st.twisting) {
        InsertTwistStations(st, twistDivisionLength(path));
        SetTwistAngles(st, path.pathLength);
    }
}

bool EnlargementKindAccepted(uint8_t kind) {
    switch (kind) {
        case 0: case entLin: case entCrc: case entBez: case entArc: case entEll:
        case entLn3: case entBsp: case entAr3: case entPly: case entPln:
            return true;
        default:
            return false;
    }
}

bool EnlargementProfileAllowed(uint8_t kind, uint8_t userFlags) {
    if (!EnlargementKindAccepted(kind)) return false;
    // Verticals combined with base or height faces gets no profile along the path.
    if ((userFlags & zVerticals) && (userFlags & (zAtBase | zAtHeight))) return false;
    return userFlags != zVerticals;  // posts read the profile along their height
}

bool ReadEnlargementProfile(std::vector<EnlStation>& out) {
    out.clear();
    MacroState& s = ms();
    // Axis setting 3 selects neither axis in StartEndFactors, so no profile is read for it. As out
    // is filled only after the last check, a false return leaves it empty.
    if (isnil(s.enlProfileAdr) || s.enlAxes == 3) return false;
    entity e;
    if (!ent_get(e, s.enlProfileAdr) || e.enttype != entPln) return false;
    attrib tag;
    if (!atr_entfind(e, kEnlTag, tag)) return false;
    bool ok = false;
    const double ref = referenceValue(tag, ok);
    if (!ok || std::fabs(ref) < kTolerance) return false;  // no factor can be read against 0

    std::vector<point> pts;
    PolylineToPoints(e, s.pthDivs, s.pthEqualDivs, true, false, pts);
    if (pts.size() < 2) return false;
    // Mirroring also turns the running direction round, and the next test restores ascending
    // order. X values 10, 20, 40 become -40, -20, -10 and end as positions 0, 20, 30.
    if (s.enlReversed)
        for (point& p : pts) p.x = -p.x;
    if (pts.front().x > pts.back().x) ReversePoints(pts);
    const double x0 = pts.front().x;
    if (pts.back().x - x0 < kTolerance) return false;  // zero width: nothing to fit
    out.reserve(pts.size());
    // Y is measured from 0, not from the lowest point: 150 against a reference of 100 gives factor
    // 1.5.
    for (const point& p : pts) out.push_back(EnlStation{p.x - x0, p.y / ref});
    out.front().pos = 0;
    return true;
}

void FitEnlargementProfile(std::vector<EnlStation>& enl, double length, bool repeat, double period) {
    if (enl.size() < 2 || enl.back().pos < kTolerance) return;
    const double own = enl.back().pos;
    if (!repeat) {
        // Entry 0 already stands at 0. Positions 0, 20, 30 stretched to 120 are multiplied by 4
        // and become 0, 80, 120.
        const double k = length / own;
        for (size_t j = 1; j < enl.size(); ++j) enl[j].pos *= k;
        return;
    }
    // A period below the tolerance means the profile's own length, which is how PostBands asks for
    // it.
    if (period >= kTolerance && !RealEqual(period, own)) {
        const double k = period / own;
        for (EnlStation& e : enl) e.pos *= k;
    } else {
        period = own;
    }
    const size_t c = enl.size();
    enl.reserve(static_cast<size_t>(std::ceil(length / period)) * c + c);
    // Each repetition starts from the copy's second entry; its first is the previous last.
    while (enl.back().pos < length) {
        // Looking back c - 1 entries finds the same entry one period earlier. Positions 0, 20, 30
        // repeated to length 70 grow by 50, 60 and 80, where the loop stops.
        const EnlStation& src = enl[enl.size() - (c - 1)];
        enl.push_back(EnlStation{src.pos + period, src.factor});
    }
    // Cut at the length: the first entry at or beyond it ends the profile.
    size_t j = 1;
    while (j < enl.size() && enl[j].pos < length - kTolerance) ++j;
    // The last entry is at or past length by now, so j is a valid index. In the example, the entry
    // at 80 is cut to 70 and its factor is taken halfway between those at 60 and 80.
    if (!RealEqual(enl[j].pos, length)) {
        const EnlStation& a = enl[j - 1];
        const EnlStation& b = enl[j];
        enl[j].factor = b.pos - a.pos > 0 ? lerp(a.factor, b.factor, (length - a.pos) / (b.pos - a.pos)) : b.factor;
    }
    // Setting the exact length lets the merge match this entry with the path's last station.
    enl[j].pos = length;
    enl.resize(j + 1);
}

double EnlargementFactorAt(const std::vector<EnlStation>& enl, double pos) {
    if (enl.empty()) return 1;
    if (pos <= enl.front().pos) return enl.front().factor;
    for (size_t j = 1; j < enl.size(); ++j) {
        // Where two entries share a position, the search stops at the earlier one, so its factor
        // is returned there.
        if (pos <= enl[j].pos) {
            const EnlStation& a = enl[j - 1];
            const EnlStation& b = enl[j];
            return b.pos - a.pos > 0 ? lerp(a.factor, b.factor, (pos - a.pos) / (b.pos - a.pos)) : b.factor;
        }
    }
    return enl.back().factor;
}

void MergeEnlargementStations(SweepStations& path, const std::vector<EnlStation>& enl) {
    const size_t n = path.stations.size();
    if (n < 2 || enl.empty()) return;
    StationBuilder b(path);
    b.copy(0, enl.front().factor);
    // j is the next unused entry and only moves forward over the whole path, so the profile must
    // be in ascending order.
    size_t j = 1;
    for (size_t s = 0; s + 1 < n; ++s) {
        const double c0 = path.along[s], c1 = path.along[s + 1];
        // An entry within tolerance of the segment's end is not inserted but gives its factor to
        // the station already there, which avoids a sliver segment.
        while (j < enl.size() && enl[j].pos < c1 && !RealEqual(enl[j].pos, c1)) {
            // In a segment from 0 to 100 an entry at 25 gives t = 0.25. A second entry at a
            // station's own position falls to the next segment at t = 0, so a profile step becomes
            // two stations at one point.
            double t = c1 - c0 > 0 ? (enl[j].pos - c0) / (c1 - c0) : 0;
            b.insert(s, std::clamp(t, 0.0, 1.0), enl[j].factor);
            ++j;
        }
        double factor;
        if (j < enl.size() && RealEqual(enl[j].pos, c1)) {
            factor = enl[j].factor;
            ++j;
        } else if (j < enl.size()) {
            // The next entry lies beyond this station, so its factor is interpolated: with 1 at 0
            // and 2 at 200, a station at 100 gets 1.5.
            const EnlStation& a = enl[j - 1];
            const EnlStation& e = enl[j];
            factor = e.pos - a.pos > 0 ? lerp(a.factor, e.factor, (c1 - a.pos) / (e.pos - a.pos)) : e.factor;
        } else {
            factor = enl.back().factor;
        }
        b.copy(s + 1, factor);
    }
    b.finish(path);
}

long TwistPieces(double d) {
    const double r = std::nearbyint(d);  // halves to the even neighbour
    // A ratio within 0.009 of a whole number takes that number, others round up: 3.005 gives 3 and
    // 3.2 gives 4. A very short segment can give 0, which the caller treats as uncut.
    return static_cast<long>(std::fabs(d - r) < 0.009 ? r : std::ceil(d));
}

void InsertTwistStations(SweepStations& path, double divisionLength) {
    const size_t n = path.stations.size();
    // The negated comparison also rejects a NaN length.
    if (n < 2 || !(divisionLength > 0) || !std::isfinite(divisionLength)) return;
    // One pass in path order builds the same list as dividing from the last segment back.
    StationBuilder b(path);
    for (size_t s = 0; s + 1 < n; ++s) {
        b.copy(s, path.stations[s].factor);
        // Rounding up keeps pieces no longer than the division length, apart from the 0.009
        // allowance. A segment of 100 with division length 40 has ratio 2.5 and gets 3 pieces,
        // with stations at 1/3 and 2/3.
        const long pieces = TwistPieces((path.along[s + 1] - path.along[s]) / divisionLength);
        for (long q = 1; q < pieces; ++q) {
            const double t = static_cast<double>(q) / static_cast<double>(pieces);
            b.insert(s, t, lerp(path.stations[s].factor, path.stations[s + 1].factor, t));
        }
    }
    b.copy(n - 1, path.stations[n - 1].factor);
    b.finish(path);
}

void SetTwistAngles(SweepStations& path, double length) {
    const MacroState& m = ms();
    const double L = length;
    for (size_t k = 0; k < path.stations.size(); ++k) {
        const double s = path.along[k];
        double twist = 0;
        if (m.twistType == 1 && L > 0) {
            // With 3 turns over 1200, a station at 200 has made half a turn, which is pi.
            twist = s / L * m.numTwists * kTwoPi;
        } else if (m.twistType == 2 && m.twistDis > 0) {
            // Removing whole distances starts the angle again from 0 after each full turn. With a
            // distance of 600, a station at 750 gets 150 / 600 of a turn, pi / 2, and one at 600
            // gets 0.
            twist = (s - std::floor(s / m.twistDis) * m.twistDis) / m.twistDis * kTwoPi;
        }
        path.stations[k].twist = m.twistClockwise ? twist : -twist;
    }
}

SegmentFactors StartEndFactors(const SweepPath& path, double c0, double c1, bool verticalsShortcut) {
    const MacroState& m = ms();
    SegmentFactors f;
    if (verticalsShortcut && (path.flags & zVerticals) && !RealEqual(path.zStart, path.zEnd)) return f;
    if (m.enlStart == 1 && m.enlEnd == 1) return f;
    const double L = path.pathLength;
    // The factor changes linearly with length: from 1 to 3 over 200, a segment from 50 to 100 gets
    // 1.5 and 2. A path of zero length takes the two settings directly, and an axis not selected
    // below keeps 1.
    const double f0 = L > 0 ? m.enlStart + (m.enlEnd - m.enlStart) * c0 / L : m.enlStart;
    const double f1 = L > 0 ? m.enlStart + (m.enlEnd - m.enlStart) * c1 / L : m.enlEnd;
    if (m.enlAxes == 0 || m.enlAxes == 1) {
        f.startX = f0;
        f.endX = f1;
    }
    if (m.enlAxes == 0 || m.enlAxes == 2) {
        f.startY = f0;
        f.endY = f1;
    }
    return f;
}
