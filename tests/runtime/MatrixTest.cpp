/*
 * Fixes the conventions of the matrix code: points are row vectors, translation sits in the last
 * row, and the left factor of a product acts first. Results are mostly checked by sending one
 * point through the matrix and comparing it with a value computed by hand. A default-constructed
 * matrix is the identity, which the tests use as a base for setting single entries. Other tests
 * check how degenerate input is treated, such as singular, projective, NaN or sheared matrices,
 * and what is left in the outputs after a failure.
 */
#include "runtime/Matrix.h"

#include "GeometryExpect.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace
{

BaseMatrix<double> Translation(double x, double y, double z)
{
    BaseMatrix<double> t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    return t;
}

BasePoint3D<double> Apply(const BaseMatrix<double>& m, const BasePoint3D<double>& p)
{
    // Transform yields a 4D point, so w has to be divided out before comparing in 3D.
    return m.Transform(p).Dehomogenize();
}

} // namespace

TEST(PointTest, NormalizingZeroVectorKeepsItZero)
{
    BasePoint3D<double> zero;
    // Dividing by the length 0 would give NaN; the vector has to stay as it is.
    zero.Normalize();
    EXPECT_EQ(zero, (BasePoint3D<double>{0, 0, 0}));
    EXPECT_EQ(c_XAxis.Cross(c_YAxis), c_ZAxis);
    EXPECT_FALSE((BasePoint3D<double>{1, NAN, 0}).IsFinite());
    EXPECT_FALSE((BasePoint3D<double>{1, 0, INFINITY}).IsFinite());
}

TEST(MatrixTest, TransformsUseRowVectorsWithTranslationInLastRow)
{
    const BaseMatrix<double> t = Translation(10, 20, 30);
    EXPECT_EQ(t.Transform(BasePoint3D<double>{1, 2, 3}), (BasePoint4D<double>{11, 22, 33, 1}));
    // A direction is not moved by the translation, unlike the point above and below.
    EXPECT_EQ(t.TransformVector({1, 2, 3}), (BasePoint3D<double>{1, 2, 3}));
    EXPECT_EQ(t.TransformNoW({1, 2, 3}), (BasePoint3D<double>{11, 22, 33}));

    // A acts first in A·B: scale by 2, then move.
    BaseMatrix<double> scale;
    scale.Scaling(c_Origin, 2, 2, 2);
    BaseMatrix<double> product;
    BaseMatrix<double>::Multiply(scale, t, product);
    // 1 is doubled to 2 and then moved by 10, giving 12. In the other order it would be 22.
    ExpectNear(Apply(product, {1, 1, 1}), {12, 22, 32});
    // The output is also both inputs, so Multiply must not overwrite entries it still has to read.
    // Applied twice, x goes 0 → 10 → 2·10 + 10 = 30.
    BaseMatrix<double>::Multiply(product, product, product);
    ExpectNear(Apply(product, {0, 0, 0}), {30, 60, 90});
}

TEST(MatrixTest, ArrayTransformDividesByW)
{
    BaseMatrix<double> m;
    // w becomes 2 for both points, so the coordinates are halved.
    m.m[3][3] = 2;
    const BasePoint3D<double> in[2] = {{2, 4, 6}, {0, 0, 0}};
    BasePoint3D<double> out[2];
    m.Transform(2, in, out);
    EXPECT_EQ(out[0], (BasePoint3D<double>{1, 2, 3}));
    EXPECT_EQ(out[1], (BasePoint3D<double>{0, 0, 0}));
}

TEST(MatrixTest, RotationAboutAxisThroughCentre)
{
    BaseMatrix<double> r;
    r.Rotation({1, 0, 0}, {0, 0, 1}, std::numbers::pi / 2);
    // The point is 1 to the right of the centre (1, 0, 0), and a quarter turn about z puts it 1
    // above.
    ExpectNear(Apply(r, {2, 0, 0}), {1, 1, 0});

    // An axis of length 1e-13 is no axis: the identity.
    r.Rotation({1, 0, 0}, {0, 0, 1e-13}, 1.0);
    EXPECT_TRUE(r.IsIdentity());
}

TEST(MatrixTest, BuildersScaleMirrorAndMoveBetweenFrames)
{
    BaseMatrix<double> m;
    m.Scaling({1, 1, 1}, 2, 3, 4);
    // The centre (1, 1, 1) stays fixed, and the offset of 1 is stretched to 2, 3 and 4.
    ExpectNear(Apply(m, {2, 2, 2}), {3, 4, 5});

    // The factors follow the plane's own axes. Its normal is world x, so the factor 2 takes x from
    // 1 to 2 and leaves z at 3.
    m.Scaling(BaseParamPlane<double>({0, 0, 1}, c_XAxis), 1, 1, 2);
    ExpectNear(Apply(m, {1, 0, 3}), {2, 0, 3});

    m.Mirror({0, 0, 1}, {0, 0, 1});
    // The mirror plane is z = 1: 3 lies 2 above it and lands 2 below, at −1.
    ExpectNear(Apply(m, {5, 6, 3}), {5, 6, -1});

    const BaseParamPlane<double> moved({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    m.FrameToFrame(c_WorldPlane, moved);
    // The world x axis goes to the new frame's x axis (0, 1, 0), added to its origin (1, 2, 3).
    ExpectNear(Apply(m, {1, 0, 0}), {1, 3, 3});
}

TEST(MatrixTest, InvertRestoresIdentityAndRefusesSingular)
{
    BaseMatrix<double> m;
    m.Rotation({1, 2, 3}, {1, 1, 0}, 0.7);
    BaseMatrix<double>::Multiply(m, Translation(4, 5, 6), m);
    BaseMatrix<double> inverse = m;
    ASSERT_TRUE(inverse.Invert());
    BaseMatrix<double> product;
    BaseMatrix<double>::Multiply(m, inverse, product);
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            EXPECT_NEAR(product.m[i][j], i == j ? 1.0 : 0.0, 1e-12);
        }
    }

    BaseMatrix<double> projective;
    // An entry in the last column makes w depend on x, so an inverse that treats the matrix as
    // affine would not pass.
    projective.m[0][3] = 0.5;
    projective.m[2][1] = 3;
    BaseMatrix<double> projectiveInverse = projective;
    ASSERT_TRUE(projectiveInverse.Invert());
    BaseMatrix<double>::Multiply(projectiveInverse, projective, product);
    EXPECT_NEAR(product.m[0][3], 0, 1e-15);
    EXPECT_NEAR(product.m[2][1], 0, 1e-15);

    // Determinant 1e-13 (a scale by 1e-4 would already be 1e-12): singular, untouched.
    BaseMatrix<double> tiny;
    tiny.m[0][0] = 1e-13;
    // A nonzero translation makes a partly changed matrix show up in the byte comparison below.
    tiny.m[3][0] = 7;
    EXPECT_DOUBLE_EQ(tiny.Determinant(), 1e-13);
    const BaseMatrix<double> before = tiny;
    EXPECT_FALSE(tiny.Invert());
    EXPECT_EQ(std::memcmp(&before, &tiny, sizeof tiny), 0);

    BaseMatrix<double> withNaN;
    withNaN.m[1][1] = NAN;
    // A NaN entry must lead to a refusal, not to an inverse full of NaN.
    EXPECT_FALSE(withNaN.Invert());
    EXPECT_TRUE(std::isnan(withNaN.m[1][1]));
}

TEST(MatrixTest, IsIdentityIsExact)
{
    BaseMatrix<double> m;
    EXPECT_TRUE(m.IsIdentity());
    // Negative zero equals zero and still counts as identity, while 1e-300 does not: there is no
    // tolerance.
    m.m[3][0] = -0.0;
    EXPECT_TRUE(m.IsIdentity());
    m.m[3][0] = 1e-300;
    EXPECT_FALSE(m.IsIdentity());
    m.m[3][0] = NAN;
    EXPECT_FALSE(m.IsIdentity());
}

TEST(MatrixTest, Transpose)
{
    BaseMatrix<double> m = Translation(1, 2, 3);
    m.Transpose();
    // The translation moves from the last row to the last column.
    EXPECT_EQ(m.m[0][3], 1);
    EXPECT_EQ(m.m[2][3], 3);
    EXPECT_EQ(m.m[3][0], 0);
}

TEST(MatrixTest, IsFlattening)
{
    struct Case
    {
        const char* name;
        BaseMatrix<double> matrix;
        bool flattening;
    };
    BaseMatrix<double> flat;
    flat.Scaling(c_Origin, 1, 1, 0);
    BaseMatrix<double> zero;
    // Clears m[3][3] as well, so not even w is left.
    for (auto& row : zero.m)
    {
        for (double& v : row)
        {
            v = 0;
        }
    }
    BaseMatrix<double> small;
    // The determinant is only 1e-18, but all three directions survive, so this is a small scale
    // and not a flattening.
    small.Scaling(c_Origin, 1e-6, 1e-6, 1e-6);
    BaseMatrix<double> ontoLine;
    ontoLine.Scaling(c_Origin, 1, 0, 0);
    const Case cases[] = {{"scale (1, 1, 0)", flat, true},
                          {"zero matrix", zero, true},
                          {"onto a line", ontoLine, true},
                          {"identity", BaseMatrix<double>(), false},
                          {"uniform 1e-6", small, false}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.matrix.IsFlattening(), c.flattening) << c.name;
    }
}

TEST(MatrixTest, RigidBodyTest)
{
    BaseParamPlane<double> frame({9, 9, 9}, c_XAxis);
    const BaseParamPlane<double> untouched = frame;
    // Both start with values that the first call must overwrite, with true and 2.
    bool scaled = true;
    double scale = 0;

    BaseMatrix<double> m;
    m.Scaling(c_Origin, 2, 2, 2);
    ASSERT_TRUE(CalcIsRigidBodyTransform(m, frame, &scaled, &scale));
    EXPECT_TRUE(scaled);
    EXPECT_EQ(scale, 2);
    // The axes come back at unit length; the factor 2 is reported in scale alone.
    ExpectNear(frame, c_WorldPlane);

    // A mirror passes with a left-handed frame.
    m.Mirror(c_Origin, c_ZAxis);
    ASSERT_TRUE(CalcIsRigidBodyTransform(m, frame, &scaled, &scale));
    EXPECT_FALSE(scaled);
    EXPECT_EQ(scale, 1);
    ExpectNear(frame.zaxis, {0, 0, -1});

    m.Rotation({1, 2, 3}, {1, 1, 1}, 0.3);
    // Null is accepted for both scale outputs.
    ASSERT_TRUE(CalcIsRigidBodyTransform(m, frame, nullptr, nullptr));

    // Non-uniform scale and projective matrices fail and leave the frame alone.
    frame = untouched;
    m.Scaling(c_Origin, 1, 2, 1);
    EXPECT_FALSE(CalcIsRigidBodyTransform(m, frame, &scaled, &scale));
    // On failure scaled and scale are reset to false and 1, while the frame is not written.
    EXPECT_FALSE(scaled);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(frame, untouched);

    BaseMatrix<double> projective;
    // Even 1e-20 in the last column is enough to be refused.
    projective.m[0][3] = 1e-20;
    EXPECT_FALSE(CalcIsRigidBodyTransform(projective, frame, &scaled, &scale));

    // A shear keeps lengths of two axes but not the right angles.
    BaseMatrix<double> shear;
    // Sends the y axis to (1, 1, 0), which is no longer at right angles to x.
    shear.m[1][0] = 1;
    EXPECT_FALSE(CalcIsRigidBodyTransform(shear, frame, nullptr, nullptr));
}
