// The host's records: points, addresses, matrices, entities, polyline vertices, attributes,
// symbols and search modes. Plain values, valid as zero bytes, copied freely.
#pragma once

#include <cstdint>

// A 3D point in drawing units (1/32 inch).
struct point {
    double x, y, z;
};

struct Point2D {
    double x, y;
};

// Address of an entity, vertex, attribute or symbol in the drawing database.
// {0, 0} is nil.
struct lgl_addr {
    int32_t page;
    int32_t ofs;
};

// Modelling matrix: a 4x4 affine transform applied to column vectors, p' = m * [x y z 1].
// The cat* operations append a transform after the existing one.
struct modmat {
    double m[4][4];
};

inline modmat identityMatrix() {
    modmat m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

// Exactly the identity (no tolerance).
inline bool isIdentity(const modmat& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.m[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

// Entity kinds (the entity's `enttype` byte).
enum : uint8_t {
    entLin = 1,      // line
    entCrc = 2,      // circle
    entBez = 3,      // Bezier curve
    entArc = 4,      // arc
    entEll = 6,      // ellipse
    entTxt = 7,      // text, drawn (and exploded) as lines
    entLn3 = 8,      // 3D line
    entBsp = 9,      // B-spline
    entAr3 = 13,     // 3D arc
    entPly = 14,     // 3D polygon
    entCyl = 16,     // cylinder
    entCon = 17,     // cone
    entBlk = 22,     // block
    entSlb = 23,     // slab
    entTrn = 24,     // truncated cone
    entPln = 25,     // polyline
};

// Largest point count of a polygon or slab.
constexpr int maxpoly = 256;
// Largest control point count of a Bezier curve or B-spline.
constexpr int maxcurve = 64;

// Kind-specific fields. Arrays indexed from 1 (entry 0 unused) as the host's are.
struct lineFields {
    point linpt1, linpt2;  // their z values are the line's base and height
};
struct circleFields {
    point crccent;
    double crcrad, crcbang, crceang, crcbase, crchite;
};
struct bezierFields {
    double bezbase, bezhite;
    int32_t beznpnt;            // control points in bezpnt[1..beznpnt]
    point bezpnt[maxcurve + 1];
};
struct arcFields {
    point arccent;
    double arcrad, arcbang, arceang, arcbase, archite;
};
struct ellipseFields {
    point ellcent;
    point ellrad;  // x and y radii in x and y
    double ellbang, elleang;
    double ellang;  // rotation of the x axis of the ellipse
    double ellBase, ellHite;
};
// Text keeps its two levels where a line keeps the z of linpt1 and linpt2.
struct textFields {
    point txtpnt;   // insertion point; z is the base
    point txtpnt2;  // only z is used: the height
    double txtsize, txtang, txtaspect, txtslant;
    char txtstr[256];
};
struct line3dFields {
    point ln3pt1, ln3pt2;
};
struct bsplineFields {
    double bspbase, bsphite;
    int32_t bspnpnt;  // control points in bsppnt[1..bspnpnt]
    int32_t bsporder;
    point bsppnt[maxcurve + 1];
};
struct arc3dFields {
    int32_t ar3div;
    double ar3rad, ar3bang, ar3eang;
};
struct polygonFields {
    int32_t plynpnt;
    point plypnt[maxpoly + 1];
    bool plyisln[maxpoly + 1];  // flag k: the edge from point k to the next is drawn
};
struct cylinderFields {
    int32_t cyldiv;
    double cylrad, cyllen, cylbang, cyleang;
    bool cylclose;
};
struct coneFields {
    int32_t condiv;
    double conrad;
    point concent;  // apex, in the entity's local coordinates
    double conbang, coneang;
    bool conclose;
};
struct blockFields {
    point blkpnt[4 + 1];
};
struct slabFields {
    int32_t slbnpnt;
    point slbthick;  // the first vertex moved by the thickness
    point slbpnt[maxpoly + 1];
    bool slbisln[maxpoly + 1];
};
struct trnconeFields {
    int32_t trndiv;
    point trncent;  // top centre, in the entity's local coordinates
    double trnrad1, trnrad2, trnbang, trneang;
    bool trnclose;
};
struct polylineFields {
    lgl_addr plnfrst, plnlast;  // first and last vertex
    bool plnclose;
    double plbase, plnhite;
};

// A drawing entity. Common fields, then the fields of its kind.
struct entity {
    uint8_t enttype;
    lgl_addr addr;   // nil until added to the drawing
    lgl_addr Next;   // the next entity in the drawing or symbol; nil at the end
    lgl_addr lyr;    // layer
    int32_t color;
    int32_t ltype;
    int32_t Width;
    double spacing;
    modmat Matrix;   // placement of 3D kinds and polylines; identity for plan kinds
    union {
        lineFields line;
        circleFields circle;
        bezierFields bezier;
        arcFields arc;
        ellipseFields ellipse;
        textFields text;
        line3dFields line3d;
        bsplineFields bspline;
        arc3dFields arc3d;
        polygonFields polygon;
        cylinderFields cylinder;
        coneFields cone;
        blockFields block;
        slabFields slab;
        trnconeFields trncone;
        polylineFields polyline;
    };
};

// One polyline vertex as polyvert_get returns it.
struct polyvert {
    lgl_addr addr;
    point pnt;        // the vertex point
    uint8_t shape;    // 0 straight segment to the next vertex, 1 bulge arc
    double bulge;     // tan(included angle / 4); positive turns counter-clockwise
    point nextpnt;    // end of the segment that starts here
    lgl_addr Next;    // next vertex; nil after the last
    bool last;        // the last vertex
    uint8_t hidden;   // 1: the point is hidden
};

// Attribute types.
enum : uint8_t {
    atr_int = 0,
    atr_rl = 1,
    atr_dis = 3,  // a real holding a distance
    atr_pnt = 5,
    atr_str = 8,
};

struct attrib {
    uint8_t atrtype;
    char name[13];  // at most 12 characters
    int32_t ival;
    double rl;
    point pnt;
    char str[256];
    lgl_addr addr;  // nil until attached
};

// A symbol read from or made for a symbol file.
struct sym_type {
    char name[256];
    lgl_addr addr;
    lgl_addr frstent, lastent;  // its entities, linked by Next
    point inspnt;
    int32_t num;  // number of entities
};

// An entity search. Filled by mode_init and narrowed by the other mode_ operations;
// walked with ent_first and ent_next.
struct mode_type {
    int32_t scope;         // 0 drawing, 1 selection set, 2 symbol
    int32_t layerScope;    // 0 current layer, 1 on layers, 2 all layers
    lgl_addr layer;        // nil: by layerScope
    bool kindFilter;
    bool kinds[256];       // when kindFilter: kinds wanted
    char atrName[13];      // empty: any
    lgl_addr group;        // nil: any
    bool boxed;
    point boxMin, boxMax;
    int32_t selSet;        // selection set number for scope 1
    lgl_addr symbol;       // symbol for scope 2
    int32_t cursor;        // walk position
};
