// The drawing in plan: every entity of every kind the host knows as polylines in drawing
// units, and the scale bar and axes that go with it. The PNG render and the browser host's
// plan view both draw from this, so they show the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/records.h"

namespace app {

// A full turn of an arc is divided into this many pieces; no arc gets more points.
constexpr int kArcPiecesPerTurn = 72;

struct PlanEntity {
    lgl_addr addr{};
    uint8_t kind = 0;
    int32_t color = 0;
    std::vector<std::vector<Point2D>> lines;  // each a polyline of two points or more
    std::vector<Point2D> snaps;               // the pieces' end points and arc centres
};

// The plan outline of an entity as the host sees it (ent_near measures the same pieces):
// arcs are swept counter-clockwise through at most a full turn, whatever their angles
// say; pieces with numbers that are not finite are left out. Needs the entity's host as
// the current one (polylines read their vertices from it).
std::vector<std::vector<Point2D>> planLines(const entity& e, std::vector<Point2D>* snaps = nullptr);

// Every entity of the drawing on a layer that is on, in drawing order, with its outline;
// entities without one (no geometry) are left out. skipAdded leaves out what the macro added
// in this session (its polygons, shown as faces instead). Makes h the current host.
std::vector<PlanEntity> planEntities(host::Host& h, bool skipAdded = false);

// Lengths for a scale bar: 1, 2 and 5 times the powers of ten of the unit style's own unit
// (inches, feet, millimetres, centimetres, metres), from tiny to huge, each in drawing
// units with its label in the style's notation.
struct ScaleStep {
    double length = 0;
    std::string label;
};
std::vector<ScaleStep> scaleSteps(int32_t unitStyle, int32_t precision);
// The longest step no longer than maxLength drawing units (the shortest when none is).
ScaleStep pickScaleStep(const std::vector<ScaleStep>& steps, double maxLength);

}  // namespace app
