// The face buffer read back independently: counts, corners, covered area and drawn edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/serve/face_buffer.h"

namespace {

template <typename T>
T at(const std::string& b, size_t offset) {
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

double area(const point& a, const point& b, const point& c) {
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z, vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    return std::hypot(uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx) / 2;
}

TEST(FaceBuffer, HoldsEveryFaceOnce) {
    std::vector<app::Face> faces(3);
    // A 10 x 20 rectangle standing up, two of its edges drawn; an L-shaped face in plan
    // (area 300); a degenerate face, left out.
    faces[0].pts = {{1000, 0, 0}, {1010, 0, 0}, {1010, 0, 20}, {1000, 0, 20}};
    faces[0].edges = {true, false, true, false};
    faces[1].pts = {{0, 0, 5}, {20, 0, 5}, {20, 10, 5}, {10, 10, 5}, {10, 20, 5}, {0, 20, 5}};
    faces[1].edges = std::vector<bool>(6, true);
    faces[2].pts = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    faces[2].edges = {true, true, true};
    const std::string b = app::serve::faceBuffer(faces);

    ASSERT_EQ(b.substr(0, 4), "QLVF");
    EXPECT_EQ(at<uint32_t>(b, 4), app::serve::kFaceBufferVersion);
    const auto nf = at<uint32_t>(b, 8), nv = at<uint32_t>(b, 12), nt = at<uint32_t>(b, 16), ne = at<uint32_t>(b, 20);
    EXPECT_EQ(nf, 2u);
    EXPECT_EQ(nv, 10u);
    EXPECT_EQ(ne, 2u + 6u);
    ASSERT_EQ(b.size(), app::serve::kFaceBufferHeader + 4 * (3 * nv + 3 * nt + 2 * ne + nf));
    const point origin{at<double>(b, 24), at<double>(b, 32), at<double>(b, 40)};
    std::vector<point> v;
    for (uint32_t i = 0; i < nv; ++i) {
        const size_t o = app::serve::kFaceBufferHeader + 12 * i;
        v.push_back({origin.x + at<float>(b, o), origin.y + at<float>(b, o + 4), origin.z + at<float>(b, o + 8)});
    }
    // The corners come back in order, each face from its first vertex.
    const size_t firsts = app::serve::kFaceBufferHeader + 4 * (3 * nv + 3 * nt + 2 * ne);
    EXPECT_EQ(at<uint32_t>(b, firsts), 0u);
    EXPECT_EQ(at<uint32_t>(b, firsts + 4), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(v[i].x, faces[0].pts[i].x, 1e-3);
    for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(v[4 + i].y, faces[1].pts[i].y, 1e-3);
    // The triangles cover both faces exactly.
    double covered[2] = {0, 0};
    const size_t tris = app::serve::kFaceBufferHeader + 12 * nv;
    for (uint32_t t = 0; t < nt; ++t) {
        const auto i0 = at<uint32_t>(b, tris + 12 * t), i1 = at<uint32_t>(b, tris + 12 * t + 4),
                   i2 = at<uint32_t>(b, tris + 12 * t + 8);
        ASSERT_LT(std::max({i0, i1, i2}), nv);
        covered[i0 < 4 ? 0 : 1] += area(v[i0], v[i1], v[i2]);
    }
    EXPECT_NEAR(covered[0], 200, 1e-3);
    EXPECT_NEAR(covered[1], 300, 1e-3);
    // The rectangle's drawn edges are its bottom and top.
    const size_t edges = tris + 12 * nt;
    EXPECT_EQ(at<uint32_t>(b, edges), 0u);
    EXPECT_EQ(at<uint32_t>(b, edges + 4), 1u);
    EXPECT_EQ(at<uint32_t>(b, edges + 8), 2u);
    EXPECT_EQ(at<uint32_t>(b, edges + 12), 3u);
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
    const std::string b = app::serve::faceBuffer(faces, 2, lines);

    const auto nf = at<uint32_t>(b, 8), nv = at<uint32_t>(b, 12), nt = at<uint32_t>(b, 16), ne = at<uint32_t>(b, 20);
    EXPECT_EQ(nf, 3u);
    EXPECT_EQ(nv, 12u + 3u);
    EXPECT_EQ(nt, 6u);
    EXPECT_EQ(ne, 12u + 2u);
    EXPECT_EQ(at<uint32_t>(b, 48), 12u) << "the face vertices end before the line's";
    EXPECT_EQ(at<uint32_t>(b, 52), 1u) << "the first face made last, counting the faces kept";
    EXPECT_EQ(at<uint32_t>(b, 56), 2u) << "its first triangle follows the first square's two";
    ASSERT_EQ(b.size(), app::serve::kFaceBufferHeader + 4 * (3 * nv + 3 * nt + 2 * ne + nf));
    // The triangles from the first one made last lie in the squares at 100 and 200.
    const point origin{at<double>(b, 24), at<double>(b, 32), at<double>(b, 40)};
    const auto x = [&](uint32_t v) { return origin.x + at<float>(b, app::serve::kFaceBufferHeader + 12 * v); };
    const size_t tris = app::serve::kFaceBufferHeader + 12 * nv;
    for (uint32_t t = 0; t < nt; ++t)
        for (int k = 0; k < 3; ++k) {
            const double cx = x(at<uint32_t>(b, tris + 12 * t + 4 * k));
            EXPECT_EQ(t >= 2, cx >= 99.999) << "triangle " << t << " corner at x " << cx;
        }
    // The line's pieces are the last two edges, over its own three vertices in order.
    const size_t edges = tris + 12 * nt;
    for (uint32_t k = 0; k < 2; ++k) {
        EXPECT_EQ(at<uint32_t>(b, edges + 8 * (12 + k)), 12u + k);
        EXPECT_EQ(at<uint32_t>(b, edges + 8 * (12 + k) + 4), 13u + k);
    }
    EXPECT_NEAR(x(14), 40, 1e-4);
}

TEST(FaceBuffer, NoFaces) {
    const std::string b = app::serve::faceBuffer({});
    ASSERT_EQ(b.size(), app::serve::kFaceBufferHeader);
    EXPECT_EQ(at<uint32_t>(b, 8), 0u);
}

}  // namespace
