// The working path of one sweep and its visibility queries.
#include "geometry/sweep_path.h"

#include <cmath>

#include "geometry/path.h"
#include "geometry/path_heights.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

SweepPath MakeSweepPath(const EntPntArr& path) {
    SweepPath s;
    s.enttyp = path.enttyp;
    s.closed = path.closed;
    s.zb = path.zb;
    s.zh = path.zh;
    s.Matrix = path.Matrix;
    s.Cntr2 = path.Cntr2;
    s.Pnts2 = path.Pnts2;
    s.stations.reserve(path.Pnts.size());
    for (const PointRec& r : path.Pnts) s.stations.push_back(SweepStation{r.p, r.twist, 1.0});
    s.visible.assign(path.Pnts.size(), true);
    for (size_t k = 0; k < path.visible.size() && k < s.visible.size(); ++k) s.visible[k] = path.visible[k];
    return s;
}

bool PreparePath(EntPntArr record, uint8_t userFlags, SweepPath& path, uint8_t pathMode) {
    if (pathMode != zpNone) TakeOwnHeights(record);
    // A zero-length segment has no direction to sweep along (in 3D, a riser has one).
    DropRepeatedStations(record, pathMode == zp3DPath);
    uint8_t flags = 0;
    if (record.Pnts.size() < 2) return false;
    if (pathMode != zpNone ? !PathModeFlags(record.enttyp, userFlags, pathMode, flags)
                           : !EffectiveZFlags(record.enttyp, userFlags, flags))
        return false;
    path = MakeSweepPath(record);
    path.flags = flags;
    // Level all along: exactly the Z-Base sweep.
    path.pathMode = HasHeightChange(path) ? pathMode : zpNone;
    if (path.enttyp == entAr3 || path.enttyp == entPly) {
        path.zStart = path.zEnd = 0;
    } else {
        path.zStart = path.zb;
        path.zEnd = path.zh;
    }
    // A closed path whose slope starts and ends at one level closes like a flat one.
    path.closedFlat = path.closed && (!HasSlope(flags) || RealEqual(path.zStart, path.zEnd));
    path.pathLength = MeasurePath(path);
    if (path.pathLength < kTolerance) return false;  // no direction and nothing to divide by
    if (HasSlope(flags)) {
        path.slopeAngle = -std::atan2(path.zEnd - path.zStart, path.pathLength);
        if (flags & zSlopeHeightToBase) {
            path.slopeAngle = -path.slopeAngle;
            swapaFloat(path.zStart, path.zEnd);
        }
    }
    return true;
}

bool IsMappedKind(uint8_t kind) {
    switch (kind) {
        case entLn3: case entAr3: case entPly: case entCyl: case entCon:
        case entBlk: case entSlb: case entTrn: case entPln:
            return true;
        default:
            return false;
    }
}

bool HasEdgeVisibility(uint8_t kind) { return kind == entPly || kind == entSlb || kind == entPln; }

bool EffectiveZFlags(uint8_t kind, uint8_t userFlags, uint8_t& flags) {
    flags = userFlags;
    switch (kind) {
        case 0:
            flags = zAtHeight;  // a traced path lies at one level
            return true;
        case entLn3: case entAr3: case entPly:
            if (userFlags == zVerticals) return false;
            flags = zAtBase;
            return true;
        case entCon: case entTrn:
            flags = static_cast<uint8_t>(userFlags & ~(zSlopeBaseToHeight | zSlopeHeightToBase));
            return true;
        case entLin: case entCrc: case entBez: case entArc: case entEll: case entBsp:
        case entCyl: case entBlk: case entSlb: case entPln:
            return true;
        default:
            return false;
    }
}

bool HasSlope(uint8_t flags) { return (flags & (zSlopeBaseToHeight | zSlopeHeightToBase)) != 0; }

bool InBaseGroup(uint8_t flags) { return (flags & (zAtBase | zMid | zBasePlus)) != 0; }

double MeasurePath(SweepPath& path) {
    path.along.assign(path.stations.size(), 0.0);
    double sum = 0;
    for (size_t k = 1; k < path.stations.size(); ++k) {
        const point& a = path.stations[k - 1].p;
        const point& b = path.stations[k].p;
        sum += path.pathMode == zp3DPath ? std::hypot(b.x - a.x, b.y - a.y, b.z - a.z) : std::hypot(b.x - a.x, b.y - a.y);
        path.along[k] = sum;
    }
    return sum;
}

namespace {

int stationCount(const SweepPath& path) { return static_cast<int>(path.stations.size()); }

bool entry(const SweepPath& path, int k) {
    return k < 0 || k >= static_cast<int>(path.visible.size()) || path.visible[k];
}

// An open path, a sloped one whose ends lie at different levels, or one whose end sections
// differ does not join across its first station.
bool endsApart(const SweepPath& path) {
    return !path.closed || (HasSlope(path.flags) && !RealEqual(path.zStart, path.zEnd)) || path.seamApart;
}

bool postsPossible(const SweepPath& path) {
    return (path.flags & zVerticals) != 0 && !RealEqual(path.zStart, path.zEnd);
}

}  // namespace

bool SegmentVisible(const SweepPath& path, int i) {
    return HasEdgeVisibility(path.enttyp) ? entry(path, i) : true;
}

bool JoinsPrevious(const SweepPath& path, int i) {
    int n = stationCount(path);
    if (i == 0 && SegmentVisible(path, 0) && endsApart(path)) return false;
    if (!HasEdgeVisibility(path.enttyp)) return true;
    if (i > 0) return entry(path, i - 1);
    return path.closed && n >= 2 ? entry(path, n - 2) : false;
}

bool JoinsNext(const SweepPath& path, int i) {
    int n = stationCount(path);
    if (i == n - 2 && SegmentVisible(path, i) && endsApart(path)) return false;
    if (!HasEdgeVisibility(path.enttyp)) return true;
    if (i < n - 2) return entry(path, i + 1);
    return path.closed ? entry(path, 0) : false;
}

bool PostAtStart(const SweepPath& path, int i) {
    if (!postsPossible(path)) return false;
    int n = stationCount(path);
    if (i > 0) return entry(path, i) && !entry(path, i - 1);
    return entry(path, 0) && (!path.closed || !entry(path, n - 2));
}

bool PostAtEnd(const SweepPath& path, int i) {
    if (!postsPossible(path)) return false;
    int n = stationCount(path);
    if (i == n - 2) return entry(path, i) && (!path.closed || !entry(path, 0));
    return entry(path, i) && !entry(path, i + 1);
}

bool MirroredPlacement(const SweepPath& path) {
    if (!IsMappedKind(path.enttyp)) return false;
    const auto& m = path.Matrix.m;
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    return det < 0;
}

point MapToDrawing(const SweepPath& path, const point& p) {
    if (!IsMappedKind(path.enttyp)) return p;
    point out;
    xformpt(p, path.Matrix, out);
    return out;
}
