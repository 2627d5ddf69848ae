// Streamed binary STL.
#include "app/formats/stl_writer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/formats/output_file.h"

namespace app {
namespace {

struct Corner {
    float x, y, z;
};

Corner scaled(const point& p, double scale) {
    return {static_cast<float>(p.x * scale), static_cast<float>(p.y * scale), static_cast<float>(p.z * scale)};
}

// The record of one triangle (normal, three corners, no attribute); false when the triangle
// has no area once its corners are in single precision.
bool triangleRecord(const Corner& a, const Corner& b, const Corner& c, char record[50]) {
    const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
    const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(l > 0)) return false;
    const float values[12] = {static_cast<float>(nx / l), static_cast<float>(ny / l), static_cast<float>(nz / l),
                              a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    std::memcpy(record, values, sizeof values);
    std::memset(record + sizeof values, 0, 2);
    return true;
}

}  // namespace

bool writeStl(const std::string& path, const FaceSource& faces, double scale, std::string& error) {
    OutputFile out(path);
    char header[84] = "Qelvane binary STL";
    out.write({header, sizeof header});
    uint32_t count = 0;
    std::vector<std::array<int, 3>> tris;
    std::vector<int> idx;
    std::vector<Corner> corners;
    char record[50];
    faces([&](const Face& f) {
        corners.clear();
        for (const point& p : f.pts) corners.push_back(scaled(p, scale));
        if (f.pts.size() == 3) tris.assign(1, {0, 1, 2});
        else triangulate(f.pts, tris, idx);
        for (const auto& t : tris)
            if (triangleRecord(corners[t[0]], corners[t[1]], corners[t[2]], record)) {
                out.write({record, sizeof record});
                ++count;
            }
    });
    if (count == 0) {
        std::string ignored;
        out.commit(ignored, false);
        return error = path + ": there are no polygons to export", false;
    }
    char counted[4];
    std::memcpy(counted, &count, sizeof counted);
    out.rewrite(80, {counted, sizeof counted});
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
