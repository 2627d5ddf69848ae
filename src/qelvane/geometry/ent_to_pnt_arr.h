// Drawing entities turned into path records, and the curve-division operations they use.
#pragma once

#include <vector>

#include "geometry/common_types.h"
#include "host/records.h"

// Appends zero or more path records made from ent, using the path settings of the current
// MacroState (pthDivs, pthEqualDivs, pth3DDivs, pthBezDivs, zFlags, zBasePlusDis).
// Degenerate entities (no radius, no plan length, a single vertex) add nothing.
void EntityToPointArrays(entity ent, std::vector<EntPntArr>& paths);

// Replaces points with the arc about centre (at centre.z) from startAngle counter-clockwise
// to endAngle. Without equal the arc is cut on the full-circle grid 2π/divisions from the
// start and the last piece is shorter; with equal the span is cut into equal pieces.
void ArcToPoints(const point& centre, int divisions, bool equal, double radius, double startAngle,
                 double endAngle, std::vector<point>& points);

// Replaces points (and, when recordVisibility, visibility) with the vertices and bulge arc
// points of the polyline, read afresh from the drawing. transform maps them by the entity's
// Matrix. The equal flag is accepted for symmetry; bulge arcs are always divided evenly.
void PolylineToPoints(const entity& polyline, int divisions, bool equal, std::vector<bool>& visibility,
                      bool transform, bool verticalsOnly, bool recordVisibility,
                      std::vector<point>& points);
void PolylineToPoints(const entity& polyline, int divisions, bool equal, bool transform,
                      bool verticalsOnly, std::vector<point>& points);

// Points of a Bezier curve or B-spline as the host explodes it (kinds 3 and 9); false when
// none were produced.
bool ExplodeToPoints(const entity& curve, std::vector<point>& points);

// The angle step for the 3D curved kinds; endAngle is raised above startAngle by whole turns.
double CurveStep3D(double startAngle, double& endAngle, int entityDivisions);

// Applies the Mid Z and Base PLUS options to rec.zb.
void AdjustBaseZ(EntPntArr& rec);

// Keeps every d-th station of an exploded curve (index by the curve divisor setting 0..5)
// and the last one.
int CurveDivisor(int bezDivsIndex);

// True for a circle, arc or ellipse without a radius.
bool NoRadius(const entity& ent);
