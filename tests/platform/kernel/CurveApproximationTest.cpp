/*
 * Checks that a rational ellipse arc can be turned into a non-rational spline of degree at most 3
 * that keeps its parameter interval and stays within the tolerance, and that a 2D curve or a zero
 * tolerance is refused.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwContext.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
std::unique_ptr<IwBSplineCurve> Ellipse(long dimension)
{
    IwBSplineCurve* curve = nullptr;
    // EXPECT rather than ASSERT, since ASSERT can't return from a function that has a result.
    EXPECT_EQ(IwBSplineCurve::CreateEllipse(Context(), dimension, IwAxis2Placement({0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                            3, 1, 20, 250, curve),
              IW_SUCCESS);
    return std::unique_ptr<IwBSplineCurve>(curve);
}
}

TEST(CurveApproximation, RationalCurveBecomesPlainSplineWithinToleranceOverItsInterval)
{
    const std::unique_ptr<IwBSplineCurve> ellipse = Ellipse(3);
    ASSERT_TRUE(ellipse->IsRational());
    const double tolerance = 1e-4;
    IwBSplineCurve* made = nullptr;
    ASSERT_EQ(ellipse->ApproximateRationalCurve(Context(), tolerance, made), IW_SUCCESS);
    const std::unique_ptr<IwBSplineCurve> plain(made);
    EXPECT_FALSE(plain->IsRational());
    EXPECT_LE(plain->GetDegree(), 3);
    const IwExtent1d interval = ellipse->GetNaturalInterval();
    EXPECT_NEAR(plain->GetNaturalInterval().min, interval.min, 1e-12);
    EXPECT_NEAR(plain->GetNaturalInterval().max, interval.max, 1e-12);
    // Same parameters, same points: every sample lies on the ellipse x²/9 + y² = 1.
    for (int i = 0; i <= 50; ++i)
    {
        const double t = interval.min + interval.GetLength() * i / 50;
        IwPoint3d a, b;
        ASSERT_EQ(ellipse->EvaluatePoint(t, a), IW_SUCCESS);
        ASSERT_EQ(plain->EvaluatePoint(t, b), IW_SUCCESS);
        // The distance is taken at equal parameters, which is stricter than the distance between
        // the two shapes.
        EXPECT_LT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), tolerance) << t;
    }

    // Both refused calls share this pointer, so the last check shows that neither left a curve in
    // it.
    IwBSplineCurve* none = nullptr;
    EXPECT_NE(Ellipse(2)->ApproximateRationalCurve(Context(), tolerance, none), IW_SUCCESS) << "2D curves";
    EXPECT_NE(ellipse->ApproximateRationalCurve(Context(), 0, none), IW_SUCCESS);
    EXPECT_EQ(none, nullptr);
}
