// QelvanePath: Z options, path measurements, stations, frames, then faces or posts.
#include "geometry/do_extrusion.h"

#include <cmath>
#include <memory>
#include <utility>

#include "geometry/path_heights.h"
#include "geometry/surface_output.h"
#include "geometry/sweep_3d.h"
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

}  // namespace

// The sweep runs in stages, each making what the next one takes: path (options, levels,
// length), stations (enlargement and twist stations), frames (one per station and kind of
// face), then for every outline its sections placed by the frames and the faces between them.
void QelvanePath(EntPntArr record) {
    MacroState& m = ms();
    if (m.profileArrays == nullptr) return;
    SweepPath path;
    if (m.zPathMode == zpNone && m.zFlags == zVerticals &&
        (record.enttyp == entLn3 || record.enttyp == entAr3 || record.enttyp == entPly)) {
        PathNotSwept("Verticals are not made on a 3D line, arc or polygon at a Z level: path skipped");
        return;
    }
    if (!PreparePath(std::move(record), m.zFlags, path, m.zPathMode)) return;
    if (path.flags == zVerticals) {
        sweepVerticalsOnly(path);
        return;
    }

    AddStations(path);
    if (path.pathMode == zp3DPath) {
        Sweep3DPath(path);
        return;
    }

    StationFrames frames;
    if (!SectionFrames(path, frames)) {
        NoticeDoubleBack();
        return;
    }

    const FrameKind seamFrame = InBaseGroup(path.flags) ? frRail : (path.flags & zAtHeight) ? frUpperRail : frSlope;
    auto work = std::make_unique<SurfaceWork>();
    for (const tProfileArray& outline : *m.profileArrays) {
        const PreparedOutline prepared = PrepareOutline(outline, true);
        path.seamApart = SeamDiffers(path, frames, prepared, seamFrame);
        SweepOutline(path, frames, prepared, *work);
    }
}
