// links: qor_lib
// "sweep": three square profiles along a zigzag rail of 30 straight segments, mitered at every corner; ten
// arcs between two diverging rails; and one circle along a line, a quarter circle and a helix, each next
// to OCCT's pipe shell (BRepOffsetAPI_MakePipeShell, made solid) on the same profile and rail.
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "script/Variant.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using P3 = BasePoint3D<double>;

CRefPtr<GeometryFactoryBase> Sweep(const std::vector<CRefPtr<Curve>>& profiles, const std::vector<CRefPtr<Curve>>& rails)
{
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"sweep", nullptr));
    CRefPtr<ObjectList> profileList(CreateObjectList()), railList(CreateObjectList());
    for (const CRefPtr<Curve>& profile : profiles)
        profileList->Add(profile);
    for (const CRefPtr<Curve>& rail : rails)
        railList->Add(rail);
    factory->SetObjectListInput(0, profileList);
    factory->SetObjectListInput(1, railList);
    factory->SetInput(5, QorVariant(L"freeform"));
    factory->SetBoolInput(7, true);
    return factory;
}

void Run(benchmark::State& state, GeometryFactoryBase* factory)
{
    for (auto _ : state)
    {
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        if (created.size() != 1)
            state.SkipWithError("not one B-rep");
        benchmark::DoNotOptimize(created);
    }
}

// A square of the side about the point, square to the direction in the plane of z.
CRefPtr<Curve> Square(const P3& centre, const P3& direction, double side)
{
    const P3 across = direction.Cross({0, 0, 1}).Normalized() * (side / 2), up{0, 0, side / 2};
    const P3 corners[] = {centre - across - up, centre + across - up, centre + across + up, centre - across + up,
                          centre - across - up};
    return CRefPtr<Curve>(CreatePolylineCurve(corners, 5));
}

void MiteredZigzag(benchmark::State& state)
{
    std::vector<P3> points;
    for (int i = 0; i <= 30; ++i)
        points.push_back({5.0 * i, i % 2 == 0 ? 0.0 : 4.0, 0});
    CRefPtr<Curve> rail(CreatePolylineCurve(points.data(), points.size()));
    std::vector<CRefPtr<Curve>> profiles;
    for (const auto& [segment, side] : {std::pair{0, 1.0}, {15, 1.5}, {29, 1.0}})
        profiles.push_back(Square((points[segment] + points[segment + 1]) * 0.5, points[segment + 1] - points[segment], side));
    CRefPtr<GeometryFactoryBase> factory = Sweep(profiles, {rail});
    Run(state, factory.Get());
}

void TwoRailsTenArcs(benchmark::State& state)
{
    CRefPtr<Curve> rail1(CreateLineCurve({0, 0, 0}, {0, 50, 0}));
    CRefPtr<Curve> rail2(CreateLineCurve({4, 0, 0}, {10, 50, 0}));
    std::vector<CRefPtr<Curve>> profiles;
    for (int k = 0; k < 10; ++k)
    {
        const double y = 50.0 * k / 9, x = 4 + 6 * y / 50;
        profiles.emplace_back(CreateArc3PtCurve({0, y, 0}, {x / 2, y, 1 + 0.2 * k}, {x, y, 0}, nullptr));
    }
    CRefPtr<GeometryFactoryBase> factory = Sweep(profiles, {rail1, rail2});
    factory->SetBoolInput(7, false);
    Run(state, factory.Get());
}

CRefPtr<Curve> Helix()
{
    std::vector<P3> points;
    for (int i = 0; i <= 48; ++i)
    {
        const double a = 3 * std::numbers::pi * i / 48;
        points.push_back({3 * std::cos(a), 3 * std::sin(a), 4 * a / (2 * std::numbers::pi)});
    }
    return CRefPtr<Curve>(CreateUniformCurve(points.data(), points.size(), 3));
}

CRefPtr<Curve> Rail(int which)
{
    if (which == 0)
        return CRefPtr<Curve>(CreateLineCurve({0, 0, 0}, {0, 0, 5}));
    if (which == 1)
        return CRefPtr<Curve>(CreateArcCurve({{5, 0, 0}, {0, 0, 1}}, 5, 0, 90, nullptr));
    return Helix();
}

CRefPtr<Curve> Disc(const Curve& rail)
{
    return CRefPtr<Curve>(CreateCircleCurve({rail.GetStartPoint(), rail.GetStartTangent()}, rail.GetStartPoint().x > 4 ? 1 : 0.5, nullptr));
}

void OursSingleProfile(benchmark::State& state)
{
    const CRefPtr<Curve> rail = Rail(static_cast<int>(state.range(0)));
    CRefPtr<GeometryFactoryBase> factory = Sweep({Disc(*rail)}, {rail});
    Run(state, factory.Get());
}

TopoDS_Wire Wire(const Curve& curve)
{
    const IwCurveGeometry& geometry = OcctGeometry(*curve.GetJoinedSpline());
    return BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max).Edge())
        .Wire();
}

void OcctSingleProfile(benchmark::State& state)
{
    const CRefPtr<Curve> rail = Rail(static_cast<int>(state.range(0)));
    const TopoDS_Wire spine = Wire(*rail), profile = Wire(*Disc(*rail));
    for (auto _ : state)
    {
        BRepOffsetAPI_MakePipeShell pipe(spine);
        pipe.Add(profile);
        pipe.Build();
        if (!pipe.IsDone() || !pipe.MakeSolid())
            state.SkipWithError("no pipe");
        benchmark::DoNotOptimize(pipe.Shape());
    }
}
} // namespace

BENCHMARK(MiteredZigzag)->Unit(benchmark::kMillisecond);
BENCHMARK(TwoRailsTenArcs)->Unit(benchmark::kMillisecond);
// 0 a line, 1 a quarter circle, 2 a helix.
BENCHMARK(OursSingleProfile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctSingleProfile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
