// links: qor_lib
// "extrude" on a plate with 200 round holes (a 20 by 10 grid in a rectangle) as one capped solid, next to
// OCCT making the same prism from the same curves (BRepBuilderAPI_MakeFace with the holes added,
// BRepPrimAPI_MakePrism, checked like ours); and the text "The quick brown fox" in DejaVu Sans as solids
// ("text"), next to OCCT's prisms of the text's own faces ("text" as surfaces, made once).
#include "commands/FactoryRegistry.h"
#include "database/ObjectList.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "script/CoordinateFrameOM.h"
#include "script/Variant.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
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
// The text command on the sample sentence; fonts need a GUI application, offscreen here.
CRefPtr<GeometryFactoryBase> Text(const wchar_t* type)
{
    static int argc = 1;
    static char name[] = "bench_extrude";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* app = new QGuiApplication(argc, argv);
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        return app;
    }();
    (void)application;
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"text", nullptr));
    factory->SetCoordinateFrameInput(0, BaseParamPlane<double>());
    factory->SetInput(1, QorVariant(L"The quick brown fox"));
    factory->SetInput(2, QorVariant(L"DejaVu Sans"));
    factory->SetInput(5, QorVariant(type));
    factory->SetDoubleInput(7, 2);
    return factory;
}

void ExtrudeText(benchmark::State& state)
{
    CRefPtr<GeometryFactoryBase> factory = Text(L"solids");
    for (auto _ : state)
    {
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        if (created.empty())
            state.SkipWithError("no solids");
        benchmark::DoNotOptimize(created);
    }
}

void OcctText(benchmark::State& state)
{
    GeometryFactoryBase::ObjectVector removed, faces;
    Text(L"surfaces")->ProcessObjects(removed, faces);
    std::vector<TopoDS_Shape> shapes;
    for (const CRefPtr<GeomObjectBase>& face : faces)
        shapes.push_back(ToOcctShape(*static_cast<const BRep*>(face.Get())->GetIwBrep()));
    for (auto _ : state)
        for (const TopoDS_Shape& shape : shapes)
            for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
            {
                const TopoDS_Shape prism = BRepPrimAPI_MakePrism(it.Current(), gp_Vec(0, 0, 2)).Shape();
                if (!BRepCheck_Analyzer(prism).IsValid())
                    state.SkipWithError("invalid prism");
                benchmark::DoNotOptimize(prism);
            }
}
} // namespace

BENCHMARK(ExtrudeText)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctText)->Unit(benchmark::kMillisecond);
BENCHMARK(ExtrudePlate)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctPlate)->Unit(benchmark::kMillisecond);
