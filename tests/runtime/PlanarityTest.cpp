/*
 * Checks plane fitting through polygon corners and the tests for points and planes that coincide
 * within a tolerance. The inputs lie close on either side of the limits, so a changed tolerance
 * shows up as a failure. Empty, too short and NaN inputs have to be answered with false.
 */
#include "runtime/Planarity.h"

#include "runtime/ParamPlane.h"

#include "GeometryExpect.h"

#include <cmath>
#include <numbers>

using Points = std::vector<BasePoint3D<double>>;

TEST(PlanarityTest, NewellPlaneOfASquareFollowsItsWinding)
{
    // Counterclockwise seen from above, so the normal points up; the same corners in reverse order
    // turn it down.
    const Points square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    BasePoint3D<double> center;
    BasePoint3D<double> normal;
    ASSERT_TRUE(NewellPlaneFit(square.data(), square.size(), center, normal));
    EXPECT_EQ(center, (BasePoint3D<double>{0.5, 0.5, 0}));
    EXPECT_EQ(normal, (BasePoint3D<double>{0, 0, 1}));

    const Points clockwise(square.rbegin(), square.rend());
    ASSERT_TRUE(NewellPlaneFit(clockwise.data(), clockwise.size(), center, normal));
    EXPECT_EQ(normal, (BasePoint3D<double>{0, 0, -1}));
}

TEST(PlanarityTest, NewellPlaneFallsBackToEdgesOrFails)
{
    // Filled with 9 to show that a failed fit overwrites both outputs with zeros.
    BasePoint3D<double> center{9, 9, 9};
    BasePoint3D<double> normal{9, 9, 9};
    const Points collinear{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(NewellPlaneFit(collinear.data(), collinear.size(), center, normal));
    EXPECT_EQ(normal, c_Origin);
    EXPECT_EQ(center, c_Origin);
    EXPECT_FALSE(NewellPlaneFit(collinear.data(), 2, center, normal));

    // A figure eight encloses no net area; its edges still give the plane.
    const Points figureEight{{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(NewellPlaneFit(figureEight.data(), figureEight.size(), center, normal));
    // The two loops run in opposite directions and their areas cancel, so only the direction of
    // the normal is checked, not its sign.
    EXPECT_NEAR(std::abs(normal.z), 1, 1e-15);
}

TEST(PlanarityTest, PointsOnPlanesWithinHalfTheModelTolerance)
{
    const BasePlane<double> xy(0, 0, 1, 0);
    const BasePoint3D<double> near{5, 5, 0.0004};
    const BasePoint3D<double> off{5, 5, 0.0006};
    // A tolerance of 0 selects the default, whose limit lies between 0.0004 and 0.0006. An
    // explicit 0.001 lets the farther point through.
    EXPECT_TRUE(ArePointsOnPlane(xy, &near, 1, 0));
    EXPECT_FALSE(ArePointsOnPlane(xy, &off, 1, 0));
    EXPECT_TRUE(ArePointsOnPlane(xy, &off, 1, 0.001));
    EXPECT_FALSE(ArePointsOnPlane(xy, &near, 0, 0));
    EXPECT_TRUE(IsPointOnPlane(xy, near));
    EXPECT_FALSE(IsPointOnPlane(xy, {0, 0, NAN}));

    // The corners are alternately low and high, so a level plane halfway between misses each by
    // half the difference: 0.00015 here and 0.0015 in the next case.
    EXPECT_TRUE(IsPolygonPlanar(Points{{0, 0, 0}, {1, 0, 0.0003}, {1, 1, 0}, {0, 1, 0.0003}}));
    EXPECT_FALSE(IsPolygonPlanar(Points{{0, 0, 0}, {1, 0, 0.003}, {1, 1, 0}, {0, 1, 0.003}}));
    EXPECT_FALSE(IsPolygonPlanar(Points{{0, 0, 0}, {1, 0, 0}}));
}

TEST(PlanarityTest, PointsOnAParallelPlane)
{
    const BasePlane<double> xy(0, 0, 1, 0);
    // The height itself is free; only the differences count. The outer two heights are 0.0014
    // apart and still pass, while 0.002 between two points fails.
    const BasePoint3D<double> level[3] = {{0, 0, 5}, {1, 7, 5.0009}, {3, 3, 4.9995}};
    EXPECT_TRUE(ArePointsOnParallelPlane(xy, level));
    const BasePoint3D<double> tilted[2] = {{0, 0, 5}, {1, 0, 5.002}};
    EXPECT_FALSE(ArePointsOnParallelPlane(xy, tilted));
    EXPECT_TRUE(ArePointsOnParallelPlane(xy, std::span(tilted, 1)));
    EXPECT_FALSE(ArePointsOnParallelPlane(xy, {}));
}

TEST(PlanarityTest, CoincidentPlanes)
{
    const double tilt = 2 * std::numbers::pi / 180;
    struct Case
    {
        const char* name;
        BasePlane<double> other;
        bool coplanar;
    };
    // The opposite normal with 0.0004 describes the same plane, z = 0.0004, as the first row. The
    // normal of length 4 does too, since 0.0016 / 4 = 0.0004, so offsets count only after scaling.
    // The tilted plane passes through the origin and is refused for its direction alone.
    const Case cases[] = {
        {"offset 0.0004", {0, 0, 1, -0.0004}, true},
        {"offset 0.0006", {0, 0, 1, -0.0006}, false},
        {"opposite normal", {0, 0, -1, 0.0004}, true},
        {"tilted 2°", {0, std::sin(tilt), std::cos(tilt), 0}, false},
        {"normal not unit", {0, 0, 4, -0.0016}, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AreCoplanar(BasePlane<double>(0, 0, 1, 0), c.other), c.coplanar) << c.name;
    }
    // The points lie far apart sideways, but only their distance along the normal, 0.0004,
    // matters.
    EXPECT_TRUE(
        AreCoplanar(BasePoint3D<double>{5, 5, 1}, c_ZAxis, BasePoint3D<double>{-3, 2, 1.0004}, -c_ZAxis));
}
