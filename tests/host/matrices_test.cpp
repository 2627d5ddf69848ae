// Matrix operations against hand-computed values, and inversion on random points.
#include <cmath>
#include <numbers>
#include <random>

#include "host_fixture.h"

namespace {

// Moves points through matrices and compares them with values worked by hand. The set functions
// overwrite a matrix, so one m serves several checks, while the cat functions add a step after
// those it already holds. The last test chains random steps and needs no expected values, since
// the inverse must bring each point back.
class Matrices : public HostTest {};

constexpr double pi = std::numbers::pi;

point apply(const modmat& m, point p) {
    // The same p goes in and comes out, so transforming in place is covered too.
    xformpt(p, m, p);
    return p;
}

void expectPoint(const point& a, const point& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << what;
    EXPECT_NEAR(a.y, b.y, 1e-9) << what;
    EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

struct RotCase {
    int axis;
    point in, out;  // rotated by +π/2, right-handed
};

// Axes 0, 1 and 2 are x, y and z. Each axis is tried with both of the other unit vectors, so a
// wrong sign in either term shows.
const RotCase quarterTurns[] = {
    {2, {1, 0, 0}, {0, 1, 0}}, {2, {0, 1, 0}, {-1, 0, 0}}, {0, {0, 1, 0}, {0, 0, 1}},
    {0, {0, 0, 1}, {0, -1, 0}}, {1, {0, 0, 1}, {1, 0, 0}},  {1, {1, 0, 0}, {0, 0, -1}},
};

TEST_F(Matrices, RotationsAreRightHanded) {
    for (const RotCase& c : quarterTurns) {
        modmat m;
        setrotate(m, pi / 2, c.axis);
        expectPoint(apply(m, c.in), c.out, "setrotate");
    }
}

TEST_F(Matrices, CatAppliesAfterTheExistingTransform) {
    modmat m;
    settrans(m, 10, 0, 0);      // first move, then turn about the origin
    catrotate(m, pi / 2, 2);
    // (1,0,0) moves to (11,0,0) and then turns to (0,11,0); the reverse order would give (10,1,0).
    expectPoint(apply(m, {1, 0, 0}), {0, 11, 0}, "translate then rotate");
    setrotate(m, pi / 2, 2);    // first turn, then move
    cattrans(m, 10, 0, 0);
    expectPoint(apply(m, {1, 0, 0}), {10, 1, 0}, "rotate then translate");
    setscale(m, 2, 3, 4);
    catscale(m, 0.5, 1, 1);
    // In x the factors multiply, 2 * 0.5 = 1, so the coordinate stays 1.
    expectPoint(apply(m, {1, 1, 1}), {1, 3, 4}, "scale twice");
    modmat after;
    settrans(after, 0, 0, 5);
    setscale(m, 2, 2, 2);
    catmat(m, after);
    expectPoint(apply(m, {1, 1, 1}), {2, 2, 7}, "catmat");
}

TEST_F(Matrices, RelativeOperationsKeepTheirCentreFixed) {
    point c{5, 7, 1};
    modmat m;
    setrotrel(m, pi / 2, 2, c);
    expectPoint(apply(m, c), c, "centre of rotation");
    expectPoint(apply(m, {6, 7, 1}), {5, 8, 1}, "quarter turn about the centre");
    setenlrel(m, 2, 3, 1, c);
    expectPoint(apply(m, c), c, "centre of enlargement");
    // The offset from c is (1,1,1); scaled it is (2,3,1), which added to c gives (7,10,2).
    expectPoint(apply(m, {6, 8, 2}), {7, 10, 2}, "enlarged about the centre");
    settrans(m, 1, 0, 0);
    catrotrel(m, pi, 2, c);
    // The move gives (6,7,0), one to the right of c, and the half turn puts it one to the left, at
    // x = 4.
    expectPoint(apply(m, {5, 7, 0}), {4, 7, 0}, "moved then half turn");
    setident(m);
    catenlrel(m, -1, 1, 1, c);
    expectPoint(apply(m, {6, 0, 0}), {4, 0, 0}, "mirror about x = 5");
}

TEST_F(Matrices, InvertUndoesAnyComposedTransform) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-100, 100), ang(-pi, pi);
    for (int trial = 0; trial < 20; ++trial) {
        modmat m;
        setrotrel(m, ang(rng), trial % 3, {u(rng), u(rng), u(rng)});
        // The x factor lies between 1 and 3 and no factor is zero, so the matrix can be inverted.
        catscale(m, 1 + std::fabs(u(rng)) / 50, 0.5, 2);
        cattrans(m, u(rng), u(rng), u(rng));
        catrotate(m, ang(rng), (trial + 1) % 3);
        modmat inv;
        ASSERT_TRUE(invert(m, inv));
        for (int k = 0; k < 5; ++k) {
            point p{u(rng), u(rng), u(rng)};
            point back = apply(inv, apply(m, p));
            EXPECT_NEAR(back.x, p.x, 1e-8);
            EXPECT_NEAR(back.y, p.y, 1e-8);
            EXPECT_NEAR(back.z, p.z, 1e-8);
        }
    }
    modmat flat, inv;
    // A zero y factor flattens everything onto one plane, and no inverse can restore the lost y.
    setscale(flat, 1, 0, 1);
    EXPECT_FALSE(invert(flat, inv));
}

}  // namespace
