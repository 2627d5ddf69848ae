// Checks on the polygons a sweep added: closure and orientation of the surface they form,
// enclosed volume, bounds, and simple point algebra for the engine tests.
#pragma once

#include <cstddef>
#include <vector>

#include "host/added_entities.h"
#include "host/records.h"

namespace mesh {

struct Polygon {
    std::vector<point> pts;
    std::vector<bool> edges;  // entry k: the edge from point k to the next is drawn
};

// The kind 14 entities of a list of added entities, from index `from` on.
std::vector<Polygon> PolygonsOf(const host::AddedEntities& added, size_t from = 0);

// How the polygons' edges pair up once points closer than tol are welded. A closed
// surface has every edge used by exactly two polygons; it is consistently oriented when
// those two run the edge in opposite directions. Edges whose ends weld together are skipped.
struct EdgeReport {
    int edges = 0;       // distinct edges
    int open = 0;        // used once
    int overused = 0;    // used three times or more
    int misoriented = 0; // used twice in the same direction
    int pinched = 0;     // of the overused: used by pairs that run it both ways (surfaces touching)
    bool closed() const { return edges > 0 && open == 0 && overused == 0; }
    bool oriented() const { return closed() && misoriented == 0; }
};
EdgeReport CheckEdges(const std::vector<Polygon>& polys, double tol = 1e-6);

// Whether two faces that share no corner cross each other: an edge of one passes through
// the inside of the other (each polygon taken as a fan of triangles from its first corner,
// so convex faces only; faces lying in one plane are not compared). O(n²): small cases.
struct Crossing {
    int first = -1, second = -1;  // the polygons' indices; -1: none found
};
Crossing FirstCrossing(const std::vector<Polygon>& polys, double tol = 1e-7);

// Signed volume enclosed by the polygons (divergence theorem; positive for outward faces).
double Volume(const std::vector<Polygon>& polys);

// Newell area vector of one polygon: its length is the area, its direction the normal.
point AreaVector(const Polygon& poly);
// The largest distance of a corner from the polygon's mean plane (0 for a polygon without area).
double OutOfPlane(const Polygon& poly);

// Whether two corners of the polygon lie within tol of each other (a face with a repeated
// corner).
bool RepeatedCorner(const Polygon& poly, double tol = 1e-9);

// Every polygon moved by p -> (p.x, -p.y, p.z): the mirror image across the plane y = 0.
std::vector<Polygon> MirroredInY(const std::vector<Polygon>& polys);
// The mirror image across the vertical plane through `at` along the plan direction `along`.
std::vector<Polygon> MirroredAcross(const std::vector<Polygon>& polys, const point& at, const point& along);
// Whether the two sets hold the same polygons up to their corners' order and direction
// (each corner matched within tol).
bool SamePolygons(const std::vector<Polygon>& a, const std::vector<Polygon>& b, double tol = 1e-7);

struct Box {
    point min, max;
};
Box Bounds(const std::vector<Polygon>& polys);
Box Bounds(const std::vector<point>& pts);

point Sub(const point& a, const point& b);
double Dot(const point& a, const point& b);
point Cross(const point& a, const point& b);
double Length(const point& a);
// The centroid of the points (plain mean).
point Mean(const std::vector<point>& pts);

}  // namespace mesh
