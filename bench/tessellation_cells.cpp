// links: qor_lib
// Building a face's cells: display Bezier cells refined by the control-net tests,
// export cells cut along iso-curve divisions and refined by the export rules, and
// the knot refinement behind the export cuts side by side with OCCT's knot
// insertion on the same surface and knots.
#include "kernel/GwSurfaceRecords.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwGwSurfaceRecord.h"
#include "platform/kernel/NLib.h"
#include "tessellation/NurbsRecord.h"
#include "tessellation/UVKdTree.h"

#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A clamped uniform bicubic over [0, 1]² with n × n control points on a wavy sheet.
NLibSurface WavyRecord(long n)
{
    NLibSurface record;
    record.countU = record.countV = n;
    record.degreeU = record.degreeV = 3;
    for (std::vector<double>* knots : {&record.knotsU, &record.knotsV})
    {
        for (long i = 0; i < n + 4; ++i)
        {
            knots->push_back(std::clamp(double(i - 3) / double(n - 3), 0.0, 1.0));
        }
    }
    for (long j = 0; j < n; ++j)
    {
        for (long i = 0; i < n; ++i)
        {
            record.points.insert(
                record.points.end(),
                {double(i), double(j), std::sin(0.7 * double(i)) * std::cos(0.5 * double(j)), 1.0});
        }
    }
    return record;
}

std::unique_ptr<IwBSplineSurface> Wavy(long n)
{
    return std::unique_ptr<IwBSplineSurface>(
        IwBSplineSurface::CreateFromRecord(*GetIwContext(), WavyRecord(n)));
}

const MeshSettings c_Settings{10, 10, false, true};

void DisplayCells(benchmark::State& state)
{
    auto surface = Wavy(state.range(0));
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    size_t cells = 0;
    for (auto _ : state)
    {
        UVKdTree tree(nullptr, c_Settings, false, nullptr);
        tree.SetDomain(domain.u.min, domain.u.max, domain.v.min, domain.v.max);
        tree.InitializeFromBeziers(surface.get());
        tree.Subdivide();
        cells = tree.vars.bezierNodePool.Used();
        benchmark::DoNotOptimize(tree.root);
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(DisplayCells)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

void ExportCells(benchmark::State& state)
{
    auto surface = Wavy(state.range(0));
    size_t cells = 0;
    for (auto _ : state)
    {
        UVKdTree tree(nullptr, MeshSettings{10, 12, false, true}, false, nullptr);
        tree.InitializeFromNURBSIsoTess(surface.get());
        tree.Subdivide();
        cells = tree.nurbsNodes.size();
        benchmark::DoNotOptimize(tree.root);
    }
    state.counters["cells"] = double(cells);
}
BENCHMARK(ExportCells)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// Every inner parameter of a 16-part grid raised to full multiplicity in u.
std::vector<double> Cuts()
{
    std::vector<double> cuts;
    for (int i = 1; i < 16; ++i)
    {
        for (int r = 0; r < 3; ++r)
        {
            cuts.push_back((i + 0.37) / 16.0);
        }
    }
    return cuts;
}

void KnotInsertionOwn(benchmark::State& state)
{
    const NLibSurface source = WavyRecord(state.range(0));
    std::vector<uint8_t> storage(GetGwSurfaceDataSize(
        source.countU, source.countV, long(source.knotsU.size()), long(source.knotsV.size())));
    InitGwSurfaceMemoryBlock(storage.data(), source.countU, source.countV, 3, 3, long(source.knotsU.size()),
                             long(source.knotsV.size()));
    auto* record = reinterpret_cast<IwGwSurfaceHeader*>(storage.data());
    std::copy(source.knotsU.begin(), source.knotsU.end(), GwSurfaceKnotsU(record));
    std::copy(source.knotsV.begin(), source.knotsV.end(), GwSurfaceKnotsV(record));
    std::copy(source.points.begin(), source.points.end(), GwSurfacePoints(record));
    const std::vector<double> cuts = Cuts();
    std::vector<uint8_t> target;
    for (auto _ : state)
    {
        IwGwSurfaceHeader* refined = SetUpInsertKnotsTargetSurface(record, cuts.size(), 0, target);
        benchmark::DoNotOptimize(InsertKnots(record, cuts, 1, refined));
    }
}
BENCHMARK(KnotInsertionOwn)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void KnotInsertionOcct(benchmark::State& state)
{
    const NLibSurface source = WavyRecord(state.range(0));
    const int n = int(source.countU);
    TColgp_Array2OfPnt poles(1, n, 1, n);
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            const double* p = &source.points[size_t(4 * (j * n + i))];
            poles(i + 1, j + 1) = gp_Pnt(p[0], p[1], p[2]);
        }
    }
    // Distinct knots with multiplicities.
    TColStd_Array1OfReal knots(1, n - 2);
    TColStd_Array1OfInteger mults(1, n - 2);
    for (int i = 1; i <= n - 2; ++i)
    {
        knots(i) = double(i - 1) / double(n - 3);
        mults(i) = (i == 1 || i == n - 2) ? 4 : 1;
    }
    const Handle(Geom_BSplineSurface) surface =
        new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    const std::vector<double> cuts = Cuts();
    TColStd_Array1OfReal newKnots(1, int(cuts.size() / 3));
    TColStd_Array1OfInteger newMults(1, int(cuts.size() / 3));
    for (int i = 1; i <= newKnots.Length(); ++i)
    {
        newKnots(i) = cuts[size_t(3 * (i - 1))];
        newMults(i) = 3;
    }
    for (auto _ : state)
    {
        Handle(Geom_BSplineSurface) copy = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
        copy->InsertUKnots(newKnots, newMults);
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(KnotInsertionOcct)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);
} // namespace
