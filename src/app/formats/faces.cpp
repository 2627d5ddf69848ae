// Faces of the drawing and their triangulation.
#include "app/formats/faces.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

double len(const point& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
point sub(const point& a, const point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
point cross(const point& a, const point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

bool near(const point& a, const point& b) {
    const point d = sub(a, b);
    return d.x * d.x + d.y * d.y + d.z * d.z < 1e-18;
}

// Whether a matrix places its corners at all. The store hands out one matrix for every
// unplaced entity, so a pass over its outlines asks once a run of the same matrix.
class Placing {
public:
    bool operator()(const modmat& m) {
        if (&m != last_) last_ = &m, placed_ = !isIdentity(m);
        return placed_;
    }

private:
    const modmat* last_ = nullptr;
    bool placed_ = false;
};

// Fills f with the outline's corners (n points from pts, drawn flags from flags) placed by m
// (placed: m is not the identity); drops repeated corners. false when what is left is
// degenerate.
template <class Flag>
bool fillFace(Face& f, const modmat& m, bool placed, const point* pts, const Flag* flags, int n) {
    f.pts.resize(static_cast<size_t>(std::max(n, 0)));
    f.edges.resize(f.pts.size());
    size_t kept = 0;
    for (int i = 0; i < n; ++i) {
        // Unplaced corners as the product with the identity gives them (-0 becomes 0).
        const point p = placed ? transformPoint(m, pts[i]) : point{pts[i].x + 0.0, pts[i].y + 0.0, pts[i].z + 0.0};
        if (kept > 0 && near(p, f.pts[kept - 1])) continue;
        f.pts[kept] = p;
        f.edges[kept] = flags[i] != 0;
        ++kept;
    }
    while (kept > 1 && near(f.pts[0], f.pts[kept - 1])) --kept;
    f.pts.resize(kept);
    f.edges.resize(kept);
    const point normal = newellNormal(f.pts);
    return f.pts.size() >= 3 && dot(normal, normal) > 1e-24;  // a normal longer than 1e-12
}

const std::string& layerName(host::Host& h, const lgl_addr& lyr, std::string& name) {
    const host::Layer* l = h.drawing().layerOf(lyr);
    name = l != nullptr ? l->name : std::string();
    return name;
}

// The face run the other way round, each edge keeping its flag.
void reverseRing(Face& f) {
    std::reverse(f.pts.begin(), f.pts.end());
    std::reverse(f.edges.begin(), f.edges.end());
    std::rotate(f.edges.begin(), f.edges.begin() + 1, f.edges.end());
}

// A slab is its outline and the outline moved by the thickness, closed by a side on each
// edge: a solid facing outward. Without thickness it is the outline alone.
void appendSlab(Face& base, const point& thick, std::vector<Face>& out) {
    if (len(thick) < 1e-12 * std::max(1.0, len(base.pts[0]))) return out.push_back(std::move(base));
    const bool up = dot(newellNormal(base.pts), thick) > 0;  // the outline runs round the thickness
    const size_t n = base.pts.size();
    auto moved = [&](const point& p) { return point{p.x + thick.x, p.y + thick.y, p.z + thick.z}; };
    Face side = base;
    side.edges.assign(4, true);
    for (size_t i = 0; i < n; ++i) {
        const point& a = base.pts[i];
        const point& b = base.pts[(i + 1) % n];
        side.pts = up ? std::vector<point>{a, b, moved(b), moved(a)} : std::vector<point>{b, a, moved(a), moved(b)};
        side.edges[0] = side.edges[2] = base.edges[i];
        out.push_back(side);
    }
    Face top = base;
    for (point& p : top.pts) p = moved(p);
    reverseRing(up ? base : top);
    out.push_back(std::move(base));
    out.push_back(std::move(top));
}

// Appends the face of an entity if it is one (a slab: the faces of its solid); a face without
// area only when keepFlat is set, with its corners as stored.
void appendFace(host::Host& h, const entity& e, std::vector<Face>& out, bool keepFlat) {
    const point* pts = nullptr;
    const bool* flags = nullptr;
    int n = 0;
    if (e.enttype == entPly) {
        pts = e.polygon.plypnt, flags = e.polygon.plyisln, n = std::clamp(e.polygon.plynpnt, 0, maxpoly);
    } else if (e.enttype == entSlb) {
        pts = e.slab.slbpnt, flags = e.slab.slbisln, n = std::clamp(e.slab.slbnpnt, 0, maxpoly);
    } else {
        return;
    }
    Face f;
    f.color = e.color;
    f.group = h.drawing().groupOf(e.addr);
    layerName(h, e.lyr, f.layer);
    if (fillFace(f, e.Matrix, !isIdentity(e.Matrix), pts + 1, flags + 1, n)) {
        if (e.enttype == entSlb)
            return appendSlab(f, sub(transformPoint(e.Matrix, e.slab.slbthick), transformPoint(e.Matrix, pts[1])), out);
        out.push_back(std::move(f));
    } else if (keepFlat && n > 0) {
        f.pts.clear(), f.edges.clear();
        for (int i = 1; i <= n; ++i) f.pts.push_back(transformPoint(e.Matrix, pts[i])), f.edges.push_back(flags[i] != 0);
        out.push_back(std::move(f));
    }
}

// Calls visit for each face the macro added, reusing one Face; a face without area only with
// keepFlat, with its corners as stored.
void visitMadeFaces(host::Host& h, const FaceVisitor& visit, bool keepFlat = false) {
    Face f;
    MadeFaceReader reader(h);
    h.added.eachAddress([&](const lgl_addr& addr) {
        if (reader.read(addr, f, keepFlat)) visit(f);
    });
}

}  // namespace

struct MadeFaceReader::State {
    host::Host& h;
    host::StoredOutline o;
    Placing placing;
    lgl_addr lastLayer{-1, -1};
};

MadeFaceReader::MadeFaceReader(host::Host& h) : s_(std::make_unique<State>(State{h, {}, {}, {-1, -1}})) {}
MadeFaceReader::~MadeFaceReader() = default;

bool MadeFaceReader::read(const lgl_addr& addr, Face& f, bool keepFlat) {
    host::StoredOutline& o = s_->o;
    if (!s_->h.drawing().outline(addr, o)) return false;  // erased since, or not a face
    f.color = o.color;
    f.group = o.group;
    if (o.layer.page != s_->lastLayer.page || o.layer.ofs != s_->lastLayer.ofs) layerName(s_->h, o.layer, f.layer);
    s_->lastLayer = o.layer;
    if (fillFace(f, *o.matrix, s_->placing(*o.matrix), o.pts, o.edges, o.count)) return true;
    if (!keepFlat || o.count <= 0) return false;
    f.pts.clear(), f.edges.clear();
    for (int i = 0; i < o.count; ++i) f.pts.push_back(transformPoint(*o.matrix, o.pts[i])), f.edges.push_back(o.edges[i] != 0);
    return true;
}

point transformPoint(const modmat& m, const point& p) {
    const double v[4] = {p.x, p.y, p.z, 1};
    double r[3];
    for (int i = 0; i < 3; ++i) r[i] = m.m[i][0] * v[0] + m.m[i][1] * v[1] + m.m[i][2] * v[2] + m.m[i][3] * v[3];
    return {r[0], r[1], r[2]};
}

std::vector<Face> madeFaces(host::Host& h) {
    std::vector<Face> out;
    visitMadeFaces(h, [&](const Face& f) { out.push_back(f); });
    return out;
}

FaceSource madeFaceSource(host::Host& h, bool keepFlat) {
    return [&h, keepFlat](const FaceVisitor& visit) { visitMadeFaces(h, visit, keepFlat); };
}

namespace {

// The faces the macro added with an area, and those without.
struct MadeFaceCounts {
    size_t withArea = 0, flat = 0;
};

// One pass over the outlines alone (no layer names, no visitor).
MadeFaceCounts countMade(host::Host& h) {
    MadeFaceCounts counts;
    Face f;
    host::StoredOutline o;
    Placing placing;
    h.added.eachAddress([&](const lgl_addr& addr) {
        if (!h.drawing().outline(addr, o)) return;
        if (fillFace(f, *o.matrix, placing(*o.matrix), o.pts, o.edges, o.count)) ++counts.withArea;
        else if (o.count > 0) ++counts.flat;
    });
    return counts;
}

}  // namespace

size_t countFlatMadeFaces(host::Host& h) { return countMade(h).flat; }

size_t countMadeFaces(host::Host& h) { return countMade(h).withArea; }

std::set<std::string> madeFaceLayers(host::Host& h) {
    std::set<std::string> names;
    std::vector<lgl_addr> met;  // layers with a face given
    host::StoredOutline o;
    std::string name;
    h.added.eachAddress([&](const lgl_addr& addr) {
        if (!h.drawing().outline(addr, o)) return;
        for (const lgl_addr& m : met)
            if (m.page == o.layer.page && m.ofs == o.layer.ofs) return;
        if (o.count <= 0) return;  // a face without area still goes to DXF
        met.push_back(o.layer);
        names.insert(layerName(h, o.layer, name));
    });
    return names;
}

FaceSource listedFaces(const std::vector<Face>& faces) {
    return [&faces](const FaceVisitor& visit) {
        for (const Face& f : faces) visit(f);
    };
}

std::vector<Face> drawingFaces(host::Host& h) {
    std::vector<Face> out;
    for (const auto& addr : h.drawing().addresses()) {
        entity e;
        if (h.drawing().get(addr, e)) appendFace(h, e, out, false);
    }
    return out;
}

std::vector<Face> entityFaces(host::Host& h, const entity& e, bool keepFlat) {
    std::vector<Face> out;
    appendFace(h, e, out, keepFlat);
    return out;
}

point newellNormal(const std::vector<point>& pts) {
    point n{0, 0, 0};
    for (size_t i = 0; i < pts.size(); ++i) {
        const point& a = pts[i];
        const point& b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

std::vector<std::array<int, 3>> triangulate(const std::vector<point>& pts) {
    std::vector<std::array<int, 3>> tris;
    std::vector<int> idx;
    triangulate(pts, tris, idx);
    return tris;
}

void triangulate(const std::vector<point>& pts, std::vector<std::array<int, 3>>& tris, std::vector<int>& idx) {
    tris.clear();
    const point n = newellNormal(pts);
    const double nl = len(n);
    if (pts.size() < 3 || nl < 1e-12) return;
    const point unit{n.x / nl, n.y / nl, n.z / nl};
    // Turns and distances are measured against the face's size: in a tilted plane a straight
    // run of corners turns by rounding alone, by about 1e-16 of the size squared.
    double size2 = 0;
    for (const point& p : pts) size2 = std::max(size2, dot(sub(p, pts[0]), sub(p, pts[0])));
    const double flat = 1e-10 * size2, apart = 1e-9 * std::sqrt(size2);
    idx.resize(pts.size());
    for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int>(i);
    // Twice the signed area of abc seen along the face normal: positive for a convex turn.
    auto turn = [&](int a, int b, int c) { return dot(cross(sub(pts[b], pts[a]), sub(pts[c], pts[b])), unit); };
    auto inside = [&](int p, int a, int b, int c) {
        return dot(cross(sub(pts[b], pts[a]), sub(pts[p], pts[a])), unit) >= -flat &&
               dot(cross(sub(pts[c], pts[b]), sub(pts[p], pts[b])), unit) >= -flat &&
               dot(cross(sub(pts[a], pts[c]), sub(pts[p], pts[c])), unit) >= -flat;
    };
    // A straight corner adds no area, and an ear at one would be a triangle without any:
    // such corners are dropped whenever they turn up (the outline keeps its shape).
    auto dropStraight = [&]() {
        bool dropped = false;
        for (size_t i = 0; i < idx.size() && idx.size() > 3;) {
            const int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
            if (std::fabs(turn(a, b, c)) <= flat) idx.erase(idx.begin() + static_cast<long>(i)), dropped = true;
            else ++i;
        }
        return dropped;
    };
    dropStraight();
    size_t guard = 0;
    while (idx.size() > 3 && guard < pts.size() * pts.size() + 8) {
        ++guard;
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const int a = idx[(i + idx.size() - 1) % idx.size()], b = idx[i], c = idx[(i + 1) % idx.size()];
            if (turn(a, b, c) <= flat) continue;
            bool ear = true;
            for (int p : idx)
                if (p != a && p != b && p != c && inside(p, a, b, c) && len(sub(pts[p], pts[a])) > apart &&
                    len(sub(pts[p], pts[b])) > apart && len(sub(pts[p], pts[c])) > apart)
                    ear = false;
            if (!ear) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (clipped) {
            dropStraight();
        } else if (!dropStraight()) {
            // A self-intersecting face: fan the rest rather than lose it, leaving out what
            // would have no area or face the other way.
            for (size_t i = 1; i + 1 < idx.size(); ++i)
                if (turn(idx[0], idx[i], idx[i + 1]) > flat) tris.push_back({idx[0], idx[i], idx[i + 1]});
            return;
        }
    }
    if (idx.size() == 3 && turn(idx[0], idx[1], idx[2]) > flat) tris.push_back({idx[0], idx[1], idx[2]});
}

}  // namespace app
