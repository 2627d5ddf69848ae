// The one limit on numbers: every length, coordinate, angle and factor the program takes in
// (read from a file, typed, or scaled from a file's units) and every entity it adds or writes
// lies within ±largestNumber and is finite. Larger values are nonsense in a drawing and
// overflow the geometry's squares.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "host/records.h"

namespace host {

constexpr double largestNumber = 1e15;
// Counts a file may ask for: vertices of one polyline, the entities that block references
// (with their arrays and nesting) may make when a DXF file is exploded into the drawing, and
// the entities of a symbol (a profile; each is held whole while the symbol is read).
constexpr size_t largestPolyline = 1000000;
constexpr size_t largestExploded = 1000000;
constexpr size_t largestSymbol = 10000;

// NaN compares false and an infinity is beyond the largest number, so one comparison does.
inline bool numberInRange(double v) { return std::fabs(v) <= largestNumber; }
inline bool pointInRange(const point& p) { return numberInRange(p.x) && numberInRange(p.y) && numberInRange(p.z); }

// Every number of the entity: spacing, Matrix and its kind's own fields.
bool entityInRange(const entity& e);

}  // namespace host
