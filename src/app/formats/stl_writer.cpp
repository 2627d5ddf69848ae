// Streamed binary STL.
#include "app/formats/stl_writer.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/formats/mesh_frame.h"
#include "app/formats/output_file.h"

namespace app {
namespace {

// Streams faces into a binary STL file while measuring what the change to float costs, and decides
// only at the end whether the file may stand. Each face's corners are kept twice, as placed
// doubles and as floats; triangleRecord compares the two, fills a record and adds to the shared
// Losses. The triangle count is known only after the last face, so the header goes out with a zero
// count that is overwritten before the commit.
struct Corner {
    float x, y, z;
};

Corner toFloat(const point& p) { return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}; }

// The largest difference along one axis, not the distance: an offset of 3, 4, 0 gives 4.
double moved(const Corner& c, const point& p) {
    return std::max({std::fabs(c.x - p.x), std::fabs(c.y - p.y), std::fabs(c.z - p.z)});
}

// The cross product of two edges, left unnormalised: its length is twice the area, so zero means
// no area.
point normalOf(const point& a, const point& b, const point& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return {uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
}

// Widening a float is exact, so a normal taken from these corners is that of the triangle as
// stored.
point asDouble(const Corner& c) { return {c.x, c.y, c.z}; }

// What single precision did to the drawing.
struct Losses {
    double largestMove = 0;    // millimetres
    uint64_t turned = 0;       // triangles whose single-precision corners face the other way
    uint64_t flattened = 0;    // triangles left without area
};

// The record of one triangle (normal, three corners, no attribute); false when the triangle
// has no area once its corners are in single precision.
bool triangleRecord(const Corner& a, const Corner& b, const Corner& c, const point& exact, Losses& losses,
                    char record[50]) {
    const point n = normalOf(asDouble(a), asDouble(b), asDouble(c));
    const double l = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Written as a negated test so that a length that is not a number is refused too.
    if (!(l > 0)) return ++losses.flattened, false;
    if (n.x * exact.x + n.y * exact.y + n.z * exact.z <= 0) ++losses.turned;
    const float values[12] = {static_cast<float>(n.x / l), static_cast<float>(n.y / l), static_cast<float>(n.z / l),
                              a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    std::memcpy(record, values, sizeof values);
    std::memset(record + sizeof values, 0, 2);
    return true;
}

std::string number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6g", v);
    return b;
}

}  // namespace

bool writeStl(const std::string& path, const FaceSource& faces, std::string& error, const std::optional<point>& origin) {
    OutputFile out(path);
    MeshFrame frame;
    if (origin) frame.origin = *origin;
    char header[84] = {};
    const std::string said = origin ? "Qelvane binary STL, millimetres, 0,0,0 at drawing " + number(origin->x) + "," +
                                          number(origin->y) + "," + number(origin->z)
                                    : "Qelvane binary STL, units: millimetres";
    // Longer text is cut at 80 bytes, which keeps it out of the count in the last four.
    std::memcpy(header, said.data(), std::min<size_t>(said.size(), 80));
    out.write({header, sizeof header});
    uint32_t count = 0;
    uint64_t seen = 0;
    FaceTriangles triangles;
    std::vector<point> exact;
    std::vector<Corner> corners;
    Losses losses;
    char record[50];
    faces([&](const Face& f) {
        ++seen;
        exact.clear(), corners.clear();
        for (const point& p : f.pts) {
            exact.push_back(frame.place(p));
            corners.push_back(toFloat(exact.back()));
            losses.largestMove = std::max(losses.largestMove, moved(corners.back(), exact.back()));
        }
        // The triangles index f.pts, so exact and corners must hold one entry per point in the
        // same order.
        for (const auto& t : triangles.of(f)) {
            const point n = normalOf(exact[t[0]], exact[t[1]], exact[t[2]]);
            if (triangleRecord(corners[t[0]], corners[t[1]], corners[t[2]], n, losses, record)) {
                out.write({record, sizeof record});
                ++count;
            }
        }
    });
    // Commits as failed and drops the message from that, so the caller sees the reason for the
    // refusal.
    auto refuse = [&](std::string why) {
        std::string ignored;
        out.commit(ignored, false);
        return error = path + ": " + why, false;
    };
    if (seen == 0) return refuse("there are no polygons to export");
    // Tested before the zero count, so a drawing flattened by its distance from the origin gets
    // the advice about --stl-origin. Near 1,000,000 mm floats lie 0.0625 apart and a corner can
    // move 0.031, over the limit; near 100,000 mm it moves at most 0.004.
    if (losses.largestMove > kStlTolerance || losses.turned > 0)
        return refuse("STL holds single precision only: here it would move corners by up to " +
                      number(losses.largestMove) + " mm and turn " + std::to_string(losses.turned) + " of " +
                      std::to_string(count) + " triangles over (the drawing lies far from the origin); nothing "
                      "written. Name a point near the drawing with --stl-origin X,Y,Z (drawing units) to write "
                      "the file with that point at 0,0,0");
    if (count == 0) return refuse("none of the " + std::to_string(seen) + " polygons has an area in single precision");
    // Bytes 80 to 83 follow the header text; count covers only the records written, without the
    // flattened triangles.
    char counted[4];
    std::memcpy(counted, &count, sizeof counted);
    out.rewrite(80, {counted, sizeof counted});
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
