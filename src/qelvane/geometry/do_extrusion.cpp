// QelvanePath: Z options, path measurements, stations, frames, then faces or posts.
#include "geometry/do_extrusion.h"

#include <cmath>
#include <memory>
#include <utility>

#include "geometry/path.h"
#include "geometry/surface_output.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_path.h"
#include "geometry/twist_enlarge.h"
#include "geometry/util.h"
#include "geometry/verticals.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

// The enlargement profile fitted to the post height (empty when none applies).
std::vector<EnlStation> postBands(const SweepPath& path) {
    std::vector<EnlStation> bands;
    if (!EnlargementKindAccepted(path.enttyp) || !ReadEnlargementProfile(bands)) return {};
    const double h = path.zh - path.zb;
    // Posts repeat the profile with its own length; a post that runs downwards is fitted
    // to its length and turned over.
    FitEnlargementProfile(bands, std::fabs(h), ms().enlRepeat, 0);
    if (h < 0)
        for (EnlStation& b : bands) b.pos = -b.pos;
    return bands;
}

void sweepVerticalsOnly(const SweepPath& path) {
    std::vector<StationDirection> dirs;
    if (!StationDirections(path, dirs)) {
        NoticeDoubleBack();
        return;
    }
    const std::vector<EnlStation> bands = postBands(path);
    auto work = std::make_unique<SurfaceWork>();
    for (const tProfileArray& outline : *ms().profileArrays)
        VerticalPosts(path, PrepareOutline(outline, true), bands, *work);
}

double twistDivisionLength(const SweepPath& path) {
    const MacroState& m = ms();
    if (m.twistDivs <= 0) return 0;
    if (m.twistType == 2) return m.twistDis / m.twistDivs;
    if (m.numTwists == 0) return 0;
    return std::fabs(path.pathLength / (m.twistDivs * m.numTwists));
}

}  // namespace

void QelvanePath(EntPntArr record) {
    MacroState& m = ms();
    DropRepeatedStations(record);  // a zero-length segment has no direction to sweep along
    if (record.Pnts.size() < 2 || m.profileArrays == nullptr) return;
    uint8_t flags = 0;
    if (!EffectiveZFlags(record.enttyp, m.zFlags, flags)) return;

    SweepPath path = MakeSweepPath(record);
    path.flags = flags;
    if (path.enttyp == entAr3 || path.enttyp == entPly) {
        path.zStart = path.zEnd = 0;
    } else {
        path.zStart = path.zb;
        path.zEnd = path.zh;
    }
    // A closed path whose slope starts and ends at one level closes like a flat one.
    path.closedFlat = path.closed && (!HasSlope(flags) || RealEqual(path.zStart, path.zEnd));
    path.pathLength = MeasurePath(path);
    if (path.pathLength < kTolerance) return;  // no direction and nothing to divide by
    if (HasSlope(flags)) {
        path.slopeAngle = -std::atan2(path.zEnd - path.zStart, path.pathLength);
        if (flags & zSlopeHeightToBase) {
            path.slopeAngle = -path.slopeAngle;
            swapaFloat(path.zStart, path.zEnd);
        }
    }

    if (flags == zVerticals) {
        sweepVerticalsOnly(path);
        return;
    }

    std::vector<EnlStation> enl;
    if (EnlargementProfileAllowed(path.enttyp, m.zFlags) && ReadEnlargementProfile(enl)) {
        FitEnlargementProfile(enl, path.pathLength, m.enlRepeat, m.enlRepeatDis);
        MergeEnlargementStations(path, enl);
        path.enlProfile = true;
    }
    path.twisting = (m.twistType == 1 || m.twistType == 2) && !(flags & zVerticals);
    if (path.twisting) {
        InsertTwistStations(path, twistDivisionLength(path));
        SetTwistAngles(path);
    }

    std::vector<StationDirection> dirs;
    if (!StationDirections(path, dirs)) {
        NoticeDoubleBack();
        return;
    }
    std::vector<tMatArray> frames;
    BuildFrames(path, dirs, frames);

    const FrameKind seamFrame = InBaseGroup(flags) ? frRail : (flags & zAtHeight) ? frUpperRail : frSlope;
    auto work = std::make_unique<SurfaceWork>();
    for (const tProfileArray& outline : *m.profileArrays) {
        const PreparedOutline prepared = PrepareOutline(outline, true);
        path.seamApart = SeamDiffers(path, frames, prepared, seamFrame);
        SweepOutline(path, frames, prepared, *work);
    }
}
