// links: qor_platform_kernel
// Building kernel B-reps of many faces: from an OCCT shape, by the kernel's
// copy and from storage, at 12k, 24k and 48k faces. The time per face should
// not grow with the face count. OCCT's own copy and binary reading of the same
// shapes run alongside for comparison.
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BinTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <sstream>

namespace
{
IwContext& Context()
{
    static IwContext context(nullptr, 1000, 200, 200, 200);
    return context;
}

// A compound of separate boxes, six faces each.
const TopoDS_Shape& Boxes(long faces)
{
    static std::map<long, TopoDS_Shape> made;
    TopoDS_Shape& shape = made[faces];
    if (shape.IsNull())
    {
        BRep_Builder builder;
        TopoDS_Compound compound;
        builder.MakeCompound(compound);
        for (long i = 0; i < faces / 6; ++i)
            builder.Add(compound, BRepPrimAPI_MakeBox(gp_Pnt(2.0 * (i % 100), 2.0 * (i / 100), 0), 1, 1, 1).Shape());
        shape = compound;
    }
    return shape;
}

const IwBrep& Brep(long faces)
{
    static std::map<long, std::unique_ptr<IwBrep>> made;
    auto& brep = made[faces];
    if (!brep)
        brep.reset(FromOcctShape(Context(), Boxes(faces), 0.001));
    return *brep;
}

void PerFace(benchmark::State& state)
{
    state.counters["per_face"] =
        benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                    benchmark::Counter::kInvert);
}

void FromShape(benchmark::State& state)
{
    const TopoDS_Shape& shape = Boxes(state.range(0));
    for (auto _ : state)
        std::unique_ptr<IwBrep>(FromOcctShape(Context(), shape, 0.001));
    PerFace(state);
}

void ToShape(benchmark::State& state)
{
    const IwBrep& brep = Brep(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ToOcctShape(brep));
    PerFace(state);
}

void Copy(benchmark::State& state)
{
    const IwBrep& brep = Brep(state.range(0));
    for (auto _ : state)
        std::unique_ptr<IwBrep>(brep.Copy(Context()));
    PerFace(state);
}

void Read(benchmark::State& state)
{
    const std::vector<std::uint8_t> bytes = IwWriteBrep(Brep(state.range(0)));
    for (auto _ : state)
        std::unique_ptr<IwBrep>(IwReadBrep(Context(), bytes.data(), bytes.size()));
    PerFace(state);
}
void OcctCopy(benchmark::State& state)
{
    const TopoDS_Shape& shape = Boxes(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BRepBuilderAPI_Copy(shape).Shape());
    PerFace(state);
}

void OcctRead(benchmark::State& state)
{
    std::ostringstream out;
    BinTools::Write(Boxes(state.range(0)), out);
    const std::string bytes = out.str();
    for (auto _ : state)
    {
        std::istringstream in(bytes);
        TopoDS_Shape shape;
        BinTools::Read(shape, in);
        benchmark::DoNotOptimize(shape);
    }
    PerFace(state);
}
} // namespace

BENCHMARK(FromShape)->Arg(12000)->Arg(24000)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(ToShape)->Arg(12000)->Arg(24000)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(Copy)->Arg(12000)->Arg(24000)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(Read)->Arg(12000)->Arg(24000)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctCopy)->Arg(12000)->Arg(24000)->Arg(48000)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctRead)->Arg(12000)->Arg(24000)->Arg(48000)->Unit(benchmark::kMillisecond);
