// Plan extents of an entity (bulge arcs and ellipses included) and highlighting of an
// entity on the screen.
#pragma once

#include <cstdint>

#include "host/records.h"

// Plan box of ent: the host's extent widened by polyline bulge arcs and ellipse radii.
// Only x and y are widened; z is the host's.
void EntityExtents(const entity& ent, point& min, point& max);

// Draws a highlighted copy of ent (colour != 0) or redraws it normally (colour 0).
// The drawing's own entity is never changed; a nil address does nothing.
void HighlightEntity(const entity& ent, int32_t colour, int32_t lineType);
