// The profile definition turned into outlines: items read, pieces joined, shell walls added,
// mirrors, quarter turns and the start rotation applied.
#include "geometry/process_profile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/ent_to_pnt_arr.h"
#include "geometry/offset.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "shell/macro_state.h"

namespace {

// Turns the profile definition into outlines, kept in the shared ms().profileArrays.
// BuildProfileOutlines clears that list and lets each item append to it, entities and symbols
// through EntityToOutline, which makes points relative to the profile's reference point. Pieces
// that meet are then joined, entity outlines get their inner wall, and mirrors and rotations come
// last. Joining has to precede the walls, since a wall follows a whole chain and closes it. A
// point's flags describe the segment that leaves it, a rule that the wall and reversal code depend
// on.
constexpr double kShellMin = 1e-12;  // a thickness at or below this is no shell

bool HasShell(double t) { return std::fabs(t) > kShellMin; }

point Relative(const point& p, const point& ref) { return point{p.x - ref.x, p.y - ref.y, p.z - ref.z}; }

// Each point starts out visible and not part of a wall; ShellOutline changes these flags later
// where needed.
void AppendPoints(tProfileArray& out, const std::vector<point>& pts, const point& ref) {
    for (const point& p : pts) out.points.push_back(tProfileArrayItem{Relative(p, ref), true, false});
}

// Adds the outlines of a symbol's entities, walking from the first to the last one. A symbol that
// cannot be read adds nothing.
void Symbol(const tProfile& item) {
    MacroState& s = ms();
    sym_type sym{};
    if (sym_read(item.name, item.name, sym) != 0) return;
    attrib atr{};
    // The attribute replaces the shared thickness for the rest of the build. It is read before the
    // entities because EntityToOutline treats closed splines differently when there is a shell.
    if (atr_symfind(sym, "vqQelShelTk", atr) && atr.atrtype == atr_dis) s.shellThickness = atr.rl;
    lgl_addr at = sym.frstent;
    entity ent{};
    for (int guard = 0; guard < 1000000 && ent_get(ent, at); ++guard) {
        EntityToOutline(ent);
        if (SameAddress(ent.addr, sym.lastent)) break;
        at = ent.Next;
    }
}

// Outlines of one colour that meet end to end become one (kind 1); a chain that comes back to
// its start is closed.
void JoinOutlines(std::vector<tProfileArray>& outlines) {
    auto first = [](const tProfileArray& o) { return o.points.front().p; };
    auto last = [](const tProfileArray& o) { return o.points.back().p; };
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i + 1 < outlines.size(); ++i) {
            tProfileArray a = outlines[i];
            // Closed outlines and those of kind 0 stay out of joining.
            if (a.closed || a.enttyp == 0 || a.points.empty()) continue;
            size_t j = i + 1;
            while (j < outlines.size() && !a.closed) {
                const tProfileArray& sj = outlines[j];
                if (sj.closed || sj.enttyp == 0 || sj.colour != a.colour || sj.points.empty()) {
                    ++j;
                    continue;
                }
                const std::vector<tProfileArrayItem>& sp = sj.points;
                std::vector<tProfileArrayItem> res;
                // The other outline is turned round and put in front without its first point: P, Q
                // and P, R become R, P, Q.
                if (PointsEqual2D(first(a), first(sj))) {
                    res.assign(sp.rbegin(), sp.rend() - 1);
                    res.insert(res.end(), a.points.begin(), a.points.end());
                } else if (PointsEqual2D(first(a), last(sj))) {
                    res.assign(sp.begin(), sp.end() - 1);
                    res.insert(res.end(), a.points.begin(), a.points.end());
                } else if (PointsEqual2D(last(a), first(sj))) {
                    res = a.points;
                    res.insert(res.end(), sp.begin() + 1, sp.end());
                } else if (PointsEqual2D(last(a), last(sj))) {
                    res = a.points;
                    res.insert(res.end(), sp.rbegin() + 1, sp.rend());
                } else {
                    ++j;
                    continue;
                }
                a.points = std::move(res);
                a.enttyp = 1;
                // Slot j now holds the next outline, so j stays. Outlines passed over earlier get
                // another chance in the next pass.
                outlines.erase(outlines.begin() + static_cast<std::ptrdiff_t>(j));
                joined = true;
                if (a.points.size() > 1 && PointsEqual2D(first(a), last(a))) {
                    a.closed = true;
                    // A closed chain does not repeat its first point, so the closing segment is
                    // implied.
                    a.points.pop_back();
                }
            }
            outlines[i] = std::move(a);
        }
    }
}

// The inner wall of an entity outline: its offset copy at the thickness, run back and joined
// to the outline by lines across the wall.
void ShellOutline(tProfileArray& a, double thickness) {
    const bool wasClosed = a.closed;
    if (wasClosed && a.points.size() > 1 && PointsEqual2D(a.points.front().p, a.points.back().p)) {
        // The outline already ends on its first point (a circle or ellipse): that point
        // leads across the wall.
        a.points.back().visible = false;
        a.points.back().thicknessLine = true;
    } else if (wasClosed) {
        a.points.push_back(tProfileArrayItem{a.points.front().p, false, true});
    } else {
        // On an open outline the last point starts the line across the wall, so that segment is
        // marked as belonging to the thickness.
        a.points.back().thicknessLine = true;
    }
    a.closed = true;
    std::vector<tProfileArrayItem> b;
    OffsetOutline(a.points, static_cast<int>(a.points.size()), thickness, wasClosed, b);
    if (b.empty()) return;
    // The crossing from a closed outline lands on the copy's first item, and the wall then runs
    // backwards from there. A copy of four items is added as b0, b3, b2, b1, b0.
    if (wasClosed) a.points.push_back(tProfileArrayItem{b.front().p, b.back().visible, true});
    for (size_t k = b.size(); k-- > 0;) {
        // Running backwards, the segment leaving b[k] is the one that left b[k-1] in the copy, so
        // its flag comes from there. At k = 0 the segment leads back across the wall to the
        // outline's start, and it is hidden when the outline was closed.
        bool visible = k > 0 ? b[k - 1].visible : (b.back().visible && !wasClosed);
        a.points.push_back(tProfileArrayItem{b[k].p, visible, true});
    }
}

// The mirrors come before the turns, and the order matters. With a horizontal mirror and a quarter
// turn, (2,1) becomes (-2,1) and then (-1,-2); turning first would give (1,2).
void ApplyMods(std::vector<tProfileArray>& outlines, uint8_t mods) {
    for (tProfileArray& o : outlines) {
        for (tProfileArrayItem& it : o.points) {
            point& p = it.p;
            if (mods & modHorizMirror) p.x = -p.x;
            if (mods & modVertMirror) p.y = -p.y;
            if (mods & modRotate180) p.x = -p.x, p.y = -p.y;
            if (mods & modRotate90) p = point{-p.y, p.x, p.z};
        }
    }
}

}  // namespace

// Appends at most one outline to the shared list. Entities of other kinds, without a usable radius
// or with fewer than two points leave the list as it was.
void EntityToOutline(const entity& ent) {
    MacroState& s = ms();
    const point ref = s.profile.refPoint;
    tProfileArray out;
    out.enttyp = ent.enttype;
    // A colour outside 0 to 255 becomes 0 here, but lines and polygons keep its low byte instead:
    // 300 gives 0 for an arc and 44 for a line. JoinOutlines compares this value.
    out.colour = ent.color >= 0 && ent.color <= 255 ? static_cast<uint8_t>(ent.color) : 0;
    std::vector<point> pts;
    if (NoRadius(ent)) return;
    switch (ent.enttype) {
        case entLin:
            if (PointsEqual2D(ent.line.linpt1, ent.line.linpt2)) return;
            out.colour = static_cast<uint8_t>(ent.color & 0xff);
            AppendPoints(out, {ent.line.linpt1, ent.line.linpt2}, ref);
            break;
        case entCrc:
        case entArc:
        case entEll: {
            double start = 0, end = 0;
            if (ent.enttype == entCrc) {
                const circleFields& c = ent.circle;
                start = c.crcbang, end = c.crceang;
                ArcToPoints(c.crccent, s.pflDivs, s.pflEqualDivs, c.crcrad, start, end, pts);
            } else if (ent.enttype == entArc) {
                const arcFields& c = ent.arc;
                start = c.arcbang, end = c.arceang;
                ArcToPoints(c.arccent, s.pflDivs, s.pflEqualDivs, c.arcrad, start, end, pts);
            } else {
                const ellipseFields& e = ent.ellipse;
                start = e.ellbang, end = e.elleang;
                ArcToPoints(e.ellcent, s.pflDivs, s.pflEqualDivs, e.ellrad.x, start, end, pts);
                modmat m{};
                // The ellipse is first sampled as a circle of its x radius, then squeezed in y and
                // only then turned, so the squeeze acts along its own axis. Radii 4 and 2 give a
                // factor of 0.5; a zero x radius gives 1 to avoid the division.
                setenlrel(m, 1, e.ellrad.x != 0 ? e.ellrad.y / e.ellrad.x : 1, 1, e.ellcent);
                catrotrel(m, e.ellang, 2, e.ellcent);
                for (point& p : pts) p = Transformed(p, m);
            }
            AppendPoints(out, pts, ref);
            // A circle counts as closed whatever its angles are; an arc or ellipse must span a
            // full turn.
            out.closed = ent.enttype == entCrc || RealEqual(end, start + 2 * std::numbers::pi);
            break;
        }
        case entPly: {
            out.colour = static_cast<uint8_t>(ent.color & 0xff);
            const int n = std::clamp(ent.polygon.plynpnt, 0, maxpoly);
            // Polygon corners are numbered from 1, and the clamp keeps the index within maxpoly.
            for (int i = 1; i <= n; ++i) {
                out.points.push_back(
                    tProfileArrayItem{Relative(ent.polygon.plypnt[i], ref), ent.polygon.plyisln[i], false});
            }
            out.closed = true;
            break;
        }
        case entPln: {
            std::vector<bool> vis;
            PolylineToPoints(ent, s.pflDivs, s.pflEqualDivs, vis, true, false, true, pts);
            for (size_t i = 0; i < pts.size(); ++i) {
                out.points.push_back(tProfileArrayItem{Relative(pts[i], ref), vis[i], false});
            }
            out.closed = ent.polyline.plnclose;
            break;
        }
        case entBez:
        case entBsp:
            if (!ExplodeToPoints(ent, pts)) return;
            AppendPoints(out, pts, ref);
            out.closed = PointsEqual2D(pts.front(), pts.back());
            // With a shell the repeated end point stays, because ShellOutline uses it as the start
            // of the line across the wall.
            if (out.closed && !HasShell(s.shellThickness)) out.points.pop_back();
            break;
        default: return;
    }
    if (out.points.size() < 2) return;  // nothing readable, or a single point
    s.profileArrays->push_back(std::move(out));
}

// The run flag governs only the mirrors and quarter turns; the start rotation is applied either
// way.
void BuildProfileOutlines(bool run) {
    MacroState& s = ms();
    std::vector<tProfileArray>& outlines = *s.profileArrays;
    outlines.clear();
    const bool shell = HasShell(s.shellThickness);
    if (s.profile.profiles != nullptr) {
        for (const tProfile& item : *s.profile.profiles) {
            switch (item.ProfileType) {
                case p_circle:
                    outlines.push_back(CircleOutline(item, shell, s.shellThickness, s.pflDivs, s.pflEqualDivs));
                    break;
                case p_polygon: outlines.push_back(PolygonOutline(item, shell, s.shellThickness)); break;
                case p_rectangle: outlines.push_back(RectangleOutline(item, shell, s.shellThickness)); break;
                case p_entity: {
                    entity ent{};
                    if (ent_get(ent, item.adr)) EntityToOutline(ent);
                    break;
                }
                case p_symbol: Symbol(item); break;
            }
        }
    }
    JoinOutlines(outlines);
    // The thickness is read afresh instead of reusing shell, since a symbol in the loop may have
    // set it.
    if (HasShell(s.shellThickness)) {
        for (tProfileArray& o : outlines) {
            if (o.enttyp != 0) ShellOutline(o, s.shellThickness);
        }
    }
    if (run) ApplyMods(outlines, s.profile.mods);
    if (s.startRotation != 0) {
        modmat m{};
        setrotrel(m, s.startRotation, 2, point{0, 0, 0});
        // The rotation is about the origin, which is the reference point for outlines taken from
        // entities.
        for (tProfileArray& o : outlines) {
            for (tProfileArrayItem& it : o.points) it.p = Transformed(it.p, m);
        }
    }
}

void ReverseOutline(std::vector<tProfileArrayItem>& points) {
    const size_t n = points.size();
    if (n < 2) return;
    std::vector<tProfileArrayItem> out(n);
    for (size_t k = 0; k < n; ++k) {
        // The flags move with their segment, not with their point. A, B, C with flags for AB, BC,
        // CA become C, B, A with flags for BC, AB, CA.
        const tProfileArrayItem& flags = k > 0 ? points[k - 1] : points[n - 1];
        out[n - 1 - k] = tProfileArrayItem{points[k].p, flags.visible, flags.thicknessLine};
    }
    points = std::move(out);
}

// Returns the middle of the box around all readable entity items, in drawing coordinates. The
// first item must be a readable entity, otherwise the result is the origin.
point MiddleReferencePoint(const ProfileDef& profile) {
    const point none{0, 0, 0};
    if (profile.profiles == nullptr || profile.profiles->empty()) return none;
    const std::vector<tProfile>& items = *profile.profiles;
    if (items[0].ProfileType != p_entity) return none;
    entity ent{};
    if (!ent_get(ent, items[0].adr)) return none;
    point lo{}, hi{};
    ent_extent(ent, lo, hi);
    for (size_t i = 1; i < items.size(); ++i) {
        // Later items of other types, or entities that cannot be read, are passed over without
        // spoiling the box.
        if (items[i].ProfileType != p_entity || !ent_get(ent, items[i].adr)) continue;
        point a{}, b{};
        ent_extent(ent, a, b);
        // Only x and y grow, so the height of the result comes from the first entity alone.
        lo.x = std::min(lo.x, a.x), lo.y = std::min(lo.y, a.y);
        hi.x = std::max(hi.x, b.x), hi.y = std::max(hi.y, b.y);
    }
    point mid{};
    meanpnt(lo, hi, mid);
    return mid;
}
