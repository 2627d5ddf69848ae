// Drawing entities turned into path records, and the curve divisions they are built from.
#include "geometry/ent_to_pnt_arr.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/path.h"
#include "geometry/util.h"
#include "host/dcal.h"
#include "host/settings_records.h"
#include "shell/macro_state.h"

namespace {

// Converts one drawing entity into path records: stations, segment visibility, base and height,
// and the matrix from the local plane back to the drawing. EntityToPointArrays picks a builder by
// entity kind, and the builder appends its record to paths or leaves paths unchanged when there is
// nothing to sweep along. Curves are cut up by ArcToPoints for plan arcs, by CurveStep3D with
// StationLoop for 3D kinds, and by the host's explode on a temporary layer for splines and text.
// The division and Z settings come from the current MacroState, so the same entity can give
// different records.
constexpr double kTwoPi = 2 * std::numbers::pi;

point ArcPoint(const point& centre, double radius, double ang, double z) {
    point p{};
    cylind_cart(radius, ang, z, p);
    // Only x and y are shifted by the centre; the height is the z passed in, not centre.z.
    p.x += centre.x;
    p.y += centre.y;
    return p;
}

EntPntArr NewRecord(const entity& ent) {
    EntPntArr rec;
    rec.enttyp = ent.enttype;
    rec.Matrix = IdentityMatrix();
    return rec;
}

void AddStation(EntPntArr& rec, const point& p, bool visible) {
    // Pnts and visible grow together here, so that entry i of visible stays with the segment that
    // starts at station i.
    rec.Pnts.push_back(PointRec{p, 0});
    rec.visible.push_back(visible);
}

void AddStations(EntPntArr& rec, const std::vector<point>& pts) {
    for (const point& p : pts) AddStation(rec, p, true);
}

// Runs f(angle) from start to end in steps, the end angle always getting exactly one call.
template <typename F>
void StationLoop(double start, double end, double step, F f) {
    double ang = start;
    for (;;) {
        f(ang);
        // From 0 to 100 degrees in steps of 30 the calls are 0, 30, 60, 90 and 100. The last step
        // is shortened to land on the end, and a step that almost reaches it is taken as the end,
        // which avoids two stations in one place. The step must be positive unless start and end
        // are equal.
        if (RealEqual(ang, end)) break;
        double next = ang + step;
        if (RealEqual(next, end) || next > end) next = end;
        ang = next;
    }
}

// The host's temporary layer for an explode: made current on creation; the remembered layer
// comes back and the temporary one is cleared and freed on destruction.
class TempLayer {
public:
    // The previous layer is read before the new one is made current, since ent_explode puts its
    // pieces on the current layer.
    TempLayer() : previous_(getlyrcurr()) {
        ok_ = lyr_init(layer_);
        if (ok_) lyr_set(layer_);
    }
    ~TempLayer() {
        if (!ok_) return;
        // The previous layer is made current first, so the one being cleared and freed is no
        // longer in use. When lyr_init failed there is nothing to undo.
        lyr_set(previous_);
        lyr_clear(layer_);
        lyr_term(layer_);
    }
    TempLayer(const TempLayer&) = delete;
    TempLayer& operator=(const TempLayer&) = delete;
    bool ok() const { return ok_; }

    // Every entity on the layer, in the host's order.
    std::vector<entity> pieces() const {
        std::vector<entity> out;
        mode_type mode{};
        mode_init(mode);
        mode_lyr(mode, 0);
        lgl_addr at{};
        if (!ent_first(mode, at)) return out;
        entity piece{};
        while (ent_get(piece, at)) {
            out.push_back(piece);
            if (!ent_next(mode, at)) break;
        }
        return out;
    }

private:
    lgl_addr previous_{};
    lgl_addr layer_{};
    bool ok_ = false;
};

void Line(const entity& ent, std::vector<EntPntArr>& paths) {
    const point& a = ent.line.linpt1;
    const point& b = ent.line.linpt2;
    // Compared in plan: a line that only rises has no length here, even though its ends differ in
    // z.
    if (PointsEqual2D(a, b)) return;  // no length to sweep along
    EntPntArr rec = NewRecord(ent);
    AddStation(rec, a, true);
    AddStation(rec, b, true);
    rec.zb = std::min(a.z, b.z);
    rec.zh = std::max(a.z, b.z);
    // Needs both zb and zh, because the middle height is worked out from them.
    AdjustBaseZ(rec);
    paths.push_back(std::move(rec));
}

// A 3D line is laid flat along the local x axis; Matrix puts it back.
void Line3D(const entity& ent, std::vector<EntPntArr>& paths) {
    const point a = ent.line3d.ln3pt1;
    point b = ent.line3d.ln3pt2;
    if (PointsEqual(a, b, true)) return;
    EntPntArr rec = NewRecord(ent);
    // A level line already lies in a plan plane, so it keeps the identity matrix.
    if (!RealEqual(a.z, b.z)) {
        modmat m = IdentityMatrix();
        const double a1 = std::atan2(b.y - a.y, b.x - a.x);
        // The turn in plan is left out when the line already runs along x in either direction.
        // From (0, 0, 0) to (3, 4, 5) the plan angle is about 53 degrees and b becomes (5, 0, 5);
        // the second turn of 45 degrees then lays it at about (7.07, 0, 0).
        if (!RealEqual(a1, 0) && !RealEqual(std::fabs(a1), std::numbers::pi) && !RealEqual(a1, kTwoPi)) {
            setrotrel(m, -a1, 2, a);
            b = Transformed(b, m);
        }
        const double a2 = std::atan2(b.z - a.z, b.x - a.x);
        if (!RealEqual(a2, 0)) {
            catrotrel(m, a2, 1, a);
            // m now holds both turns, but b has already had the first, so the second is applied to
            // it on its own.
            modmat turn{};
            setrotrel(turn, a2, 1, a);
            b = Transformed(b, turn);
        }
        // m leads from the drawing to the local axis, while the record wants the way back.
        invert(m, rec.Matrix);
    }
    AddStation(rec, a, true);
    AddStation(rec, b, true);
    rec.zb = std::min(a.z, b.z);
    rec.zh = std::max(a.z, b.z);
    paths.push_back(std::move(rec));
}

void ArcLike(const entity& ent, std::vector<EntPntArr>& paths) {
    const MacroState& s = ms();
    // This also keeps the ellipse's division by ellrad.x below away from zero.
    if (NoRadius(ent)) return;
    EntPntArr rec = NewRecord(ent);
    std::vector<point> pts;
    point centre{};
    if (ent.enttype == entCrc) {
        const circleFields& c = ent.circle;
        centre = c.crccent;
        ArcToPoints(centre, s.pthDivs, s.pthEqualDivs, c.crcrad, c.crcbang, c.crceang, pts);
        rec.zb = c.crcbase;
        rec.zh = c.crchite;
    } else if (ent.enttype == entArc) {
        const arcFields& c = ent.arc;
        centre = c.arccent;
        ArcToPoints(centre, s.pthDivs, s.pthEqualDivs, c.arcrad, c.arcbang, c.arceang, pts);
        rec.zb = c.arcbase;
        rec.zh = c.archite;
    } else {
        const ellipseFields& e = ent.ellipse;
        centre = e.ellcent;
        ArcToPoints(centre, s.pthDivs, s.pthEqualDivs, e.ellrad.x, e.ellbang, e.elleang, pts);
        // The ellipse is built as a circle of its x radius, then squeezed in y and turned about
        // the centre. With radii 4 and 2 the ratio is 0.5. The squeeze must come before the turn,
        // or it would act along the wrong axis.
        const double ratio = e.ellrad.y / e.ellrad.x;
        modmat m{};
        setenlrel(m, 1, ratio, 1, centre);
        catrotrel(m, e.ellang, 2, centre);
        for (point& p : pts) p = Transformed(p, m);
        rec.zb = e.ellBase;
        rec.zh = e.ellHite;
    }
    AddStations(rec, pts);
    rec.Cntr2 = centre;
    AdjustBaseZ(rec);
    // A full turn repeats its first point as its last, so equal ends are enough to recognise a
    // closed path.
    rec.closed = !pts.empty() && PointsEqual(pts.front(), pts.back(), true);
    paths.push_back(std::move(rec));
}

void Arc3DOrCylinder(const entity& ent, std::vector<EntPntArr>& paths) {
    const bool cylinder = ent.enttype == entCyl;
    EntPntArr rec = NewRecord(ent);
    double start, end, radius, len = 0;
    int divs;
    if (cylinder) {
        start = ent.cylinder.cylbang, end = ent.cylinder.cyleang, radius = ent.cylinder.cylrad;
        divs = ent.cylinder.cyldiv, len = ent.cylinder.cyllen;
    } else {
        start = ent.arc3d.ar3bang, end = ent.arc3d.ar3eang, radius = ent.arc3d.ar3rad;
        divs = ent.arc3d.ar3div;
    }
    // CurveStep3D may raise end by whole turns through its reference, so it has to run before the
    // loop uses end.
    const double step = CurveStep3D(start, end, divs);
    rec.zb = 0;
    rec.zh = len;
    AdjustBaseZ(rec);
    StationLoop(start, end, step, [&](double ang) {
        point p{};
        cylind_cart(radius, ang, 0, p);
        AddStation(rec, p, true);
        // Pnts2 gets one point for each station, straight above it at the cylinder's length, so
        // the two lists must keep the same size.
        if (cylinder) rec.Pnts2.push_back(point{p.x, p.y, len});
    });
    rec.Cntr2 = point{0, 0, len};
    const bool ends2D = PointsEqual2D(rec.Pnts.front().p, rec.Pnts.back().p);
    if (cylinder && ent.cylinder.cylclose) {
        // A part cylinder marked closed gets a straight segment back to its start, and the rail
        // gets the matching point. After a full turn the first station is already repeated.
        if (!ends2D) {
            AddStation(rec, rec.Pnts.front().p, true);
            rec.Pnts2.push_back(rec.Pnts2.front());
        }
        rec.closed = true;
    } else {
        rec.closed = ends2D;
    }
    rec.Matrix = ent.Matrix;
    paths.push_back(std::move(rec));
}

// Cones and truncated cones: stations on the base circle, the rail at the apex or top circle.
void ConeLike(const entity& ent, std::vector<EntPntArr>& paths) {
    const MacroState& s = ms();
    const bool cone = ent.enttype == entCon;
    EntPntArr rec = NewRecord(ent);
    double start = cone ? ent.cone.conbang : ent.trncone.trnbang;
    double end = cone ? ent.cone.coneang : ent.trncone.trneang;
    const bool closeFlag = cone ? ent.cone.conclose : ent.trncone.trnclose;
    const point top = cone ? ent.cone.concent : ent.trncone.trncent;
    // As for cylinders, end may be raised here; the loop and the fullTurn test both rely on the
    // raised value.
    const double step = CurveStep3D(start, end, cone ? ent.cone.condiv : ent.trncone.trndiv);
    StationLoop(start, end, step, [&](double ang) {
        point p{};
        if (cone) {
            cylind_cart(ent.cone.conrad, ang, 0, p);
            rec.Pnts2.push_back(top);
        } else {
            cylind_cart(ent.trncone.trnrad1, ang, 0, p);
            rec.Pnts2.push_back(ArcPoint(top, ent.trncone.trnrad2, ang, top.z));
        }
        AddStation(rec, p, true);
    });
    const bool fullTurn = RealEqual(end, start + kTwoPi);
    // The closing station goes in before the height adjustments below, so that it is moved along
    // with the others.
    if (closeFlag && !fullTurn) {
        AddStation(rec, rec.Pnts.front().p, true);
        rec.Pnts2.push_back(rec.Pnts2.front());
    }
    rec.closed = closeFlag || fullTurn;
    rec.Cntr2 = top;
    rec.zb = 0;
    rec.zh = top.z;
    if (s.zFlags & zMid) {
        // Halfway up the slope: each station becomes the mean of itself and its rail point, so the
        // radius shrinks towards the top as well.
        for (size_t i = 0; i < rec.Pnts.size(); ++i) meanpnt(rec.Pnts[i].p, rec.Pnts2[i], rec.Pnts[i].p);
        rec.zb = rec.Pnts.front().p.z;
    } else if (s.zFlags & zBasePlus) {
        // A flat cone has no height to climb: the stations stay where they are.
        const double f = top.z != 0 ? s.zBasePlusDis / top.z : 0;
        for (size_t i = 0; i < rec.Pnts.size(); ++i) {
            point& p = rec.Pnts[i].p;
            p.x += f * (rec.Pnts2[i].x - p.x);
            p.y += f * (rec.Pnts2[i].y - p.y);
        }
        rec.zb = s.zBasePlusDis;
    }
    rec.Matrix = ent.Matrix;
    paths.push_back(std::move(rec));
}

void Polyline(const entity& ent, std::vector<EntPntArr>& paths) {
    const MacroState& s = ms();
    EntPntArr rec = NewRecord(ent);
    rec.zb = std::min(ent.polyline.plbase, ent.polyline.plnhite);
    rec.zh = std::max(ent.polyline.plbase, ent.polyline.plnhite);
    AdjustBaseZ(rec);
    rec.Matrix = ent.Matrix;
    std::vector<point> pts;
    std::vector<bool> vis;
    // The points are asked for untransformed, because rec.Matrix already carries the polyline's
    // plane and would otherwise be applied twice.
    PolylineToPoints(ent, s.pthDivs, s.pthEqualDivs, vis, false, s.zFlags == zVerticals, true, pts);
    if (pts.size() < 2) return;  // unreadable, or a single vertex
    for (size_t i = 0; i < pts.size(); ++i) AddStation(rec, pts[i], vis[i]);
    DropRepeatedStations(rec, s.zPathMode == zp3DPath);  // a vertex given twice (a riser is one in 3D)
    // Tested again, since dropping repeated stations can leave a single one.
    if (rec.Pnts.size() < 2) return;
    const bool ends2D = PointsEqual2D(rec.Pnts.front().p, rec.Pnts.back().p);
    if (ent.polyline.plnclose) {
        if (!ends2D) AddStation(rec, rec.Pnts.front().p, rec.visible.front());
        rec.closed = true;
    } else {
        rec.closed = ends2D;
    }
    paths.push_back(std::move(rec));
}

// Polygons and slabs: laid level; Matrix puts them back.
void PolygonOrSlab(const entity& ent, std::vector<EntPntArr>& paths) {
    const bool slab = ent.enttype == entSlb;
    // Held to the size of the host's arrays, whose points are numbered from 1 to n.
    const int n = std::clamp(slab ? ent.slab.slbnpnt : ent.polygon.plynpnt, 0, maxpoly);
    if (n == 0) return;
    const point* src = slab ? ent.slab.slbpnt : ent.polygon.plypnt;
    const bool* isln = slab ? ent.slab.slbisln : ent.polygon.plyisln;
    const modmat m = LevelPlane(src, n);
    EntPntArr rec = NewRecord(ent);
    std::vector<point> mapped;
    for (int i = 1; i <= n; ++i) mapped.push_back(Transformed(src[i], m));
    if (slab) {
        // slbthick is mapped as a position, so the mapped first corner is taken off to leave the
        // thickness as a vector.
        const point t = Transformed(ent.slab.slbthick, m);
        rec.Thick = point{t.x - mapped[0].x, t.y - mapped[0].y, t.z - mapped[0].z};
    }
    invert(m, rec.Matrix);
    rec.zb = mapped[0].z;
    rec.zh = rec.zb + rec.Thick.z;
    AdjustBaseZ(rec);
    for (int i = 0; i < n; ++i) AddStation(rec, mapped[i], isln[i + 1]);
    // The closing station gets no entry in visible: entry i belongs to the segment starting at
    // station i, and no segment starts at the last one.
    rec.Pnts.push_back(PointRec{mapped[0], 0});
    rec.closed = true;
    paths.push_back(std::move(rec));
}

void Block(const entity& ent, std::vector<EntPntArr>& paths) {
    const modmat m = LevelPlane(ent.block.blkpnt, 3);
    EntPntArr rec = NewRecord(ent);
    invert(m, rec.Matrix);
    point b[5];
    for (int i = 1; i <= 4; ++i) b[i] = Transformed(ent.block.blkpnt[i], m);
    point p[5];
    p[0] = b[1];
    p[1] = b[3];
    p[3] = b[2];
    // The block stores one corner and its three neighbours, so the corner opposite is found by
    // adding the two edges. With b[1] at (0, 0), b[3] at (4, 0) and b[2] at (0, 3) it is (4, 3).
    p[2] = point{p[3].x + p[1].x - p[0].x, p[3].y + p[1].y - p[0].y, p[3].z + p[1].z - p[0].z};
    p[4] = p[0];
    // The fourth point gives the edge out of the base; added to each base corner it makes the
    // second rail.
    const point up{b[4].x - p[0].x, b[4].y - p[0].y, b[4].z - p[0].z};
    for (const point& q : p) {
        AddStation(rec, q, true);
        rec.Pnts2.push_back(point{q.x + up.x, q.y + up.y, q.z + up.z});
    }
    rec.zb = p[0].z;
    rec.zh = b[4].z;
    AdjustBaseZ(rec);
    rec.closed = true;
    paths.push_back(std::move(rec));
}

void Curve(const entity& ent, std::vector<EntPntArr>& paths) {
    std::vector<point> pts;
    if (!ExplodeToPoints(ent, pts)) return;
    EntPntArr rec = NewRecord(ent);
    rec.closed = PointsEqual2D(pts.front(), pts.back());
    const size_t d = static_cast<size_t>(CurveDivisor(ms().pthBezDivs));
    if (d > 1) {
        std::vector<point> kept;
        // Keeps every d-th point, then the last one if the steps missed it, so the curve still
        // reaches its end. Ten points with d = 4 keep indexes 0, 4, 8 and 9; nine points keep 0, 4
        // and 8.
        for (size_t i = 0; i < pts.size(); i += d) kept.push_back(pts[i]);
        if ((pts.size() - 1) % d != 0) kept.push_back(pts.back());
        pts.swap(kept);
    }
    AddStations(rec, pts);
    const bool bez = ent.enttype == entBez;
    rec.zb = bez ? ent.bezier.bezbase : ent.bspline.bspbase;
    rec.zh = bez ? ent.bezier.bezhite : ent.bspline.bsphite;
    AdjustBaseZ(rec);
    paths.push_back(std::move(rec));
}

// An entity drawn as lines: its pieces at the entity's base become lines up to its height.
void DrawnAsLines(const entity& ent, std::vector<EntPntArr>& paths) {
    const double z1 = ent.line.linpt1.z;
    const double z2 = ent.line.linpt2.z;
    std::vector<entity> pieces;
    {
        // The inner block ends the temporary layer's life before the pieces are used; they are
        // copies, so they outlast it.
        TempLayer temp;
        if (!temp.ok()) return;
        entity fresh{};
        if (ent_get(fresh, ent.addr) && ent_explode(fresh, 0)) pieces = temp.pieces();
    }
    for (entity& piece : pieces) {
        // Only pieces lying flat at the base are wanted; those at other heights or running between
        // heights are dropped.
        if (!RealEqual(piece.line.linpt1.z, z1) || !RealEqual(piece.line.linpt2.z, z1)) continue;
        piece.enttype = entLin;
        piece.line.linpt2.z = z2;
        // The piece is now an entLin, so this call goes to Line and cannot come back here.
        EntityToPointArrays(piece, paths);
    }
}

}  // namespace

// A round kind without a radius is a point: there is nothing to sweep along or round.
bool NoRadius(const entity& ent) {
    switch (ent.enttype) {
        case entCrc: return ent.circle.crcrad < kTolerance;
        case entArc: return ent.arc.arcrad < kTolerance;
        case entEll: return ent.ellipse.ellrad.x < kTolerance || ent.ellipse.ellrad.y < kTolerance;
        default: return false;
    }
}

void ArcToPoints(const point& centre, int divisions, bool equal, double radius, double startAngle,
                 double endAngle, std::vector<point>& points) {
    points.clear();
    divisions = std::max(divisions, 1);
    // An arc passing through angle 0 has its end below its start, so the end is raised by one
    // turn.
    if (startAngle > endAngle) endAngle += kTwoPi;
    const double span = std::fabs(endAngle - startAngle);
    const double grid = kTwoPi / divisions;
    // The small deduction stops a rounding error from adding a division when the span is a whole
    // number of them. For 100 degrees at 12 divisions the grid is 30 and the count 5: equal steps
    // give 0, 25, 50, 75, 100, the others 0, 30, 60, 90, 100. A span of zero gives one point.
    int count = static_cast<int>(std::ceil(span / grid - 1e-12)) + 1;
    if (count == 1 && !RealEqual(startAngle, endAngle)) count = 2;
    const double step = count == 1 ? 0 : (equal ? span / (count - 1) : grid);
    points.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const double ang = (!equal && k == count - 1) ? endAngle : startAngle + k * step;
        points.push_back(ArcPoint(centre, radius, ang, centre.z));
    }
}

void PolylineToPoints(const entity& polyline, int divisions, bool /*equal*/, std::vector<bool>& visibility,
                      bool transform, bool verticalsOnly, bool recordVisibility,
                      std::vector<point>& points) {
    points.clear();
    std::vector<bool> vis;
    entity ent{};
    // The polyline is read afresh by its address. If that fails, points comes back empty, and
    // callers must test for it.
    if (ent_get(ent, polyline.addr) && ent.enttype == entPln) {
        divisions = std::max(divisions, 1);
        auto put = [&](point p, bool visible) {
            if (transform) p = Transformed(p, ent.Matrix);
            points.push_back(p);
            vis.push_back(visible);
        };
        polyvert pv{};
        lgl_addr at = ent.polyline.plnfrst;
        while (polyvert_get(pv, at, ent.polyline.plnfrst)) {
            const bool hidden = pv.hidden == 1;
            const bool bulge = pv.shape == 1;
            // The flag covers the segment that starts at this vertex. With verticalsOnly a bulge
            // is marked hidden, both at its vertex and at the points along the arc.
            put(pv.pnt, !(hidden || (bulge && verticalsOnly)));
            // The last vertex of an open polyline has no segment after it, so its bulge is not
            // followed.
            if (bulge && (!pv.last || ent.polyline.plnclose)) {
                point c{};
                double r = 0, a1 = 0, a2 = 0;
                bool ccw = false;
                bulge_to_arc(pv.pnt, pv.nextpnt, pv.bulge, c, r, a1, a2, ccw);
                // The angles are shifted by whole turns until the sweep runs the way of the bulge:
                // a2 above a1 anticlockwise, a1 above a2 clockwise. The step below takes its sign
                // from this.
                if (ccw) {
                    while (a2 < a1) a2 += kTwoPi;
                } else {
                    while (a1 < a2) a1 += kTwoPi;
                }
                const int n = static_cast<int>(std::ceil(std::fabs((a2 - a1) / kTwoPi * divisions)));
                if (n > 0) {
                    const double step = (a2 - a1) / n;
                    double ang = a1 + step;
                    // Puts only the points between the two vertices, as the next vertex adds
                    // itself. A sweep of 100 degrees at 16 divisions gives 5 steps of 20 and
                    // points at 20, 40, 60 and 80; the half-step test stops the loop before the
                    // end angle.
                    for (int k = 1; k < n + 1 && std::fabs(ang - a2) >= std::fabs(step / 2); ++k) {
                        // A bulge between vertices at different heights climbs evenly along the arc.
                        const double z = pv.pnt.z + (pv.nextpnt.z - pv.pnt.z) * (ang - a1) / (a2 - a1);
                        put(ArcPoint(c, r, ang, z), !(hidden || verticalsOnly));
                        ang = a1 + (k + 1) * step;
                    }
                }
            }
            // Either mark ends the walk, so a nil link is never followed.
            if (pv.last || isnil(pv.Next)) break;
            at = pv.Next;
        }
    }
    if (recordVisibility) visibility = std::move(vis);
}

void PolylineToPoints(const entity& polyline, int divisions, bool equal, bool transform, bool verticalsOnly,
                      std::vector<point>& points) {
    std::vector<bool> unused;
    PolylineToPoints(polyline, divisions, equal, unused, transform, verticalsOnly, false, points);
}

bool ExplodeToPoints(const entity& curve, std::vector<point>& points) {
    points.clear();
    if (curve.enttype != entBez && curve.enttype != entBsp) return false;
    std::vector<entity> pieces;
    {
        TempLayer temp;
        if (!temp.ok()) return false;
        entity fresh{};
        if (ent_get(fresh, curve.addr) && ent_explode(fresh, 1)) pieces = temp.pieces();
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Neighbouring pieces share an end, so the first gives both its points and the others just
        // their far one: 8 pieces make 9 points.
        if (i == 0) points.push_back(pieces[i].polygon.plypnt[3]);
        points.push_back(pieces[i].polygon.plypnt[4]);
    }
    return !points.empty();
}

double CurveStep3D(double startAngle, double& endAngle, int entityDivisions) {
    while (endAngle < startAngle) endAngle += kTwoPi;
    const MacroState& s = ms();
    // The macro's own division count, when it lies within 3 to 128, goes before the host's and the
    // entity's.
    if (s.pth3DDivs >= 3 && s.pth3DDivs <= 128) {
        if (s.pthEqualDivs) {
            // Rounded up to whole steps: 90 degrees at 10 divisions is 2.5, so 3 steps of 30.
            // Without equal divisions the step stays 36, and StationLoop shortens the last one to
            // end at 90.
            const int n = std::max(1, static_cast<int>(std::ceil((endAngle - startAngle) / kTwoPi * s.pth3DDivs)));
            return (endAngle - startAngle) / n;
        }
        return kTwoPi / s.pth3DDivs;
    }
    const uint8_t* g = PGSv();
    int divs = entityDivisions;
    // The host's setting replaces the entity's own count when its flag is on.
    if (g[pgsv::useThreeDDivs] != 0) divs = recordGet<int32_t>(g, pgsv::threeDDivs);
    // A zero or negative count would never reach the end angle.
    return kTwoPi / std::max(divs, 1);
}

void AdjustBaseZ(EntPntArr& rec) {
    const MacroState& s = ms();
    if (s.zFlags & zMid) {
        // The middle goes before the fixed distance if both bits are set. With zb 2 and zh 10 the
        // middle gives 6, while a distance of 3 gives 5; zh itself is not changed.
        rec.zb += (rec.zh - rec.zb) / 2;
    } else if (s.zFlags & zBasePlus) {
        rec.zb += s.zBasePlusDis;
    }
}

int CurveDivisor(int bezDivsIndex) {
    static constexpr int kDivisors[] = {1, 2, 3, 4, 6, 8};
    // An index outside the table gives 1, which keeps every point of the curve.
    return bezDivsIndex >= 0 && bezDivsIndex < 6 ? kDivisors[bezDivsIndex] : 1;
}

// Records are appended, so several entities can be gathered into one list. A kind without a case
// adds nothing.
void EntityToPointArrays(entity ent, std::vector<EntPntArr>& paths) {
    switch (ent.enttype) {
        case entLin: Line(ent, paths); break;
        case entLn3: Line3D(ent, paths); break;
        case entCrc:
        case entArc:
        case entEll: ArcLike(ent, paths); break;
        case entAr3:
        case entCyl: Arc3DOrCylinder(ent, paths); break;
        case entCon:
        case entTrn: ConeLike(ent, paths); break;
        case entPln: Polyline(ent, paths); break;
        case entPly:
        case entSlb: PolygonOrSlab(ent, paths); break;
        case entBlk: Block(ent, paths); break;
        case entBez:
        case entBsp: Curve(ent, paths); break;
        case entTxt: DrawnAsLines(ent, paths); break;
        default: break;
    }
}
