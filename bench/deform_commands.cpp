// links: qor_lib
// The deformation commands' work on one solid: a twist of a filleted box (26 faces) through DeformObject,
// as the "twist" command runs it for each original, with the time per face; and a projective flow onto a
// B-rep of 20 faces (an 18-sided prism): the target fitted through its grid passes (with the passes and
// nodes it took, per face of the prism) onto the faceted side and onto the top, then the filleted box
// flowed onto the top.
#include "factories/deform/DeformObject.h"
#include "factories/deform/FlowSurfaceSpaceDeformer.h"
#include "factories/deform/TwistSpaceDeformer.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <benchmark/benchmark.h>

#include <numbers>

namespace
{
// A 10 x 8 x 6 box with every edge rounded by 1, centred on the z axis.
CRefPtr<BRep> FilletedBox()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-5, -4, 0), 10, 8, 6).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    for (TopExp_Explorer it(box, TopAbs_EDGE); it.More(); it.Next())
        fillet.Add(1, TopoDS::Edge(it.Current()));
    return CRefPtr<BRep>(CreateBRep(FromOcctShape(*GetIwContext(), fillet.Shape(), 0.001), nullptr));
}

long FaceCount(const BRep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetIwBrep()->GetFaces(faces);
    return static_cast<long>(faces.GetSize());
}

// The face count and the time per face.
void CountFaces(benchmark::State& state, const BRep& brep)
{
    const long faces = FaceCount(brep);
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["per face"] =
        benchmark::Counter(static_cast<double>(faces) * state.iterations(),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TwistFilletedBox(benchmark::State& state)
{
    const CRefPtr<BRep> box = FilletedBox();
    TwistSpaceDeformer twist;
    twist.Initialize({0, 0, -1}, {0, 0, 9}, std::numbers::pi / 2, state.range(0) != 0, 0.5, 0.5);
    for (auto _ : state)
    {
        CRefPtr<GeomObjectBase> result;
        if (DeformObject(box.Get(), &twist, result) != DeformOutcome_Deformed)
            state.SkipWithError("the twist failed");
        benchmark::DoNotOptimize(result);
    }
    CountFaces(state, *box);
}
BENCHMARK(BM_TwistFilletedBox)->Arg(0)->Arg(1)->ArgName("limited")->Unit(benchmark::kMillisecond);

// An 18-sided prism of radius 6 and height 12 about the z axis: 18 side faces and two caps.
CRefPtr<BRep> Prism()
{
    BRepBuilderAPI_MakePolygon polygon;
    for (int k = 0; k < 18; ++k)
        polygon.Add(
            gp_Pnt(6 * std::cos(k * std::numbers::pi / 9), 6 * std::sin(k * std::numbers::pi / 9), 0));
    polygon.Close();
    const TopoDS_Shape prism =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(polygon.Wire()).Face(), gp_Vec(0, 0, 12)).Shape();
    return CRefPtr<BRep>(CreateBRep(FromOcctShape(*GetIwContext(), prism, 0.001), nullptr));
}

// A 10 x 10 sheet standing beside the prism, facing away from its axis; or lying above it, wider than its
// top.
CRefPtr<BRep> Sheet(bool side)
{
    if (side)
        return CRefPtr<BRep>(CreatePlane({{12, -5, 1}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 10, 10));
    return CRefPtr<BRep>(CreatePlane({{-7, -7, 20}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 14, 14));
}

void BM_ProjectiveTarget(benchmark::State& state)
{
    const CRefPtr<BRep> prism = Prism();
    const CRefPtr<BRep> sheet = Sheet(state.range(0) != 0);
    Face* base = sheet->GetFaces().front().Get();
    int passes = 0;
    size_t nodes = 0;
    for (auto _ : state)
    {
        FlowSurfaceSpaceDeformer flow;
        if (!flow.InitializeProjective(base, prism))
            state.SkipWithError("the projection hit nothing");
        passes = flow.GetProjectivePasses();
        nodes = flow.GetProjectiveNodes();
    }
    CountFaces(state, *prism);
    state.counters["passes"] = passes;
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_ProjectiveTarget)->Arg(1)->Arg(0)->ArgName("side")->Unit(benchmark::kMillisecond);

void BM_ProjectiveFlowFilletedBox(benchmark::State& state)
{
    const CRefPtr<BRep> prism = Prism();
    const CRefPtr<BRep> sheet = Sheet(false);
    FlowSurfaceSpaceDeformer flow;
    flow.InitializeProjective(sheet->GetFaces().front().Get(), prism);
    // The box stands on the sheet.
    const CRefPtr<BRep> box = FilletedBox();
    BaseMatrix<double> place;
    place.m[3][2] = 20;
    CRefPtr<GeomObjectBase> placed;
    box->Transform(place, place, 0, placed);
    for (auto _ : state)
    {
        CRefPtr<GeomObjectBase> result;
        if (DeformObject(placed.Get(), &flow, result) != DeformOutcome_Deformed)
            state.SkipWithError("the flow failed");
        benchmark::DoNotOptimize(result);
    }
    CountFaces(state, *box);
}
BENCHMARK(BM_ProjectiveFlowFilletedBox)->Unit(benchmark::kMillisecond);
} // namespace
