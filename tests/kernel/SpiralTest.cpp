/*
 * Checks helix and cone spirals point by point against the exact formula, then the inputs for
 * which no curve is made. The caller owns the returned raw pointer.
 */
#include "kernel/Spiral.h"

#include "../runtime/GeometryExpect.h"
#include "BezierTestCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

TEST(Spiral, HelicesStayWithinTheTolerance)
{
    struct Case
    {
        double height, startRadius, endRadius, pitch;
        bool reverse;
    };
    const Case cases[] = {
        {10, 2, 2, 2.5, false}, {10, 2, 2, 2.5, true}, {3, 1, 4, 0.5, false}, {1, 5, 0, 1 / 3.0, true}};
    for (const Case& c : cases)
    {
        const double tolerance = 0.001;
        std::unique_ptr<IwBSplineCurve> spiral(
            NLibCreateSpiral(c.height, c.startRadius, c.endRadius, c.pitch, c.reverse, tolerance));
        ASSERT_TRUE(spiral);
        EXPECT_EQ(spiral->GetDim(), 3);
        // One full turn per pitch of height: height 10 at pitch 2.5 gives 4 turns, a sweep of 8π,
        // negated when reversed.
        const double sweep = (c.reverse ? -2 : 2) * std::numbers::pi * c.height / c.pitch;
        for (int i = 0; i <= 1000; ++i)
        {
            const double s = i / 1000.0;
            const double r = c.startRadius + (c.endRadius - c.startRadius) * s;
            const BasePoint3D<double> exact{r * std::cos(sweep * s), r * std::sin(sweep * s), c.height * s};
            // Curve and formula are compared at the same s, so height, angle and radius must all
            // grow evenly with the parameter; the right shape at another speed fails.
            EXPECT_LE(CurvePoint(*spiral, s).DistanceTo(exact), tolerance);
        }
        ExpectNear(CurvePoint(*spiral, 0), {c.startRadius, 0, 0});
    }
}

TEST(Spiral, ImpossibleSpiralsGiveNull)
{
    EXPECT_EQ(NLibCreateSpiral(10, 1, 1, 0, false, 0.001), nullptr);
    EXPECT_EQ(NLibCreateSpiral(0, 1, 1, 1, false, 0.001), nullptr);
    EXPECT_EQ(NLibCreateSpiral(10, -1, 1, 1, false, 0.001), nullptr);
    // A single zero radius is allowed, as the cone that ends at radius 0 above shows.
    EXPECT_EQ(NLibCreateSpiral(10, 0, 0, 1, false, 0.001), nullptr);
    EXPECT_EQ(NLibCreateSpiral(10, 1, 1, 1, false, 0), nullptr);
}
