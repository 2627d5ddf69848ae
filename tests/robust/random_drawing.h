// Random drawings for robustness runs: every entity kind, with degenerate shapes (zero
// radius, coincident points, self-intersecting polylines, huge and tiny coordinates), as
// drawing documents the host program loads.
#pragma once

#include <random>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/records.h"

struct RandomDrawing {
    nlohmann::json doc;          // a drawing document (the app's drawing file format)
    std::vector<point> handles;  // points on or near its entities: where a user would click
};

RandomDrawing randomDrawing(std::mt19937_64& rng);

// One coordinate: mostly ordinary, sometimes zero, tiny or huge.
double randomCoordinate(std::mt19937_64& rng);
