#include "tessellation/ExactCurveLengths.h"
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/NLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
struct WeightedPoint
{
    double x, y, z, w;
};

std::unique_ptr<IwBSplineCurve> MakeCurve(long degree, std::vector<double> knots,
                                      const std::vector<WeightedPoint>& points)
{
    NLibCurve record;
    record.degree = degree;
    record.controlCount = long(points.size());
    record.knots = std::move(knots);
    for (const WeightedPoint& p : points)
    {
        record.points.insert(record.points.end(), {p.w * p.x, p.w * p.y, p.w * p.z, p.w});
        record.rational = record.rational || p.w != 1;
    }
    return std::unique_ptr<IwBSplineCurve>(NewIwBSplineCurve(3, record));
}

// A half circle of radius 2 in two quarter spans over [0, 3], its first span
// knocked out of the symmetric form by end weights 1 and 4 (the same arc
// traced at another speed), so that equal parameter steps are not equal lengths.
std::unique_ptr<IwBSplineCurve> HalfCircle()
{
    const double c = std::sqrt(0.5);
    const double rho = 2;
    return MakeCurve(2, {0, 0, 0, 1, 1, 3, 3, 3},
                 {{2, 0, 0, 1},
                  {2, 2, 0, c * rho},
                  {0, 2, 0, rho * rho},
                  {-2, 2, 0, c * rho * rho},
                  {-2, 0, 0, rho * rho}});
}

BasePoint3D<double> At(const IwBSplineCurve& curve, double t)
{
    IwPoint3d p;
    curve.EvaluatePoint(t, p);
    return {p.x, p.y, p.z};
}
} // namespace

TEST(ExactCurveLengths, ArcsInAnyWeightingAreCutIntoEqualAngles)
{
    std::unique_ptr<IwBSplineCurve> curve = HalfCircle();
    ExactCurveLengths lengths;
    ASSERT_TRUE(lengths.Build(curve.get()));
    EXPECT_NEAR(lengths.TotalLength(), 2 * std::numbers::pi, 1e-12);
    for (uint32_t n : {1u, 3u, 7u, 12u})
    {
        std::vector<double> params;
        ASSERT_TRUE(lengths.Divide(n, params));
        ASSERT_EQ(params.size(), n + 1);
        EXPECT_EQ(params.front(), 0);
        EXPECT_EQ(params.back(), 3);
        for (uint32_t i = 0; i <= n; ++i)
        {
            const BasePoint3D<double> p = At(*curve, params[i]);
            const double angle = std::atan2(p.y, p.x);
            EXPECT_NEAR(angle, std::numbers::pi * i / n, 1e-12) << "n " << n << " point " << i;
        }
    }
}

TEST(ExactCurveLengths, TurningIsKnownOnlyForArcsOfOneCircle)
{
    const double c = std::sqrt(0.5);
    struct Case
    {
        const char* name;
        std::unique_ptr<IwBSplineCurve> curve;
        double turning;
    };
    Case cases[] = {
        {"half circle", HalfCircle(), std::numbers::pi},
        {"line", MakeCurve(1, {0, 0, 1, 1}, {{0, 0, 0, 1}, {3, 4, 0, 1}}), 0},
        // A quarter circle of radius 1 followed by one of radius 2, tangent.
        {"two radii",
         MakeCurve(2, {0, 0, 0, 1, 1, 2, 2, 2},
               {{1, 0, 0, 1}, {1, 1, 0, c}, {0, 1, 0, 1}, {-2, 1, 0, c}, {-2, -1, 0, 1}}),
         0},
        // Two quarter circles of radius 1 turning opposite ways.
        {"S bend",
         MakeCurve(2, {0, 0, 0, 1, 1, 2, 2, 2},
               {{1, 0, 0, 1}, {1, 1, 0, c}, {0, 1, 0, 1}, {-1, 1, 0, c}, {-1, 2, 0, 1}}),
         0},
        // Two quarter circles of radius 1 meeting at a right-angled kink.
        {"kink",
         MakeCurve(2, {0, 0, 0, 1, 1, 2, 2, 2},
               {{1, 0, 0, 1}, {1, 1, 0, c}, {0, 1, 0, 1}, {0, 1, 1, c}, {0, 0, 1, 1}}),
         0},
    };
    for (Case& k : cases)
    {
        ASSERT_NE(k.curve, nullptr) << k.name;
        ExactCurveLengths lengths;
        ASSERT_TRUE(lengths.Build(k.curve.get())) << k.name;
        EXPECT_NEAR(lengths.CircleTurning(), k.turning, 1e-12) << k.name;
    }
}

TEST(ExactCurveLengths, EvenlyTracedLinesAreCutIntoEqualPieces)
{
    std::unique_ptr<IwBSplineCurve> curve =
        MakeCurve(2, {0, 0, 0, 2, 2, 2}, {{0, 0, 0, 1}, {1, 2, 2, 1}, {2, 4, 4, 1}});
    ExactCurveLengths lengths;
    ASSERT_TRUE(lengths.Build(curve.get()));
    EXPECT_NEAR(lengths.TotalLength(), 6, 1e-12);
    std::vector<double> params;
    ASSERT_TRUE(lengths.Divide(4, params));
    ASSERT_EQ(params.size(), 5u);
    for (size_t i = 0; i < params.size(); ++i)
    {
        EXPECT_NEAR(params[i], 0.5 * double(i), 1e-12);
    }
    EXPECT_FALSE(lengths.Divide(0, params));
}

TEST(ExactCurveLengths, OtherCurvesAreLeftToThePolyline)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<IwBSplineCurve> curve;
    };
    Case cases[] = {
        // A line traced faster at one end.
        {"uneven line", MakeCurve(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {0.5, 0, 0, 1}, {3, 0, 0, 1}})},
        // A parabola: equal legs but equal weights.
        {"parabola", MakeCurve(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}})},
        // An ellipse arc: a conic whose middle weight is not the circle's.
        {"ellipse", MakeCurve(2, {0, 0, 0, 1, 1, 1}, {{1, 0, 0, 1}, {1, 1, 0, 0.5}, {0, 1, 0, 1}})},
        // A cubic through a quarter circle's ends.
        {"cubic",
         MakeCurve(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{1, 0, 0, 1}, {1, 0.55, 0, 1}, {0.55, 1, 0, 1}, {0, 1, 0, 1}})},
    };
    for (Case& c : cases)
    {
        ASSERT_NE(c.curve, nullptr) << c.name;
        ExactCurveLengths lengths;
        EXPECT_FALSE(lengths.Build(c.curve.get())) << c.name;
        std::vector<double> params;
        EXPECT_FALSE(lengths.Divide(2, params)) << c.name;
    }
}
