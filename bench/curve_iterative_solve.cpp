// links: qor_lib
// The iterative parameter solve on one and on three curves: its cost is fixed by its sample counts, so this
// measures the price of one solve (and of the three-period copy of a periodic curve).
#include "kernel/KernelConstruction.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveIterativeSolve.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
// The summed distances of the curves' points to one target point.
class DistanceToPoint : public ICurveIterationFunc
{
public:
    double Evaluate(const std::vector<IwBSplineCurve*>& curves,
                    const std::vector<double>& parameters) override
    {
        double sum = 0;
        for (size_t i = 0; i < curves.size(); ++i)
        {
            BasePoint3D<double> p;
            EvaluateCurvePoint(curves[i], parameters[i], p);
            sum += p.DistanceTo({0.5, 3, 0});
        }
        return sum;
    }
    bool IsFinished(const std::vector<IwBSplineCurve*>&, const std::vector<double>&) override { return true; }
};

void Solve(benchmark::State& state, std::vector<IwBSplineCurve*> curves)
{
    DistanceToPoint measure;
    for (auto _ : state)
    {
        std::vector<double> parameters(curves.size(), 0.3);
        benchmark::DoNotOptimize(IterativeCurveSolve(curves, parameters, measure));
    }
    for (IwBSplineCurve* curve : curves)
        delete curve;
}

void BM_OpenCurve(benchmark::State& state)
{
    Solve(state, {NewLine({-5, 0, 0}, {5, 1, 0}, 3)});
}
BENCHMARK(BM_OpenCurve)->Unit(benchmark::kMillisecond);

void BM_PeriodicCurve(benchmark::State& state)
{
    Solve(state, {NewCircle(c_WorldPlane, 2, 3)});
}
BENCHMARK(BM_PeriodicCurve)->Unit(benchmark::kMillisecond);

void BM_ThreeCurves(benchmark::State& state)
{
    Solve(state, {NewLine({-5, 0, 0}, {5, 1, 0}, 3), NewCircle(c_WorldPlane, 2, 3),
                  NewLine({0, -4, 0}, {1, 6, 0}, 3)});
}
BENCHMARK(BM_ThreeCurves)->Unit(benchmark::kMillisecond);
} // namespace
