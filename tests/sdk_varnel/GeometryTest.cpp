/*
 * Checks vector arithmetic and transforms on small values that can be worked out by hand. Matrices
 * are 16 numbers in row order, with the translation last in each of the first three rows.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "varnel/Geometry.h"

using varnel_api::Transf;
using varnel_api::Vector;

TEST(Vector, Arithmetic)
{
    Vector x(1, 0, 0), y(0, 1, 0);
    // Between two vectors, * is the cross product and % the dot product.
    EXPECT_EQ(Vector(0, 0, 1), x * y);
    EXPECT_EQ(0.0, x % y);
    EXPECT_EQ(Vector(2, 2, 0), (x + y) * 2.0);
    Vector v(3, 4, 0);
    EXPECT_EQ(5.0, v.Length());
    // Scales in place: (3, 4, 0) divided by its length 5 gives (0.6, 0.8, 0).
    EXPECT_TRUE(v.Normalise());
    EXPECT_TRUE(Vector::Equal(v, Vector(0.6, 0.8, 0), 1e-12));
    EXPECT_FALSE(Vector::Equal(v, Vector(0.6, 0.8, 1e-4), 1e-5));
    Vector zero;
    // A zero vector has no direction, so the call reports false and leaves it as it was.
    EXPECT_FALSE(zero.Normalise());
    EXPECT_EQ(Vector(), zero);
}

TEST(Transf, MatrixRotationAndInverse)
{
    const double m[16] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 0, 0, 0, 1};
    Transf t = Transf::FromMatrix4x4(m);
    double back[16];
    t.ToMatrix4x4(back);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], back[i]);
    Vector p(1, 2, 3);
    p *= t;
    EXPECT_EQ(Vector(11, 22, 33), p);

    // The angle is in radians, here a quarter turn that takes x to y. The cosine is not exactly 0
    // in doubles, hence the tolerance.
    Transf r = Transf::Rotation(Vector(0, 0, 1), std::acos(-1.0) / 2);
    EXPECT_TRUE(Vector::Equal(r.ApplyToPoint(Vector(1, 0, 0)), Vector(0, 1, 0), 1e-15));

    Transf both = t * r;
    Transf inverse;
    ASSERT_TRUE(both.Inverse(inverse));
    EXPECT_TRUE(Vector::Equal((inverse * both).ApplyToPoint(Vector(4, 5, 6)), Vector(4, 5, 6), 1e-12));

    const double singular[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Transf unchanged;
    // The second row is all zero, so no inverse exists, and the output must keep its initial
    // identity.
    EXPECT_FALSE(Transf::FromMatrix4x4(singular).Inverse(unchanged));
    EXPECT_EQ(Transf::Identity(), unchanged);
}
