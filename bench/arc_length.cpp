// links: qor_lib
// Arc length and equal spacing of clamped cubic NURBS with 1 to 1,000 spans, side by side with OCCT's
// adaptive integration (GCPnts) on the same curve, both asked for about the same accuracy.
#include "kernel/KernelContext.h"
#include "objects/ArcLength.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
constexpr int c_Degree = 3;
// 50 divisions have 51 end points, hence the + 1 in the OCCT call.
constexpr uint32_t c_Divisions = 50;

// One curve in both kernels' forms. The first is owned by this struct, the second is shared
// through OCCT's reference count.
struct Pair
{
    std::unique_ptr<IwBSplineCurve> qor;
    Handle(Geom_BSplineCurve) occt;
};

// Builds both curves from the same poles and knots. For 4 spans there are 4 + 3 = 7 poles, and the
// knots are 0 0 0 0 1 2 3 4 4 4 4, which is 7 + 3 + 1 = 11 values.
Pair MakePair(int spans)
{
    const int count = spans + c_Degree;
    IwTArray<double> knots, weights;
    IwTArray<IwPoint3d> points;
    TColgp_Array1OfPnt poles(1, count);
    TColStd_Array1OfReal distinct(1, spans + 1);
    TColStd_Array1OfInteger mults(1, spans + 1);
    for (int i = 0; i <= c_Degree; ++i)
        knots.Add(0);
    for (int i = 1; i < spans; ++i)
        knots.Add(i);
    for (int i = 0; i <= c_Degree; ++i)
        knots.Add(spans);
    // OCCT takes each knot once with its multiplicity: for 4 spans 0 1 2 3 4 with 4 1 1 1 4, again
    // 11 in total. Its arrays start at 1, hence i + 1.
    for (int i = 0; i <= spans; ++i)
    {
        distinct(i + 1) = i;
        mults(i + 1) = (i == 0 || i == spans) ? c_Degree + 1 : 1;
    }
    for (int i = 0; i < count; ++i)
    {
        const IwPoint3d p{i * 1.0, std::sin(i * 0.7) * 2, std::cos(i * 0.3)};
        points.Add(p);
        poles(i + 1) = gp_Pnt(p.x, p.y, p.z);
    }
    // The weights stay empty, to match the OCCT constructor used below, which takes none.
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, c_Degree, knots, points, weights, curve);
    return {std::unique_ptr<IwBSplineCurve>(curve), new Geom_BSplineCurve(poles, distinct, mults, c_Degree)};
}

void QorArcLength(benchmark::State& state)
{
    // The pair is built before the loop, so the time covers the measuring alone.
    const Pair pair = MakePair(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(GetArcLength(pair.qor.get()));
}

void OcctArcLength(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<int>(state.range(0)));
    GeomAdaptor_Curve adaptor(pair.occt);
    for (auto _ : state)
        benchmark::DoNotOptimize(GCPnts_AbscissaPoint::Length(adaptor, 1e-10));
}

void QorEqualSpacing(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<int>(state.range(0)));
    IwTArray<double> params;
    for (auto _ : state)
    {
        EquallySpacedPoints(pair.qor.get(), c_Divisions, params);
        // Index 1 is the second entry, the counterpart of Parameter(2) in OCCT's count from 1.
        benchmark::DoNotOptimize(params[1]);
    }
}

void OcctEqualSpacing(benchmark::State& state)
{
    const Pair pair = MakePair(static_cast<int>(state.range(0)));
    GeomAdaptor_Curve adaptor(pair.occt);
    for (auto _ : state)
    {
        GCPnts_UniformAbscissa spacing(adaptor, static_cast<int>(c_Divisions) + 1, 1e-10);
        benchmark::DoNotOptimize(spacing.Parameter(2));
    }
}
} // namespace

// The range gives runs with 1, 10, 100 and 1,000 spans.
BENCHMARK(QorArcLength)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctArcLength)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK(QorEqualSpacing)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctEqualSpacing)->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMillisecond);
