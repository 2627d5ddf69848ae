// DXF export with dxflib's entity helpers, written through a buffered group writer.
#include "app/formats/dxf_export.h"

#include <dxflib/dl_codes.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

#include "app/formats/dxf_text.h"
#include "app/formats/dxf_writer.h"
#include "app/formats/entity_kinds.h"
#include "app/formats/output_file.h"
#include "host/settings_records.h"

namespace app {
namespace {


// Files written are R12 or R2000: their text is in the codepage the header declares.
constexpr const char* kCodepage = "ANSI_1252";
std::string fileText(const std::string& utf8) { return utf8ToDxfText(utf8, "CP1252"); }

// An empty layer name becomes "0", the name writeDxfFile puts in every layer table, so the face
// refers to a layer that exists.
std::string layerOf(const Face& f) { return f.layer.empty() ? "0" : fileText(f.layer); }
// DXF gives 0 and 256 the meanings BYBLOCK and BYLAYER, so the index is held to the real colours:
// 0 becomes 1 and 300 becomes 255.
int aciColor(const Face& f) { return std::clamp(f.color, 1, 255); }

void coord(const DL_Writer& w, int gc, const point& p, double k) { w.coord(gc, p.x * k, p.y * k, p.z * k); }

// Expects one to four corners, with an edge flag for each; a face with fewer than four repeats its
// last corner in the remaining places. k scales the corners to file units.
void writeFace3(const DL_Writer& w, const Face& f, const std::string& layer, double k) {
    w.dxfString(0, "3DFACE");
    w.dxfString(8, layer);
    w.dxfInt(62, aciColor(f));
    const size_t n = f.pts.size();
    int hidden = 0;
    for (size_t c = 0; c < 4; ++c) {
        coord(w, 10 + static_cast<int>(c), f.pts[std::min(c, n - 1)], k);
        // A triangle repeats its last corner; its fourth edge has no length.
        if (c < n && !f.edges[c]) hidden |= 1 << c;
    }
    // With its last corner repeated, a triangle's closing side runs from the fourth place back to
    // the first, so bit 8 is what hides it. The loop has already set bit 4 for the same flag: if
    // just edges[2] is false, the mask is 4 + 8 = 12.
    if (n == 3 && !f.edges[2]) hidden |= 8;
    w.dxfInt(70, hidden);
}

// Writes the mesh header, then the corners, then one face record per triangle. The records refer
// to corners by position, so the corners must keep the order of f.pts. The triangulation must not
// be empty, which writeFace checks first.
void writePolyface(const DL_Writer& w, const Face& f, const std::string& layer, double k) {
    const auto tris = triangulate(f.pts);
    const int n = static_cast<int>(f.pts.size());
    w.dxfString(0, "POLYLINE");
    w.dxfString(8, layer);
    w.dxfInt(62, aciColor(f));
    w.dxfInt(66, 1);
    w.coord(10, 0, 0, 0);
    w.dxfInt(70, 64);
    w.dxfInt(71, n);
    w.dxfInt(72, static_cast<int>(tris.size()));
    for (const point& p : f.pts) {
        w.dxfString(0, "VERTEX");
        w.dxfString(8, layer);
        coord(w, 10, p, k);
        // 192 is 128 + 64, a corner with a position; the face records below carry 128 alone.
        // Readers tell the two kinds of VERTEX apart by this.
        w.dxfInt(70, 192);
    }
    for (const auto& t : tris) {
        w.dxfString(0, "VERTEX");
        w.dxfString(8, layer);
        w.coord(10, 0, 0, 0);
        w.dxfInt(70, 128);
        // This k is a corner of the triangle and hides the scale of the same name; the records
        // below hold indices, which have no unit.
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            // An edge of the outline keeps its flag; a diagonal of the triangulation is hidden.
            const bool outline = b == (a + 1) % n;
            const bool visible = outline && f.edges[static_cast<size_t>(a)];
            // Indices count from 1 so that a minus sign can mark a hidden edge. In a five-cornered
            // face, triangle 0, 1, 2 with visible outline edges gives 1, 2, -3, because the side
            // from 2 back to 0 is a diagonal.
            w.dxfInt(71 + k, visible ? a + 1 : -(a + 1));
        }
    }
    w.dxfString(0, "SEQEND");
    w.dxfString(8, layer);
}

constexpr double kPi = 3.14159265358979323846;

double dot(const point& a, const point& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
point cross(const point& a, const point& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
point scaled(const point& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double norm(const point& a) { return std::sqrt(dot(a, a)); }
double degrees(double radians) { return radians * 180 / kPi; }

// Header, a layer table of the given names, the entities the body writes, EOF; to a temporary
// file renamed into place.
bool writeDxfFile(const std::string& path, const std::set<std::string>& layerNames, const char* version,
                  int insunits, const std::function<void(DL_Writer&)>& body, std::string& error) {
    OutputFile out(path);
    // Returning here means body is not run when the output cannot be opened.
    if (!out.ok()) return error = path + ": cannot write here", false;
    {
        // The writer lives in this inner block so that it is gone before out.commit runs; it is
        // buffered, so the commit must not move inside. It works as release 12 whatever version
        // goes into $ACADVER.
        DxfWriter w(out, DL_Codes::AC1009);
        w.sectionHeader();
        w.dxfString(9, "$ACADVER");
        w.dxfString(1, version);
        w.dxfString(9, "$INSUNITS");
        w.dxfInt(70, insunits);
        w.dxfString(9, "$DWGCODEPAGE");
        w.dxfString(3, kCodepage);
        w.sectionEnd();
        // Names that turn into the same file text merge here, so the table has one record for each
        // and its count is taken after merging.
        std::set<std::string> layers;
        for (const auto& l : layerNames) layers.insert(fileText(l));
        layers.insert("0");
        w.sectionTables();
        w.dxfString(0, "TABLE");
        w.dxfString(2, "LAYER");
        w.dxfInt(70, static_cast<int>(layers.size()));
        for (const auto& l : layers) {
            w.dxfString(0, "LAYER");
            w.dxfString(2, l);
            w.dxfInt(70, 0);
            // Each entity writes its own colour, so the layer's colour is a plain default.
            w.dxfInt(62, 7);
            w.dxfString(6, "CONTINUOUS");
        }
        w.dxfString(0, "ENDTAB");
        w.sectionEnd();
        w.sectionEntities();
        body(w);
        w.sectionEnd();
        w.dxfEOF();
    }
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

// `layer`: the face's layer as the file writes it.
void writeFace(const DL_Writer& w, const Face& f, const std::string& layer, double k) {
    // Up to four corners fit one 3DFACE; more need a mesh, and that works only if the outline can
    // be triangulated.
    if (f.pts.size() <= 4) return writeFace3(w, f, layer, k);
    if (!triangulate(f.pts).empty()) return writePolyface(w, f, layer, k);
    // Without area there is nothing to triangulate: its corners go out as 3DFACEs of up to
    // four, each after the first starting at the last one's end.
    for (size_t at = 0; at + 1 < f.pts.size(); at += 3) {
        // Neighbouring parts share a corner: seven corners give 0 to 3 and 3 to 6, and eight add a
        // last part of 6 and 7, which writeFace3 fills up by repetition. The layer is passed as
        // text, so part.layer stays empty.
        Face part;
        for (size_t k = at; k < std::min(at + 4, f.pts.size()); ++k) part.pts.push_back(f.pts[k]), part.edges.push_back(f.edges[k]);
        part.color = f.color;
        writeFace3(w, part, layer, k);
    }
}

// Writes the entities of a drawing in drawing order.
class DrawingWriter {
public:
    DrawingWriter(host::Host& h, DL_Writer& w, double k) : h_(h), w_(w), k_(k) {}
    std::vector<std::string> skipped;

    // Sets layer_ before anything is written, since start and the polyline's vertices read it. The
    // colour must have been set through colour beforehand. A kind or shape that cannot be written
    // is noted and leaves no partial entity.
    void write(const entity& e) {
        const host::Layer* l = h_.drawing().layerOf(e.lyr);
        layer_ = l != nullptr ? fileText(l->name) : "0";
        switch (e.enttype) {
            case entLin:
                start("LINE");
                coord(10, e.line.linpt1);
                // The second point's z is the top of the line, not the height of its end, so both
                // ends are written at the first point's z and the difference becomes the
                // thickness. With z 0 and 96 at 1/32 inch per unit, the thickness is 3.
                coord(11, {e.line.linpt2.x, e.line.linpt2.y, e.line.linpt1.z});
                thickness(e.line.linpt2.z - e.line.linpt1.z);
                return;
            case entLn3:
                start("LINE");
                coord(10, e.line3d.ln3pt1);
                coord(11, e.line3d.ln3pt2);
                return;
            case entCrc:
                start("CIRCLE");
                coord(10, {e.circle.crccent.x, e.circle.crccent.y, e.circle.crcbase});
                w_.dxfReal(40, e.circle.crcrad * k_);
                thickness(e.circle.crchite - e.circle.crcbase);
                return;
            case entArc:
                start("ARC");
                coord(10, {e.arc.arccent.x, e.arc.arccent.y, e.arc.arcbase});
                w_.dxfReal(40, e.arc.arcrad * k_);
                thickness(e.arc.archite - e.arc.arcbase);
                w_.dxfReal(50, degrees(e.arc.arcbang));
                w_.dxfReal(51, degrees(e.arc.arceang));
                return;
            case entAr3: return writeArc3d(e);
            case entEll: return writeEllipse(e);
            case entPln: return writePolyline(e);
            case entBez: {
                // The stored points start at index 1, and the count is clamped so that a bad one
                // cannot read past the array.
                std::vector<point> pts(e.bezier.bezpnt + 1, e.bezier.bezpnt + 1 + std::clamp(e.bezier.beznpnt, 0, maxcurve));
                return writeSpline(pts, static_cast<int>(pts.size()));
            }
            case entBsp: {
                std::vector<point> pts(e.bspline.bsppnt + 1, e.bspline.bsppnt + 1 + std::clamp(e.bspline.bspnpnt, 0, maxcurve));
                const int n = static_cast<int>(pts.size());
                // An order below 2 is taken as 3, and no order may exceed the point count, or the
                // knot spans would fall below one. Order 0 with six points gives 3; order 5 with
                // four points gives 4.
                return writeSpline(pts, e.bspline.bsporder < 2 ? std::min(3, n) : std::min(e.bspline.bsporder, n));
            }
            case entPly:
                // Layer and colour come from each face here, not from layer_ and color_.
                for (const Face& f : entityFaces(h_, e, true)) writeFace(w_, f, layerOf(f), k_);
                return;
            default: {
                const char* name = kindName(e.enttype);
                note(name ? name : "an unknown kind");
            }
        }
    }

private:
    void note(const std::string& what) {
        if (std::find(skipped.begin(), skipped.end(), what) == skipped.end()) skipped.push_back(what);
    }
    void start(const char* kind) {
        w_.dxfString(0, kind);
        w_.dxfString(8, layer_);
        w_.dxfInt(62, std::clamp(color_, 1, 255));
    }
    void coord(int gc, const point& p) { app::coord(w_, gc, p, k_); }
    void thickness(double t) {
        // DXF takes a missing thickness as 0, so a flat entity omits the group; a negative
        // thickness is kept.
        if (std::fabs(t) > 1e-12) w_.dxfReal(39, t * k_);
    }
    // A direction, so it is not scaled to file units.
    void extrusion(const point& n) { w_.coord(210, n.x, n.y, n.z); }

    // In its own plane: the arbitrary-axis frame of its normal, turned to its own x axis.
    void writeArc3d(const entity& e) {
        const modmat& m = e.Matrix;
        const point x{m.m[0][0], m.m[1][0], m.m[2][0]}, y{m.m[0][1], m.m[1][1], m.m[2][1]};
        const point o{m.m[0][3], m.m[1][3], m.m[2][3]};
        const double s = norm(x);
        // x and y are the images of the arc's own axes. Unless they are equally long and
        // perpendicular, the circle becomes an ellipse, which ARC cannot express. The tolerances
        // grow with s, so the placement's size does not matter.
        if (s < 1e-12 || std::fabs(norm(y) - s) > 1e-9 * s || std::fabs(dot(x, y)) > 1e-9 * s * s) {
            note("3D arc placed with unequal scales");
            return;
        }
        // Perpendicular axes of length s have a cross product of length s * s, so this division
        // gives a unit normal.
        const point n = scaled(cross(x, y), 1 / (s * s));
        // DXF readers derive the same axis from the normal alone, so the 1/64 limit and both
        // formulas must stay as the format defines them.
        point ax = std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64 ? point{n.z, 0, -n.x} : point{-n.y, n.x, 0};
        ax = scaled(ax, 1 / norm(ax));
        const point ay = cross(n, ax);
        // DXF angles start at ax, while the arc's start at x. For a normal of +z and x pointing
        // along world y, turn is 90 degrees, and an arc from 0 to 90 is written as 90 to 180.
        const double turn = std::atan2(dot(x, ay), dot(x, ax));
        // The centre is given in the frame of the normal, hence the projections of the origin on
        // its three axes.
        const point c{dot(o, ax), dot(o, ay), dot(o, n)};
        const double sweep = e.arc3d.ar3eang - e.arc3d.ar3bang;
        const bool full = std::fabs(sweep) >= 2 * kPi - 1e-9;
        start(full ? "CIRCLE" : "ARC");
        coord(10, c);
        w_.dxfReal(40, e.arc3d.ar3rad * s * k_);
        if (!full) {
            w_.dxfReal(50, degrees(e.arc3d.ar3bang + turn));
            w_.dxfReal(51, degrees(e.arc3d.ar3eang + turn));
        }
        extrusion(n);
    }

    void writeEllipse(const entity& e) {
        const ellipseFields& el = e.ellipse;
        double rx = el.ellrad.x, ry = el.ellrad.y, ang = el.ellang, b = el.ellbang, en = el.elleang;
        if (rx <= 0 || ry <= 0) return note("ellipse without radii");
        // Moving the axis a quarter turn forward needs the parameters moved a quarter turn back to
        // keep the same points. With radii 1 and 2, the point at parameter 0 lies on the new minor
        // axis, at -90 degrees.
        if (ry > rx) {  // DXF measures from the major axis
            std::swap(rx, ry);
            ang += kPi / 2;
            b -= kPi / 2, en -= kPi / 2;
        }
        start("ELLIPSE");
        coord(10, {el.ellcent.x, el.ellcent.y, el.ellBase});
        // The end of the major axis is relative to the centre, so it has no base height.
        coord(11, {rx * std::cos(ang), rx * std::sin(ang), 0});
        extrusion({0, 0, 1});
        w_.dxfReal(40, ry / rx);
        // ELLIPSE takes its parameters in radians, unlike the degrees of ARC.
        w_.dxfReal(41, b);
        w_.dxfReal(42, en);
        thickness(el.ellHite - el.ellBase);
    }

    void writePolyline(const entity& e) {
        auto vs = h_.drawing().vertices(e.addr);
        if (vs.size() < 2) return note("polyline of fewer than 2 vertices");
        bool placed = false;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) placed = placed || std::fabs(e.Matrix.m[r][c] - (r == c ? 1 : 0)) > 1e-12;
        if (placed) {
            // Carried by its Matrix: written as the 3D polyline of its vertices.
            for (auto& v : vs) v.pnt = transformPoint(e.Matrix, v.pnt);
        }
        // A placed polyline goes out as 3D even if its vertices end up level, since its matrix may
        // have tilted it.
        bool flat = !placed;
        for (const auto& v : vs) flat = flat && std::fabs(v.pnt.z - vs.front().pnt.z) < 1e-12;
        start("POLYLINE");
        w_.dxfInt(66, 1);
        coord(10, {0, 0, flat ? vs.front().pnt.z : 0});
        thickness(e.polyline.plnhite - e.polyline.plbase);
        // Bit 1 closes the polyline and bit 8 makes it 3D, so a closed 3D one gets 9. The vertex
        // flag 32 below must agree with bit 8.
        w_.dxfInt(70, (e.polyline.plnclose ? 1 : 0) | (flat ? 0 : 8));
        for (const auto& v : vs) {
            w_.dxfString(0, "VERTEX");
            w_.dxfString(8, layer_);
            coord(10, v.pnt);
            if (v.bulge != 0) w_.dxfReal(42, v.bulge);
            w_.dxfInt(70, flat ? 0 : 32);
        }
        w_.dxfString(0, "SEQEND");
        w_.dxfString(8, layer_);
    }

    // A clamped uniform B-spline (a Bezier curve is one of order = its point count).
    void writeSpline(const std::vector<point>& pts, int order) {
        const int n = static_cast<int>(pts.size());
        if (n < 2) return note("curve of fewer than 2 points");
        // Number of knot intervals; a Bezier curve, whose order equals its point count, has one.
        const int spans = n - order + 1;
        start("SPLINE");
        extrusion({0, 0, 1});
        w_.dxfInt(70, 8);
        w_.dxfInt(71, order - 1);
        w_.dxfInt(72, n + order);
        w_.dxfInt(73, n);
        w_.dxfInt(74, 0);
        // The end knots repeat order times, so the curve starts and ends on its outer points. Five
        // points of order 3 give 0 0 0 1 2 3 3 3, the eight knots announced in group 72.
        for (int i = 0; i < n + order; ++i) w_.dxfReal(40, std::clamp(i - order + 1, 0, spans));
        for (const point& p : pts) coord(10, p);
    }

    host::Host& h_;
    DL_Writer& w_;
    double k_;  // file units per drawing unit
    std::string layer_;
    int color_ = 7;

public:
    // Holds until the next call, so it must be called before each write.
    void colour(int c) { color_ = c; }
};

}  // namespace

DxfUnits dxfUnitsFor(int32_t unitStyle) {
    // A drawing unit is 1/32 inch, so 32 units come to 25.4 millimetres.
    if (unitStyle == 3 || unitStyle == 6 || unitStyle == 7) return {4, 25.4 / 32.0};
    return {};
}

DxfUnits dxfUnitsOf(host::Host& h) { return dxfUnitsFor(recordGet<int32_t>(h.savedSettings(), pgsavevar::unitStyle)); }

bool exportDxf(const std::string& path, const FaceSource& faces, std::string& error) {
    std::set<std::string> layers;
    std::string last;  // faces come in runs of one layer
    faces([&](const Face& f) {
        // The empty test lets the first face in even when its layer name is empty, which would
        // otherwise equal the initial last.
        if (layers.empty() || f.layer != last) layers.insert(f.layer);
        last = f.layer;
    });
    return exportDxf(path, faces, layers, error);
}

bool exportDxf(const std::string& path, const FaceSource& faces, const std::set<std::string>& names,
               std::string& error, DxfUnits units) {
    // Checked before the output is opened, so an empty export does not touch the path.
    if (names.empty()) return error = path + ": there are no polygons to export", false;
    std::set<std::string> layers;
    for (const std::string& n : names) layers.insert(n.empty() ? "0" : fileText(n));
    return writeDxfFile(path, layers, "AC1009", units.insunits, [&](DL_Writer& w) {
        std::string layer, text;
        faces([&](const Face& f) {
            // The layer's text is converted again only when the layer changes; the empty test
            // forces the first conversion.
            if (text.empty() || f.layer != layer) layer = f.layer, text = layerOf(f);
            writeFace(w, f, text, units.perUnit);
        });
    }, error);
}

bool exportDxf(const std::string& path, const std::vector<Face>& faces, std::string& error) {
    return exportDxf(path, listedFaces(faces), error);
}

bool exportDrawingDxf(const std::string& path, host::Host& h, std::string& error, std::vector<std::string>* skipped) {
    std::set<std::string> layers;
    for (const auto& l : h.drawing().layers()) layers.insert(l.name);
    std::vector<std::string> notes;
    const DxfUnits units = dxfUnitsOf(h);
    // The version is R2000 because release 12 has no ELLIPSE or SPLINE.
    const bool ok = writeDxfFile(path, layers, "AC1015", units.insunits, [&](DL_Writer& w) {
        DrawingWriter dw(h, w, units.perUnit);
        for (const auto& addr : h.drawing().addresses()) {
            entity e;
            if (!h.drawing().get(addr, e)) continue;
            dw.colour(e.color);
            dw.write(e);
        }
        // The writer ends with this callback, so its list is copied out here.
        notes = dw.skipped;
    }, error);
    // Replaces the caller's list even on failure; it is empty if the entities were not reached.
    if (skipped) *skipped = notes;
    return ok;
}

}  // namespace app
