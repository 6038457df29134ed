// links: qor_lib
// "extrude" on a plate with 200 round holes (a 20 by 10 grid in a rectangle) as one capped solid, next to
// OCCT making the same prism from the same curves (BRepBuilderAPI_MakeFace with the holes added,
// BRepPrimAPI_MakePrism, checked like ours). The text half of the comparison waits for the text command.
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int c_Columns = 20, c_Rows = 10;

std::vector<CRefPtr<Curve>> Plate()
{
    std::vector<CRefPtr<Curve>> curves;
    curves.emplace_back(CreateRectangle(BaseParamPlane<double>({0, 0, 0}, {0, 0, 1}), 5.0 * c_Columns + 5,
                                        5.0 * c_Rows + 5));
    for (int i = 0; i < c_Columns; ++i)
        for (int j = 0; j < c_Rows; ++j)
            curves.emplace_back(
                CreateCircleCurve({{5.0 + 5 * i, 5.0 + 5 * j, 0}, {0, 0, 1}}, 1.5, nullptr));
    return curves;
}

void ExtrudePlate(benchmark::State& state)
{
    const std::vector<CRefPtr<Curve>> curves = Plate();
    CRefPtr<ObjectList> list(CreateObjectList());
    for (const CRefPtr<Curve>& curve : curves)
        list->Add(curve);
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"extrude", nullptr));
    factory->SetObjectListInput(0, list);
    factory->SetDoubleInput(2, 4);
    for (auto _ : state)
    {
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        if (created.size() != 1)
            state.SkipWithError("not one solid");
        benchmark::DoNotOptimize(created);
    }
}

TopoDS_Wire Wire(const Curve& curve)
{
    const IwCurveGeometry& geometry = OcctGeometry(*curve.GetJoinedSpline());
    return BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max).Edge())
        .Wire();
}

void OcctPlate(benchmark::State& state)
{
    const std::vector<CRefPtr<Curve>> curves = Plate();
    for (auto _ : state)
    {
        BRepBuilderAPI_MakePolygon outer;
        for (const BasePoint3D<double>& p : curves.front()->GetControlPoints())
            outer.Add(gp_Pnt(p.x, p.y, p.z));
        BRepBuilderAPI_MakeFace make(gp_Pln(), outer.Wire(), true);
        for (std::size_t i = 1; i < curves.size(); ++i)
            make.Add(TopoDS::Wire(Wire(*curves[i]).Reversed()));
        const TopoDS_Shape prism = BRepPrimAPI_MakePrism(make.Face(), gp_Vec(0, 0, 4)).Shape();
        if (!BRepCheck_Analyzer(prism).IsValid())
            state.SkipWithError("invalid prism");
        benchmark::DoNotOptimize(prism);
    }
}
} // namespace

BENCHMARK(ExtrudePlate)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctPlate)->Unit(benchmark::kMillisecond);
