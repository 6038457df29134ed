// links: qor_lib
// "planarsrf" on n circles, nested (concentric, so that every other one is a hole: n/2 rings) or disjoint
// (a grid: n discs), against OCCT making the same faces from the same circles with the nesting given
// (BRepBuilderAPI_MakeFace on the plane with the inner wire added, checked like ours). Time per circle
// should stay flat as n grows. Nested circles come two ways: one unit apart, so that the outer ones grow
// with n, and packed into one outer size, so that only their number grows.
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
enum class Layout
{
    Nested,
    Packed,
    Disjoint
};

constexpr double kPackedRadius = 50;

std::vector<CRefPtr<Curve>> Circles(int n, Layout layout)
{
    std::vector<CRefPtr<Curve>> circles;
    for (int i = 0; i < n; ++i)
    {
        const BasePoint3D<double> centre = layout == Layout::Disjoint
                                               ? BasePoint3D<double>{3.0 * (i % 25), 3.0 * (i / 25), 0}
                                               : BasePoint3D<double>{};
        const double radius = layout == Layout::Nested   ? 1.0 + i
                              : layout == Layout::Packed ? kPackedRadius * (i + 1) / n
                                                         : 1.0;
        circles.emplace_back(CreateCircleCurve({centre, {0, 0, 1}}, radius, nullptr));
    }
    return circles;
}

void SetCounters(benchmark::State& state, int n)
{
    state.counters["per_circle"] = benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
}

void PlanarSrf(benchmark::State& state, Layout layout)
{
    const int n = static_cast<int>(state.range(0));
    const bool nested = layout != Layout::Disjoint;
    const std::vector<CRefPtr<Curve>> circles = Circles(n, layout);
    CRefPtr<ObjectList> list(CreateObjectList());
    for (const CRefPtr<Curve>& circle : circles)
        list->Add(circle);
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"planarsrf", nullptr));
    factory->SetObjectListInput(0, list);
    const size_t expected = nested ? n / 2 : n;
    for (auto _ : state)
    {
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        if (created.size() != expected)
            state.SkipWithError("wrong face count");
        benchmark::DoNotOptimize(created);
    }
    SetCounters(state, n);
}

TopoDS_Wire Wire(const Curve& circle)
{
    const IwCurveGeometry& geometry = OcctGeometry(*circle.GetJoinedSpline());
    return BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max).Edge())
        .Wire();
}

void Occt(benchmark::State& state, Layout layout)
{
    const int n = static_cast<int>(state.range(0));
    const bool nested = layout != Layout::Disjoint;
    const std::vector<CRefPtr<Curve>> circles = Circles(n, layout);
    const gp_Pln plane;
    for (auto _ : state)
    {
        std::vector<TopoDS_Face> faces;
        for (int i = nested ? n - 1 : 0; nested ? i > 0 : i < n; i += nested ? -2 : 1)
        {
            BRepBuilderAPI_MakeFace make(plane, Wire(*circles[i]), true);
            if (nested)
                make.Add(TopoDS::Wire(Wire(*circles[i - 1]).Reversed()));
            if (!BRepCheck_Analyzer(make.Face()).IsValid())
                state.SkipWithError("invalid face");
            faces.push_back(make.Face());
        }
        benchmark::DoNotOptimize(faces);
    }
    SetCounters(state, n);
}

void PlanarSrfNested(benchmark::State& state) { PlanarSrf(state, Layout::Nested); }
void PlanarSrfPacked(benchmark::State& state) { PlanarSrf(state, Layout::Packed); }
void PlanarSrfDisjoint(benchmark::State& state) { PlanarSrf(state, Layout::Disjoint); }
void OcctNested(benchmark::State& state) { Occt(state, Layout::Nested); }
void OcctPacked(benchmark::State& state) { Occt(state, Layout::Packed); }
void OcctDisjoint(benchmark::State& state) { Occt(state, Layout::Disjoint); }
} // namespace

BENCHMARK(PlanarSrfNested)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctNested)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanarSrfPacked)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctPacked)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanarSrfDisjoint)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctDisjoint)->Arg(50)->Arg(100)->Arg(200)->Arg(500)->Unit(benchmark::kMillisecond);
