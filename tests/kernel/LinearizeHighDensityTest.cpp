#include "kernel/LinearizeHighDensity.h"

#include "runtime/Units.h"

#include "../runtime/GeometryExpect.h"
#include "BezierTestCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace
{
using Point3 = BasePoint3D<double>;

struct Dense
{
    Buffer<Point3> points;
    Buffer<double> params;
};

Dense Linearize(IwBSplineCurve* curve, double maxLength, double maxDeviation, double maxAngle)
{
    Dense result;
    LinearizeCurveHighDensity(curve, maxLength, maxDeviation, maxAngle, result.points, result.params);
    return result;
}

// Every point is the curve's point at its parameter, and the parameters rise
// from the start of the interval to its end.
void ExpectOnCurve(const IwBSplineCurve& curve, const Dense& dense)
{
    ASSERT_EQ(dense.points.size(), dense.params.size());
    const IwExtent1d interval = curve.GetNaturalInterval();
    EXPECT_EQ(dense.params[0], interval.GetMin());
    EXPECT_EQ(dense.params[dense.params.size() - 1], interval.GetMax());
    for (uint64_t i = 0; i < dense.points.size(); ++i)
    {
        ExpectNear(dense.points[i], CurvePoint(curve, dense.params[i]), 1e-9);
        if (i > 0)
        {
            EXPECT_LT(dense.params[i - 1], dense.params[i]);
        }
    }
}
} // namespace

TEST(LinearizeHighDensity, StraightLineWithoutLimitsGivesItsEnds)
{
    auto line = MakeCurve(3, 1, {0, 0, 2, 2}, {{0, 0, 0}, {4, 2, 0}});
    const Dense dense = Linearize(line.get(), 0, 0, 0);
    ASSERT_EQ(dense.points.size(), 2u);
    EXPECT_EQ(dense.params[0], 0);
    EXPECT_EQ(dense.params[1], 2);
    ExpectNear(dense.points[1], {4, 2, 0});
}

TEST(LinearizeHighDensity, LengthLimitHalvesStraightCubicsEvenlyOrByParametrization)
{
    auto even = MakeCurve(3, 3, UniformKnots(4, 3), {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const Dense dense = Linearize(even.get(), 0.8, 0, 0);
    ASSERT_EQ(dense.params.size(), 5u);
    for (uint64_t i = 0; i < 5; ++i)
        EXPECT_EQ(dense.params[i], i / 4.0);
    ExpectOnCurve(*even, dense);

    // The same line, crowded towards its start: the parameter is not proportional
    // to the position, so parts are split further until it nearly is.
    auto uneven = MakeCurve(3, 3, UniformKnots(4, 3), {{0, 0, 0}, {0.1, 0, 0}, {0.2, 0, 0}, {3, 0, 0}});
    const Dense finer = Linearize(uneven.get(), 0.8, 0, 0);
    EXPECT_GT(finer.points.size(), 5u);
    ExpectOnCurve(*uneven, finer);
    for (uint64_t i = 1; i < finer.points.size(); ++i)
        EXPECT_LE(finer.points[i].DistanceTo(finer.points[i - 1]), 0.8);
}

TEST(LinearizeHighDensity, UnevenParametrizationAloneSplitsEveryForm)
{
    // Straight quintics from the origin to (3, 0), crowded towards their start
    // by their control points or by their weights; with every limit off only
    // the parametrization check cuts them, until the middle of each segment's
    // parameters lies at the middle of its chord within the tolerance.
    const std::vector<double> knots = UniformKnots(6, 5);
    const std::vector<Point3> crowded{{0, 0, 0}, {0.05, 0, 0}, {0.1, 0, 0}, {0.15, 0, 0}, {0.2, 0, 0}, {3, 0, 0}};
    std::vector<Point3> lifted;
    for (const Point3& p : crowded)
        lifted.push_back(p + Point3{0, 0, 1});
    std::vector<Point3> even;
    for (int i = 0; i <= 5; ++i)
        even.push_back({0.6 * i, 0, 0});
    std::vector<std::pair<const char*, std::unique_ptr<IwBSplineCurve>>> curves;
    curves.emplace_back("plane", MakeCurve(2, 5, knots, crowded));
    curves.emplace_back("space", MakeCurve(3, 5, knots, lifted));
    curves.emplace_back("weights", MakeCurve(3, 5, knots, even, {1, 6, 0.3, 4, 0.5, 1}));
    // Its weighted control points balance about the chord's middle, while
    // its middle lies at x = 0.55.
    const std::vector<Point3> balanced{{0, 0, 0}, {0.2, 0, 0}, {0.4, 0, 0}, {0.6, 0, 0}, {0.8, 0, 0}, {3, 0, 0}};
    curves.emplace_back("weights against points", MakeCurve(3, 5, knots, balanced, {1, 1, 1, 6, 1, 1}));
    curves.emplace_back("small inner weights", MakeCurve(3, 5, knots, crowded, {1, 0.05, 0.05, 0.05, 0.05, 1}));
    for (const auto& [name, curve] : curves)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(curve, nullptr);
        const Dense dense = Linearize(curve.get(), 0, 0, 0);
        ExpectOnCurve(*curve, dense);
        EXPECT_GT(dense.points.size(), 4u);
        for (uint64_t i = 1; i < dense.points.size(); ++i)
        {
            const Point3& a = dense.points[i - 1];
            const Point3& b = dense.points[i];
            const Point3 middle = CurvePoint(*curve, (dense.params[i - 1] + dense.params[i]) / 2);
            const double along = (middle - (a + b) * 0.5).Dot(b - a) / a.DistanceTo(b);
            EXPECT_LE(std::abs(along), GetTolerance() * (1 + 1e-9)) << i;
        }
    }
}

TEST(LinearizeHighDensity, TurningTestSplitsAnSCurveWhoseEndLegsAreParallel)
{
    auto s = MakeCurve(3, 3, UniformKnots(4, 3), {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}});
    const Dense dense = Linearize(s.get(), 0, 0, 10);
    EXPECT_GT(dense.points.size(), 8u);
    ExpectOnCurve(*s, dense);
}

TEST(LinearizeHighDensity, QuadraticWithoutAngleIsDecidedByDeviationAndLength)
{
    auto arc = MakeCurve(3, 2, {0, 0, 0, 1, 2, 2, 2}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}});
    const Dense coarse = Linearize(arc.get(), 0, 0.5, 0);
    const Dense fine = Linearize(arc.get(), 0, 0.01, 0);
    const Dense shortSegments = Linearize(arc.get(), 0.2, 0, 0);
    ExpectOnCurve(*arc, coarse);
    ExpectOnCurve(*arc, fine);
    ExpectOnCurve(*arc, shortSegments);
    EXPECT_LT(coarse.points.size(), fine.points.size());
    for (uint64_t i = 1; i < shortSegments.points.size(); ++i)
        EXPECT_LE(shortSegments.points[i].DistanceTo(shortSegments.points[i - 1]), 0.2);
}

TEST(LinearizeHighDensity, ThreadBuffersAreReusedFromCallToCall)
{
    auto line = MakeCurve(3, 1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}});
    Buffer<Point3>* points = nullptr;
    Buffer<double>* params = nullptr;
    LinearizeCurveHighDensity(line.get(), 0.3, 0, 0, &points, &params);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->size(), 5u);
    Buffer<Point3>* again = nullptr;
    LinearizeCurveHighDensity(line.get(), 0, 0, 0, &again, nullptr);
    EXPECT_EQ(again, points);
    EXPECT_EQ(points->size(), 2u);

    CompactLinearizeCurveHighDensityBuffers();
    EXPECT_EQ(points->capacity(), 0u);
    EXPECT_EQ(params->size(), 0u);
}

TEST(LinearizeHighDensity, SingleSpanHonoursItsMinimumDepths)
{
    // Straight and evenly parametrized: only the depths decide.
    BasePoint4D<double> points[3] = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 2, 0, 1}};
    const RationalBezier bezier(points, 3);
    Dense dense;
    LinearizeBezierHighDensity(bezier, 1, 3, 2, 0, dense.points, dense.params);
    // Every part is split once; the parts at the span's start down to depth 3, those
    // at its end down to depth 2.
    const double expected[] = {0, 0.125, 0.25, 0.5, 0.75, 1};
    ASSERT_EQ(dense.params.size(), std::size(expected));
    for (uint64_t i = 0; i < dense.params.size(); ++i)
    {
        EXPECT_EQ(dense.params[i], expected[i]);
        Point3 p;
        bezier.Evaluate(expected[i], p);
        ExpectNear(dense.points[i], p);
    }
}

TEST(LinearizeHighDensity, ParametersAloneAreThoseOfTheFullFormForArcsAndOtherCurves)
{
    // Circles of 90 and 120 degree spans at many sizes (the largest meets the
    // parametrization check, the smallest no length limit), an arc, and an
    // ellipse, under angle and length limits alone and together.
    const double h = std::sqrt(3.0);
    std::vector<std::pair<const char*, std::unique_ptr<IwBSplineCurve>>> curves;
    for (const double radius : {1e-3, 1.0, 7.5, 2000.0})
    {
        curves.emplace_back("three spans",
                            MakeCurve(3, 2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3},
                                      {{radius, 0, 0},
                                       {radius, radius * h, 0},
                                       {-radius / 2, radius * h / 2, 0},
                                       {-2 * radius, 0, 0},
                                       {-radius / 2, -radius * h / 2, 0},
                                       {radius, -radius * h, 0},
                                       {radius, 0, 0}},
                                      {1, 0.5, 1, 0.5, 1, 0.5, 1}));
        IwBSplineCurve* circle = nullptr;
        EXPECT_EQ(IwBSplineCurve::CreateArc(*GetIwContext(), 3,
                                            IwAxis2Placement({1, 2, 3}, IwVector3d(0, 0.6, 0.8), IwVector3d(1, 0, 0)),
                                            radius, 0, 360, circle),
                  IW_SUCCESS);
        curves.emplace_back("circle", circle);
    }
    IwBSplineCurve* arc = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateArc(*GetIwContext(), 3, IwAxis2Placement(), 2.5, 30, 280, arc), IW_SUCCESS);
    curves.emplace_back("arc", arc);
    IwBSplineCurve* ellipse = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateEllipse(*GetIwContext(), 3, IwAxis2Placement(), 3, 1, 0, 360, ellipse),
              IW_SUCCESS);
    curves.emplace_back("ellipse", ellipse);
    struct Limits
    {
        double length;
        double angle;
    };
    for (size_t i = 0; i < curves.size(); ++i)
    {
        const auto& [name, curve] = curves[i];
        ASSERT_NE(curve, nullptr) << name;
        for (const Limits limits : {Limits{0, 0.5}, Limits{0, 2}, Limits{0.05, 0.5}, Limits{0.3, 10}, Limits{0.01, 0}})
        {
            SCOPED_TRACE(::testing::Message() << name << " " << i << ", " << limits.length << ", " << limits.angle);
            const Dense dense = Linearize(curve.get(), limits.length, 0, limits.angle);
            Buffer<double> params;
            LinearizeCurveHighDensityParams(curve.get(), limits.length, 0, limits.angle, params);
            ASSERT_EQ(params.size(), dense.params.size());
            EXPECT_TRUE(std::equal(params.begin(), params.end(), dense.params.begin()));
        }
    }
}

TEST(LinearizeHighDensity, PlanarSpatialAndHomogeneousFormsOfOneCurveAreCutAlike)
{
    // A wavy degree-8 curve like a UV curve, once in the plane and once lifted
    // to z = 5: the lift changes no leg, so every test decides alike.
    const Point3 lift{0, 0, 5};
    std::vector<Point3> planar, lifted;
    for (int i = 0; i < 9; ++i)
    {
        const double x = 0.37 * i;
        planar.push_back({x, 0.4 * std::sin(1.9 * x) + 0.05 * i * i, 0});
        lifted.push_back(planar.back() + lift);
    }
    auto flat = MakeCurve(2, 8, UniformKnots(9, 8), planar);
    auto raised = MakeCurve(3, 8, UniformKnots(9, 8), lifted);
    struct Limits
    {
        double length;
        double deviation;
        double angle;
    };
    for (const Limits limits : {Limits{0, 0, 0.5}, Limits{0, 0, 2}, Limits{0.05, 0, 1}, Limits{0, 1e-3, 0},
                                Limits{0, 0, 30}, Limits{0, 0, 75}})
    {
        SCOPED_TRACE(::testing::Message()
                     << limits.length << ", " << limits.deviation << ", " << limits.angle);
        const Dense inPlane = Linearize(flat.get(), limits.length, limits.deviation, limits.angle);
        const Dense inSpace = Linearize(raised.get(), limits.length, limits.deviation, limits.angle);
        ExpectOnCurve(*flat, inPlane);
        ASSERT_EQ(inPlane.params.size(), inSpace.params.size());
        for (uint64_t i = 0; i < inPlane.params.size(); ++i)
        {
            EXPECT_EQ(inPlane.params[i], inSpace.params[i]);
            EXPECT_EQ(inPlane.points[i] + lift, inSpace.points[i]);
        }
    }

    // A span whose weights are all 2 is divided by them exactly: it is cut
    // where the same span with weights 1 is.
    BasePoint4D<double> unit[9], doubled[9];
    for (int i = 0; i < 9; ++i)
    {
        unit[i] = {planar[i].x, planar[i].y, 0, 1};
        doubled[i] = {2 * planar[i].x, 2 * planar[i].y, 0, 2};
    }
    Dense plain, homogeneous;
    LinearizeBezierHighDensity(RationalBezier(unit, 9), 1, 3, 2, 0.02, plain.points, plain.params);
    LinearizeBezierHighDensity(RationalBezier(doubled, 9), 1, 3, 2, 0.02, homogeneous.points,
                               homogeneous.params);
    ASSERT_GT(plain.params.size(), 8u);
    ASSERT_EQ(plain.params.size(), homogeneous.params.size());
    EXPECT_TRUE(std::equal(plain.params.begin(), plain.params.end(), homogeneous.params.begin()));
}

TEST(LinearizeHighDensity, TurningTestWeighsTheTotalTurnAgainstTheLimit)
{
    // A zigzag cubic whose legs turn by +turn and then -turn: its end legs are
    // parallel, so only the turning test can split it, and it is parametrized
    // evenly, so without a split it is one segment. Turns of 90 degrees or more
    // and limits from 60 degrees up are decided as well. A zigzag with a middle
    // leg three times as long turns alike: the turns' sines, not the legs'
    // lengths, count. A rational quintic turns at its middle points alike,
    // with weights that keep it symmetric about its centre, so that its middle
    // still lies midway.
    struct Case
    {
        double limit;
        double turn;
        bool split;
    };
    for (const Case c :
         {Case{1, 0.49, false}, Case{1, 0.51, true}, Case{0.5, 0.2499, false}, Case{0.5, 0.2501, true},
          Case{45, 100, true}, Case{70, 34, false}, Case{70, 36, true}})
    {
        const double a = c.turn * std::numbers::pi / 180;
        const std::vector<Point3> zigzag = {
            {0, 0, 0}, {1, 0, 0}, {1 + std::cos(a), std::sin(a), 0}, {2 + std::cos(a), std::sin(a), 0}};
        const std::vector<Point3> longMiddle = {{0, 0, 0},
                                                {1, 0, 0},
                                                {1 + 3 * std::cos(a), 3 * std::sin(a), 0},
                                                {2 + 3 * std::cos(a), 3 * std::sin(a), 0}};
        // The same zigzags in the plane and tilted out of it.
        const auto tilt = [](const std::vector<Point3>& points)
        {
            std::vector<Point3> tilted;
            for (const Point3& p : points)
                tilted.push_back({p.x, 0.6 * p.y, 0.8 * p.y});
            return tilted;
        };
        const std::vector<Point3> tilted = tilt(zigzag), tiltedLongMiddle = tilt(longMiddle);
        std::vector<Point3> quintic = {{-1, 0, 0}};
        quintic.insert(quintic.end(), zigzag.begin(), zigzag.end());
        quintic.push_back({3 + std::cos(a), std::sin(a), 0});
        const std::vector<double> unitWeights, symmetricWeights = {1, 2, 3, 3, 2, 1};
        struct Form
        {
            long dimension;
            const std::vector<Point3>& points;
            const std::vector<double>& weights;
        };
        for (const Form& form : {Form{2, zigzag, unitWeights}, Form{3, tilted, unitWeights},
                                 Form{2, longMiddle, unitWeights}, Form{3, tiltedLongMiddle, unitWeights},
                                 Form{2, quintic, symmetricWeights}})
        {
            SCOPED_TRACE(::testing::Message() << c.limit << ", " << c.turn << ", dimension " << form.dimension
                                              << ", order " << form.points.size());
            const long degree = long(form.points.size()) - 1;
            auto curve = MakeCurve(form.dimension, degree, UniformKnots(degree + 1, degree), form.points,
                                   form.weights);
            const Dense dense = Linearize(curve.get(), 0, 0, c.limit);
            EXPECT_EQ(dense.params.size() > 2, c.split);
            ExpectOnCurve(*curve, dense);
        }
    }
}
