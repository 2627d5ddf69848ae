// Faces, corner posts and caps of the ordinary sweep modes, and their adding to the drawing.
#include "geometry/surface_output.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geometry/sweep_overlap.h"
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

bool hasArea(const point& a, const point& b, const point& c) {
    const point u = sub(b, a), v = sub(c, a);
    const point n = cross(u, v);
    const double size2 = std::max(dot(u, u), dot(v, v));
    return dot(n, n) > kNoArea * kNoArea * size2 * size2;
}

// Two corners further apart than the point tolerance on some axis.
bool apart(const point& p, const point& q) {
    return std::fabs(p.x - q.x) >= kTolerance || std::fabs(p.y - q.y) >= kTolerance || std::fabs(p.z - q.z) >= kTolerance;
}

void appendTriangle(FaceSink& out, const point& a, const point& b, const point& c) {
    if (hasArea(a, b, c)) out.triangle(a, b, c);
}

// AppendRing's face once its corners are known to be distinct.
void distinctRing(FaceSink& out, const point* ring, size_t kept) {
    if (kept < 3) return;
    const point n = AreaVector(ring, static_cast<int>(kept));  // the area vector
    double size2 = 0;
    for (size_t k = 1; k < kept; ++k) size2 = std::max(size2, dot(sub(ring[k], ring[0]), sub(ring[k], ring[0])));
    const double n2 = dot(n, n);
    if (n2 <= kNoArea * kNoArea * size2 * size2) return;
    double lift = 0;  // the corner furthest from the mean plane, times |n|
    for (size_t k = 1; k < kept; ++k) lift = std::max(lift, std::fabs(dot(sub(ring[k], ring[0]), n)));
    if (lift * lift <= kFlat * kFlat * size2 * n2 && kept <= static_cast<size_t>(maxpoly)) {
        out.polygon(ring, nullptr, static_cast<int>(kept));
        return;
    }
    if (kept == 4) {
        // A warped quad (a twisted side) is split along its shorter diagonal: the rule
        // depends only on the quad's shape, so a mirror image is split the mirrored way.
        const double d13 = dot(sub(ring[2], ring[0]), sub(ring[2], ring[0]));
        const double d24 = dot(sub(ring[3], ring[1]), sub(ring[3], ring[1]));
        const double tie = 1e-9 * std::max(d13, d24);
        if (d13 < d24 - tie) {
            appendTriangle(out, ring[0], ring[1], ring[2]);
            appendTriangle(out, ring[0], ring[2], ring[3]);
            return;
        }
        if (d24 < d13 - tie) {
            appendTriangle(out, ring[1], ring[2], ring[3]);
            appendTriangle(out, ring[1], ring[3], ring[0]);
            return;
        }
    }
    // Diagonals of one length, or more corners: a fan about the centre point, symmetric too.
    point c{0, 0, 0};
    for (size_t k = 0; k < kept; ++k) c = point{c.x + ring[k].x, c.y + ring[k].y, c.z + ring[k].z};
    const double w = 1.0 / static_cast<double>(kept);
    c = point{c.x * w, c.y * w, c.z * w};
    for (size_t k = 0; k < kept; ++k) appendTriangle(out, c, ring[k], ring[(k + 1) % kept]);
}

// A cap of one segment: open when the segment wants it, filled by a section or a post.
struct CapSource {
    bool open = false;
    const std::vector<point>* pts = nullptr;
    const std::vector<bool>* edges = nullptr;
    point outward{};
    void fill(const std::vector<point>& p, const std::vector<bool>* e, const point& out) {
        if (!open) return;
        pts = &p;
        if (e) edges = e;
        outward = out;
    }
    void drop() { open = false; }
};

// Appends the points of a section collapsed onto a line that lie strictly inside its edge
// from..to, in order from `from`.
void appendBetween(std::vector<point>& ring, const std::vector<point>& P, int from, int to) {
    const point& a = P[from];
    const point d = sub(P[to], a);
    const double len2 = dot(d, d);
    if (len2 <= kTolerance * kTolerance) return;
    const size_t first = ring.size();
    std::vector<double> at;
    for (size_t j = 0; j < P.size(); ++j) {
        const point v = sub(P[j], a);
        const double t = dot(v, d) / len2;
        const point off = sub(v, point{d.x * t, d.y * t, d.z * t});
        const double margin = kTolerance / std::sqrt(len2);
        if (t > margin && t < 1 - margin && dot(off, off) <= kTolerance * kTolerance) {
            ring.push_back(P[j]);
            at.push_back(t);
        }
    }
    // In order along the edge (few points: a simple insertion sort).
    for (size_t i = 1; i < at.size(); ++i)
        for (size_t j = i; j > 0 && at[j] < at[j - 1]; --j) {
            std::swap(at[j], at[j - 1]);
            std::swap(ring[first + j], ring[first + j - 1]);
        }
}

// A face of four corners that lie apart, the common case: tested by its diagonals, left out
// without area, added when flat. False when it is warped and must be split.
bool quadFace(FaceSink& out, const point& c1, const point& b, const point& c3, const point& d) {
    const point d1 = sub(c3, c1), d2 = sub(d, b);
    const point n = cross(d1, d2);  // twice the area vector
    const double size2 = std::max(dot(d1, d1), dot(d2, d2));
    const double n2 = dot(n, n);
    if (n2 <= kNoArea * kNoArea * size2 * size2) return true;
    const double lift = dot(sub(b, c1), n);  // how far apart the diagonals lie, times |n|
    if (lift * lift > kFlat * kFlat * size2 * n2) return false;
    out.quad(c1, b, c3, d);
    return true;
}

// Whether no point of section A lies within the point tolerance of a point of section B:
// the two lie on either side of a plane across the segment (u, along it), with room to
// spare. Cheap beside testing each face's corners, and true of every segment of a plain
// sweep.
bool sectionsApart(const std::vector<point>& A, const std::vector<point>& B, const point& u) {
    if (A.empty() || A.size() != B.size()) return false;
    double aMost = -HUGE_VAL, bLeast = HUGE_VAL;
    for (size_t k = 0; k < A.size(); ++k) {
        aMost = std::max(aMost, dot(A[k], u));
        bLeast = std::min(bLeast, dot(B[k], u));
    }
    // Points closer than the tolerance on every axis differ along u by less than this.
    const double margin = kTolerance * (std::fabs(u.x) + std::fabs(u.y) + std::fabs(u.z));
    return bLeast - aMost > margin;
}

// The face swept by profile edge k..k1 from section A to section B. Where a section has
// collapsed onto a line, its points that fall inside the face's edge become corners too, so
// the faces beside that line share every edge.
void anySweptFace(FaceSink& out, const std::vector<point>& A, const std::vector<point>& B, bool aFlat, bool bFlat,
                  int k, int k1, bool reversed) {
    if (!aFlat && !bFlat) {
        AppendFace(out, A[k], B[k], B[k1], A[k1], reversed);
        return;
    }
    std::vector<point>& ring = out.scratch;
    ring.clear();
    if (!reversed) {
        ring.push_back(A[k]);
        ring.push_back(B[k]);
        if (bFlat) appendBetween(ring, B, k, k1);
        ring.push_back(B[k1]);
        ring.push_back(A[k1]);
        if (aFlat) appendBetween(ring, A, k1, k);
    } else {
        ring.push_back(A[k]);
        if (aFlat) appendBetween(ring, A, k, k1);
        ring.push_back(A[k1]);
        ring.push_back(B[k1]);
        if (bFlat) appendBetween(ring, B, k1, k);
        ring.push_back(B[k]);
    }
    AppendRing(out, ring);
}

// As anySweptFace; plain: neither section collapsed, and every corner of the faces between
// them lies apart from the others, so a face goes straight to out, split only if warped.
inline void sweptFace(FaceSink& out, const std::vector<point>& A, const std::vector<point>& B, bool aFlat, bool bFlat,
                      int k, int k1, bool reversed, bool plain) {
    if (!plain) {
        anySweptFace(out, A, B, aFlat, bFlat, k, k1, reversed);
        return;
    }
    const point& c2 = reversed ? A[k1] : B[k];
    const point& c4 = reversed ? B[k] : A[k1];
    if (quadFace(out, A[k], c2, B[k1], c4)) return;
    const point ring[4] = {A[k], c2, B[k1], c4};
    distinctRing(out, ring, 4);
}

// Where a section collapsed onto a line turns back at the line's end, the faces on either
// side fold onto each other: a triangle and its own reverse. Both are left out (they enclose
// nothing), so each edge stays shared by two faces.
void dropFolds(SweepFaces& out, int from) {
    auto start = [&](int j) { return j == 0 ? 0 : out.ends[j - 1]; };
    auto same = [](const point& p, const point& q) { return PointsNear(p, q, true, kTolerance); };
    std::vector<bool> drop(out.ends.size(), false);
    for (int i = from; i < out.count(); ++i) {
        if (drop[i] || out.ends[i] - start(i) != 3) continue;
        const point* t = &out.corners[start(i)];
        for (int j = i + 1; j < out.count() && !drop[i]; ++j) {
            if (drop[j] || out.ends[j] - start(j) != 3) continue;
            const point* u = &out.corners[start(j)];
            for (int r = 0; r < 3 && !drop[i]; ++r)
                if (same(t[0], u[r]) && same(t[1], u[(r + 2) % 3]) && same(t[2], u[(r + 1) % 3]))
                    drop[i] = drop[j] = true;
        }
    }
    int j = 0, begin = start(from);
    size_t w = static_cast<size_t>(begin);
    for (int i = from; i < out.count(); ++i) {
        const int b = begin, end = out.ends[i];
        begin = end;  // read before ends[i] is written over below
        if (drop[i]) continue;
        for (int k = b; k < end; ++k, ++w) {
            out.corners[w] = out.corners[k];
            out.edges[w] = out.edges[k];
        }
        out.ends[from + j++] = static_cast<int>(w);
    }
    out.corners.resize(w);
    out.edges.resize(w);
    out.ends.resize(static_cast<size_t>(from + j));
}

// Which kinds of section stand apart from the segment's other end along it, and which of
// them make plain faces (neither end collapsed, every corner apart from the others).
struct SegmentClearance {
    bool rail = false, upper = false, slope = false;
    bool railPlain = false, upperPlain = false, slopePlain = false;
};

SegmentClearance clearanceOf(const SectionKinds& kinds, const PlacedStation& a, const PlacedStation& b,
                             const point& ahead) {
    SegmentClearance c;
    c.rail = kinds.base && sectionsApart(a.rail, b.rail, ahead);
    c.upper = kinds.height && sectionsApart(a.upper, b.upper, ahead);
    c.slope = kinds.slope && sectionsApart(a.slope, b.slope, ahead);
    c.railPlain = c.rail && !a.railFlat && !b.railFlat && a.railApart && b.railApart;
    c.upperPlain = c.upper && !a.upperFlat && !b.upperFlat && a.upperApart && b.upperApart;
    c.slopePlain = c.slope && !a.slopeFlat && !b.slopeFlat && a.slopeApart && b.slopeApart;
    return c;
}

// The faces every visible profile edge sweeps between sections a and b, and the faces of
// the posts standing at either end.
void sideFaces(const SectionKinds& kinds, const PreparedOutline& outline, const FaceSides& sides,
               const PlacedStation& a, const PlacedStation& b, const SegmentClearance& clear, bool postStart,
               bool postEnd, FaceSink& out) {
    const int m = static_cast<int>(outline.points.size());
    const int edges = outline.closed ? m : m - 1;
    const bool railPlain = clear.railPlain, upperPlain = clear.upperPlain, slopePlain = clear.slopePlain;
    for (int k = 0; k < edges; ++k) {
        if (!outline.visible[k]) continue;  // an invisible profile edge makes no face and no post
        const int k1 = k + 1 < m ? k + 1 : 0;
        if (kinds.base) sweptFace(out, a.rail, b.rail, a.railFlat, b.railFlat, k, k1, sides.rail, railPlain);
        if (kinds.height) sweptFace(out, a.upper, b.upper, a.upperFlat, b.upperFlat, k, k1, sides.upper, upperPlain);
        if (kinds.slope) sweptFace(out, a.slope, b.slope, a.slopeFlat, b.slopeFlat, k, k1, sides.slope, slopePlain);
        if (postStart)
            AppendFace(out, a.postLow[k], a.postHigh[k], a.postHigh[k1], a.postLow[k1], sides.startPost);
        if (postEnd) AppendFace(out, b.postLow[k], b.postHigh[k], b.postHigh[k1], b.postLow[k1], sides.endPost);
    }
}

}  // namespace

FaceSides FaceSidesOf(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                      const PreparedOutline& outline) {
    const SectionKinds kinds = SectionKindsOf(path);
    const StationFrames& F = frames.frames;
    const bool mirrored = MirroredPlacement(path);
    const point firstStep = sub(st.stations[1].p, st.stations[0].p);
    const point along{firstStep.x, firstStep.y, 0};
    const point up{0, 0, path.zh - path.zb};
    const double climb = (path.zEnd - path.zStart) * (st.along[1] - st.along[0]) / path.pathLength;
    FaceSides s;
    s.rail = SectionRunsInward(outline, F.at(0, frRail), along) != mirrored;
    s.upper = SectionRunsInward(outline, F.at(0, frUpperRail), along) != mirrored;
    s.slope = kinds.slope && SectionRunsInward(outline, F.at(0, frSlope), point{along.x, along.y, climb}) != mirrored;
    s.startPost = kinds.verticals && SectionRunsInward(outline, F.at(0, frStartPost), up) != mirrored;
    s.endPost = kinds.verticals && SectionRunsInward(outline, F.at(0, frEndPost), up) != mirrored;
    return s;
}

bool SegmentFaces(const SweepPath& path, const SweepStations& st, const PreparedOutline& outline,
                  const FaceSides& sides, const PlacedStation& a, const PlacedStation& b, int i, bool seamApart,
                  FaceSink& out) {
    const int m = static_cast<int>(outline.points.size());
    const SectionKinds kinds = SectionKindsOf(path);
    const uint8_t f = path.flags;
    const bool atBase = (f & zAtBase) != 0;
    const bool atHeight = (f & zAtHeight) != 0;
    const bool baseCaps = (kinds.base && !kinds.verticals) || (kinds.verticals && !atBase) || kinds.slope;
    const bool heightCaps = (atHeight && !kinds.verticals) || (kinds.verticals && !atHeight);
    const auto& vis = outline.visible;

    const bool segVisible = SegmentVisible(path, st, i);
    if (!segVisible) return false;  // an invisible segment makes nothing, and wants no cap
    const bool capsAllowed = ms().capEnds && m <= maxpoly;
    const bool startCap = capsAllowed && !JoinsPrevious(path, st, i, seamApart);
    const bool endCap = capsAllowed && !JoinsNext(path, st, i, seamApart);
    std::array<CapSource, 4> caps;
    caps[capBaseStart].open = startCap && baseCaps;
    caps[capHeightStart].open = startCap && heightCaps;
    caps[capBaseEnd].open = endCap && baseCaps;
    caps[capHeightEnd].open = endCap && heightCaps;

    const point& s0 = st.stations[i].p;
    const point& s1 = st.stations[i + 1].p;
    const bool postStart = PostAtStart(path, st, i);
    const bool postEnd = PostAtEnd(path, st, i);
    const point ahead = MapDirection(path, point{s1.x - s0.x, s1.y - s0.y, 0});
    const point behind = neg(ahead);
    const point up = MapDirection(path, point{0, 0, path.zh - path.zb});

    if (postStart && startCap) {
        if (atBase) caps[capBaseStart].drop();
        else caps[capBaseStart].fill(a.postLow, nullptr, neg(up));
        if (atHeight) caps[capHeightStart].drop();
        else caps[capHeightStart].fill(a.postHigh, nullptr, up);
    }
    if (postEnd && endCap) {
        if (atBase) caps[capBaseEnd].drop();
        else caps[capBaseEnd].fill(b.postLow, nullptr, neg(up));
        if (atHeight) caps[capHeightEnd].drop();
        else caps[capHeightEnd].fill(b.postHigh, nullptr, up);
    }
    if (kinds.base) {
        if (startCap && !postStart) caps[capBaseStart].fill(a.rail, &vis, behind);
        if (endCap && !postEnd) caps[capBaseEnd].fill(b.rail, &vis, ahead);
    }
    if (kinds.height) {
        if (startCap && !postStart) caps[capHeightStart].fill(a.upper, &vis, behind);
        if (endCap && !postEnd) caps[capHeightEnd].fill(b.upper, &vis, ahead);
    }
    if (kinds.slope) {
        const double rise = (path.zEnd - path.zStart) * (st.along[i + 1] - st.along[i]) / path.pathLength;
        const point climb = MapDirection(path, point{s1.x - s0.x, s1.y - s0.y, rise});
        if (startCap) caps[capBaseStart].fill(a.slope, nullptr, neg(climb));
        if (endCap) caps[capBaseEnd].fill(b.slope, nullptr, climb);
    }

    const SegmentClearance clear = clearanceOf(kinds, a, b, ahead);
    if (a.railFlat || b.railFlat || a.upperFlat || b.upperFlat || a.slopeFlat || b.slopeFlat) {
        // A section collapsed onto a line can fold the faces beside it onto each other: the
        // segment's faces are kept and looked over before they go on.
        SweepFaces kept;
        sideFaces(kinds, outline, sides, a, b, clear, postStart, postEnd, kept);
        dropFolds(kept, 0);
        SendFaces(kept, out);
    } else {
        sideFaces(kinds, outline, sides, a, b, clear, postStart, postEnd, out);
    }

    // A cap that no face or post filled holds no section: it is left out.
    for (const CapSource& c : caps)
        if (c.open && c.pts) AppendCap(out, *c.pts, c.edges, c.outward);
    return kinds.base ? clear.rail : kinds.height ? clear.upper : clear.slope;
}

void AppendFace(FaceSink& out, const point& c1, const point& c2, const point& c3, const point& c4, bool reversed) {
    const point& b = reversed ? c4 : c2;
    const point& d = reversed ? c2 : c4;
    const bool distinct = apart(c1, b) && apart(b, c3) && apart(c3, d) && apart(d, c1) && apart(c1, c3) && apart(b, d);
    if (distinct && quadFace(out, c1, b, c3, d)) return;
    std::vector<point>& ring = out.scratch;
    ring.assign({c1, b, c3, d});
    AppendRing(out, ring);
}

void AppendRing(FaceSink& out, std::vector<point>& ring) {
    // Corners that coincide are one corner: a section enlarged to nothing meets in a point
    // or a line, and the faces there are triangles (or keep only their distinct corners).
    size_t kept = 0;
    for (size_t k = 0; k < ring.size(); ++k)
        if (kept == 0 || !PointsNear(ring[kept - 1], ring[k], true, kTolerance)) ring[kept++] = ring[k];
    while (kept > 1 && PointsNear(ring[kept - 1], ring[0], true, kTolerance)) --kept;
    ring.resize(kept);
    distinctRing(out, ring.data(), kept);
}

void AppendCap(FaceSink& out, const std::vector<point>& pts, const std::vector<bool>* edges, const point& outward) {
    const int m = static_cast<int>(pts.size());
    if (m < 3) return;  // fewer than three points enclose nothing: an open line profile has no cap
    const point a = AreaVector(pts);  // a section collapsed onto a point or a line has none
    double size2 = 0;
    for (int k = 1; k < m; ++k) size2 = std::max(size2, dot(sub(pts[k], pts[0]), sub(pts[k], pts[0])));
    if (size2 <= kTolerance * kTolerance || dot(a, a) <= kNoArea * kNoArea * size2 * size2) return;
    auto edge = [&](int k) -> uint8_t { return edges && (*edges)[k] ? 1 : 0; };
    std::vector<point>& corners = out.scratch;
    std::vector<uint8_t>& flags = out.flags;
    corners.resize(static_cast<size_t>(m));
    flags.resize(static_cast<size_t>(m));
    if (dot(a, outward) >= 0) {
        for (int k = 0; k < m; ++k) {
            corners[k] = pts[k];
            flags[k] = edge(k);
        }
    } else {
        // Run backwards: the edge from new point k is the old edge m-2-k; the closing edge
        // stays the closing edge.
        for (int k = 0; k < m; ++k) {
            corners[k] = pts[m - 1 - k];
            flags[k] = edge(k + 1 < m ? m - 2 - k : m - 1);
        }
    }
    out.polygon(corners.data(), flags.data(), m);
}

void FaceSink::triangle(const point& a, const point& b, const point& c) {
    const point t[3] = {a, b, c};
    polygon(t, nullptr, 3);
}

void FaceSink::quad(const point& a, const point& b, const point& c, const point& d) {
    const point q[4] = {a, b, c, d};
    polygon(q, nullptr, 4);
}

void SweepFaces::polygon(const point* pts, const uint8_t* flags, int n) {
    corners.insert(corners.end(), pts, pts + n);
    if (flags) edges.insert(edges.end(), flags, flags + n);
    else edges.resize(edges.size() + static_cast<size_t>(n), 0);
    ends.push_back(static_cast<int>(corners.size()));
}

DrawingFaces::DrawingFaces() { ent_init(work_, entPly); }

void DrawingFaces::polygon(const point* pts, const uint8_t* flags, int n) {
    polygonFields& p = work_.polygon;
    std::copy(pts, pts + n, &p.plypnt[1]);
    if (flags) {
        for (int k = 0; k < n; ++k) p.plyisln[k + 1] = flags[k] != 0;
        drawnEdges_ = true;
    } else {
        hideEdges();
    }
    add(n);
}

void DrawingFaces::triangle(const point& a, const point& b, const point& c) {
    polygonFields& p = work_.polygon;
    p.plypnt[1] = a;
    p.plypnt[2] = b;
    p.plypnt[3] = c;
    hideEdges();
    add(3);
}

void DrawingFaces::quad(const point& a, const point& b, const point& c, const point& d) {
    polygonFields& p = work_.polygon;
    p.plypnt[1] = a;
    p.plypnt[2] = b;
    p.plypnt[3] = c;
    p.plypnt[4] = d;
    hideEdges();
    add(4);
}

void DrawingFaces::hideEdges() {
    if (!drawnEdges_) return;
    std::fill(&work_.polygon.plyisln[1], &work_.polygon.plyisln[maxpoly + 1], false);
    drawnEdges_ = false;
}

void DrawingFaces::add(int n) {
    work_.addr = lgl_addr{};
    work_.polygon.plynpnt = n;
    ent_add(work_);
    ent_draw(work_, 1);
}

void SendFaces(const SweepFaces& faces, FaceSink& out) {
    int from = 0;
    for (int end : faces.ends) {
        out.polygon(faces.corners.data() + from, faces.edges.data() + from, end - from);
        from = end;
    }
}

std::optional<point> SweepOutline(const SweepPath& path, const SweepStations& st, const SweepFrames& frames,
                                  const PreparedOutline& outline, bool seamApart) {
    const int n = st.count();
    std::optional<point> overlap;
    if (n < 2 || outline.points.size() < 2) return overlap;
    const FaceSides sides = FaceSidesOf(path, st, frames, outline);
    PlacedStation a, b;
    DrawingFaces drawing;
    for (int i = 0; i + 1 < n; ++i) {
        if (!SegmentVisible(path, st, i)) continue;
        // A station's sections are placed once: the end of one segment starts the next.
        if (a.station != i) PlaceStation(path, st, frames, outline, i, a);
        PlaceStation(path, st, frames, outline, i + 1, b);
        const bool clear = SegmentFaces(path, st, outline, sides, a, b, i, seamApart, drawing);
        // Sections that stand apart along their segment cannot run backwards past each other.
        if (!overlap && SegmentAtCorner(st, frames, i) && (!clear || st.stations[i].bevel))
            overlap = SegmentOverlap(path, st, frames, a, b, i);
        std::swap(a, b);
    }
    return overlap;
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
