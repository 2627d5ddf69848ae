// The face buffer read back independently: counts, corners, covered area and drawn edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "app/serve/face_buffer.h"
#include "app/serve/scene_faces.h"
#include "host/dcal.h"

namespace {

template <typename T>
T at(const std::string& b, size_t offset) {
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// The buffer read back by its documented layout, with nothing of the writer's code.
struct Decoded {
    uint32_t faces = 0, vertices = 0, triangles = 0, edges = 0, faceVertices = 0, lastFace = 0, lastTriangle = 0;
    point origin{};
    std::vector<point> v;                          // in drawing units
    std::vector<uint32_t> firsts;                  // first vertex of each face
    std::vector<std::array<uint32_t, 3>> tris;     // faces in order
    std::vector<std::pair<uint32_t, uint32_t>> edges_;  // drawn face edges, then line pieces
};

Decoded decode(const std::string& b) {
    Decoded d;
    EXPECT_EQ(b.substr(0, 4), "QLVF");
    EXPECT_EQ(at<uint32_t>(b, 4), 3u);
    d.faces = at<uint32_t>(b, 8), d.vertices = at<uint32_t>(b, 12), d.triangles = at<uint32_t>(b, 16);
    d.edges = at<uint32_t>(b, 20);
    const double o[3] = {at<double>(b, 24), at<double>(b, 32), at<double>(b, 40)};
    d.origin = {o[0], o[1], o[2]};
    d.faceVertices = at<uint32_t>(b, 48), d.lastFace = at<uint32_t>(b, 52), d.lastTriangle = at<uint32_t>(b, 56);
    const uint32_t listed = at<uint32_t>(b, 60);
    const auto pad = [](size_t n) { return (n + 3) / 4 * 4; };
    std::vector<size_t> blockOf;  // each vertex's block record
    for (size_t blk = 64; blockOf.size() < d.vertices; blk += 28) {
        const uint32_t n = at<uint32_t>(b, blk + 24);
        EXPECT_GT(n, 0u);
        EXPECT_LE(n, 4096u);
        blockOf.insert(blockOf.end(), n, blk);
    }
    EXPECT_EQ(blockOf.size(), d.vertices);
    const size_t pos = 64 + 28 * (d.vertices == 0 ? 0 : (blockOf.back() - 64) / 28 + 1);
    for (uint32_t i = 0; i < d.vertices; ++i) {
        const size_t blk = blockOf[i];
        double c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = o[k] + at<float>(b, blk + 4 * k) + double(at<uint16_t>(b, pos + 6 * i + 2 * k)) * at<float>(b, blk + 12 + 4 * k);
        d.v.push_back({c[0], c[1], c[2]});
    }
    const size_t firsts = pos + pad(6 * d.vertices);
    for (uint32_t f = 0; f < d.faces; ++f) d.firsts.push_back(at<uint32_t>(b, firsts + 4 * f));
    const size_t list = firsts + 4 * d.faces, flags = list + 12 * listed;
    size_t next = 0;
    uint32_t drawn = 0;
    for (uint32_t f = 0; f < d.faces; ++f) {
        const uint32_t from = d.firsts[f], to = f + 1 < d.faces ? d.firsts[f + 1] : d.faceVertices;
        if (to - from == 3) {
            d.tris.push_back({from, from + 1, from + 2});
        } else {
            while (next < listed && at<uint32_t>(b, list + 12 * next) >= from && at<uint32_t>(b, list + 12 * next) < to) {
                d.tris.push_back({at<uint32_t>(b, list + 12 * next), at<uint32_t>(b, list + 12 * next + 4),
                                  at<uint32_t>(b, list + 12 * next + 8)});
                ++next;
            }
        }
        for (uint32_t k = from; k < to; ++k)
            if (static_cast<uint8_t>(b[flags + k / 8]) & (1u << (k % 8))) d.edges_.push_back({k, k + 1 < to ? k + 1 : from}), ++drawn;
    }
    EXPECT_EQ(next, listed) << "every listed triangle belongs to a face";
    const size_t pieces = flags + pad((d.faceVertices + 7) / 8);
    for (uint32_t e = drawn; e < d.edges; ++e)
        d.edges_.push_back({at<uint32_t>(b, pieces + 8 * (e - drawn)), at<uint32_t>(b, pieces + 8 * (e - drawn) + 4)});
    EXPECT_EQ(b.size(), pieces + 8 * (d.edges - drawn));
    EXPECT_EQ(d.tris.size(), d.triangles);
    return d;
}

double area(const point& a, const point& b, const point& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx) / 2;
}

TEST(FaceBuffer, HoldsEveryFaceOnce) {
    std::vector<app::Face> faces(4);
    // A 10 x 20 rectangle standing up, two of its edges drawn; an L-shaped face in plan
    // (area 300); a degenerate face, left out; a triangle, its one edge drawn.
    faces[0].pts = {{1000, 0, 0}, {1010, 0, 0}, {1010, 0, 20}, {1000, 0, 20}};
    faces[0].edges = {true, false, true, false};
    faces[1].pts = {{0, 0, 5}, {20, 0, 5}, {20, 10, 5}, {10, 10, 5}, {10, 20, 5}, {0, 20, 5}};
    faces[1].edges = std::vector<bool>(6, true);
    faces[2].pts = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    faces[2].edges = {true, true, true};
    faces[3].pts = {{500, 500, 0}, {530, 500, 0}, {500, 540, 7}};
    faces[3].edges = {false, true, false};
    const Decoded d = decode(app::serve::faceBuffer(faces));

    EXPECT_EQ(d.faces, 3u);
    EXPECT_EQ(d.vertices, 13u);
    EXPECT_EQ(d.edges, 2u + 6u + 1u);
    // The corners come back in order, each face from its first vertex, within a hair.
    ASSERT_EQ(d.firsts, (std::vector<uint32_t>{0, 4, 10}));
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(d.v[i].x, faces[0].pts[i].x, 1e-3);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(d.v[4 + i].y, faces[1].pts[i].y, 1e-3);
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(d.v[10 + i].z, faces[3].pts[i].z, 1e-3);
    // The triangles cover each face exactly.
    double covered[3] = {0, 0, 0};
    for (const auto& t : d.tris) {
        ASSERT_LT(std::max({t[0], t[1], t[2]}), d.vertices);
        covered[t[0] < 4 ? 0 : t[0] < 10 ? 1 : 2] += area(d.v[t[0]], d.v[t[1]], d.v[t[2]]);
    }
    EXPECT_NEAR(covered[0], 200, 1e-2);
    EXPECT_NEAR(covered[1], 300, 1e-2);
    EXPECT_NEAR(covered[2], area(faces[3].pts[0], faces[3].pts[1], faces[3].pts[2]), 1e-2);
    // The rectangle's drawn edges are its bottom and top; the triangle's the one flagged.
    EXPECT_EQ(d.edges_[0], std::make_pair(0u, 1u));
    EXPECT_EQ(d.edges_[1], std::make_pair(2u, 3u));
    EXPECT_EQ(d.edges_.back(), std::make_pair(11u, 12u));
}

TEST(FaceBuffer, PositionsStayExactAcrossBlocksFarFromTheOrigin) {
    // A long way from the drawing's origin: 2000 small faces close together (more vertices
    // than one block holds), then 1000 large ones spread over 40,000 units. Each corner comes
    // back within single precision of where it was.
    std::vector<app::Face> faces;
    for (int i = 0; i < 3000; ++i) {
        const bool close = i < 2000;
        const double x = close ? 1e6 + 0.05 * i : 1e6 + 40.0 * i, y = -2e5 + 3.0 * std::sin(i * 0.1);
        const double size = close ? 0.5 : 40, height = close ? 11.52 : 1152;
        app::Face f;
        f.pts = {{x, y, 0}, {x + size, y, 0.5}, {x + size / 2, y + size / 2, height}};
        f.edges = {true, true, true};
        faces.push_back(f);
    }
    const Decoded d = decode(app::serve::faceBuffer(faces));
    ASSERT_EQ(d.vertices, 9000u);
    double worst = 0;
    for (size_t i = 0; i < faces.size(); ++i)
        for (size_t k = 0; k < 3; ++k) {
            const point& p = faces[i].pts[k];
            const point& q = d.v[3 * i + k];
            worst = std::max({worst, std::fabs(p.x - q.x), std::fabs(p.y - q.y), std::fabs(p.z - q.z)});
        }
    EXPECT_LT(worst, 0.02) << "drawing units (1/32 inch)";
    EXPECT_EQ(d.edges_.size(), 9000u);
}

TEST(FaceBuffer, MarksTheFacesMadeLastAndKeepsLinesApart) {
    // Squares of side 10 at x = 0, 100, 200; a degenerate face before the last two, which
    // were made last; a 3D line of two pieces.
    const auto square = [](double x) {
        app::Face f;
        f.pts = {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}};
        f.edges = std::vector<bool>(4, true);
        return f;
    };
    app::Face flat;
    flat.pts = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    flat.edges = {true, true, true};
    const std::vector<app::Face> faces = {square(0), flat, square(100), square(200)};
    const std::vector<std::vector<point>> lines = {{{0, 0, 50}, {0, 0, 90}, {40, 0, 90}}};
    const Decoded d = decode(app::serve::faceBuffer(faces, 2, lines));

    EXPECT_EQ(d.faces, 3u);
    EXPECT_EQ(d.vertices, 12u + 3u);
    EXPECT_EQ(d.triangles, 6u);
    EXPECT_EQ(d.edges, 12u + 2u);
    EXPECT_EQ(d.faceVertices, 12u) << "the face vertices end before the line's";
    EXPECT_EQ(d.lastFace, 1u) << "the first face made last, counting the faces kept";
    EXPECT_EQ(d.lastTriangle, 2u) << "its first triangle follows the first square's two";
    // The triangles from the first one made last lie in the squares at 100 and 200.
    for (size_t t = 0; t < d.tris.size(); ++t)
        for (uint32_t i : d.tris[t]) EXPECT_EQ(t >= 2, d.v[i].x >= 99.99) << "triangle " << t << " corner at x " << d.v[i].x;
    // The line's pieces are the last two edges, over its own three vertices in order.
    EXPECT_EQ(d.edges_[12], std::make_pair(12u, 13u));
    EXPECT_EQ(d.edges_[13], std::make_pair(13u, 14u));
    EXPECT_NEAR(d.v[14].x, 40, 1e-3);
    EXPECT_NEAR(d.v[13].z, 90, 1e-3);
}

TEST(FaceBuffer, NoFaces) {
    const std::string b = app::serve::faceBuffer(std::vector<app::Face>{});
    ASSERT_EQ(b.size(), app::serve::kFaceBufferHeader);
    const Decoded d = decode(b);
    EXPECT_EQ(d.faces + d.vertices + d.triangles + d.edges, 0u);
}

// The session's buffer, fed the faces the macro added each time it is asked for, holds what
// one built afresh from the drawing holds: after more faces, after a face changed or erased,
// and from one run to the next (the faces made last).
TEST(SceneFaces, FedBufferMatchesOneBuiltAfresh) {
    struct Feed : host::HostListener {
        app::serve::SceneFaces* faces = nullptr;
        bool firstOfRun = false;
        void entityAdded(const entity&) override {
            faces->added(firstOfRun);
            firstOfRun = false;
        }
    };
    host::Host h;
    host::setCurrent(&h);
    app::serve::SceneFaces fed(h);
    Feed feed;
    feed.faces = &fed;
    h.addListener(&feed);
    const auto polygon = [](double x, double z, int corners) {
        entity e;
        ent_init(e, entPly);
        e.polygon.plynpnt = corners;
        for (int i = 0; i < corners; ++i) {
            const double a = 2 * M_PI * i / corners;
            e.polygon.plypnt[i + 1] = {x + 5 * std::cos(a), 5 * std::sin(a), z + i};
            e.polygon.plyisln[i + 1] = i % 2 == 0;
        }
        return e;
    };
    entity own = polygon(-50, 0, 5), line;
    h.drawing().add(own);  // the drawing's own, not the macro's
    ent_init(line, entLn3);
    line.line3d.ln3pt1 = {0, 0, 0}, line.line3d.ln3pt2 = {0, 0, 30};
    h.drawing().add(line);
    // One fed since it was built keeps the origin of the drawing it was built from, where one
    // built afresh is about the whole drawing: the origins tell whether the faces were fed.
    const auto expectSame = [&](const char* when) {
        SCOPED_TRACE(when);
        app::serve::SceneFaces afresh(h);
        const app::serve::SceneFaces::LaidOut fedOut = fed.buffer().get(), afreshOut = afresh.buffer().get();
        const Decoded a = decode(*fedOut.bytes), b = decode(*afreshOut.bytes);
        EXPECT_EQ(fedOut.faces, a.faces);
        EXPECT_EQ(afreshOut.faces, b.faces);
        const bool sameOrigin = a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.origin.z == b.origin.z;
        EXPECT_EQ(sameOrigin, std::string(when).find("fed") == std::string::npos);
        EXPECT_EQ(a.faces, b.faces);
        EXPECT_EQ(a.vertices, b.vertices);
        EXPECT_EQ(a.triangles, b.triangles);
        EXPECT_EQ(a.edges, b.edges);
        EXPECT_EQ(a.faceVertices, b.faceVertices);
        EXPECT_EQ(a.firsts, b.firsts);
        EXPECT_EQ(a.tris, b.tris);
        EXPECT_EQ(a.edges_, b.edges_);
        // Each is within 1/256 unit of the corner, about its own origin.
        for (size_t i = 0; i < std::min(a.v.size(), b.v.size()); ++i) {
            EXPECT_NEAR(a.v[i].x, b.v[i].x, 2.0 / 256);
            EXPECT_NEAR(a.v[i].y, b.v[i].y, 2.0 / 256);
            EXPECT_NEAR(a.v[i].z, b.v[i].z, 2.0 / 256);
        }
        return a;
    };
    Decoded d;
    d = expectSame("the drawing alone");
    EXPECT_EQ(d.faces, 1u);
    EXPECT_EQ(d.lastFace, 1u) << "none made yet";
    // A first run: faces from 3 to 40 corners, far along x (new blocks), and one without area.
    std::vector<entity> made;
    feed.firstOfRun = true;
    for (int i = 0; i < 60; ++i) {
        entity e = i == 7 ? polygon(0, 0, 2) : polygon(40.0 * i, i, 3 + i % 38);
        ent_add(e);
        made.push_back(e);
    }
    d = expectSame("a run fed");
    EXPECT_EQ(d.faces, 60u);
    EXPECT_EQ(d.lastFace, 1u) << "the run's faces follow the drawing's own";
    // A second run: its faces are the ones made last.
    feed.firstOfRun = true;
    for (int i = 0; i < 5; ++i) {
        entity e = polygon(-200, 10.0 * i, 4);
        ent_add(e);
    }
    d = expectSame("a second run fed");
    EXPECT_EQ(d.lastFace, 60u);
    // A face the macro made is moved, another erased: the buffer shows the drawing as it is.
    entity moved = made[3];
    for (int i = 1; i <= moved.polygon.plynpnt; ++i) moved.polygon.plypnt[i].z += 100;
    ASSERT_TRUE(ent_update(moved));
    ASSERT_TRUE(ent_del(made[4]));
    d = expectSame("after a change");
    EXPECT_EQ(d.faces, 64u);
    EXPECT_EQ(d.lastFace, 59u) << "built again, the second run's faces are still the ones made last";
    EXPECT_NEAR(d.v[d.firsts[4]].z, 103, 1e-3) << "the moved face, at its new height";
    // Faces added after that are fed again.
    entity more = polygon(0, -40, 6);
    ent_add(more);
    d = expectSame("fed after the change");
    EXPECT_EQ(d.faces, 65u);
    EXPECT_EQ(d.lastFace, 59u);
    // A face erased between two additions, with no buffer asked for in between.
    ASSERT_TRUE(ent_del(made[5]));
    ent_add(more);
    EXPECT_EQ(expectSame("erased between additions").faces, 65u);
    // A long run.
    feed.firstOfRun = true;
    for (int i = 0; i < 10000; ++i) {
        entity e = polygon(0.5 * i, 2, 3);
        ent_add(e);
    }
    d = expectSame("a long run fed");
    EXPECT_EQ(d.faces, 10065u);
    EXPECT_EQ(d.lastFace, 65u);
    h.removeListener(&feed);
    host::setCurrent(nullptr);
}

}  // namespace
