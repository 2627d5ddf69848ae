// Streamed glB.
#include "app/formats/glb_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "app/formats/mesh_frame.h"
#include "app/formats/output_file.h"

namespace app {
namespace {

// Turns a stream of faces into one binary glTF file by walking the source three times. The first
// walk finds the extent, from which the frame's origin is chosen; the second gathers triangle
// counts and bounds per layer and colour in Parts; the third writes the corners into the places
// those counts reserve. The JSON goes out between the second and third walks, since it needs the
// counts and must come before the corner data. Both triangle walks go through eachTriangle with
// the same frame, so they skip the same faces, and a source whose triangle counts differ between
// them is refused.
constexpr size_t kCornerBytes = 24;  // position and normal, three floats each
constexpr size_t kFlushBytes = 64 * 1024;

// A drawing within this many metres of the origin is written without a translation: single
// precision keeps its corners to better than 0.1 mm.
constexpr double kNearOriginMetres = 1000;

using Corner = std::array<float, 3>;

Corner toFloat(const point& p) { return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)}; }

// A triangle that keeps an area once its corners are in single precision.
bool hasArea(const Corner& a, const Corner& b, const Corner& c) {
    // Differences are taken in double from corners already rounded to float, and only an exactly
    // zero normal is refused. Around 900 m neighbouring floats lie 2^-14 m (0.06 mm) apart, so
    // corners 0.01 mm apart can fall together and leave no area.
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return n[0] != 0 || n[1] != 0 || n[2] != 0;
}

// The triangles of every face with area in the file, as float corners, with the face's normal.
template <class Visit>
void eachTriangle(const FaceSource& faces, const MeshFrame& frame, Visit&& visit) {
    FaceTriangles triangles;
    std::vector<Corner> corners;
    faces([&](const Face& f) {
        const point n = faceNormal(f, frame);
        // A face without a direction has no normal to write, so all its triangles are skipped.
        if (n.x == 0 && n.y == 0 && n.z == 0) return;
        corners.clear();
        for (const point& p : f.pts) corners.push_back(toFloat(frame.place(p)));
        const Corner normal = toFloat(n);
        // The triangles are index triples into f.pts, and corners holds the placed points in that
        // same order, so the loop above must not leave a point out.
        for (const auto& t : triangles.of(f))
            if (hasArea(corners[t[0]], corners[t[1]], corners[t[2]]))
                visit(f, corners[t[0]], corners[t[1]], corners[t[2]], normal);
    });
}

// The colour of a drawing colour number: the seven named ones, grey for the rest.
std::array<double, 3> rgbOf(int32_t color) {
    static const double named[8][3] = {{0.6, 0.6, 0.6}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                       {0, 1, 1},       {0, 0, 1}, {1, 0, 1}, {0.9, 0.9, 0.9}};
    // Index 0 is the grey. Colour 9 is drawn with it but keeps its own number in Part, and so gets
    // its own material.
    const int c = color >= 1 && color <= 7 ? color : 0;
    return {named[c][0], named[c][1], named[c][2]};
}

// One layer's faces of one colour: a glTF primitive.
struct Part {
    size_t node = 0;
    int32_t color = 0;
    uint64_t triangles = 0;
    // Meaningless until the first triangle is counted: writeGlb then sets both to its first
    // corner.
    Corner min{}, max{};
    uint64_t offset = 0;        // in the binary chunk
    std::vector<char> pending;  // written, not yet in the file
    uint64_t flushed = 0;
};

// Finds the Part of a face, making it on first sight. A face with the layer and colour of the one
// before is answered from last_ without a map lookup. last_ points into parts_, where std::map
// keeps entries in place as others are added; a copy of Parts would still point into the first
// one, so it is passed by reference.
class Parts {
public:
    Part& of(const Face& f) {
        if (last_ && f.layer == lastLayer_ && f.color == last_->second.color) return last_->second;
        // A layer's number is how many layers were seen before it: 0 for the first, 1 for the
        // second. try_emplace leaves an existing entry alone, so the third walk gets the numbers
        // of the second.
        auto node = nodes_.try_emplace(f.layer, nodes_.size()).first;
        auto it = parts_.try_emplace({node->second, f.color}).first;
        it->second.node = node->second, it->second.color = f.color;
        last_ = &*it, lastLayer_ = f.layer;
        return it->second;
    }
    std::map<std::string, size_t> nodes_;                       // layer name to node
    std::map<std::pair<size_t, int32_t>, Part> parts_;          // by node and colour

private:
    std::pair<const std::pair<size_t, int32_t>, Part>* last_ = nullptr;
    std::string lastLayer_;
};

void grow(Part& p, const Corner& c) {
    for (int k = 0; k < 3; ++k) p.min[k] = std::min(p.min[k], c[k]), p.max[k] = std::max(p.max[k], c[k]);
}

// Widening a float to double is exact, so the bounds in the JSON are the very values of the
// corners written.
nlohmann::json vec(const Corner& c) { return {double(c[0]), double(c[1]), double(c[2])}; }

// Builds the JSON from the finished counts, so each part's triangles, bounds and offset must be
// set before the call. Indices are taken as the size of an array just before its entry is pushed.
nlohmann::json document(const Parts& parts, const point& translation, uint64_t binBytes) {
    using nlohmann::json;
    json doc = {{"asset", {{"version", "2.0"}, {"generator", "Qelvane"}, {"extras", {{"units", "metres"}}}}},
                {"scene", 0}};
    json nodes = json::array(), meshes = json::array(), views = json::array(), accessors = json::array(),
         materials = json::array(), sceneNodes = json::array();
    std::map<int32_t, size_t> materialOf;
    // Indexed by the layer's number in nodes_, not by its place in the glTF node array.
    std::vector<json> primitives(parts.nodes_.size(), json::array());
    for (const auto& [key, p] : parts.parts_) {
        if (p.triangles == 0) continue;
        auto [m, added] = materialOf.try_emplace(p.color, materials.size());
        if (added) {
            const auto rgb = rgbOf(p.color);
            materials.push_back({{"name", "colour " + std::to_string(p.color)},
                                 {"pbrMetallicRoughness",
                                  {{"baseColorFactor", {rgb[0], rgb[1], rgb[2], 1.0}}, {"metallicFactor", 0.0},
                                   {"roughnessFactor", 0.8}}},
                                 {"doubleSided", true}});
        }
        const size_t view = views.size();
        // Position and normal are interleaved, so both accessors share one view with a stride of
        // 24 bytes, and the normal starts 12 bytes in, after three 4-byte floats.
        views.push_back({{"buffer", 0}, {"byteOffset", p.offset}, {"byteLength", p.triangles * 3 * kCornerBytes},
                         {"byteStride", kCornerBytes}, {"target", 34962}});
        const size_t position = accessors.size();
        accessors.push_back({{"bufferView", view}, {"componentType", 5126}, {"count", p.triangles * 3},
                             {"type", "VEC3"}, {"min", vec(p.min)}, {"max", vec(p.max)}});
        accessors.push_back({{"bufferView", view}, {"byteOffset", 12}, {"componentType", 5126},
                             {"count", p.triangles * 3}, {"type", "VEC3"}});
        // The normal's accessor was pushed right after the position's, hence position + 1.
        primitives[p.node].push_back(
            {{"attributes", {{"POSITION", position}, {"NORMAL", position + 1}}}, {"material", m->second}, {"mode", 4}});
    }
    // nodes_ runs in order of layer name, while n is the order of first sight, so the glTF index
    // comes from nodes.size() and not from n.
    for (const auto& [layer, n] : parts.nodes_) {
        if (primitives[n].empty()) continue;
        const std::string name = layer.empty() ? "0" : layer;
        json node = {{"name", name}, {"mesh", meshes.size()}};
        if (translation.x != 0 || translation.y != 0 || translation.z != 0)
            node["translation"] = {translation.x, translation.y, translation.z};
        sceneNodes.push_back(nodes.size());
        nodes.push_back(node);
        meshes.push_back({{"name", name}, {"primitives", primitives[n]}});
    }
    doc["scenes"] = json::array({{{"nodes", sceneNodes}}});
    doc["nodes"] = nodes;
    doc["meshes"] = meshes;
    doc["materials"] = materials;
    doc["buffers"] = json::array({{{"byteLength", binBytes}}});
    doc["bufferViews"] = views;
    doc["accessors"] = accessors;
    return doc;
}

// Appends the four bytes as they lie in memory. glB is little-endian, so this relies on a
// little-endian machine, as do the floats copied in writeGlb.
void put32(std::string& s, uint32_t v) {
    char b[4];
    std::memcpy(b, &v, 4);
    s.append(b, 4);
}

// The drawing's extent; false when it has no face.
bool extent(const FaceSource& faces, point& lo, point& hi) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    lo = {inf, inf, inf}, hi = {-inf, -inf, -inf};
    bool any = false;
    faces([&](const Face& f) {
        any = true;
        for (const point& p : f.pts) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    });
    return any;
}

// Gives the output up and passes why on. What commit reports goes to ignored, so it cannot replace
// the real reason. The result is false, so callers return it directly.
bool fail(OutputFile& out, std::string& error, std::string why) {
    std::string ignored;
    out.commit(ignored, false);
    return error = std::move(why), false;
}

}  // namespace

bool writeGlb(const std::string& path, const FaceSource& faces, std::string& error) {
    OutputFile out(path);
    MeshFrame frame;
    frame.scale = kMillimetresPerUnit / 1000;
    frame.yUp = true;
    point lo, hi;
    if (!extent(faces, lo, hi)) return fail(out, error, path + ": there are no polygons to export");
    const double reach = std::max({std::fabs(lo.x), std::fabs(lo.y), std::fabs(lo.z), std::fabs(hi.x),
                                   std::fabs(hi.y), std::fabs(hi.z)}) * frame.scale;
    if (reach > kNearOriginMetres) {
        // The centre, to whole metres so that the translation reads plainly.
        const double m = 1 / frame.scale;
        // The origin is in drawing units and m is the units in a metre. With a unit of 1 mm, a
        // centre at 1234567.8 is 1234.5678 m, rounds to 1235 m and becomes 1235000 units.
        frame.origin = {std::round((lo.x + hi.x) / 2 / m) * m, std::round((lo.y + hi.y) / 2 / m) * m,
                        std::round((lo.z + hi.z) / 2 / m) * m};
    }
    // The origin goes through the same scale and axis turn as the corners, so that adding it back
    // puts them where the drawing has them.
    const point translation = frame.turn({frame.origin.x * frame.scale, frame.origin.y * frame.scale,
                                          frame.origin.z * frame.scale});

    Parts parts;
    eachTriangle(faces, frame, [&](const Face& f, const Corner& a, const Corner& b, const Corner& c, const Corner&) {
        Part& p = parts.of(f);
        // The box starts at a real corner; from its initial zeros it would wrongly take in the
        // origin.
        if (p.triangles++ == 0) p.min = p.max = a;
        grow(p, a), grow(p, b), grow(p, c);
    });
    uint64_t binBytes = 0;
    // Parts lie end to end in map order: with 2 and 5 triangles of 72 bytes each, the offsets are
    // 0 and 144 and binBytes is 504. A multiple of 72 is also one of 4, so this chunk needs no
    // padding.
    for (auto& [key, p] : parts.parts_) p.offset = binBytes, binBytes += p.triangles * 3 * kCornerBytes;
    if (binBytes == 0) return fail(out, error, path + ": none of the polygons has an area in single precision");

    std::string json = document(parts, translation, binBytes).dump();
    // Chunks must end on a multiple of four bytes: 1001 bytes get three spaces, 1004 get none.
    // Spaces after the JSON do not change it.
    json.append((4 - json.size() % 4) % 4, ' ');
    // File header, JSON chunk header, JSON, binary chunk header, corners. Checked against 32 bits
    // before the casts below, which then cannot cut off either chunk's length.
    const uint64_t total = 12 + 8 + json.size() + 8 + binBytes;
    if (total > UINT32_MAX) return fail(out, error, path + ": too large for a glB file (more than 4 GiB)");
    std::string head = "glTF";
    put32(head, 2);
    put32(head, static_cast<uint32_t>(total));
    put32(head, static_cast<uint32_t>(json.size()));
    head += "JSON";
    out.write(head);
    out.write(json);
    std::string binHead;
    put32(binHead, static_cast<uint32_t>(binBytes));
    // The length is given because the fourth byte is a zero, which appending a plain C string
    // would drop.
    binHead.append("BIN\0", 4);
    out.write(binHead);
    const uint64_t binStart = 12 + 8 + json.size() + 8;

    // Each part's corners go to its own place in the binary chunk, through a buffer of its own.
    auto flush = [&](Part& p) {
        // flushed is where this part's next bytes belong, so it may grow only after the write has
        // used it.
        out.rewrite(binStart + p.offset + p.flushed, {p.pending.data(), p.pending.size()});
        p.flushed += p.pending.size();
        p.pending.clear();
    };
    eachTriangle(faces, frame, [&](const Face& f, const Corner& a, const Corner& b, const Corner& c, const Corner& n) {
        Part& p = parts.of(f);
        for (const Corner* corner : {&a, &b, &c}) {
            char bytes[kCornerBytes];
            std::memcpy(bytes, corner->data(), 12);
            std::memcpy(bytes + 12, n.data(), 12);
            p.pending.insert(p.pending.end(), bytes, bytes + kCornerBytes);
        }
        // The first whole triangle past the limit triggers this: 911 of them, 65592 bytes.
        if (p.pending.size() >= kFlushBytes) flush(p);
    });
    for (auto& [key, p] : parts.parts_) {
        if (!p.pending.empty()) flush(p);
        // Offsets came from the second walk, so a part with more or fewer triangles now would run
        // into its neighbour or leave a hole. A part first seen in this walk has a count of zero
        // and fails here too.
        if (p.flushed != p.triangles * 3 * kCornerBytes)
            return fail(out, error, path + ": the drawing changed while it was written");
    }
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
