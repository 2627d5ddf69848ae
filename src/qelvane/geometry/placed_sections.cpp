// Sections placed at a station, rails and posts sharing their meeting corners.
#include "geometry/placed_sections.h"

#include <algorithm>
#include <cmath>

#include "geometry/path_heights.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

// One placed section: every outline point placed at a station and level by its frame.
void placeSection(std::vector<point>& out, const point& at, double z, const std::vector<point>& q, const modmat& F) {
    out.resize(q.size());
    for (size_t k = 0; k < q.size(); ++k) out[k] = PlaceSectionPoint(at, z, q[k], F);
}

// Rail and post share their meeting corners: the rail takes the post's plan position,
// the post the rail's level.
void shareCorners(std::vector<point>& rail, std::vector<point>& post) {
    for (size_t k = 0; k < rail.size(); ++k) {
        rail[k].x = post[k].x;
        rail[k].y = post[k].y;
        post[k].z = rail[k].z;
    }
}

// Maps section points into the drawing; an identity placement leaves them as they are.
void mapAll(const SweepPath& path, std::vector<point>& pts) {
    if (!IsMappedKind(path.enttyp) || isIdentity(path.Matrix)) return;
    for (point& p : pts) xformpt(p, path.Matrix, p);
}

// Whether a frame flattens the section on one of its axes (an enlargement of nothing):
// only then can the placed section lie on a line.
bool flattens(const modmat& F) {
    auto col2 = [&](int c) { return F.m[0][c] * F.m[0][c] + F.m[1][c] * F.m[1][c] + F.m[2][c] * F.m[2][c]; };
    return col2(1) <= 1e-18 || col2(2) <= 1e-18;
}

}  // namespace

bool SectionOnALine(const std::vector<point>& section) {
    if (section.size() < 3) return false;
    double size2 = 0;
    for (const point& p : section) {
        const point d{p.x - section[0].x, p.y - section[0].y, p.z - section[0].z};
        size2 = std::max(size2, d.x * d.x + d.y * d.y + d.z * d.z);
    }
    if (size2 <= kTolerance * kTolerance) return false;  // a point: its faces are triangles
    const point a = AreaVector(section);
    return a.x * a.x + a.y * a.y + a.z * a.z <= 1e-18 * size2 * size2;
}

bool NeighboursApart(const std::vector<point>& section) {
    auto apart = [](const point& p, const point& q) {
        return std::fabs(p.x - q.x) >= kTolerance || std::fabs(p.y - q.y) >= kTolerance ||
               std::fabs(p.z - q.z) >= kTolerance;
    };
    for (size_t k = 0, j = section.size() - 1; k < section.size(); j = k++)
        if (!apart(section[j], section[k])) return false;
    return true;
}

SectionKinds SectionKindsOf(const SweepPath& path) {
    const uint8_t f = path.flags;
    SectionKinds k;
    k.verticals = (f & zVerticals) != 0;
    k.base = InBaseGroup(f);
    k.slope = HasSlope(f);
    // Both sweeps would coincide at one level; a cone's top is a point.
    k.height = (f & zAtHeight) && !((f & zAtBase) && RealEqual(path.zStart, path.zEnd)) && path.enttyp != entCon;
    return k;
}

void PlaceStation(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                  const PreparedOutline& outline, int i, PlacedStation& out) {
    const SectionKinds kinds = SectionKindsOf(path);
    const StationFrames& F = frames.frames;
    const auto& q = outline.points;
    const point& s = st.stations[i].p;
    out.station = i;

    // A post stands here at the start of a visible run, or at its end.
    const int n = st.count();
    FrameKind postFrame = frStartPost;
    out.post = false;
    if (i + 1 < n && PostAtStart(path, st, i)) {
        out.post = true;
    } else if (i > 0 && PostAtEnd(path, st, i - 1)) {
        out.post = true;
        postFrame = frEndPost;
    }
    if (out.post) {
        placeSection(out.postLow, s, path.zb, q, F.at(i, postFrame));
        placeSection(out.postHigh, s, path.zh, q, F.at(i, postFrame));
    }
    if (kinds.base) {
        placeSection(out.rail, s, StationLevel(path, s), q, F.at(i, frRail));
        if (out.post) shareCorners(out.rail, out.postLow);
        mapAll(path, out.rail);
        out.railFlat = outline.closed && flattens(F.at(i, frRail)) && SectionOnALine(out.rail);
        out.railApart = NeighboursApart(out.rail);
    }
    if (kinds.height) {
        const bool onRail2 = st.rail.size() == st.stations.size();
        const point& r = onRail2 ? st.rail[i] : s;
        placeSection(out.upper, r, onRail2 ? r.z : path.zh, q, F.at(i, frUpperRail));
        if (out.post) shareCorners(out.upper, out.postHigh);
        mapAll(path, out.upper);
        out.upperFlat = outline.closed && flattens(F.at(i, frUpperRail)) && SectionOnALine(out.upper);
        out.upperApart = NeighboursApart(out.upper);
    }
    if (kinds.slope) {
        const double level = path.zStart + (path.zEnd - path.zStart) * st.along[i] / path.pathLength;
        placeSection(out.slope, s, level, q, F.at(i, frSlope));
        mapAll(path, out.slope);
        out.slopeFlat = outline.closed && flattens(F.at(i, frSlope)) && SectionOnALine(out.slope);
        out.slopeApart = NeighboursApart(out.slope);
    }
    if (out.post) {
        mapAll(path, out.postLow);
        mapAll(path, out.postHigh);
    }
}
