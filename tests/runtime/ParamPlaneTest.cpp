/*
 * Checks coordinate frames made of an origin and three axes: how they are built from a normal, how
 * points and vectors pass in and out of them, and how their axes are repaired, turned and
 * compared. Results that involve roots or trigonometry are compared with ExpectNear, while those
 * with simple numbers are mostly compared exactly.
 */
#include "runtime/ParamPlane.h"

#include "GeometryExpect.h"

#include <numbers>

using Frame = BaseParamPlane<double>;

TEST(ParamPlaneTest, FrameFromOriginAndNormal)
{
    struct Case
    {
        BasePoint3D<double> normal, x, y;
    };
    // The first two normals differ only in length and give the same axes. In each row x cross y
    // points along the normal, so the frames are right-handed.
    const Case cases[] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                          {{0, 0, 7}, {1, 0, 0}, {0, 1, 0}},
                          {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
                          {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
                          {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
    for (const Case& c : cases)
    {
        const Frame f({1, 2, 3}, c.normal);
        EXPECT_EQ(f.origin, (BasePoint3D<double>{1, 2, 3}));
        ExpectNear(f.xaxis, c.x);
        ExpectNear(f.yaxis, c.y);
        ExpectNear(f.zaxis, c.normal.Normalized());
    }
    // A zero normal gives zero axes rather than NaN from dividing by its length.
    const Frame zero(c_Origin, c_Origin);
    EXPECT_EQ(zero.xaxis, c_Origin);
    EXPECT_EQ(zero.yaxis, c_Origin);
    EXPECT_EQ(zero.zaxis, c_Origin);
}

TEST(ParamPlaneTest, CoordinateConversions)
{
    const Frame f({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    // Origin plus 1 times x, 2 times y and 3 times z: (1, 2, 3) + (0, 1, 0) + (-2, 0, 0) + (0, 0,
    // 3) = (-1, 3, 6). The next line goes back the same way.
    EXPECT_EQ(f.Evaluate(1, 2, 3), (BasePoint3D<double>{-1, 3, 6}));
    EXPECT_EQ(f.ConvertCoordinateBasis({-1, 3, 6}), (BasePoint3D<double>{1, 2, 3}));
    EXPECT_EQ(f.ConvertCoordinateBasis2D({-1, 3, 6}), (BasePoint2D<double>{1, 2}));
    // Vectors have no position, so the origin plays no part in these two conversions.
    EXPECT_EQ(f.ConvertVectorBasis({0, 1, 0}), (BasePoint3D<double>{1, 0, 0}));
    EXPECT_EQ(f.EvaluateVector({1, 0, 0}), (BasePoint3D<double>{0, 1, 0}));
    EXPECT_EQ(f.ProjectZ({5, 5, 9}), (BasePoint3D<double>{5, 5, 3}));

    // A frame expressed in its own coordinates is the world plane, wherever it lies and however it
    // is tilted.
    const Frame tilted({1, -2, 0.5}, {1, 2, 3});
    ExpectNear(tilted.ConvertBasis(tilted), c_WorldPlane);

    BasePoint3D<double> hit;
    // The ray is given by its start and a second point that sets the direction. Going down from 10
    // it meets the plane at z = 3; going up it never does, and the plane behind the start does not
    // count.
    ASSERT_TRUE(f.IntersectRay({{0, 0, 10}, {0, 0, 9}}, hit));
    EXPECT_EQ(hit, (BasePoint3D<double>{0, 0, 3}));
    EXPECT_FALSE(f.IntersectRay({{0, 0, 10}, {0, 0, 11}}, hit));
}

TEST(ParamPlaneTest, NormalizeRestoresOrthonormalAxes)
{
    // The x axis is too long, y leans towards x and z is missing. The result keeps the direction
    // of x, straightens y to (0, 1, 0) and fills in z.
    Frame f(c_Origin, {2, 0, 0}, {1, 3, 0}, {0, 0, 0});
    f.Normalize();
    ExpectNear(f, c_WorldPlane);
}

TEST(ParamPlaneTest, OrientXYAxes)
{
    struct Case
    {
        const char* name;
        Frame in;
        BasePoint3D<double> x, y;
    };
    // The normal stays as it is and x and y turn within the plane. In the upside-down case y ends
    // along world y, so x must be (-1, 0, 0) to keep the frame right-handed.
    const Case cases[] = {
        {"vertical frame containing world x",
         Frame(c_Origin, {0, -1, 0}, {0, 0, -1}, {1, 0, 0}),
         {0, 1, 0},
         {0, 0, 1}},
        {"horizontal, upside down", Frame(c_Origin, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}), {-1, 0, 0}, {0, 1, 0}},
        {"horizontal, turned", Frame(c_Origin, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}},
        {"front plane turned", Frame(c_Origin, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}), {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        Frame f = c.in;
        f.OrientXYAxes();
        EXPECT_EQ(f.xaxis, c.x) << c.name;
        EXPECT_EQ(f.yaxis, c.y) << c.name;
        EXPECT_EQ(f.zaxis, c.in.zaxis) << c.name;
    }
}

TEST(ParamPlaneTest, OrientUpwards)
{
    // The y axis points down, with z = -0.8, so x and y are both negated. That is a half turn
    // about the normal and leaves x cross y unchanged.
    Frame down(c_Origin, {1, 0, 0}, {0, 0.6, -0.8}, {0, 0.8, 0.6});
    down.OrientUpwards();
    EXPECT_EQ(down.xaxis, (BasePoint3D<double>{-1, 0, 0}));
    EXPECT_EQ(down.yaxis, (BasePoint3D<double>{0, -0.6, 0.8}));
    Frame level = c_WorldPlane;
    level.OrientUpwards();
    EXPECT_EQ(level, c_WorldPlane);
}

TEST(ParamPlaneTest, TransformAndRotateFrames)
{
    BaseMatrix<double> m;
    m.Scaling(c_Origin, 2, 3, 1);
    // The fourth row holds the translation, so the origin goes to (1 * 2 + 5, 1 * 3, 1 * 1) = (7,
    // 3, 1). Axes are scaled but not shifted: (0.6, 0.8, 0) becomes (1.2, 2.4, 0) before it is
    // brought to unit length.
    m.m[3][0] = 5;
    const Frame moved = TransformParamPlane(m, Frame({1, 1, 1}, {0.6, 0.8, 0}, {-0.8, 0.6, 0}, c_ZAxis));
    EXPECT_EQ(moved.origin, (BasePoint3D<double>{7, 3, 1}));
    ExpectNear(moved.xaxis, BasePoint3D<double>{1.2, 2.4, 0}.Normalized());
    ExpectNear(moved.zaxis, moved.xaxis.Cross(moved.yaxis));

    const Frame turned = RotateParamPlane(c_ZAxis, std::numbers::pi / 2, c_WorldPlane);
    ExpectNear(turned, Frame(c_Origin, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}));
    // The axis has length 5, which must not stretch the result.
    ExpectNear(RotateVectorAroundVector({1, 0, 0}, {0, 0, 5}, std::numbers::pi / 2), {0, 1, 0});
    ExpectNear(RotateVectorAroundVector({0, 0, 1}, {1, 0, 0}, std::numbers::pi / 2), {0, -1, 0});
}

TEST(ParamPlaneTest, NamedFramesAndEquality)
{
    EXPECT_EQ(c_FrontPlane.xaxis.Cross(c_FrontPlane.yaxis), c_FrontPlane.zaxis);
    EXPECT_EQ(c_RightPlane.xaxis.Cross(c_RightPlane.yaxis), c_RightPlane.zaxis);
    EXPECT_EQ(c_TopPlane, c_WorldPlane);
    Frame f = c_WorldPlane;
    f.zaxis.z = NAN;
    // NaN is unequal to itself, so even a frame compared with itself differs.
    EXPECT_FALSE(f == f);
}

TEST(ParamPlaneTest, FramesDifferingByQuarterTurns)
{
    EXPECT_TRUE(AreFramesOrthogonal(c_WorldPlane, c_FrontPlane));
    EXPECT_TRUE(AreFramesOrthogonal(c_RightPlane, c_FrontPlane));
    // Two degrees is enough of a turn for the frames to be refused.
    const double a = 2 * std::numbers::pi / 180;
    const Frame turned(c_Origin, {std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, c_ZAxis);
    EXPECT_FALSE(AreFramesOrthogonal(c_WorldPlane, turned));
    // Equal axes answer at once, whatever the origins.
    Frame shifted = turned;
    shifted.origin = {5, 5, 5};
    EXPECT_TRUE(AreFramesOrthogonal(turned, shifted));
}
