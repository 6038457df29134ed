// links: qor_lib
// Making primitive solids as kernel B-reps (the kernel's shape converted into
// records) and as document objects, against OCCT making the same shapes alone.
#include "objects/BRep.h"
#include "objects/Primitives.h"

#include "platform/kernel/IwBrep.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

void PrimitiveBox(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<IwBrep> brep(CreateIwBox({}, 2, 3, 4));
        benchmark::DoNotOptimize(brep.get());
    }
}
BENCHMARK(PrimitiveBox);

void PrimitiveSphere(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::unique_ptr<IwBrep> brep(CreateIwSphere({}, 5));
        benchmark::DoNotOptimize(brep.get());
    }
}
BENCHMARK(PrimitiveSphere);

// The document object too: splitting, shrinking, trims, edge curves and faces.
void DocumentBox(benchmark::State& state)
{
    for (auto _ : state)
    {
        CRefPtr<BRep> brep = CreateBox({}, 2, 3, 4);
        benchmark::DoNotOptimize(brep.Get());
    }
}
BENCHMARK(DocumentBox);

void OcctBox(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BRepPrimAPI_MakeBox(2, 3, 4).Solid());
}
BENCHMARK(OcctBox);

void OcctSphere(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BRepPrimAPI_MakeSphere(5).Solid());
}
BENCHMARK(OcctSphere);

}
