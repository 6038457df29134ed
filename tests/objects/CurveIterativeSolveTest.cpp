#include "CurveTestCurves.h"

#include "kernel/KernelConstruction.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveIterativeSolve.h"

#include <gtest/gtest.h>

#include <memory>
#include <numbers>

namespace
{
// The summed distances of each curve's point to its target; finished when all lie within `accept`.
class DistanceToTargets : public ICurveIterationFunc
{
public:
    DistanceToTargets(std::vector<BasePoint3D<double>> targets, double accept)
        : m_Targets(std::move(targets)), m_Accept(accept)
    {
    }

    double Evaluate(const std::vector<IwBSplineCurve*>& curves,
                    const std::vector<double>& parameters) override
    {
        ++evaluations;
        double sum = 0;
        for (size_t i = 0; i < curves.size(); ++i)
        {
            BasePoint3D<double> p;
            EvaluateCurvePoint(curves[i], parameters[i], p);
            sum += p.DistanceTo(m_Targets[i]);
        }
        return sum;
    }
    bool IsFinished(const std::vector<IwBSplineCurve*>& curves,
                    const std::vector<double>& parameters) override
    {
        return Evaluate(curves, parameters) <= m_Accept;
    }

    int evaluations = 0;

private:
    std::vector<BasePoint3D<double>> m_Targets;
    double m_Accept;
};

class Flat : public ICurveIterationFunc
{
public:
    double Evaluate(const std::vector<IwBSplineCurve*>&, const std::vector<double>&) override { return 1; }
    bool IsFinished(const std::vector<IwBSplineCurve*>&, const std::vector<double>&) override { return true; }
};

BasePoint3D<double> PointOf(const IwBSplineCurve* curve, double t)
{
    BasePoint3D<double> p;
    EvaluateCurvePoint(curve, t, p);
    return p;
}
} // namespace

TEST(CurveIterativeSolve, FindsTheParameterOfEachCurveTogether)
{
    std::unique_ptr<IwBSplineCurve> wiggle(MakeWiggle(3, 5));
    std::unique_ptr<IwBSplineCurve> line(NewLine({0, 0, 0}, {10, 0, 0}, 3));
    const std::vector<IwBSplineCurve*> curves = {wiggle.get(), line.get()};
    const IwExtent1d lineInterval = line->GetNaturalInterval();
    const double lineTarget = lineInterval.min + 0.62 * (lineInterval.max - lineInterval.min);
    DistanceToTargets measure({PointOf(wiggle.get(), 3.3), PointOf(line.get(), lineTarget)}, 1e-5);

    std::vector<double> parameters = {3.1, lineInterval.min + 0.6 * (lineInterval.max - lineInterval.min)};
    ASSERT_TRUE(IterativeCurveSolve(curves, parameters, measure));
    EXPECT_NEAR(parameters[0], 3.3, 1e-5);
    EXPECT_NEAR(parameters[1], lineTarget, 1e-5);
}

// A circle runs by angle, which its B-spline data does not: the search must follow the circle itself (its
// data lies some 0.03 off at the same parameter), also across the seam, and hand back the parameter within
// the circle's interval.
TEST(CurveIterativeSolve, APeriodicCurveIsSearchedTheWayItRunsAndAcrossTheSeam)
{
    std::unique_ptr<IwBSplineCurve> circle(NewCircle(c_WorldPlane, 1, 3));
    ASSERT_TRUE(circle->IsPeriodic());
    const IwExtent1d interval = circle->GetNaturalInterval();
    const double period = interval.max - interval.min;
    // Shares of the period: where the search starts and where the target lies.
    const struct
    {
        double start, target;
    } cases[] = {{0.97, 0.03}, {0.02, 0.95}, {0.14, 0.1}, {0.49, 0.45}, {0.76, 0.8}};
    for (const auto& c : cases)
    {
        const double target = interval.min + c.target * period;
        // The search halves its bracket a fixed number of times, which leaves some 1e-5.
        DistanceToTargets measure({PointOf(circle.get(), target)}, 1e-4);
        std::vector<double> parameters = {interval.min + c.start * period};
        ASSERT_TRUE(IterativeCurveSolve({circle.get()}, parameters, measure)) << c.start;
        EXPECT_NEAR(parameters[0], target, 1e-4) << c.start;
    }
}

TEST(CurveIterativeSolve, RejectedOrMalformedSolvesLeaveTheParametersAlone)
{
    std::unique_ptr<IwBSplineCurve> wiggle(MakeWiggle(3, 5));
    // Nothing on the curve comes within 1e-9 of a point far off it.
    DistanceToTargets unreachable({{100, 100, 100}}, 1e-9);
    std::vector<double> parameters = {2.5};
    EXPECT_FALSE(IterativeCurveSolve({wiggle.get()}, parameters, unreachable));
    EXPECT_EQ(parameters, std::vector<double>{2.5});

    DistanceToTargets any({{0, 0, 0}}, 1e9);
    std::vector<double> tooMany = {1, 2};
    EXPECT_FALSE(IterativeCurveSolve({wiggle.get()}, tooMany, any));
    std::vector<double> notANumber = {std::nan("")};
    EXPECT_FALSE(IterativeCurveSolve({wiggle.get()}, notANumber, any));
    EXPECT_EQ(any.evaluations, 0);
}

TEST(CurveIterativeSolve, AFlatMeasureWidensToTheEndsAndStops)
{
    std::unique_ptr<IwBSplineCurve> wiggle(MakeWiggle(2, 4));
    Flat flat;
    std::vector<double> parameters = {1.2};
    ASSERT_TRUE(IterativeCurveSolve({wiggle.get()}, parameters, flat));
    EXPECT_GE(parameters[0], 0);
    EXPECT_LE(parameters[0], 4);
}
