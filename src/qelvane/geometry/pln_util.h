// The check that a polyline is fit to be an enlargement profile, and its arc sampling.
#pragma once

#include <vector>

#include "host/records.h"

// True when ent is an open polyline that never goes below y = 0 and never turns back in x.
// With showMessages a failure is written to the error line, beeps, and long messages are
// also shown in a message box.
bool CheckProfileLine(entity ent, bool showMessages);

// Replaces points with the arc about centre in equal steps, the piece count being the span
// in grid steps of 2π/divisions rounded up (with a small allowance down).
void ArcToPointsRounded(const point& centre, int divisions, std::vector<point>& points, double radius,
                        double startAngle, double endAngle);
