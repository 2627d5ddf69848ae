// Streamed OBJ.
#include "app/formats/obj_writer.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/formats/float_text.h"
#include "app/formats/mesh_frame.h"
#include "app/formats/output_file.h"

namespace app {
namespace {

// The line a value was last written as, for values met again soon: a corner the neighbouring
// faces share (a swept surface gives each corner to about six triangles), a normal repeated
// along a flat run. Four-way set-associative: a look-up is a hash and at most four comparisons
// within one set; a value pushed out of its set (by four newer ones that hash alike) is simply
// written again. Only lines from `since` on are given, so that each group refers to lines of
// its own.
class RecentLines {
public:
    using Key = std::array<uint64_t, 3>;

    // The 1-based line of key, written at or after since (since >= 1); 0 when there is none.
    uint64_t find(const Key& key, uint64_t since) {
        Slot* set = &slots_[setOf(key) * kWays];
        victim_ = set;
        for (Slot* s = set; s != set + kWays; ++s) {
            if (s->line >= since && s->key[0] == key[0] && s->key[1] == key[1] && s->key[2] == key[2]) return s->line;
            if (s->line < victim_->line) victim_ = s;  // the oldest (or empty) way is replaced
        }
        return 0;
    }
    // key was just written as line (after a find of the same key that gave 0).
    void wrote(const Key& key, uint64_t line) { *victim_ = {key, line}; }

private:
    static constexpr int kSetBits = 8;
    static constexpr size_t kWays = 4;
    struct Slot {
        Key key{};
        uint64_t line = 0;
    };
    static size_t setOf(const Key& k) {
        uint64_t h = k[0] * 0x9E3779B97F4A7C15u ^ k[1] * 0xC2B2AE3D27D4EB4Fu ^ k[2] * 0x165667B19E3779F9u;
        h ^= h >> 31;
        return static_cast<size_t>((h * 0xD6E8FEB86659FD93u) >> (64 - kSetBits));
    }
    std::vector<Slot> slots_ = std::vector<Slot>(kWays << kSetBits);
    Slot* victim_ = nullptr;
};

// Corners are compared by their bits: only a corner that is the same double gives its line.
// + 0.0 makes -0 the 0 it is written as.
RecentLines::Key keyOf(const point& p) {
    return {std::bit_cast<uint64_t>(p.x + 0.0), std::bit_cast<uint64_t>(p.y + 0.0), std::bit_cast<uint64_t>(p.z + 0.0)};
}

using Normal = std::array<float, 3>;

RecentLines::Key keyOf(const Normal& n) {
    return {std::bit_cast<uint32_t>(n[0] + 0.0f), std::bit_cast<uint32_t>(n[1] + 0.0f), std::bit_cast<uint32_t>(n[2] + 0.0f)};
}

// "v x y z": each the shortest text that reads back as the same double, so that a drawing far
// from the origin keeps its shape.
void cornerLine(OutputFile& out, const point& p) {
    char* at = out.room(128);
    char* const start = at;
    *at++ = 'v';
    for (double v : {p.x, p.y, p.z}) {
        *at++ = ' ';
        at = std::to_chars(at, start + 127, v + 0.0).ptr;  // + 0.0: no "-0"
    }
    *at++ = '\n';
    out.wrote(static_cast<size_t>(at - start));
}

// "vn x y z": each reads back as the same float, the precision every reader keeps a direction
// in (nine significant digits instead of seventeen).
void normalLine(OutputFile& out, const Normal& n) {
    char* at = out.room(64);
    char* const start = at;
    *at++ = 'v', *at++ = 'n';
    for (float v : n) *at++ = ' ', at = floatText(at, v);
    *at++ = '\n';
    out.wrote(static_cast<size_t>(at - start));
}

// " v//n" of a triangle's corner; n's text ("//n") is the face's, made once.
void corner(char*& at, char* end, uint64_t v, std::string_view normal) {
    *at++ = ' ';
    at = std::to_chars(at, end, v).ptr;
    std::memcpy(at, normal.data(), normal.size());
    at += normal.size();
}

// A group name is one word.
std::string groupName(const std::string& layer) {
    std::string g = layer.empty() ? "0" : layer;
    for (char& c : g)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') c = '_';
    return g;
}

}  // namespace

bool writeObj(const std::string& path, const FaceSource& faces, std::string& error) {
    OutputFile out(path);
    out.write("# Qelvane OBJ\n# units: millimetres (1 = 1 mm), z up\n"
              "# every corner carries its face's normal; faces keep the drawing's winding\n");
    const MeshFrame frame;
    FaceTriangles triangles;
    RecentLines recentCorners, recentNormals;
    std::vector<uint64_t> lines;  // of the face's corners
    uint64_t vertices = 0, normals = 0, written = 0;
    uint64_t groupVertices = 1, groupNormals = 1;  // the first lines of the current group
    size_t seen = 0;
    std::string layer;
    faces([&](const Face& f) {
        ++seen;
        const auto& tris = triangles.of(f);
        const point exact = faceNormal(f, frame);
        if (tris.empty() || (exact.x == 0 && exact.y == 0 && exact.z == 0)) return;
        if (written == 0 || f.layer != layer) {
            layer = f.layer;
            out.write("g ");
            out.write(groupName(layer));
            out.put('\n');
            groupVertices = vertices + 1, groupNormals = normals + 1;
        }
        lines.resize(f.pts.size());
        for (size_t k = 0; k < f.pts.size(); ++k) {
            const point p = frame.place(f.pts[k]);
            const auto key = keyOf(p);
            lines[k] = recentCorners.find(key, groupVertices);
            if (lines[k] != 0) continue;
            cornerLine(out, p);
            recentCorners.wrote(key, lines[k] = ++vertices);
        }
        const Normal n{static_cast<float>(exact.x), static_cast<float>(exact.y), static_cast<float>(exact.z)};
        const auto key = keyOf(n);
        uint64_t normal = recentNormals.find(key, groupNormals);
        if (normal == 0) {
            normalLine(out, n);
            recentNormals.wrote(key, normal = ++normals);
        }
        char normalText[24] = {'/', '/'};
        const char* normalEnd = std::to_chars(normalText + 2, normalText + sizeof normalText, normal).ptr;
        const std::string_view normalRef(normalText, static_cast<size_t>(normalEnd - normalText));
        for (const auto& t : tris) {
            char* at = out.room(160);  // "f" and three " v//n" of up to 20 digits each
            char* const start = at;
            *at++ = 'f';
            for (int k : t) corner(at, start + 159, lines[static_cast<size_t>(k)], normalRef);
            *at++ = '\n';
            out.wrote(static_cast<size_t>(at - start));
            ++written;
        }
    });
    if (written == 0) {
        std::string ignored;
        out.commit(ignored, false);
        return error = path + (seen == 0 ? ": there are no polygons to export"
                                         : ": none of the " + std::to_string(seen) + " polygons has an area"),
               false;
    }
    std::string why;
    if (!out.commit(why)) return error = path + ": " + why, false;
    return true;
}

}  // namespace app
