// Faces, corner posts and caps of the ordinary sweep modes.
#include "geometry/surface_output.h"

#include <utility>

#include "geometry/twist_enlarge.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

enum CapSlot { capBaseStart = 0, capHeightStart = 1, capBaseEnd = 2, capHeightEnd = 3 };

point scaled(const point& q, double fx, double fy) { return point{q.x, q.y * fx, q.z * fy}; }

void openCap(entity& cap, int m) {
    ent_init(cap, entPly);
    cap.polygon.plynpnt = m;
}

bool capOpen(const entity& cap) { return cap.polygon.plynpnt > 0; }

// Copies the section positions into a cap, with the profile edge flags when asked.
void fillCap(entity& cap, bool& filled, const std::vector<point>& pts, const std::vector<bool>* flags) {
    if (!capOpen(cap)) return;
    filled = true;
    const int m = static_cast<int>(pts.size());
    for (int k = 0; k < m; ++k) {
        cap.polygon.plypnt[k + 1] = pts[k];
        if (flags) cap.polygon.plyisln[k + 1] = (*flags)[k];
    }
}

bool isIdentity(const modmat& m) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (m.m[i][j] != (i == j ? 1.0 : 0.0)) return false;
    return true;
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

}  // namespace

SurfaceWork::SurfaceWork() {
    ent_init(face, entPly);
    ent_init(post, entPly);
    for (entity& c : caps) {
        ent_init(c, entPly);
        c.polygon.plynpnt = 0;
    }
}

void AddQuad(entity& face, const point& c1, const point& c2, const point& c3, const point& c4) {
    face.addr = lgl_addr{};
    face.polygon.plynpnt = 4;
    face.polygon.plypnt[1] = c1;
    face.polygon.plypnt[2] = c2;
    face.polygon.plypnt[3] = c3;
    face.polygon.plypnt[4] = c4;
    ent_add(face);
    ent_draw(face, 1);
}

void EmitCap(entity& cap, const SweepPath& path, bool reverse) {
    const int m = cap.polygon.plynpnt;
    if (m < 3) {  // fewer than three points enclose nothing: an open line profile has no cap
        cap.polygon.plynpnt = 0;
        return;
    }
    if (IsMappedKind(path.enttyp))
        for (int k = 1; k <= m; ++k) xformpt(cap.polygon.plypnt[k], path.Matrix, cap.polygon.plypnt[k]);
    if (reverse) ReversePolygon(cap);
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

void SweepOutline(const SweepPath& path, const std::vector<tMatArray>& frames,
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

    for (auto* v : {&w.base0, &w.base1, &w.height0, &w.height1, &w.slope0, &w.slope1, &w.postStartLow,
                    &w.postStartHigh, &w.postEndLow, &w.postEndHigh})
        v->resize(m);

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
        const tMatArray& F0 = frames[i];
        const tMatArray& F1 = frames[i + 1];
        const bool postStart = PostAtStart(path, i);
        const bool postEnd = PostAtEnd(path, i);
        const SegmentFactors fac = StartEndFactors(path, path.along[i], path.along[i + 1], true);

        // Posts: the section laid flat by the post frames, from zb up to zh.
        if (postStart) {
            for (int k = 0; k < m; ++k) {
                w.postStartLow[k] = PlaceSectionPoint(s0, path.zb, q[k], F0[frStartPost]);
                w.postStartHigh[k] = PlaceSectionPoint(s0, path.zh, q[k], F0[frStartPost]);
            }
            if (startCap) {
                if (atBase) w.caps[capBaseStart].polygon.plynpnt = 0;
                else fillCap(w.caps[capBaseStart], w.capFilled[capBaseStart], w.postStartLow, nullptr);
                if (atHeight) w.caps[capHeightStart].polygon.plynpnt = 0;
                else fillCap(w.caps[capHeightStart], w.capFilled[capHeightStart], w.postStartHigh, nullptr);
            }
        }
        if (postEnd) {
            for (int k = 0; k < m; ++k) {
                w.postEndLow[k] = PlaceSectionPoint(s1, path.zb, q[k], F1[frEndPost]);
                w.postEndHigh[k] = PlaceSectionPoint(s1, path.zh, q[k], F1[frEndPost]);
            }
            if (endCap) {
                if (atBase) w.caps[capBaseEnd].polygon.plynpnt = 0;
                else fillCap(w.caps[capBaseEnd], w.capFilled[capBaseEnd], w.postEndLow, nullptr);
                if (atHeight) w.caps[capHeightEnd].polygon.plynpnt = 0;
                else fillCap(w.caps[capHeightEnd], w.capFilled[capHeightEnd], w.postEndHigh, nullptr);
            }
        }

        if (baseGroup) {
            for (int k = 0; k < m; ++k) {
                w.base0[k] = PlaceSectionPoint(s0, path.zb, scaled(q[k], fac.startX, fac.startY), F0[frRail]);
                w.base1[k] = PlaceSectionPoint(s1, path.zb, scaled(q[k], fac.endX, fac.endY), F1[frRail]);
            }
            if (postStart) shareCorners(w.base0, w.postStartLow);
            if (postEnd) shareCorners(w.base1, w.postEndLow);
            if (startCap && !postStart) fillCap(w.caps[capBaseStart], w.capFilled[capBaseStart], w.base0, &vis);
            if (endCap && !postEnd) fillCap(w.caps[capBaseEnd], w.capFilled[capBaseEnd], w.base1, &vis);
            mapAll(path, w.base0);
            mapAll(path, w.base1);
        }
        if (heightFaces) {
            const point& r0 = onRail2 ? path.Pnts2[i] : s0;
            const point& r1 = onRail2 ? path.Pnts2[i + 1] : s1;
            const double z0 = onRail2 ? r0.z : path.zh;
            const double z1 = onRail2 ? r1.z : path.zh;
            for (int k = 0; k < m; ++k) {
                w.height0[k] = PlaceSectionPoint(r0, z0, scaled(q[k], fac.startX, fac.startY), F0[frUpperRail]);
                w.height1[k] = PlaceSectionPoint(r1, z1, scaled(q[k], fac.endX, fac.endY), F1[frUpperRail]);
            }
            if (postStart) shareCorners(w.height0, w.postStartHigh);
            if (postEnd) shareCorners(w.height1, w.postEndHigh);
            if (startCap && !postStart) fillCap(w.caps[capHeightStart], w.capFilled[capHeightStart], w.height0, &vis);
            if (endCap && !postEnd) fillCap(w.caps[capHeightEnd], w.capFilled[capHeightEnd], w.height1, &vis);
            mapAll(path, w.height0);
            mapAll(path, w.height1);
        }
        if (slope) {
            const SegmentFactors sf = StartEndFactors(path, path.along[i], path.along[i + 1], false);
            const double rise = path.zEnd - path.zStart;
            const double z0 = path.zStart + rise * path.along[i] / path.pathLength;
            const double z1 = path.zStart + rise * path.along[i + 1] / path.pathLength;
            for (int k = 0; k < m; ++k) {
                w.slope0[k] = PlaceSectionPoint(s0, z0, scaled(q[k], sf.startX, sf.startY), F0[frSlope]);
                w.slope1[k] = PlaceSectionPoint(s1, z1, scaled(q[k], sf.endX, sf.endY), F1[frSlope]);
            }
            if (startCap) fillCap(w.caps[capBaseStart], w.capFilled[capBaseStart], w.slope0, nullptr);
            if (endCap) fillCap(w.caps[capBaseEnd], w.capFilled[capBaseEnd], w.slope1, nullptr);
            mapAll(path, w.slope0);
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
            if (baseGroup) AddQuad(w.face, w.base0[k], w.base1[k], w.base1[k1], w.base0[k1]);
            if (heightFaces) AddQuad(w.face, w.height0[k], w.height1[k], w.height1[k1], w.height0[k1]);
            if (slope) AddQuad(w.face, w.slope0[k], w.slope1[k], w.slope1[k1], w.slope0[k1]);
            if (postStart)
                AddQuad(w.post, w.postStartLow[k], w.postStartHigh[k], w.postStartHigh[k1], w.postStartLow[k1]);
            if (postEnd) AddQuad(w.post, w.postEndLow[k], w.postEndHigh[k], w.postEndHigh[k1], w.postEndLow[k1]);
        }

        // A cap that no face or post filled holds no section: it is not emitted.
        for (int c = 0; c < 4; ++c)
            if (!w.capFilled[c]) w.caps[c].polygon.plynpnt = 0;
        EmitCap(w.caps[capBaseStart], path, false);
        EmitCap(w.caps[capHeightStart], path, false);
        EmitCap(w.caps[capBaseEnd], path, true);
        EmitCap(w.caps[capHeightEnd], path, true);
    }
}
