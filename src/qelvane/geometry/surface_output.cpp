// Faces, corner posts and caps of the ordinary sweep modes.
#include "geometry/surface_output.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "geometry/path_heights.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

enum CapSlot { capBaseStart = 0, capHeightStart = 1, capBaseEnd = 2, capHeightEnd = 3 };

// Faces smaller than this share of their size squared have no area; corners further than
// this share of the size from one plane are not flat.
constexpr double kNoArea = 1e-12;
constexpr double kFlat = 1e-9;

point sub(const point& a, const point& b) { return point{a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point cross(const point& a, const point& b) {
    return point{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
point neg(const point& a) { return point{-a.x, -a.y, -a.z}; }

void openCap(entity& cap, int m) {
    ent_init(cap, entPly);
    cap.polygon.plynpnt = m;
}

bool capOpen(const entity& cap) { return cap.polygon.plynpnt > 0; }

// Copies the section positions into a cap, with the profile edge flags when asked; the cap
// is to face `outward`.
void fillCap(SurfaceWork& w, int slot, const std::vector<point>& pts, const std::vector<bool>* flags,
             const point& outward) {
    entity& cap = w.caps[slot];
    if (!capOpen(cap)) return;
    w.capFilled[slot] = true;
    w.capOutward[slot] = outward;
    const int m = static_cast<int>(pts.size());
    for (int k = 0; k < m; ++k) {
        cap.polygon.plypnt[k + 1] = pts[k];
        if (flags) cap.polygon.plyisln[k + 1] = (*flags)[k];
    }
}

// Maps section points into the drawing; an identity placement leaves them as they are.
void mapAll(const SweepPath& path, std::vector<point>& pts) {
    if (!IsMappedKind(path.enttyp) || isIdentity(path.Matrix)) return;
    for (point& p : pts) xformpt(p, path.Matrix, p);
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

// One placed section: every outline point placed at a station and level by its frame.
void placeSection(std::vector<point>& out, const point& at, double z, const std::vector<point>& q, const modmat& F) {
    for (size_t k = 0; k < q.size(); ++k) out[k] = PlaceSectionPoint(at, z, q[k], F);
}

void addPolygon(entity& face, std::initializer_list<point> pts) {
    face.addr = lgl_addr{};
    int k = 0;
    for (const point& p : pts) face.polygon.plypnt[++k] = p;
    face.polygon.plynpnt = k;
    ent_add(face);
    ent_draw(face, 1);
}

bool hasArea(const point& a, const point& b, const point& c) {
    const point u = sub(b, a), v = sub(c, a);
    const point n = cross(u, v);
    const double size2 = std::max(dot(u, u), dot(v, v));
    return dot(n, n) > kNoArea * kNoArea * size2 * size2;
}

}  // namespace

SurfaceWork::SurfaceWork() {
    ent_init(face, entPly);
    ent_init(post, entPly);
    for (entity& c : caps) {
        ent_init(c, entPly);
        c.polygon.plynpnt = 0;
    }
}

void AddFace(entity& face, const point& c1, const point& c2, const point& c3, const point& c4, bool reversed) {
    const point& b = reversed ? c4 : c2;
    const point& d = reversed ? c2 : c4;
    const point d1 = sub(c3, c1), d2 = sub(d, b);
    const point n = cross(d1, d2);  // twice the area vector
    const double size2 = std::max(dot(d1, d1), dot(d2, d2));
    const double n2 = dot(n, n);
    if (n2 <= kNoArea * kNoArea * size2 * size2) return;
    // The two diagonals lie this far apart along the normal.
    const double lift = dot(sub(b, c1), n);
    if (lift * lift <= kFlat * kFlat * size2 * n2) {
        addPolygon(face, {c1, b, c3, d});
        return;
    }
    bool* f = face.polygon.plyisln;
    const bool e1 = f[1], e2 = f[2], e3 = f[3], e4 = f[4];
    if (hasArea(c1, b, c3)) {
        f[3] = false;
        addPolygon(face, {c1, b, c3});
    }
    if (hasArea(c1, c3, d)) {
        f[1] = false;
        f[2] = e3;
        f[3] = e4;
        addPolygon(face, {c1, c3, d});
    }
    f[1] = e1;
    f[2] = e2;
    f[3] = e3;
    f[4] = e4;
}

void EmitCap(entity& cap, const SweepPath& path, const point& outward) {
    const int m = cap.polygon.plynpnt;
    cap.polygon.plynpnt = 0;
    if (m < 3) return;  // fewer than three points enclose nothing: an open line profile has no cap
    const point* pts = cap.polygon.plypnt + 1;
    const point a = AreaVector(pts, m);
    double size2 = 0;
    for (int k = 1; k < m; ++k) size2 = std::max(size2, dot(sub(pts[k], pts[0]), sub(pts[k], pts[0])));
    if (dot(a, a) <= kNoArea * kNoArea * size2 * size2) return;
    cap.polygon.plynpnt = m;
    if (IsMappedKind(path.enttyp))
        for (int k = 1; k <= m; ++k) xformpt(cap.polygon.plypnt[k], path.Matrix, cap.polygon.plypnt[k]);
    if ((dot(a, outward) < 0) != MirroredPlacement(path)) ReversePolygon(cap);
    cap.addr = lgl_addr{};
    ent_add(cap);
    ent_draw(cap, 1);
    cap.polygon.plynpnt = 0;
}

void ReversePolygon(entity& ent) {
    if (ent.enttype == 232 || ent.enttype == 241) return;
    const int n = ent.polygon.plynpnt;
    if (n < 1) return;
    for (int k = 1; k <= n / 2; ++k) SwapPnt(ent.polygon.plypnt[k], ent.polygon.plypnt[n + 1 - k]);
    // The edge from new point j to j+1 is the old edge n-j run backwards; the closing edge
    // stays the closing edge.
    bool* f = ent.polygon.plyisln;
    for (int j = 1, k = n - 1; j < k; ++j, --k) std::swap(f[j], f[k]);
}

void SweepOutline(const SweepPath& path, const StationFrames& frames,
                  const PreparedOutline& outline, SurfaceWork& w) {
    const MacroState& ms0 = ms();
    const int n = static_cast<int>(path.stations.size());
    const int m = static_cast<int>(outline.points.size());
    if (n < 2 || m < 2) return;
    const int edges = outline.closed ? m : m - 1;
    const uint8_t f = path.flags;
    const bool verticals = (f & zVerticals) != 0;
    const bool atBase = (f & zAtBase) != 0;
    const bool atHeight = (f & zAtHeight) != 0;
    const bool baseGroup = InBaseGroup(f);
    const bool slope = HasSlope(f);
    const bool heightFaces = atHeight && !(atBase && RealEqual(path.zStart, path.zEnd)) && path.enttyp != entCon;
    const bool onRail2 = path.Pnts2.size() == path.stations.size();
    const bool baseCaps = (baseGroup && !verticals) || (verticals && !atBase) || slope;
    const bool heightCaps = (atHeight && !verticals) || (verticals && !atHeight);
    const auto& q = outline.points;
    const auto& vis = outline.visible;
    const double rise = path.zEnd - path.zStart;
    auto slopeLevel = [&](int i) { return path.zStart + rise * path.along[i] / path.pathLength; };

    // Which way each kind of face runs so the surface faces outward: decided once on the
    // first segment, as a section never turns over along the path.
    const bool mirrored = MirroredPlacement(path);
    const point firstStep = sub(path.stations[1].p, path.stations[0].p);
    const point along{firstStep.x, firstStep.y, 0};
    const point up{0, 0, path.zh - path.zb};
    const bool railIn = SectionRunsInward(outline, frames.at(0, frRail), along) != mirrored;
    const bool upperIn = SectionRunsInward(outline, frames.at(0, frUpperRail), along) != mirrored;
    const bool slopeIn =
        slope && SectionRunsInward(outline, frames.at(0, frSlope), point{along.x, along.y, slopeLevel(1) - slopeLevel(0)}) !=
                     mirrored;
    const bool startPostIn = verticals && SectionRunsInward(outline, frames.at(0, frStartPost), up) != mirrored;
    const bool endPostIn = verticals && SectionRunsInward(outline, frames.at(0, frEndPost), up) != mirrored;

    for (auto* v : {&w.base0, &w.base1, &w.height0, &w.height1, &w.slope0, &w.slope1, &w.postStartLow,
                    &w.postStartHigh, &w.postEndLow, &w.postEndHigh})
        v->resize(m);

    int placedUpTo = -1;  // the station whose sections the end buffers hold, placed and mapped
    for (int i = 0; i + 1 < n; ++i) {
        const bool segVisible = SegmentVisible(path, i);
        const bool capsAllowed = ms0.capEnds && segVisible && m <= maxpoly;
        const bool startCap = capsAllowed && !JoinsPrevious(path, i);
        const bool endCap = capsAllowed && !JoinsNext(path, i);
        w.capFilled = {false, false, false, false};
        if (startCap && baseCaps) openCap(w.caps[capBaseStart], m);
        if (startCap && heightCaps) openCap(w.caps[capHeightStart], m);
        if (endCap && baseCaps) openCap(w.caps[capBaseEnd], m);
        if (endCap && heightCaps) openCap(w.caps[capHeightEnd], m);
        if (!segVisible) continue;

        const point& s0 = path.stations[i].p;
        const point& s1 = path.stations[i + 1].p;
        const bool postStart = PostAtStart(path, i);
        const bool postEnd = PostAtEnd(path, i);
        const point ahead{s1.x - s0.x, s1.y - s0.y, 0};
        const point behind = neg(ahead);
        // A station's sections are placed once: the end of one segment starts the next,
        // unless a post or a start cap needs them unmapped.
        const bool reuse = placedUpTo == i && !postStart && !startCap;
        placedUpTo = postEnd ? -1 : i + 1;

        // Posts: the section laid flat by the post frames, from zb up to zh.
        if (postStart) {
            placeSection(w.postStartLow, s0, path.zb, q, frames.at(i, frStartPost));
            placeSection(w.postStartHigh, s0, path.zh, q, frames.at(i, frStartPost));
            if (startCap) {
                if (atBase) w.caps[capBaseStart].polygon.plynpnt = 0;
                else fillCap(w, capBaseStart, w.postStartLow, nullptr, neg(up));
                if (atHeight) w.caps[capHeightStart].polygon.plynpnt = 0;
                else fillCap(w, capHeightStart, w.postStartHigh, nullptr, up);
            }
        }
        if (postEnd) {
            placeSection(w.postEndLow, s1, path.zb, q, frames.at(i + 1, frEndPost));
            placeSection(w.postEndHigh, s1, path.zh, q, frames.at(i + 1, frEndPost));
            if (endCap) {
                if (atBase) w.caps[capBaseEnd].polygon.plynpnt = 0;
                else fillCap(w, capBaseEnd, w.postEndLow, nullptr, neg(up));
                if (atHeight) w.caps[capHeightEnd].polygon.plynpnt = 0;
                else fillCap(w, capHeightEnd, w.postEndHigh, nullptr, up);
            }
        }

        if (baseGroup) {
            if (reuse) std::swap(w.base0, w.base1);
            else placeSection(w.base0, s0, StationLevel(path, i), q, frames.at(i, frRail));
            placeSection(w.base1, s1, StationLevel(path, i + 1), q, frames.at(i + 1, frRail));
            if (postStart) shareCorners(w.base0, w.postStartLow);
            if (postEnd) shareCorners(w.base1, w.postEndLow);
            if (startCap && !postStart) fillCap(w, capBaseStart, w.base0, &vis, behind);
            if (endCap && !postEnd) fillCap(w, capBaseEnd, w.base1, &vis, ahead);
            if (!reuse) mapAll(path, w.base0);
            mapAll(path, w.base1);
        }
        if (heightFaces) {
            const point& r0 = onRail2 ? path.Pnts2[i] : s0;
            const point& r1 = onRail2 ? path.Pnts2[i + 1] : s1;
            const double z0 = onRail2 ? r0.z : path.zh;
            const double z1 = onRail2 ? r1.z : path.zh;
            if (reuse) std::swap(w.height0, w.height1);
            else placeSection(w.height0, r0, z0, q, frames.at(i, frUpperRail));
            placeSection(w.height1, r1, z1, q, frames.at(i + 1, frUpperRail));
            if (postStart) shareCorners(w.height0, w.postStartHigh);
            if (postEnd) shareCorners(w.height1, w.postEndHigh);
            if (startCap && !postStart) fillCap(w, capHeightStart, w.height0, &vis, behind);
            if (endCap && !postEnd) fillCap(w, capHeightEnd, w.height1, &vis, ahead);
            if (!reuse) mapAll(path, w.height0);
            mapAll(path, w.height1);
        }
        if (slope) {
            const double z0 = slopeLevel(i), z1 = slopeLevel(i + 1);
            if (reuse) std::swap(w.slope0, w.slope1);
            else placeSection(w.slope0, s0, z0, q, frames.at(i, frSlope));
            placeSection(w.slope1, s1, z1, q, frames.at(i + 1, frSlope));
            const point climb{ahead.x, ahead.y, z1 - z0};
            if (startCap) fillCap(w, capBaseStart, w.slope0, nullptr, neg(climb));
            if (endCap) fillCap(w, capBaseEnd, w.slope1, nullptr, climb);
            if (!reuse) mapAll(path, w.slope0);
            mapAll(path, w.slope1);
        }
        if (postStart) {
            mapAll(path, w.postStartLow);
            mapAll(path, w.postStartHigh);
        }
        if (postEnd) {
            mapAll(path, w.postEndLow);
            mapAll(path, w.postEndHigh);
        }

        for (int k = 0; k < edges; ++k) {
            if (!vis[k]) continue;  // an invisible profile edge makes no face and no post
            const int k1 = k + 1 < m ? k + 1 : 0;
            if (baseGroup) AddFace(w.face, w.base0[k], w.base1[k], w.base1[k1], w.base0[k1], railIn);
            if (heightFaces) AddFace(w.face, w.height0[k], w.height1[k], w.height1[k1], w.height0[k1], upperIn);
            if (slope) AddFace(w.face, w.slope0[k], w.slope1[k], w.slope1[k1], w.slope0[k1], slopeIn);
            if (postStart)
                AddFace(w.post, w.postStartLow[k], w.postStartHigh[k], w.postStartHigh[k1], w.postStartLow[k1],
                        startPostIn);
            if (postEnd)
                AddFace(w.post, w.postEndLow[k], w.postEndHigh[k], w.postEndHigh[k1], w.postEndLow[k1], endPostIn);
        }

        // A cap that no face or post filled holds no section: it is not emitted.
        for (int c = 0; c < 4; ++c)
            if (!w.capFilled[c]) w.caps[c].polygon.plynpnt = 0;
        for (int c : {capBaseStart, capHeightStart, capBaseEnd, capHeightEnd}) EmitCap(w.caps[c], path, w.capOutward[c]);
    }
}
