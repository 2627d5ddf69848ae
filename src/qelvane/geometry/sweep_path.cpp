// The path stage of a sweep.
#include "geometry/sweep_path.h"

#include <cmath>

#include "geometry/path.h"
#include "geometry/path_heights.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

// Turns a path record into the SweepPath that the later stages read, and supplies the kind, option
// and mapping queries they share. PreparePath drives it: it cleans the record, settles the
// options, copies the record through MakeSweepPath, then derives levels, length and slope in that
// order, since the slope divides the level difference by the length. The mapping functions all ask
// IsMappedKind first, so points, directions and the mirroring test agree on which kinds use the
// Matrix.
SweepPath MakeSweepPath(const EntPntArr& path) {
    SweepPath s;
    s.enttyp = path.enttyp;
    s.closed = path.closed;
    s.zb = path.zb;
    s.zh = path.zh;
    s.Matrix = path.Matrix;
    s.Cntr2 = path.Cntr2;
    s.Pnts2 = path.Pnts2;
    s.points.reserve(path.Pnts.size());
    for (const PointRec& r : path.Pnts) s.points.push_back(r.p);
    s.visible.assign(path.Pnts.size(), true);
    for (size_t k = 0; k < path.visible.size() && k < s.visible.size(); ++k) s.visible[k] = path.visible[k];
    return s;
}

// The record is taken by value, so adjusting heights and dropping stations leaves the caller's
// copy untouched. The climb is tested before stations are dropped, because a riser's points
// coincide in plan and may be gone afterwards. On false, path may be unchanged or only partly
// filled.
bool PreparePath(EntPntArr record, uint8_t userFlags, SweepPath& path, uint8_t pathMode) {
    if (pathMode != zpNone) TakeOwnHeights(record);
    // Follow Z sweeps in plan: a path that only climbs is left without a direction.
    const bool climbs = pathMode == zpFollowZ && RecordClimbs(record);
    // A zero-length segment has no direction to sweep along (in 3D, a riser has one).
    DropRepeatedStations(record, pathMode == zp3DPath);
    uint8_t flags = 0;
    if (record.Pnts.size() < 2) {
        if (climbs) PathNotSwept(kNoPlanLength);
        return false;
    }
    if (pathMode != zpNone ? !PathModeFlags(record.enttyp, userFlags, pathMode, flags)
                           : !EffectiveZFlags(record.enttyp, userFlags, flags))
        return false;
    path = MakeSweepPath(record);
    path.flags = flags;
    // Level all along: exactly the Z-Base sweep.
    path.pathMode = HasHeightChange(path) ? pathMode : static_cast<uint8_t>(zpNone);
    // These two kinds ignore zb and zh and start from level 0.
    if (path.enttyp == entAr3 || path.enttyp == entPly) {
        path.zStart = path.zEnd = 0;
    } else {
        path.zStart = path.zb;
        path.zEnd = path.zh;
    }
    // A closed path whose slope starts and ends at one level closes like a flat one.
    path.closedFlat = path.closed && (!HasSlope(flags) || RealEqual(path.zStart, path.zEnd));
    path.pathLength = path.pathMode == zp3DPath ? SpaceLength(path.points) : PlanLength(path.points);
    if (path.pathLength < kTolerance) {  // no direction and nothing to divide by
        if (climbs) PathNotSwept(kNoPlanLength);
        return false;
    }
    // A climb gives a negative angle: from 0 to 3 over a length of 4 it is -atan2(3, 4), about
    // -0.64. Height to base negates that and swaps the levels, giving +0.64 from 3 down to 0. The
    // swap must follow the atan2, or the sign would flip twice.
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

// flags is written before the kind is checked, so it holds userFlags even after a false return.
bool EffectiveZFlags(uint8_t kind, uint8_t userFlags, uint8_t& flags) {
    flags = userFlags;
    switch (kind) {
        case 0:
            flags = zAtHeight;  // a traced path lies at one level
            return true;
        case entLn3: case entAr3: case entPly:
            // An exact comparison: verticals combined with another option passes and becomes
            // zAtBase.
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

// Heights are ignored: (0,0,0) to (3,4,10) counts 5. Fewer than two points give 0.
double PlanLength(const std::vector<point>& pts) {
    double sum = 0;
    for (size_t k = 1; k < pts.size(); ++k) sum += std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y);
    return sum;
}

bool MirroredPlacement(const SweepPath& path) {
    if (!IsMappedKind(path.enttyp)) return false;
    const auto& m = path.Matrix.m;
    // The sign of the 3x3 determinant tells: one negated axis gives a negative value, two cancel
    // out.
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

point MapDirection(const SweepPath& path, const point& d) {
    if (!IsMappedKind(path.enttyp)) return d;
    // Subtracting the mapped origin cancels the translation, but any scaling stays, so the result
    // need not keep d's length.
    const point a = MapToDrawing(path, point{0, 0, 0}), b = MapToDrawing(path, d);
    return point{b.x - a.x, b.y - a.y, b.z - a.z};
}
