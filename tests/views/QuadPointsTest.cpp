/*
 * Checks that CalculateQuadPoints finds the quadrant points of a curve segment, in a fixed order
 * and without an arc's own ends. Each table row builds a one-segment curve, hands the segment over
 * with a construction plane and compares the returned count and points with the expected list. For
 * circles and arcs the plane's axes decide where the quadrants lie. Ellipses have a test of their
 * own because they ignore the plane.
 */
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "views/QuadPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace
{

// Sine and cosine of 45 degrees, so that {c_Half, c_Half, 0} has length 1.
const double c_Half = std::sqrt(0.5);

struct QuadCase
{
    const char* name;
    // Called inside the test's loop; the lambdas refer to planes local to the test and must not
    // outlive it.
    std::function<Curve*()> make;
    BaseParamPlane<double> cplane;
    // In the order the function returns them; an empty list means that no point is expected.
    std::vector<BasePoint3D<double>> expected;
};

BaseParamPlane<double> Frame(const BasePoint3D<double>& origin, const BasePoint3D<double>& x,
                             const BasePoint3D<double>& y)
{
    // The normal has unit length only if x and y are perpendicular unit vectors.
    return {origin, x, y, x.Cross(y)};
}

} // namespace

TEST(QuadPointsTest, CirclesArcsAndEllipses)
{
    const BaseParamPlane<double> world;
    // Centred away from the origin, so a result that left out the centre would not match.
    const BaseParamPlane<double> centred = Frame({1, 1, 0}, {1, 0, 0}, {0, 1, 0});
    const BaseParamPlane<double> turned = Frame({0, 0, 0}, {c_Half, c_Half, 0}, {-c_Half, c_Half, 0});
    // Quadrants at an arc's ends are left out: from 0 to 270 degrees those at 90 and 180 remain,
    // and from 0 to 90 none.
    const QuadCase cases[] = {
        {"full circle", [&] { return CreateCircleCurve(centred, 2, nullptr); }, world,
         {{3, 1, 0}, {1, 3, 0}, {-1, 1, 0}, {1, -1, 0}}},
        {"arc of 90 degrees between quadrants", [&] { return CreateArcCurve(centred, 2, 0, 90, nullptr); }, world, {}},
        {"half circle from a quadrant", [&] { return CreateArcCurve(centred, 2, 0, 180, nullptr); }, world,
         {{1, 3, 0}}},
        {"arc of 270 degrees", [&] { return CreateArcCurve(centred, 2, 0, 270, nullptr); }, world,
         {{1, 3, 0}, {-1, 1, 0}}},
        {"arc between quadrants", [&] { return CreateArcCurve(centred, 2, 45, 135, nullptr); }, world,
         {{1, 3, 0}}},
        // The construction plane's X axis is the circle's normal: its Y axis takes over.
        {"circle across the plane's X axis",
         [&] { return CreateCircleCurve(Frame({0, 0, 0}, {0, 1, 0}, {0, 0, 1}), 2, nullptr); }, world,
         {{0, 2, 0}, {0, 0, 2}, {0, -2, 0}, {0, 0, -2}}},
        {"circle under a turned construction plane", [&] { return CreateCircleCurve(world, 2, nullptr); }, turned,
         {{2 * c_Half, 2 * c_Half, 0}, {-2 * c_Half, 2 * c_Half, 0}, {-2 * c_Half, -2 * c_Half, 0},
          {2 * c_Half, -2 * c_Half, 0}}},
        {"line", [] { return CreateLineCurve(BasePoint3D<double>{0, 0, 0}, BasePoint3D<double>{4, 0, 0}); }, world,
         {}},
    };
    for (const QuadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CRefPtr<Curve> curve(c.make());
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->GetSegmentCount(), 1u);
        BasePoint3D<double> points[4];
        const int count = CalculateQuadPoints(curve->GetSegment(0), c.cplane, points);
        // Stops before the loop on a wrong count, which keeps the index within the expected list.
        ASSERT_EQ(count, int(c.expected.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_LT(points[i].DistanceTo(c.expected[i]), 1e-9) << i;
    }
}

// An ellipse's quadrants lie on its own axes whatever the construction plane.
TEST(QuadPointsTest, EllipseUsesItsOwnAxes)
{
    // At 45 degrees to the ellipse's axes, so points taken along the plane would fail the zero
    // checks.
    const BaseParamPlane<double> turned = Frame({0, 0, 0}, {c_Half, c_Half, 0}, {-c_Half, c_Half, 0});
    CRefPtr<Curve> ellipse(CreateEllipseCurve(BaseParamPlane<double>(), 3, 1));
    ASSERT_TRUE(ellipse);
    BasePoint3D<double> points[4];
    ASSERT_EQ(CalculateQuadPoints(ellipse->GetSegment(0), turned, points), 4);
    // Either end of the long axis may come first, but the long axis must precede the short one.
    EXPECT_NEAR(std::abs(points[0].x), 3, 1e-9);
    EXPECT_NEAR(points[0].y, 0, 1e-9);
    EXPECT_NEAR(std::abs(points[1].y), 1, 1e-9);
    EXPECT_NEAR(points[1].x, 0, 1e-9);
    // The ellipse is centred on the origin, so the opposite point is simply the negative.
    EXPECT_LT(points[2].DistanceTo(-points[0]), 1e-9);
    EXPECT_LT(points[3].DistanceTo(-points[1]), 1e-9);
}
