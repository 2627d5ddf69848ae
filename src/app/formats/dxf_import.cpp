// DXF import with dxflib. dxflib keeps the raw group values of the entity being read while
// its callback runs: thickness (39), 3DFACE edge flags (70) and polyface vertex flags and
// face indices (70, 71–74) are read from there. dxflib accepts anything silently, so the
// file is checked first: ASCII group-code/value pairs, ending with EOF.
#include "app/formats/dxf_import.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <sstream>

#include "app/echo_text.h"
#include "app/formats/dxf_insert.h"
#include "app/formats/dxf_text.h"
#include "app/formats/entity_json.h"
#include "app/formats/entity_kinds.h"
#include "app/formats/file_io.h"
#include "host/file_read.h"
#include "host/number_limits.h"
#include "host/settings_records.h"

namespace app {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Block references inside blocks are followed this deep; an array gives at most this many copies.
constexpr int kMaxInsertDepth = 16;
constexpr long kMaxArrayCopies = 10000;

// Inches per DXF unit for each $INSUNITS code that names a length; 0 for a code that names none.
double inchesPerUnit(int insunits) {
    constexpr double mm = 1 / 25.4;
    switch (insunits) {
        case 0: case 1: return 1;            // unitless files are read as inches
        case 2: return 12;                   // feet
        case 3: return 63360;                // miles
        case 4: return mm;                   // millimetres
        case 5: return 10 * mm;              // centimetres
        case 6: return 1e3 * mm;             // metres
        case 7: return 1e6 * mm;             // kilometres
        case 8: return 1e-6;                 // microinches
        case 9: return 1e-3;                 // mils
        case 10: return 36;                  // yards
        case 11: return 1e-7 * mm;           // angstroms
        case 12: return 1e-6 * mm;           // nanometres
        case 13: return 1e-3 * mm;           // microns
        case 14: return 100 * mm;            // decimetres
        case 15: return 1e4 * mm;            // decametres
        case 16: return 1e5 * mm;            // hectometres
        case 17: return 1e12 * mm;           // gigametres
        case 18: return 149597870700e3 * mm; // astronomical units
        case 19: return 9460730472580800e3 * mm;  // light years
        case 20: return 30856775814913673e3 * mm; // parsecs
        default: return 0;
    }
}

// The unit style a metric file gives the drawing, so that numbers typed afterwards mean its
// unit (or the nearest one the drawing has); 0 for a file in an imperial unit or none (the
// drawing's style stays).
int32_t metricStyleOf(int insunits) {
    switch (insunits) {
        case 4: case 11: case 12: case 13: return 3;  // millimetres and smaller
        case 5: case 14: return 6;                    // centimetres, decimetres
        case 6: case 7: case 15: case 16: case 17: case 18: case 19: case 20: return 7;  // metres and larger
        default: return 0;
    }
}

// Drawing units (1/32 inch) per DXF unit; a code that names no length is read as inches.
double unitScale(int insunits) {
    const double inches = inchesPerUnit(insunits);
    return 32.0 * (inches > 0 ? inches : 1);
}

enum class ValueKind { Text, Real, Integer };

// What a group code's value must be.
ValueKind kindOfCode(long c) {
    if ((c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) || (c >= 460 && c <= 469) ||
        (c >= 1010 && c <= 1059))
        return ValueKind::Real;
    if ((c >= 60 && c <= 99) || (c >= 160 && c <= 179) || (c >= 270 && c <= 299) || (c >= 370 && c <= 389) ||
        (c >= 400 && c <= 409) || (c >= 420 && c <= 429) || (c >= 440 && c <= 459) || (c >= 1060 && c <= 1071))
        return ValueKind::Integer;
    return ValueKind::Text;
}

// Coordinates beyond this (in file units) are refused in entities and blocks; headers may hold
// the customary ±1e20 of empty extents.
constexpr double kLargestCoordinate = 1e15;

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// A value of its code's kind, finite and in range; false with why.
bool checkValue(long code, const std::string& raw, bool inGeometry, std::string& why) {
    const ValueKind kind = kindOfCode(code);
    if (kind == ValueKind::Text) return true;
    const std::string v = trimmed(raw);
    const std::string quoted = "group " + std::to_string(code) + " value \"" + echoed(v) + "\"";
    char* end = nullptr;
    if (kind == ValueKind::Integer) {
        errno = 0;
        std::strtoll(v.c_str(), &end, 10);
        if (v.empty() || *end != '\0') return why = quoted + " is not an integer", false;
        if (errno == ERANGE) return why = quoted + " is out of range", false;
        return true;
    }
    const double d = std::strtod(v.c_str(), &end);
    if (v.empty() || *end != '\0') return why = quoted + " is not a number", false;
    if (!std::isfinite(d)) return why = quoted + " is not a finite number", false;
    if (inGeometry && std::fabs(d) > kLargestCoordinate) return why = quoted + " is out of range", false;
    return true;
}

// What the pre-check learns of the file besides its soundness.
struct FileFacts {
    std::string acadver, codepage;  // $ACADVER, $DWGCODEPAGE
};

// Group codes whose value is a count dxflib allocates for before it reads the items: a
// LWPOLYLINE's vertices (90), a SPLINE's knots, control and fit points (72-74), a LEADER's
// vertices (76). Every item takes at least one group pair, so a count beyond the pairs of
// the file is a lie.
bool isCountClaim(const std::string& entity, long code) {
    if (entity == "LWPOLYLINE") return code == 90;
    if (entity == "SPLINE") return code >= 72 && code <= 74;
    if (entity == "LEADER") return code == 76;
    return false;
}

// The file is ASCII DXF: group codes of DXF (0 to 1071) on every other line, each value of its
// code's kind, counts the file can hold, and a final EOF.
bool checkAscii(const std::string& text, FileFacts& facts, std::string& error) {
    if (text.rfind("AutoCAD Binary DXF", 0) == 0) return error = "binary DXF is not supported; save it as ASCII DXF", false;
    std::istringstream in(text);
    std::string code, value, lastValue, section, why, entity, variable;
    long pairs = 0, largestClaim = 0, claimLine = 0;
    bool sectionName = false;
    while (std::getline(in, code)) {
        if (!code.empty() && code.back() == '\r') code.pop_back();
        const std::string c = trimmed(code);
        if (c.empty() && in.eof()) break;
        const std::string line = "line " + std::to_string(pairs * 2 + 1);
        char* end = nullptr;
        const long n = std::strtol(c.c_str(), &end, 10);
        if (c.empty() || *end != '\0') return error = "not a DXF file (" + line + " is not a group code)", false;
        if (n < 0 || n > 1071) return error = line + ": " + echoed(c) + " is not a DXF group code", false;
        if (!std::getline(in, value)) return error = "truncated (a group code without its value)", false;
        if (!value.empty() && value.back() == '\r') value.pop_back();
        if (n == 0) sectionName = trimmed(value) == "SECTION", entity = trimmed(value), variable.clear();
        else if (n == 2 && sectionName) section = trimmed(value), sectionName = false;
        else if (n == 9) variable = trimmed(value);
        else if (n == 1 && variable == "$ACADVER") facts.acadver = trimmed(value);
        else if (n == 3 && variable == "$DWGCODEPAGE") facts.codepage = trimmed(value);
        // Coordinates are range-checked where entities live (also outside any section);
        // real headers hold values such as ±1e20.
        if (!checkValue(n, value, section.empty() || section == "ENTITIES" || section == "BLOCKS", why))
            return error = "line " + std::to_string(pairs * 2 + 2) + ": " + why, false;
        if (isCountClaim(entity, n)) {
            const long claim = std::strtol(trimmed(value).c_str(), nullptr, 10);
            if (claim < 0)
                return error = "line " + std::to_string(pairs * 2 + 2) + ": " + entity + " group " + std::to_string(n) +
                               " gives a negative count",
                       false;
            if (claim > largestClaim) largestClaim = claim, claimLine = pairs * 2 + 2;
        }
        lastValue = value;
        ++pairs;
    }
    if (pairs == 0) return error = "empty file", false;
    if (largestClaim > pairs)
        return error = "line " + std::to_string(claimLine) + ": a count of " + std::to_string(largestClaim) +
                       " items, more than the whole file holds",
               false;
    if (lastValue.find("EOF") == std::string::npos) return error = "truncated (no EOF at the end)", false;
    return true;
}

class Reader : public DL_CreationAdapter {
public:
    Reader(DL_Dxf& dxf, host::Drawing& d, std::string encoding) : dxf_(dxf), d_(d), encoding_(std::move(encoding)) {}

    std::vector<std::string> notes;
    // Set when the file cannot be taken: the first reason. The rest of the file is ignored.
    std::string failure;

    void setVariableInt(const std::string& key, int value, int) override {
        if (key != "$INSUNITS") return;
        scale_ = unitScale(value), insunits = value;
        if (inchesPerUnit(value) == 0)
            notes.push_back("$INSUNITS " + std::to_string(value) + " (no such unit; coordinates read as inches)");
    }

    int insunits = 0;  // as the file's header says; 0 when it says nothing

    void addLayer(const DL_LayerData& data) override {
        flushPolyline();
        layerOf(data.name);
        layerColor_[data.name] = std::abs(getAttributes().getColor());
    }
    void addBlock(const DL_BlockData& b) override {
        flushPending();
        block_ = &blocks_[b.name];
        *block_ = Block{};
        block_->base = pt(b.bpx, b.bpy, b.bpz);
    }
    void endBlock() override { flushPending(), block_ = nullptr; }
    // A reference in the drawing is exploded at once (its blocks come before the entities); one
    // inside a block is kept and followed when that block is placed.
    void addInsert(const DL_InsertData& d) override {
        flushPending();
        BlockInsert ins;
        ins.block = d.name;
        const Raw r = raw();
        ins.layer = r.layer, ins.color = r.color;
        if (!ocsMatrix(ins.ocs)) ins.ocs = identityMatrix();
        ins.at = pt(d.ipx, d.ipy, d.ipz);
        ins.scale = {d.sx, d.sy, d.sz};
        ins.angle = d.angle * kPi / 180;
        ins.cols = std::max(1, d.cols), ins.rows = std::max(1, d.rows);
        ins.colSpacing = d.colSp * scale_, ins.rowSpacing = d.rowSp * scale_;
        if (block_) block_->inserts.push_back(ins);
        else explodeTop(ins, r);
    }

    void addLine(const DL_LineData& l) override {
        if (!begin()) return;
        const point a = pt(l.x1, l.y1, l.z1), b = pt(l.x2, l.y2, l.z2);
        if (std::fabs(a.z - b.z) < 1e-9) {
            entity e = make(entLin);
            e.line.linpt1 = a;
            e.line.linpt2 = {b.x, b.y, a.z + thickness()};
            add(e);
        } else {
            entity e = make(entLn3);
            e.line3d.ln3pt1 = a;
            e.line3d.ln3pt2 = b;
            add(e);
        }
    }
    void addArc(const DL_ArcData& a) override {
        if (!begin()) return;
        addRound(a.cx, a.cy, a.cz, a.radius, a.angle1 * kPi / 180, a.angle2 * kPi / 180, false);
    }
    void addCircle(const DL_CircleData& c) override {
        if (!begin()) return;
        addRound(c.cx, c.cy, c.cz, c.radius, 0, 2 * kPi, true);
    }
    void addEllipse(const DL_EllipseData& el) override {
        if (!begin()) return;
        entity e = make(entEll);
        e.ellipse.ellcent = pt(el.cx, el.cy, el.cz);
        const double major = std::hypot(el.mx, el.my) * scale_;
        e.ellipse.ellrad = {major, major * el.ratio, 0};
        e.ellipse.ellang = std::atan2(el.my, el.mx);
        e.ellipse.ellbang = el.angle1;
        e.ellipse.elleang = el.angle2;
        e.ellipse.ellBase = e.ellipse.ellcent.z;
        e.ellipse.ellHite = e.ellipse.ellcent.z + thickness();
        add(e);
    }
    void addPolyline(const DL_PolylineData& p) override {
        if (!begin()) return;
        poly_ = std::make_unique<Poly>();
        poly_->flags = p.flags;
        // dxflib reads an LWPOLYLINE's elevation (38); a POLYLINE gives it as the z of its point.
        poly_->elevation = (p.elevation != 0 ? p.elevation : dxf_.getRealValue(30, 0)) * scale_;
        poly_->thickness = thickness();
        poly_->ent = make(entPln);
        poly_->raw = raw();
        // Its own extrusion, read now: the polyline ends only after its vertices (heavy) or the
        // next entity's start (light), when dxflib holds theirs.
        poly_->placed = ocsMatrix(poly_->ocs);
    }
    // dxflib drops the face records of polyface meshes; they are collected from the raw pairs.
    void processCodeValuePair(unsigned int code, const std::string& value) override {
        if (code == 0) {
            takeFaceRecord();
            rawVertex_ = value == "VERTEX";
            rawFlags_ = 0;
            rawIndex_ = {0, 0, 0, 0};
        } else if (rawVertex_ && code == 70) {
            rawFlags_ = clampedInt(value);
        } else if (rawVertex_ && code >= 71 && code <= 74) {
            rawIndex_[code - 71] = clampedInt(value);
        }
    }
    void addVertex(const DL_VertexData& v) override {
        if (!poly_) return;
        host::StoredVertex sv{};
        sv.pnt = pt(v.x, v.y, (poly_->flags & (8 | 64)) ? v.z : poly_->elevation / scale_);
        sv.bulge = v.bulge;
        poly_->vertices.push_back(sv);
    }
    void endSequence() override { flushPolyline(); }
    void addSpline(const DL_SplineData& s) override {
        if (!begin()) return;
        spline_ = make(entBsp);
        splineRaw_ = raw();
        spline_.bspline.bsporder = static_cast<int32_t>(s.degree + 1);
        inSpline_ = true;
        splineTooLong_ = false;
    }
    void addControlPoint(const DL_ControlPointData& c) override {
        if (!inSpline_) return;
        if (spline_.bspline.bspnpnt >= maxcurve) {
            splineTooLong_ = true;
            return;
        }
        spline_.bspline.bsppnt[++spline_.bspline.bspnpnt] = pt(c.x, c.y, c.z);
    }
    void add3dFace(const DL_3dFaceData& f) override {
        if (!begin()) return;
        const int hidden = dxf_.getIntValue(70, 0);
        entity e = make(entPly);
        for (int k = 0; k < 4; ++k) {
            const point p = pt(f.x[k], f.y[k], f.z[k]);
            const int n = e.polygon.plynpnt;
            if (k == 3 && n > 0 && std::hypot(p.x - e.polygon.plypnt[n].x, p.y - e.polygon.plypnt[n].y) < 1e-9 &&
                std::fabs(p.z - e.polygon.plypnt[n].z) < 1e-9)
                break;  // a triangle repeats its third corner
            e.polygon.plypnt[n + 1] = p;
            e.polygon.plyisln[n + 1] = !(hidden & (1 << k));
            e.polygon.plynpnt = n + 1;
        }
        if (e.polygon.plynpnt == 3 && (hidden & 8)) e.polygon.plyisln[3] = false;
        add(e);
    }
    void addPoint(const DL_PointData&) override { begin(), note("POINT"); }
    void addText(const DL_TextData&) override { begin(), note("TEXT"); }
    void addMText(const DL_MTextData&) override { begin(), note("MTEXT"); }
    void addSolid(const DL_SolidData&) override { begin(), note("SOLID"); }
    void addHatch(const DL_HatchData&) override { begin(), note("HATCH"); }

    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { begin(), note("DIMENSION"); }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { begin(), note("DIMENSION"); }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { begin(), note("DIMENSION"); }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override { begin(), note("DIMENSION"); }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override { begin(), note("DIMENSION"); }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override { begin(), note("DIMENSION"); }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override { begin(), note("DIMENSION"); }

    // Ends what a callback may have left open (the last spline or polyline).
    void finish() { begin(); }

private:
    // Layer and colour as the file gives them (BYLAYER 256, BYBLOCK 0).
    struct Raw {
        std::string layer;
        int color = 256;
    };

    struct Poly {
        Raw raw;
        int flags = 0;
        double elevation = 0, thickness = 0;
        bool placed = false;  // its own extrusion is not +z: ocs places it
        modmat ocs{};
        entity ent{};
        std::vector<host::StoredVertex> vertices;
        std::vector<std::array<int, 4>> faces;
    };

    // Called as an entity starts: closes the spline or polyline before it.
    bool begin() {
        flushPending();
        return true;
    }

    void flushPending() {
        flushPolyline();
        if (inSpline_) {
            inSpline_ = false;
            if (splineTooLong_) note("SPLINE with more than 64 control points");
            else if (spline_.bspline.bspnpnt >= 2) add(spline_, splineRaw_);
        }
    }

    // What is skipped inside a block is told when the block is placed.
    void note(const std::string& what) {
        auto& list = block_ ? block_->skipped : notes;
        for (const auto& n : list)
            if (n == what) return;
        list.push_back(what);
    }

    Raw raw() {
        const DL_Attributes& at = getAttributes();
        return {at.getLayer().empty() ? "0" : at.getLayer(), at.getColor()};
    }

    // An entity of a block takes the reference's layer when it is on layer 0, its colour when
    // BYBLOCK; BYLAYER is the colour of the layer it ends up on.
    Raw resolve(const Raw& own, const Raw& outer) const {
        Raw r = own;
        if (r.layer == "0" && !outer.layer.empty()) r.layer = outer.layer;
        if (r.color == 0) r.color = outer.color;
        return r;
    }
    int colorOf(const Raw& r) {
        if (r.color == 256 || r.color == 0) {
            const auto it = layerColor_.find(r.layer);
            return it != layerColor_.end() ? it->second : 7;
        }
        return std::abs(r.color);
    }

    // A reference in the drawing: its entities, with those of its nested references and
    // arrays, form one group.
    void explodeTop(const BlockInsert& ins, const Raw& from) {
        if (!failure.empty()) return;
        std::map<std::pair<std::string, int>, size_t> known;
        exploded_ += piecesOf(ins, 0, known);
        if (exploded_ > host::largestExploded)
            return fail("block references would make more than " + std::to_string(host::largestExploded) +
                        " entities");
        d_.closeGroup();
        grouped_ = true;
        explode(ins, identityMatrix(), 0, from);
        grouped_ = false;
        d_.closeGroup();
    }

    // What a reference would make, its arrays and nesting followed as explode follows them:
    // entities, and the references placed (each is work too), counted to just past the limit.
    size_t piecesOf(const BlockInsert& ins, int depth, std::map<std::pair<std::string, int>, size_t>& known) const {
        const auto it = blocks_.find(ins.block);
        if (it == blocks_.end() || depth >= kMaxInsertDepth) return 0;
        const long copies = static_cast<long>(ins.cols) * ins.rows;
        if (copies > kMaxArrayCopies) return 0;
        const auto key = std::make_pair(ins.block, depth);
        size_t one;
        if (const auto k = known.find(key); k != known.end()) {
            one = k->second;
        } else {
            const size_t past = host::largestExploded + 1;
            one = it->second.entities.size();
            for (const BlockInsert& inner : it->second.inserts)
                one = std::min(past, one + 1 + piecesOf(inner, depth + 1, known));
            known[key] = one = std::min(past, one);
        }
        return static_cast<size_t>(std::min<unsigned long long>(host::largestExploded + 1ull,
                                                                 static_cast<unsigned long long>(one) * copies));
    }

    void explode(const BlockInsert& ins, const modmat& outer, int depth, const Raw& from) {
        if (!failure.empty()) return;
        const auto it = blocks_.find(ins.block);
        if (it == blocks_.end()) return note("INSERT of a block that is not defined (" + ins.block + ")");
        if (depth >= kMaxInsertDepth) return note("INSERT nested more than 16 deep");
        const Block& b = it->second;
        for (const auto& s : b.skipped) note(s);
        if (static_cast<long>(ins.cols) * ins.rows > kMaxArrayCopies)
            return note("INSERT array of more than 10000 copies");
        for (int row = 0; row < ins.rows; ++row) {
            for (int col = 0; col < ins.cols; ++col) {
                const modmat m = multiply(outer, insertMatrix(ins, b.base, col, row));
                for (const BlockEntity& be : b.entities) {
                    entity e = be.ent;
                    std::vector<host::StoredVertex> vs = be.vertices;
                    if (!transformEntity(e, vs, m)) {
                        note("ELLIPSE in a block placed with unequal scales");
                        continue;
                    }
                    const Raw r = resolve({be.layer, be.color}, from);
                    e.lyr = layerOf(r.layer);
                    e.color = colorOf(r);
                    store(e, vs);
                    if (!failure.empty()) return;
                }
                for (const BlockInsert& inner : b.inserts)
                    explode(inner, m, depth + 1, resolve({inner.layer, inner.color}, from));
            }
        }
    }

    void fail(const std::string& why) {
        if (failure.empty()) failure = why;
    }

    // Into the drawing: an entity whose numbers (scaled by the file's units) are out of range
    // or a polyline too long for the drawing fails the file. Only a block reference's
    // entities are in a group.
    void store(entity& e, const std::vector<host::StoredVertex>& vs) {
        if (!failure.empty()) return;
        const bool verticesOk = std::all_of(vs.begin(), vs.end(), [](const host::StoredVertex& v) {
            return host::pointInRange(v.pnt) && host::numberInRange(v.bulge);
        });
        if (!host::entityInRange(e) || !verticesOk)
            return fail(std::string(kindName(e.enttype) ? kindName(e.enttype) : "an entity") +
                        ": a number beyond 1e15 drawing units once scaled to the drawing");
        if (vs.size() > host::largestPolyline)
            return fail("a polyline of more than " + std::to_string(host::largestPolyline) + " vertices");
        const lgl_addr addr = d_.add(e);
        if (!grouped_) d_.setGroup(addr, 0);
        if (e.enttype == entPln) d_.setVertices(addr, vs);
    }

    point pt(double x, double y, double z) const { return {x * scale_, y * scale_, z * scale_}; }
    double thickness() const { return dxf_.getRealValue(39, 0) * scale_; }

    // Layers by their name in the file; the drawing holds the name in UTF-8.
    lgl_addr layerOf(const std::string& name) {
        const std::string n = name.empty() ? "0" : dxfTextToUtf8(name, encoding_);
        lgl_addr a = d_.layerByName(n);
        if (a.page == 0 && a.ofs == 0) a = d_.addLayer(n);
        return a;
    }

    entity make(uint8_t kind) {
        entity e = blankEntity(kind);
        const DL_Attributes& at = getAttributes();
        e.lyr = layerOf(at.getLayer());
        int color = at.getColor();
        if (color == 256 || color == 0) color = layerColor_.count(at.getLayer()) ? layerColor_[at.getLayer()] : 7;
        e.color = std::abs(color);
        return e;
    }

    // The entity's object coordinate system (arbitrary-axis algorithm); identity when its
    // extrusion is +z.
    bool ocsMatrix(modmat& m) {
        double n[3];
        getExtrusion()->getDirection(n);
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (len < 1e-12) return false;
        for (double& c : n) c /= len;
        if (std::fabs(n[0]) < 1e-12 && std::fabs(n[1]) < 1e-12 && n[2] > 0) return false;
        double ax[3];
        if (std::fabs(n[0]) < 1.0 / 64 && std::fabs(n[1]) < 1.0 / 64) ax[0] = n[2], ax[1] = 0, ax[2] = -n[0];   // Wy × N
        else ax[0] = -n[1], ax[1] = n[0], ax[2] = 0;                                                          // Wz × N
        const double al = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]);
        for (double& c : ax) c /= al;
        const double ay[3] = {n[1] * ax[2] - n[2] * ax[1], n[2] * ax[0] - n[0] * ax[2], n[0] * ax[1] - n[1] * ax[0]};
        m = modmat{};
        for (int r = 0; r < 3; ++r) m.m[r][0] = ax[r], m.m[r][1] = ay[r], m.m[r][2] = n[r];
        m.m[3][3] = 1;
        return true;
    }

    void addRound(double cx, double cy, double cz, double r, double a0, double a1, bool full) {
        modmat ocs;
        if (ocsMatrix(ocs)) {
            // Not in plan: a 3D arc placed by the object coordinate system.
            entity e = make(entAr3);
            const point c = pt(cx, cy, cz);
            for (int row = 0; row < 3; ++row)
                ocs.m[row][3] = ocs.m[row][0] * c.x + ocs.m[row][1] * c.y + ocs.m[row][2] * c.z;
            e.Matrix = ocs;
            e.arc3d.ar3rad = r * scale_;
            e.arc3d.ar3bang = a0;
            e.arc3d.ar3eang = a1;
            e.arc3d.ar3div = 36;
            add(e);
            return;
        }
        if (full) {
            entity e = make(entCrc);
            e.circle = {pt(cx, cy, cz), r * scale_, 0, 2 * kPi, cz * scale_, cz * scale_ + thickness()};
            add(e);
        } else {
            entity e = make(entArc);
            e.arc = {pt(cx, cy, cz), r * scale_, a0, a1, cz * scale_, cz * scale_ + thickness()};
            add(e);
        }
    }

    void takeFaceRecord() {
        if (rawVertex_ && poly_ && (poly_->flags & 64) && (rawFlags_ & 128) && !(rawFlags_ & 64))
            poly_->faces.push_back(rawIndex_);
        rawVertex_ = false;
    }

    void flushPolyline() {
        takeFaceRecord();
        if (!poly_) return;
        std::unique_ptr<Poly> p = std::move(poly_);
        if (p->flags & 64) {  // polyface mesh: one polygon per face record
            for (const auto& f : p->faces) {
                entity e = make(entPly);
                for (int idx : f) {
                    const long i = idx < 0 ? -static_cast<long>(idx) : idx;
                    if (i < 1 || i > static_cast<long>(p->vertices.size())) continue;
                    ++e.polygon.plynpnt;
                    e.polygon.plypnt[e.polygon.plynpnt] = p->vertices[static_cast<size_t>(i - 1)].pnt;
                    e.polygon.plyisln[e.polygon.plynpnt] = idx > 0;
                }
                if (e.polygon.plynpnt >= 3) add(e, p->raw);
            }
            return;
        }
        if (p->flags & 16) return note("POLYLINE polygon mesh");
        if (p->vertices.size() < 2) return;
        entity e = p->ent;
        e.polyline.plnclose = (p->flags & 1) != 0;
        // A 3D polyline's vertices carry their own heights: its levels start from 0.
        const double z = (p->flags & 8) ? 0 : p->vertices.front().pnt.z;
        e.polyline.plbase = z;
        e.polyline.plnhite = z + p->thickness;
        if (!(p->flags & 8) && p->placed) e.Matrix = p->ocs;
        add(e, p->raw, p->vertices);
    }

    void add(entity& e) { add(e, raw()); }
    // Into the drawing, or into the block being read.
    void add(entity& e, const Raw& r, const std::vector<host::StoredVertex>& vs = {}) {
        if (block_) block_->entities.push_back({e, vs, r.layer, r.color});
        else store(e, vs);
    }

    static int clampedInt(const std::string& value) {
        const long long v = std::strtoll(value.c_str(), nullptr, 10);
        return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
    }

    DL_Dxf& dxf_;
    host::Drawing& d_;
    std::string encoding_;      // of the file's text (dxf_text.h)
    size_t exploded_ = 0;       // what block references in the drawing have made so far
    bool grouped_ = false;      // a block reference is being exploded
    double scale_ = 32.0;
    std::map<std::string, Block> blocks_;
    Block* block_ = nullptr;   // the block being read
    Raw splineRaw_;
    std::map<std::string, int> layerColor_;
    std::unique_ptr<Poly> poly_;
    entity spline_{};
    bool inSpline_ = false, splineTooLong_ = false;
    bool rawVertex_ = false;
    int rawFlags_ = 0;
    std::array<int, 4> rawIndex_{};
};

}  // namespace

bool importDxf(const std::string& path, host::Host& h, std::string& error, std::vector<std::string>* skipped) {
    std::string text, why;
    // dxflib reads the file again by its name, which a pipe or device cannot give twice.
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec) &&
        !std::filesystem::is_regular_file(path, ec))
        return error = path + ": not a regular file (a DXF file is read from the disk)", false;
    if (!readWholeFile(path, text, why, host::kDxfFileLimit, "a DXF file")) return error = path + ": " + why, false;
    FileFacts facts;
    if (!checkAscii(text, facts, why)) return error = path + ": " + why, false;
    text = std::string();
    std::string encoding = dxfEncoding(facts.acadver, facts.codepage);
    std::vector<std::string> notes;
    if (encoding.empty()) {
        notes.push_back("codepage " + echoed(facts.codepage) + " (unknown; its text was read as ANSI_1252)");
        encoding = "CP1252";
    }
    try {
        // Into a copy of the drawing, taken only when the whole file was read.
        host::Drawing drawing = h.drawing();
        DL_Dxf dxf;
        Reader reader(dxf, drawing, encoding);
        // Read by file name: from a stream dxflib does not report the raw pairs.
        if (!dxf.in(path, &reader)) return error = path + ": dxflib could not read it", false;
        reader.finish();
        if (!reader.failure.empty()) return error = path + ": " + reader.failure, false;
        notes.insert(notes.end(), reader.notes.begin(), reader.notes.end());
        h.drawing() = std::move(drawing);
        if (const int32_t style = metricStyleOf(reader.insunits); style != 0)
            recordSet<int32_t>(h.savedSettings(), pgsavevar::unitStyle, style);
    } catch (const std::bad_alloc&) {
        return error = path + ": too large to read in the memory available", false;
    } catch (const std::exception& e) {
        return error = path + ": could not be read (" + e.what() + ")", false;
    }
    if (skipped) *skipped = notes;
    return true;
}

}  // namespace app
