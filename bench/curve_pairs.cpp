// links: qor_lib
// Closest points and intersections of curve pairs (crossing, tangent, overlapping, touching at ends,
// parallel, nearly parallel, free-form), side by side with OCCT's extrema on the same curves.
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "objects/CurveClosestPoints.h"
#include "objects/CurveIntersections.h"
#include "platform/kernel/IwBSplineCurve.h"

#include "../tests/objects/CurveOcct.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
IwBSplineCurve* Wiggle(int spans, double shift)
{
    IwTArray<double> knots, weights;
    IwTArray<IwPoint3d> points;
    for (int i = 0; i < 4; ++i)
        knots.Add(0);
    for (int i = 1; i < spans; ++i)
        knots.Add(i);
    for (int i = 0; i < 4; ++i)
        knots.Add(spans);
    for (int i = 0; i < spans + 3; ++i)
        points.Add({i * 1.0, std::sin(i * 0.7 + shift) * 2, std::cos(i * 0.3) * shift});
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 3, knots, points, weights, curve);
    return curve;
}

struct Pair
{
    std::unique_ptr<IwBSplineCurve> a, b;
};

Pair MakePair(int which)
{
    switch (which)
    {
    case 0:
        return {std::unique_ptr<IwBSplineCurve>(NewLine({0, 0, 0}, {4, 4, 0}, 3)),
                std::unique_ptr<IwBSplineCurve>(NewLine({0, 4, 0}, {4, 0, 0}, 3))};
    case 1:
        return {std::unique_ptr<IwBSplineCurve>(NewCircle(c_WorldPlane, 2, 3)),
                std::unique_ptr<IwBSplineCurve>(NewLine({-3, 2, 0}, {3, 2, 0}, 3))};
    case 2:
        return {std::unique_ptr<IwBSplineCurve>(NewLine({0, 0, 0}, {4, 0, 0}, 3)),
                std::unique_ptr<IwBSplineCurve>(NewLine({2, 0, 0}, {6, 0, 0}, 3))};
    case 3:
        return {std::unique_ptr<IwBSplineCurve>(NewLine({0, 0, 0}, {1, 0, 0}, 3)),
                std::unique_ptr<IwBSplineCurve>(NewArc(c_WorldPlane, 1, 0, 90, 3))};
    case 4:
        return {std::unique_ptr<IwBSplineCurve>(NewLine({0, 0, 0}, {4, 0, 0}, 3)),
                std::unique_ptr<IwBSplineCurve>(NewLine({1, 1, 0}, {5, 1, 0}, 3))};
    case 5:
        return {std::unique_ptr<IwBSplineCurve>(NewLine({0, 0, 0}, {4, 0, 0}, 3)),
                std::unique_ptr<IwBSplineCurve>(NewLine({0, 1, 0}, {4, 1.001, 0}, 3))};
    default:
        return {std::unique_ptr<IwBSplineCurve>(Wiggle(20, 0)), std::unique_ptr<IwBSplineCurve>(Wiggle(20, 1))};
    }
}

constexpr const char* c_Names[] = {"crossing", "tangent", "overlapping", "touching", "parallel", "nearly", "wiggles"};

void BM_ClosestPoint(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        double s = 0, t = 0;
        GetClosestPoint(pair.a.get(), pair.b.get(), s, t);
        benchmark::DoNotOptimize(s + t);
    }
    state.SetLabel(c_Names[state.range(0)]);
}

void BM_Intersect(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        std::vector<double> pa, pb;
        IntersectCurveCurve(pair.a.get(), pair.b.get(), pa, &pb, 0);
        benchmark::DoNotOptimize(pa.data());
    }
    state.SetLabel(c_Names[state.range(0)]);
}

void BM_OcctExtrema(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<int>(state.range(0)));
    const Handle(Geom_BSplineCurve) a = ToOcct(pair.a.get()), b = ToOcct(pair.b.get());
    for (auto _ : state)
    {
        GeomAPI_ExtremaCurveCurve extrema(a, b);
        benchmark::DoNotOptimize(extrema.NbExtrema());
    }
    state.SetLabel(c_Names[state.range(0)]);
}
} // namespace

BENCHMARK(BM_ClosestPoint)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Intersect)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctExtrema)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);
