// The geometry of an entity as plan-measurable pieces: straight segments and plan arcs,
// in drawing coordinates (the entity's Matrix applied). Extents and ent_near use it.
#pragma once

#include <vector>

#include "host/records.h"

namespace host {

struct ShapePiece {
    bool arc = false;
    point a{}, b{};              // segment ends (arc: start and end points)
    point centre{};              // arc only; z the arc's level
    double radius = 0;
    double startAngle = 0, sweep = 0;  // arc only: counter-clockwise sweep from startAngle
};

struct EntityShape {
    std::vector<ShapePiece> pieces;
    double zLow = 0, zHigh = 0;  // the kind's levels for plan kinds (base and height)
    bool planLevels = false;     // true: the z range is zLow..zHigh, not the pieces' own z
};

// Fills shape for any kind the host knows; false for an unknown kind or no geometry.
bool entityShape(const entity& ent, EntityShape& shape);

// Points along a curve of kind 3 or 9 in order, divided by the host's curve settings.
std::vector<point> curvePoints(const entity& ent);

// Smallest plan distance from p to the piece.
double planDistance(const ShapePiece& piece, const point& p);

}  // namespace host
