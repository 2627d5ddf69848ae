// Posts of the Verticals-only mode.
#include "geometry/verticals.h"

#include <cmath>
#include <numbers>

#include "geometry/path_heights.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

// Builds the posts that stand at a path's stations when its start and end levels differ.
// VerticalPosts walks the stations, PostQualifies selects them, PlacePost lays the outline out at
// two or more levels, and PostFaces joins neighbouring levels with faces and caps the ends. The
// levels come from the enlargement profile prepared by PostBands, or from the start and end
// factors when that gives fewer than two bands. Stations, visibility and frames must be ready
// beforehand, and they are only read here.
constexpr double kPi = std::numbers::pi;

bool isRound(uint8_t kind) {
    return kind == entCrc || kind == entArc || kind == entCyl || kind == entCon || kind == entTrn;
}

// The path's second-rail point of station i when it stands off the station in plan.
const point* offsetRail(const SweepPath& path, const SweepStations& st, int i) {
    if (i >= static_cast<int>(path.Pnts2.size())) return nullptr;
    const point& r = path.Pnts2[i];
    // A rail point directly over the station is dropped, because no plan direction can be taken
    // from it.
    return PointsEqual2D(r, st.stations[i].p) ? nullptr : &r;
}

struct Factors {
    double x = 1, y = 1;
};

Factors axisFactors(double f) {
    const uint8_t axes = ms().enlAxes;
    Factors r;
    // Setting 0 enlarges both axes, 1 only x and 2 only y; other values leave both at 1.
    if (axes == 0 || axes == 1) r.x = f;
    if (axes == 0 || axes == 2) r.y = f;
    return r;
}

// One level of a post: where the section stands and how it is enlarged there.
struct PostLevel {
    point at;
    double z;
    Factors f;
};

}  // namespace

double PostDirection(const SweepPath& path, const SweepStations& stations, int i) {
    const auto& st = stations.stations;
    const int n = static_cast<int>(st.size());
    const point& p = st[i].p;
    // A round path needs no neighbours: a quarter turn from the line through its centre, or
    // through the rail point standing off the station, gives the tangent.
    if (isRound(path.enttyp)) {
        const point* r = offsetRail(path, stations, i);
        const point& c = r ? *r : path.Cntr2;
        return angle(c, p) + kPi / 2;
    }
    if (path.enttyp == entBlk) {
        if (const point* r = offsetRail(path, stations, i)) return angle(*r, p) + kPi / 2;
    }
    // An end of an open path has one neighbour only. Both calls put the later station first, so
    // the two directions have the same sense.
    if (!path.closed && i == 0) return angle(st[1].p, st[0].p);
    if (!path.closed && i == n - 1) return angle(st[n - 1].p, st[n - 2].p);
    // On a closed path station n - 1 repeats station 0, so the one before station 0 is n - 2. The
    // repeated station itself must not be passed in, as it has no next.
    const point& prev = i == 0 ? st[n - 2].p : st[i - 1].p;
    const point& next = st[i + 1].p;
    const double a = angle(p, prev);
    const double b = angle(next, p);
    // Halving the difference can give the opposite direction when the angles wrap: 10 and 350
    // degrees give 180, not 0. The test below therefore takes a point one unit along the result
    // and adds half a turn when its cross product with the incoming segment is negative.
    double dir = a + (b - a) / 2;
    angnormalize(dir);
    point unit, q;
    cylind_cart(1, dir, 0, unit);
    addpnt(p, unit, q);
    if (crossz(prev, p, q) < 0) dir += kPi;
    return dir;
}

bool PostQualifies(const SweepPath& path, const SweepStations& st, int i) {
    const int n = st.count();
    // Station 0 already carries this post, so a second one would coincide with it.
    if (i == n - 1 && path.closed) return false;  // the repeated closing station
    if (RealEqual(path.zStart, path.zEnd)) return false;
    // One visible neighbour is enough, so a post at the end of a visible run is kept although its
    // own segment is hidden.
    return SegmentVisible(path, st, i) || JoinsPrevious(path, st, i);
}

modmat StandingFrame(const SweepPath& path, const SweepStations& st, int i) {
    SectionPlacement s;
    s.tilt = kPi / 2;
    s.dir = PostDirection(path, st, i) + kPi / 2;
    const point& at = st.stations[i].p;
    const point* rail = offsetRail(path, st, i);
    if ((path.enttyp == entCon || path.enttyp == entTrn) && rail) {
        // The post leans along the surface line; stretch the section across so its
        // thickness square to the lean is the profile's.
        const double lean = std::atan2(path.zh - path.zb, std::hypot(rail->x - at.x, rail->y - at.y));
        // A post rising 3 over a plan offset of 4 has a lean with sine 0.6, so the section is
        // stretched by 1.667. An upright one would give 1.
        s.rise = 1 / std::sin(lean);
    }
    return SectionFrame(s);
}

void PlacePost(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
               const PreparedOutline& outline, const std::vector<EnlStation>& bands, int i, PlacedPost& out) {
    const MacroState& m0 = ms();
    const point& at = st.stations[i].p;
    std::vector<PostLevel> levels;
    // Both ends shift by the same amount: with zb 0, zh 100 and a station level of 20, the post
    // runs from 20 to 120.
    const double rise = StationLevel(path, at) - path.zb;  // a post stands on its station's own height
    if (bands.size() >= 2) {
        // With a profile the section stays above the station at each level. Only the two-level
        // form below can lean, towards the rail point or a cone's centre.
        for (const EnlStation& b : bands) levels.push_back(PostLevel{at, path.zb + rise + b.pos, axisFactors(b.factor)});
    } else {
        point top = at;
        if (i < static_cast<int>(path.Pnts2.size())) top = path.Pnts2[i];
        else if (path.enttyp == entCon) top = path.Cntr2;
        levels.push_back(PostLevel{at, path.zb + rise, axisFactors(m0.enlStart)});
        levels.push_back(PostLevel{top, path.zh + rise, axisFactors(m0.enlEnd)});
    }
    const modmat& flat = frames.frames.at(i, frStanding);
    const size_t m = outline.points.size();
    out.levels.resize(levels.size());
    for (size_t j = 0; j < levels.size(); ++j) {
        // The levels share one standing frame and differ only in their enlargement.
        const modmat frame = Enlarged(flat, levels[j].f.x, levels[j].f.y);
        out.levels[j].resize(m);
        for (size_t k = 0; k < m; ++k)
            out.levels[j][k] = MapToDrawing(path, PlaceSectionPoint(levels[j].at, levels[j].z, outline.points[k], frame));
    }
    const PostLevel& lo = levels.front();
    const PostLevel& hi = levels.back();
    // up runs from the first level to the last, so it points down when zh is below zb.
    out.up = MapDirection(path, point{hi.at.x - lo.at.x, hi.at.y - lo.at.y, hi.z - lo.z});
}

void PostFaces(const PlacedPost& post, const PreparedOutline& outline, FaceSink& out) {
    const int m = static_cast<int>(outline.points.size());
    const int edges = outline.closed ? m : m - 1;
    const point& up = post.up;
    const point a = AreaVector(post.levels.front());
    // Seen from the side up points to, a counter-clockwise outline makes the corner order lo k, hi
    // k, hi k1, lo k1 face into the post. The flag tells AppendFace so.
    const bool inward = a.x * up.x + a.y * up.y + a.z * up.z > 0;
    for (size_t j = 0; j + 1 < post.levels.size(); ++j) {
        const auto& lo = post.levels[j];
        const auto& hi = post.levels[j + 1];
        for (int k = 0; k < edges; ++k) {
            if (!outline.visible[k]) continue;
            // The last edge of a closed outline returns to point 0; an open outline stops one edge
            // earlier.
            const int k1 = k + 1 < m ? k + 1 : 0;
            AppendFace(out, lo[k], hi[k], hi[k1], lo[k1], inward);
        }
    }
    // An outline with more than maxpoly points gets no caps. The caps face away from each other,
    // the first against up and the last along it.
    if (ms().capEnds && m <= maxpoly) {
        AppendCap(out, post.levels.front(), nullptr, point{-up.x, -up.y, -up.z});
        AppendCap(out, post.levels.back(), nullptr, up);
    }
}

std::vector<EnlStation> PostBands(const SweepPath& path) {
    std::vector<EnlStation> bands;
    // An empty result sends PlacePost to the start and end factors instead.
    if (!EnlargementKindAccepted(path.enttyp) || !ReadEnlargementProfile(bands)) return {};
    const double h = path.zh - path.zb;
    // Posts repeat the profile with its own length; a post that runs downwards is fitted
    // to its length and turned over.
    FitEnlargementProfile(bands, std::fabs(h), ms().enlRepeat, 0);
    // For a height of -300, positions 0, 100, 300 become 0, -100, -300, so the first band stays at
    // the post's foot.
    if (h < 0)
        for (EnlStation& b : bands) b.pos = -b.pos;
    return bands;
}

void VerticalPosts(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                   const PreparedOutline& outline, const std::vector<EnlStation>& bands) {
    // PostDirection looks at a neighbouring station and a face needs an outline edge, so fewer
    // than two of either gives no posts.
    if (st.count() < 2 || outline.points.size() < 2) return;
    PlacedPost post;
    DrawingFaces drawing;
    for (int i = 0; i < st.count(); ++i) {
        if (!PostQualifies(path, st, i)) continue;
        // post is reused between stations; PlacePost resizes and overwrites its levels and up, so
        // nothing carries over from the previous post.
        PlacePost(path, st, frames, outline, bands, i, post);
        PostFaces(post, outline, drawing);
    }
}
