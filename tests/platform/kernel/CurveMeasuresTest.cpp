/*
 * Checks derivatives, arc length and the lift from a parameter plane to space against values
 * worked out by hand. Both tests take their curve from one helper, which builds the same two-span
 * cubic spline in two or three dimensions and hands over its ownership.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurveDerivatives.h"
#include "platform/kernel/IwCurveLength.h"
#include "platform/kernel/IwCurveOnSurface.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// x = t³ on [0, 1], then a kink at t = 1 where the curve turns to run along y.
std::unique_ptr<IwBSplineCurve> CubicThenKink(long dimension)
{
    IwBSplineCurve* curve = nullptr;
    // Knot 1 is held three times, as often as the degree, so the curve stays joined there while
    // its tangent may jump. The second span's poles are evenly spread, so it runs as y = 3(t - 1).
    EXPECT_EQ(IwBSplineCurve::CreateFromData(Context(), dimension, 3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2},
                                             {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0},
                                              {1, 3, 0}},
                                             {}, curve),
              IW_SUCCESS);
    return std::unique_ptr<IwBSplineCurve>(curve);
}
} // namespace

TEST(CurveMeasures, DerivativesUpToTheFifthTakeTheAskedSideAtAKink)
{
    auto curve = CubicThenKink(3);
    IwPoint3d values[6];
    ASSERT_EQ(IwEvaluateDerivatives(*curve, 0.5, 5, true, values), IW_SUCCESS);
    EXPECT_NEAR(values[0].x, 0.125, 1e-12);
    EXPECT_NEAR(values[1].x, 0.75, 1e-12);
    EXPECT_NEAR(values[2].x, 3, 1e-12);
    EXPECT_NEAR(values[3].x, 6, 1e-12);
    EXPECT_NEAR(values[4].Length(), 0, 1e-9);
    EXPECT_NEAR(values[5].Length(), 0, 1e-9);

    // At the kink, true gives the derivative of the span before it, 3t² = 3 along x, and false
    // that of the span after it, along y alone.
    ASSERT_EQ(IwEvaluateDerivatives(*curve, 1, 1, true, values), IW_SUCCESS);
    EXPECT_NEAR(values[1].x, 3, 1e-12);
    EXPECT_NEAR(values[1].y, 0, 1e-12);
    ASSERT_EQ(IwEvaluateDerivatives(*curve, 1, 1, false, values), IW_SUCCESS);
    EXPECT_NEAR(values[1].x, 0, 1e-12);
    EXPECT_GT(values[1].y, 0);

    // Order 5 already fills the six values: the point and five derivatives.
    EXPECT_NE(IwEvaluateDerivatives(*curve, 0.5, 6, true, values), IW_SUCCESS);
    EXPECT_NE(IwEvaluateDerivatives(*curve, 0.5, -1, true, values), IW_SUCCESS);
}

TEST(CurveMeasures, LengthAndTheThreeDimensionalCopyOfAParameterPlaneCurve)
{
    auto curve = CubicThenKink(3);
    double length = 0;
    ASSERT_EQ(IwCurveLength(*curve, {0, 2}, 1e-7, length), IW_SUCCESS);
    // The first span adds 1 along x, the second 3 along y.
    EXPECT_NEAR(length, 4, 1e-6);
    ASSERT_EQ(IwCurveLength(*curve, {1, 2}, 1e-7, length), IW_SUCCESS);
    EXPECT_NEAR(length, 3, 1e-6);

    auto planar = CubicThenKink(2);
    std::unique_ptr<IwBSplineCurve> lifted(IwConvertTo3D(Context(), *planar));
    ASSERT_NE(lifted, nullptr);
    EXPECT_EQ(lifted->GetDim(), 3);
    for (double t : {0.0, 0.5, 1.5, 2.0})
    {
        IwPoint3d a, b;
        planar->EvaluatePoint(t, a);
        lifted->EvaluatePoint(t, b);
        EXPECT_LT(a.DistanceBetween(b), 1e-12) << t;
    }
    EXPECT_EQ(IwConvertTo3D(Context(), *curve), nullptr);
}
