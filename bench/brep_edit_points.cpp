// links: qor_lib
// Building the shared edit point list of B-reps: a sheet of patches cut from one surface (sides and
// corners shared between neighbours), and a sphere, whose free-form copy is made first.
#include "objects/BRep.h"
#include "objects/BRepCreation.h"
#include "objects/Primitives.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/NLib.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A bicubic surface over [0, 1]² with 8 × 8 control points cut into `cuts + 1` strips in u.
IwBrep* MakeSheet(int cuts)
{
    NLibSurface record;
    record.degreeU = record.degreeV = 3;
    record.countU = record.countV = 8;
    record.knotsU = record.knotsV = {0, 0, 0, 0, 0.2, 0.4, 0.6, 0.8, 1, 1, 1, 1};
    for (long j = 0; j < 8; ++j)
        for (long i = 0; i < 8; ++i)
            record.points.insert(record.points.end(), {double(i), double(j), ((i + j) % 3) * 0.3, 1});
    std::vector<double> at;
    for (int k = 1; k <= cuts; ++k)
        at.push_back(double(k) / (cuts + 1));
    return CreateIwBrepFromSurface(IwBSplineSurface::CreateFromRecord(*GetIwContext(), record), 0, at);
}

void EditPointsOf(benchmark::State& state, const IwBrep* source)
{
    BRep::CreateOptions options;
    options.noMeshes = true;
    size_t points = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        CRefPtr<BRep> brep(BRep::Create(NewIwBrep(source), options));
        state.ResumeTiming();
        points = brep->GetEditPoints().size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}

void EditPointsOfSheet(benchmark::State& state)
{
    const std::unique_ptr<IwBrep> sheet(MakeSheet(int(state.range(0))));
    EditPointsOf(state, sheet.get());
}
BENCHMARK(EditPointsOfSheet)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void EditPointsOfSphere(benchmark::State& state)
{
    const std::unique_ptr<IwBrep> sphere(CreateIwSphere({}, 2));
    EditPointsOf(state, sphere.get());
}
BENCHMARK(EditPointsOfSphere)->Unit(benchmark::kMicrosecond);
} // namespace
