// links: qor_platform_kernel
// Sewing boxes written face by face back into solids: one kernel sewing pass
// (conversion, sewing, closing the shells, the result back into records and
// the attributes carried) against OCCT's sewing alone on the same faces, at
// 10, 40 and 160 boxes.
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwSew.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

IwContext& Context()
{
    static IwContext context(nullptr, 1000, 200, 200, 200);
    return context;
}

// A row of boxes, every face a separate copy.
TopoDS_Shape LooseFaces(int boxes)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (int i = 0; i < boxes; ++i)
    {
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(20.0 * i, 0, 0), 10, 10, 10).Shape();
        for (TopExp_Explorer f(box, TopAbs_FACE); f.More(); f.Next())
            builder.Add(compound, BRepBuilderAPI_Copy(f.Current()).Shape());
    }
    return compound;
}

void KernelSewing(benchmark::State& state)
{
    const TopoDS_Shape faces = LooseFaces(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), faces, 0.001));
        state.ResumeTiming();
        long before = 0, after = 0;
        IwSew(1e-4).DoSewing(*brep, before, after);
        benchmark::DoNotOptimize(after);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
}

void OcctSewing(benchmark::State& state)
{
    const TopoDS_Shape faces = LooseFaces(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        BRepBuilderAPI_Sewing sewing(1e-4);
        sewing.Add(faces);
        sewing.Perform();
        benchmark::DoNotOptimize(sewing.SewedShape());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * 6);
}

} // namespace

BENCHMARK(KernelSewing)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctSewing)->Arg(10)->Arg(40)->Arg(160)->Unit(benchmark::kMillisecond);
