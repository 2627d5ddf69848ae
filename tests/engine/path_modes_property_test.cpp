// Seeded random 3D polylines swept with Follow Z and 3D Path: every sweep closed and facing
// outward; with 3D Path and the profile centred on the path, the volume area × 3D length.
// QELVANE_SWEEP_CASES sets the number of cases (default 300), QELVANE_SWEEP_SEED the seed.
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "engine_world.h"
#include "geometry/do_extrusion.h"

namespace engine_test {
namespace {

using mesh::Polygon;

class PathModeProperties : public EngineWorld {};

long EnvNumber(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

double Rand(std::mt19937& g, double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(g); }

// A polyline of 2 to 7 stations whose segments are long beside the profile and whose
// corners turn by less than 120 degrees (in 3D, and in plan for Follow Z).
std::vector<point> RandomPolyline(std::mt19937& g) {
    const int n = 2 + static_cast<int>(g() % 6);
    std::vector<point> pts{{Rand(g, -500, 500), Rand(g, -500, 500), Rand(g, -200, 200)}};
    while (static_cast<int>(pts.size()) < n) {
        const point step{Rand(g, -800, 800), Rand(g, -800, 800), Rand(g, -600, 600)};
        const double plan = std::hypot(step.x, step.y);
        if (plan < 200) continue;
        if (pts.size() >= 2) {
            const point prev = mesh::Sub(pts.back(), pts[pts.size() - 2]);
            const double c3 = mesh::Dot(prev, step) / (mesh::Length(prev) * mesh::Length(step));
            const double c2 = (prev.x * step.x + prev.y * step.y) / (std::hypot(prev.x, prev.y) * plan);
            if (c3 < -0.5 || c2 < -0.5) continue;
        }
        pts.push_back(point{pts.back().x + step.x, pts.back().y + step.y, pts.back().z + step.z});
    }
    return pts;
}

TEST_F(PathModeProperties, RandomPolylinesSweepClosedAndOutward) {
    const long cases = EnvNumber("QELVANE_SWEEP_CASES", 300);
    std::mt19937 g(static_cast<uint32_t>(EnvNumber("QELVANE_SWEEP_SEED", 20261217)));
    for (long c = 0; c < cases; ++c) {
        const std::vector<point> path = RandomPolyline(g);
        const uint8_t mode = g() % 2 ? zp3DPath : zpFollowZ;
        const bool centred = g() % 3 != 0;
        const bool twist = g() % 4 == 0;
        const double w = Rand(g, 10, 60), h = Rand(g, 10, 60);
        outlines = {centred ? Rectangle(w, h) : Outline({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}})};
        if (g() % 3 == 0) outlines = {RegularPolygon(3 + static_cast<int>(g() % 10), w / 2)};
        S().zPathMode = mode;
        S().zFlags = 0;
        S().twistType = twist ? 1 : 0;
        S().numTwists = Rand(g, 0.2, 2);
        SCOPED_TRACE("case " + std::to_string(c) + (mode == zp3DPath ? " 3D path" : " follow Z") +
                     (twist ? " twisted" : "") + " of " + std::to_string(path.size()) + " stations");
        Fresh();
        QelvanePath(PathRecord(entPln, path, false, Rand(g, -100, 100), 0));
        const auto polys = Output();
        ASSERT_FALSE(polys.empty());
        const mesh::EdgeReport r = mesh::CheckEdges(polys, 1e-6);
        EXPECT_TRUE(r.oriented()) << r.open << " open, " << r.misoriented << " misoriented";
        const double volume = mesh::Volume(polys);
        EXPECT_GT(volume, 0) << "faces turned inward";
        double length = 0;
        for (size_t k = 1; k < path.size(); ++k) length += mesh::Length(mesh::Sub(path[k], path[k - 1]));
        if (mode == zp3DPath && !twist && (centred || outlines.front().points.size() != 4)) {
            const double expected = std::fabs(OutlineArea(outlines.front())) * length;
            EXPECT_NEAR(volume, expected, 1e-7 * expected) << "area × 3D length";
        }
    }
}

}  // namespace
}  // namespace engine_test
