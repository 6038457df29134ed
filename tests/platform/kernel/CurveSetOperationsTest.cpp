/*
 * Checks joining curves, finding whether two plane curves meet, and second derivatives, on
 * polylines and circles simple enough to know the answer beforehand. Helpers build the inputs and
 * pass their ownership to the tests, which then look at the returned status as well as the
 * geometry. Inputs of the wrong dimension have to be refused.
 */
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurveDerivatives.h"
#include "platform/kernel/IwCurveIntersection2d.h"
#include "platform/kernel/IwCurveJoin.h"

#include "TestContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
std::unique_ptr<IwBSplineCurve> Polyline(long dimension, const IwTArray<IwPoint3d>& points)
{
    IwTArray<double> knots{0};
    // A degree 1 spline needs two more knots than points, so the first and last are doubled: three
    // points give 0, 0, 1, 2, 2, and the curve passes point i at parameter i.
    for (std::size_t i = 0; i < points.GetSize(); ++i)
        knots.Add(static_cast<double>(i));
    knots.Add(static_cast<double>(points.GetSize() - 1));
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromData(Context(), dimension, 1, knots, points, {}, curve), IW_SUCCESS);
    return std::unique_ptr<IwBSplineCurve>(curve);
}

std::unique_ptr<IwBSplineCurve> Circle2d(double cx, double radius)
{
    IwBSplineCurve* curve = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateArc(Context(), 2, IwAxis2Placement({cx, 0, 0}, {1, 0, 0}, {0, 1, 0}), radius, 0,
                                        360, curve),
              IW_SUCCESS);
    return std::unique_ptr<IwBSplineCurve>(curve);
}
}

TEST(CurveSetOperations, JoinKeepsDimensionAndRunsThroughEveryPiece)
{
    for (const long dimension : {2L, 3L})
    {
        auto a = Polyline(dimension, {{0, 0, 0}, {2, 0, 0}});
        auto b = Polyline(dimension, {{2, 0, 0}, {2, 3, 0}, {0, 3, 0}});
        IwBSplineCurve* joined = nullptr;
        ASSERT_EQ(IwJoinCurves(Context(), {a.get(), b.get()}, 1e-6, joined), IW_SUCCESS);
        std::unique_ptr<IwBSplineCurve> owned(joined);
        EXPECT_EQ(joined->GetDim(), dimension);
        IwPoint3d start;
        IwPoint3d end;
        joined->EvaluatePoint(joined->GetNaturalInterval().min, start);
        joined->EvaluatePoint(joined->GetNaturalInterval().max, end);
        EXPECT_LT(start.DistanceBetween({0, 0, 0}), 1e-12);
        EXPECT_LT(end.DistanceBetween({0, 3, 0}), 1e-12);
    }
    // Pieces that do not meet, or of different dimensions, are refused.
    auto a = Polyline(3, {{0, 0, 0}, {2, 0, 0}});
    auto far = Polyline(3, {{5, 0, 0}, {6, 0, 0}});
    auto flat = Polyline(2, {{2, 0, 0}, {3, 0, 0}});
    IwBSplineCurve* joined = nullptr;
    // The far piece starts 3 away from the end of the first. The flat one starts exactly at that
    // end, so its dimension alone is the reason to refuse it.
    EXPECT_NE(IwJoinCurves(Context(), {a.get(), far.get()}, 1e-6, joined), IW_SUCCESS);
    EXPECT_NE(IwJoinCurves(Context(), {a.get(), flat.get()}, 1e-6, joined), IW_SUCCESS);
    EXPECT_NE(IwJoinCurves(Context(), {}, 1e-6, joined), IW_SUCCESS);
    EXPECT_EQ(joined, nullptr);
}

TEST(CurveSetOperations, IntersectionsOfPlaneCurves)
{
    // With radius 5 about the origin, centres 6 apart cross at (3, ±4), 20 exceeds the radii's sum
    // of 10, and 8 = 5 + 3 touches at (5, 0). Only whether there is a solution is compared, not
    // how many.
    auto a = Circle2d(0, 5);
    long solutions = 0;
    // Crossing, apart, nested and touching circles.
    for (const auto& [cx, radius, expected] : {std::tuple{6.0, 5.0, true}, {20.0, 5.0, false}, {0.0, 2.0, false}, {8.0, 3.0, true}})
    {
        auto b = Circle2d(cx, radius);
        ASSERT_EQ(IwIntersectCurves2d(*a, *b, 1e-7, solutions), IW_SUCCESS);
        EXPECT_EQ(solutions > 0, expected) << cx << " " << radius;
    }
    auto space = Polyline(3, {{0, 0, 0}, {1, 0, 0}});
    // This line lies in the plane z = 0, yet its three dimensions are enough for a refusal.
    EXPECT_NE(IwIntersectCurves2d(*a, *space, 1e-7, solutions), IW_SUCCESS);
}

TEST(CurveSetOperations, SecondDerivativeOfACircle)
{
    IwBSplineCurve* circle = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateArc(Context(), 3, IwAxis2Placement(), 2, 0, 360, circle), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> owned(circle);
    IwPoint3d p;
    IwVector3d d1;
    IwVector3d d2;
    ASSERT_EQ(IwEvaluateSecondDerivative(*circle, circle->GetNaturalInterval().min, p, d1, d2), IW_SUCCESS);
    // The acceleration points from the point towards the centre.
    EXPECT_NEAR(d2.Unitized().Dot(p.Unitized()), -1, 1e-9);
    // Velocity and acceleration are square to each other only where the speed is not changing;
    // otherwise the second derivative would have a part along the tangent.
    EXPECT_NEAR(d1.Dot(d2), 0, 1e-9);
}
