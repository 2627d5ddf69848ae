// QelvanePath: the sweep's stages one after another — path, stations, frames, then for
// every outline its sections placed station by station and the faces between them.
#include "geometry/do_extrusion.h"

#include <optional>
#include <utility>

#include "geometry/path_heights.h"
#include "geometry/surface_output.h"
#include "geometry/sweep_3d.h"
#include "geometry/sweep_bevels.h"
#include "geometry/sweep_frames.h"
#include "geometry/sweep_overlap.h"
#include "geometry/sweep_path.h"
#include "geometry/sweep_stations.h"
#include "geometry/verticals.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

// Takes one path record through the sweep's stages and chooses between three outcomes: a 3D sweep,
// vertical posts, or sections swept along the frames. PreparePath fills the path, and MakeStations
// must follow it because frames, posts and sweeps all use the stations. A 3D path leaves before
// any frames are made. Each refusal returns before the outlines are reached, so a skipped path
// adds no part of itself.
void QelvanePath(EntPntArr record) {
    MacroState& m = ms();
    if (m.profileArrays == nullptr) return;
    SweepPath path;
    // Tested before PreparePath, since the record is moved into that call and its enttyp should
    // not be read afterwards.
    if (m.zPathMode == zpNone && m.zFlags == zVerticals &&
        (record.enttyp == entLn3 || record.enttyp == entAr3 || record.enttyp == entPly)) {
        PathNotSwept("Verticals are not made on a 3D line, arc or polygon at a Z level: path skipped");
        return;
    }
    if (!PreparePath(std::move(record), m.zFlags, path, m.zPathMode)) return;
    const SweepStations stations = MakeStations(path);
    if (path.pathMode == zp3DPath) {
        Sweep3DPath(path, stations);
        return;
    }
    SweepFrames frames;
    if (!MakeFrames(path, stations, frames)) {
        if (path.pathMode == zpFollowZ) PathNotSwept(kDoublesBackInPlan);
        NoticeDoubleBack();
        return;
    }

    if (path.flags == zVerticals) {
        const std::vector<EnlStation> bands = PostBands(path);
        for (const tProfileArray& outline : *m.profileArrays)
            VerticalPosts(path, stations, frames, PrepareOutline(outline, true), bands);
        return;
    }
    const FrameKind seamFrame = InBaseGroup(path.flags) ? frRail : (path.flags & zAtHeight) ? frUpperRail : frSlope;
    std::optional<point> overlap;
    const auto pivots = BevelPivots(stations, frames);
    for (const tProfileArray& outline : *m.profileArrays) {
        PreparedOutline prepared = PrepareOutline(outline, true);
        // The pivots depend on the path alone, so they are found once and each outline is split at
        // the same ones.
        if (!pivots.empty()) SplitAtPivots(prepared, pivots);
        const auto at = SweepOutline(path, stations, frames, prepared, SeamDiffers(path, frames, prepared, seamFrame));
        // Keeps the first overlap found, so several outlines lead to one warning.
        if (!overlap) overlap = at;
    }
    // Made all the same, as a sweep a person asked for; one warning a path is enough.
    if (overlap) wrtwarn(OverlapWarning(*overlap).c_str());
}
