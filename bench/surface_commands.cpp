// links: qor_lib
// "loft" through 20 circular sections against OCCT's loft of the same sections (BRepOffsetAPI_ThruSections,
// smooth, not solid) in the same program, and "network" over a 10 × 10 network of iso-curves cut from a
// bicubic patch, sorting included (the curves come without orientations), and "nsided" filling the
// six-sided rim of a hexagonal tube at 20 × 20 points. All should stay interactive, under half a second.
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "script/Variant.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace
{
using Point = BasePoint3D<double>;

std::vector<CRefPtr<Curve>> Sections(int count)
{
    std::vector<CRefPtr<Curve>> sections;
    for (int i = 0; i < count; ++i)
        sections.emplace_back(
            CreateCircleCurve({{0.1 * std::sin(i), 0, 0.5 * i}, {0, 0, 1}}, 1 + 0.3 * std::sin(0.7 * i), nullptr));
    return sections;
}

CRefPtr<GeometryFactoryBase> Factory(const wchar_t* name, const std::vector<CRefPtr<Curve>>& curves)
{
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(name, nullptr));
    CRefPtr<ObjectList> list(CreateObjectList());
    for (const CRefPtr<Curve>& curve : curves)
        list->Add(curve.Get());
    factory->SetObjectListInput(0, list);
    return factory;
}

void Calculate(benchmark::State& state, GeometryFactoryBase* factory)
{
    GeometryFactoryBase::ObjectVector removed, created;
    factory->ProcessObjects(removed, created);
    if (created.size() != 1)
        state.SkipWithError("no surface");
}

void Loft(benchmark::State& state)
{
    const std::vector<CRefPtr<Curve>> sections = Sections(int(state.range(0)));
    for (auto _ : state)
    {
        CRefPtr<GeometryFactoryBase> factory = Factory(L"loft", sections);
        factory->SetInput(5, QorVariant(L"exact"));
        Calculate(state, factory.Get());
    }
}

void OcctLoft(benchmark::State& state)
{
    const std::vector<CRefPtr<Curve>> sections = Sections(int(state.range(0)));
    for (auto _ : state)
    {
        BRepOffsetAPI_ThruSections loft(false, false, 1e-6);
        for (const CRefPtr<Curve>& section : sections)
            loft.AddWire(BRepBuilderAPI_MakeWire(
                             BRepBuilderAPI_MakeEdge(OcctGeometry(*section->GetJoinedSpline()).curve3d)).Wire());
        loft.Build();
        if (!loft.IsDone())
            state.SkipWithError("no loft");
        benchmark::DoNotOptimize(loft.Shape());
    }
}

// The iso-curve of a bicubic Bézier patch at t, by de Casteljau on the net's rows or columns.
Curve* IsoCurve(const Point (&net)[4][4], double t, bool alongV)
{
    Point points[4];
    for (int k = 0; k < 4; ++k)
    {
        Point row[4];
        for (int l = 0; l < 4; ++l)
            row[l] = alongV ? net[l][k] : net[k][l];
        for (int level = 3; level > 0; --level)
            for (int l = 0; l < level; ++l)
                row[l] = row[l] * (1 - t) + row[l + 1] * t;
        points[k] = row[0];
    }
    return CreateUniformCurve(points, 4, 3);
}

void Network(benchmark::State& state)
{
    Point net[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            net[i][j] = {double(i), 0.7 * j, 0.4 * std::sin(1.3 * i + 0.9 * j)};
    const int count = int(state.range(0));
    std::vector<CRefPtr<Curve>> u, v;
    for (int k = 0; k < count; ++k)
    {
        u.emplace_back(IsoCurve(net, double(k) / (count - 1), true));
        v.emplace_back(IsoCurve(net, double(k) / (count - 1), false));
    }
    for (auto _ : state)
    {
        CRefPtr<GeometryFactoryBase> factory = Factory(L"network", u);
        CRefPtr<ObjectList> list(CreateObjectList());
        for (const CRefPtr<Curve>& curve : v)
            list->Add(curve.Get());
        factory->SetObjectListInput(1, list);
        Calculate(state, factory.Get());
    }
}
void NSided(benchmark::State& state)
{
    const std::vector<CRefPtr<Curve>> sections = {
        CreatePolygonCurve({{0, 0, 0}, {0, 0, 1}}, 2, 6, false),
        CreatePolygonCurve({{0, 0, 3}, {0, 0, 1}}, 2, 6, false)};
    CRefPtr<GeometryFactoryBase> loft = Factory(L"loft", sections);
    loft->SetInput(2, QorVariant(L"straight"));
    GeometryFactoryBase::ObjectVector removed, created;
    loft->ProcessObjects(removed, created);
    const BRep* tube = created.size() == 1 ? dynamic_cast<const BRep*>(created.front().Get()) : nullptr;
    std::vector<CRefPtr<Curve>> rim;
    if (tube)
        for (const CRefPtr<Curve>& edge : tube->GetEdgeCurves())
            if (edge->GetStartPoint().z > 1 && edge->GetEndPoint().z > 1)
                rim.push_back(edge);
    if (rim.size() != 6)
    {
        state.SkipWithError("no six-sided rim");
        return;
    }
    for (auto _ : state)
    {
        CRefPtr<GeometryFactoryBase> factory = Factory(L"nsided", rim);
        factory->SetIntInput(2, int32_t(state.range(0)));
        factory->SetIntInput(3, int32_t(state.range(0)));
        Calculate(state, factory.Get());
    }
}
} // namespace

BENCHMARK(Loft)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctLoft)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(Network)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(NSided)->Arg(20)->Unit(benchmark::kMillisecond);
