// Own heights of path stations for the Follow Z and 3D Path modes.
#include "geometry/path_heights.h"

#include <cmath>

#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

// Ends closer than this (drawing units) meet, as the path assembly joins and closes paths.
constexpr double kEndsMeet = 0.01;

}  // namespace

bool CarriesOwnHeights(uint8_t kind) { return kind == 0 || kind == entPln || kind == entLn3; }

void TakeOwnHeights(EntPntArr& rec) {
    auto& st = rec.Pnts;
    if (st.empty()) return;
    if (rec.enttyp == entLn3) {
        // Laid flat, the line's first end kept its height, which is its base level.
        for (PointRec& r : st) {
            xformpt(r.p, rec.Matrix, r.p);
            r.p.z -= rec.zb;
        }
        setident(rec.Matrix);
    } else if (!CarriesOwnHeights(rec.enttyp)) {
        for (PointRec& r : st) r.p.z = 0;
    }
    rec.closed = rec.closed && std::fabs(st.back().p.z - st.front().p.z) < kEndsMeet;
}

bool PathModeFlags(uint8_t kind, uint8_t userFlags, uint8_t mode, uint8_t& flags) {
    // A traced path has one level and so no post height: it is swept along, as on a flat path.
    const bool posts = mode == zpFollowZ && (userFlags & zVerticals) != 0 && kind != 0;
    if (posts && (kind == entAr3 || kind == entPly)) {
        PathNotSwept("Verticals are not made on a 3D arc or polygon: path skipped");
        return false;
    }
    // The kinds the engine sweeps at all, checked as at Z-Base.
    uint8_t plain = 0;
    if (!EffectiveZFlags(kind, zAtBase, plain)) return false;
    flags = posts ? zVerticals : zAtBase;
    return true;
}

bool HasHeightChange(const SweepPath& path) {
    for (const point& p : path.points)
        if (std::fabs(p.z - path.points.front().z) >= 0.00001) return true;
    return false;
}

bool RecordClimbs(const EntPntArr& rec) {
    for (const PointRec& r : rec.Pnts)
        if (std::fabs(r.p.z - rec.Pnts.front().p.z) >= 0.00001) return true;
    return false;
}

double StationLevel(const SweepPath& path, const point& station) {
    return path.pathMode == zpFollowZ ? path.zb + station.z : path.zb;
}

double SpaceLength(const std::vector<point>& pts) {
    double sum = 0;
    for (size_t k = 1; k < pts.size(); ++k)
        sum += std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y, pts[k].z - pts[k - 1].z);
    return sum;
}

void PathNotSwept(const std::string& why) {
    const std::string text = why.substr(0, 255);
    wrterr(text.c_str(), 0);
}
