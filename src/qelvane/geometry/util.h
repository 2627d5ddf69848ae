// Small shared helpers: real and point comparisons, point constructors, list reversal, the
// plane-levelling matrix, distance text and two thin host wrappers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/records.h"

// The system's default tolerance for reals, in drawing units or radians.
constexpr double kTolerance = 0.00001;

bool RealNear(double tol, double a, double b);  // |b - a| < tol
bool RealEqual(double a, double b);             // |b - a| < 1e-5
bool SameAddress(const lgl_addr& a, const lgl_addr& b);
// x and y within tol, and z as well when withZ is set.
bool PointsNear(const point& p, const point& q, bool withZ, double tol);
bool PointsEqual(const point& p, const point& q, bool withZ);
bool PointsEqual2D(const point& p, const point& q);
bool Point2DEqual(const Point2D& a, const point& p);

point MakePoint(double x, double y, double z);
point PointAtZ(const point& p, double z);
point Point2DToPoint(const Point2D& a);  // z = 0
Point2D PointToPoint2D(const point& p);
point AddPoints(const point& p, const point& q);

// Reverses the list in place (host SwapPnt pairwise).
void ReversePoints(std::vector<point>& pts);

// A rigid transform that makes the plane of the given coplanar points horizontal, so every
// mapped point has the same z. The pointer form reads pts[1..n] (entry 0 unused), as the
// host's polygon arrays are laid out; the vector form reads every entry.
modmat LevelPlane(const point* pts, int n);
modmat LevelPlane(const std::vector<point>& pts);

// The host's rendering of a distance in the drawing's units (at most 255 characters).
std::string DistanceText(double d);
// Fills a host entity-search record with mode_init.
void InitSearchMode(mode_type& mode);
// The integer the host's CurrentState points to.
int32_t CurrentStateValue();

// Newell area vector of a polygon: its length is the area, its direction the normal of the
// side the points run counter-clockwise around.
point AreaVector(const std::vector<point>& pts);
point AreaVector(const point* pts, int n);

// Identity matrix (host setident) as a value.
modmat IdentityMatrix();
// p mapped by m (host xformpt) as a value.
point Transformed(const point& p, const modmat& m);
