// links: qor_lib
// Cutting kernel B-splines into rational Bezier spans: borrowed spans in the
// thread's scratch (the steady state of drawing and measuring) and owned copies.
#include "kernel/BezierDecomposition.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/KernelContext.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
// A rational curve of the degree through range(0) control points.
std::unique_ptr<IwBSplineCurve> Curve(int64_t count, long degree)
{
    IwTArray<double> knots, weights;
    IwTArray<IwPoint3d> points;
    for (int64_t i = 0; i < count; ++i)
    {
        points.Add({double(i), std::sin(double(i)), std::cos(0.3 * double(i))});
        weights.Add(1 + 0.5 * std::sin(0.1 * double(i)));
    }
    for (long i = 0; i <= degree; ++i)
        knots.Add(0);
    for (int64_t i = 1; i < count - degree; ++i)
        knots.Add(double(i));
    for (long i = 0; i <= degree; ++i)
        knots.Add(double(count - degree));
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, degree, knots, points, weights, curve);
    return std::unique_ptr<IwBSplineCurve>(curve);
}

void Decompose(benchmark::State& state, bool copy)
{
    const auto curve = Curve(state.range(0), long(state.range(1)));
    std::vector<RationalBezier> spans;
    std::vector<double>* boundaries = nullptr;
    for (auto _ : state)
    {
        spans.clear();
        CreateBeziers(curve.get(), spans, copy, &boundaries);
        benchmark::DoNotOptimize(spans.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(spans.size()));
}

void BM_DecomposeBorrowed(benchmark::State& state)
{
    Decompose(state, false);
}
void BM_DecomposeOwned(benchmark::State& state)
{
    Decompose(state, true);
}
} // namespace

BENCHMARK(BM_DecomposeBorrowed)->Args({10, 3})->Args({1000, 3})->Args({1000, 5})->Args({100, 2});
BENCHMARK(BM_DecomposeOwned)->Args({10, 3})->Args({1000, 3});
