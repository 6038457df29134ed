// links: qor_lib
// The deformation commands' work on one solid: a twist of a filleted box (26 faces) through DeformObject,
// as the "twist" command runs it for each original, with the time per face.
#include "factories/deform/DeformObject.h"
#include "factories/deform/TwistSpaceDeformer.h"
#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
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
    const long faces = FaceCount(*box);
    state.counters["faces"] = static_cast<double>(faces);
    state.counters["per face"] = benchmark::Counter(static_cast<double>(faces) * state.iterations(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TwistFilletedBox)->Arg(0)->Arg(1)->ArgName("limited")->Unit(benchmark::kMillisecond);
} // namespace
