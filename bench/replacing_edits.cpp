// links: qor_lib
// Two of the replacing edits at scale.  "removeduplicates" on 5,000 curves of which every tenth repeats an
// earlier one, where the end-point test turns nearly every pair away before any sampling, against its
// quadratic worst case, curves whose ends all match (arcs of one chord with different bulges), where every
// pair is sampled.  "trim" cutting a 51 x 10 surface with 50 lines lying on it into 51 fragments, the
// whole generation (cut curves found, the copy split, every fragment a document object) and the kernel
// split alone, next to OCCT's BRepAlgoAPI_Splitter splitting the same face by the same 50 edges; and the
// generation with the 50 lines one unit above the surface, each turned away from it and projected, and with
// them reaching two units beyond the surface's sides, so that each projection is cut by the outline.
#include "commands/FactoryRegistry.h"
#include "database/GeometryDatabase.h"
#include "database/ObjectList.h"
#include "factories/editing/TrimFactory.h"
#include "kernel/KernelConstruction.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/Primitives.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int c_Cuts = 50;

GeometryDatabase* Database()
{
    static GeometryDatabase* database = []
    {
        static int argc = 1;
        static char name[] = "bench_replacing_edits";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        return CreateDocumentGeometryDatabase();
    }();
    return database;
}

// n lines; with repeats every tenth is a copy of the one before, else every curve is an arc over the same
// chord with its own bulge.
CRefPtr<ObjectList> Curves(int n, bool sameEnds)
{
    CRefPtr<ObjectList> list(CreateObjectList());
    for (int i = 0; i < n; ++i)
    {
        const double y = 0.01 * (i - i % 10 / 9);
        Curve* curve = sameEnds ? CreateArc3PtCurve({0, 0, 0}, {1, 0.001 * (i + 1), 0}, {2, 0, 0}, nullptr)
                                : CreateLineCurve(BasePoint3D<double>{0, i % 10 == 9 ? y - 0.01 : y, 0},
                                                  BasePoint3D<double>{1, i % 10 == 9 ? y - 0.01 : y, 0});
        list->Add(curve);
    }
    return list;
}

void RemoveDuplicates(benchmark::State& state, bool sameEnds)
{
    const int n = static_cast<int>(state.range(0));
    CRefPtr<ObjectList> list = Curves(n, sameEnds);
    CRefPtr<GeometryFactoryBase> factory(CreateFactory(L"removeduplicates", nullptr));
    factory->SetObjectListInput(0, list);
    size_t removedCount = 0;
    for (auto _ : state)
    {
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        removedCount = removed.size();
        benchmark::DoNotOptimize(removed);
    }
    state.counters["removed"] = static_cast<double>(removedCount);
    state.counters["per_pair"] = benchmark::Counter(n * (n - 1) / 2.0, benchmark::Counter::kIsIterationInvariantRate |
                                                                           benchmark::Counter::kInvert);
}

struct Strip
{
    // The lines at `height` above the surface, reaching `beyond` past its sides.
    Strip(double height, double beyond)
    {
        Database();
        surface = CreatePlane(BaseParamPlane<double>(), c_Cuts + 1, 10);
        Database()->AddObject(surface);
        cutters = CreateObjectList();
        for (int i = 1; i <= c_Cuts; ++i)
        {
            Curve* line =
                CreateLineCurve(BasePoint3D<double>{double(i), -beyond, height}, BasePoint3D<double>{double(i), 10 + beyond, height});
            Database()->AddObject(line);
            cutters->Add(line);
            const IwCurveGeometry& geometry = OcctGeometry(*line->GetSegment(0)->GetCurve());
            const TopoDS_Shape edge =
                BRepBuilderAPI_MakeEdge(geometry.curve3d, geometry.interval.min, geometry.interval.max).Edge();
            edges.Append(edge);
            curves.push_back(line->GetSegment(0)->GetCurve());
        }
        objects = CreateObjectList();
        objects->Add(surface);
        shape = ToOcctShape(*surface->GetIwBrep());
    }
    CRefPtr<BRep> surface;
    CRefPtr<ObjectList> objects, cutters;
    TopTools_ListOfShape edges;
    std::vector<const IwCurve*> curves;
    TopoDS_Shape shape;
};

enum class Cutters
{
    OnTheSurface,
    Above,
    AboveAndBeyond
};

Strip& GetStrip(Cutters cutters = Cutters::OnTheSurface)
{
    static Strip on(0, 0), above(1, 0), beyond(1, 2);
    return cutters == Cutters::OnTheSurface ? on : cutters == Cutters::Above ? above : beyond;
}

void TrimGeneration(benchmark::State& state, Cutters cutters)
{
    Strip& strip = GetStrip(cutters);
    size_t fragments = 0;
    for (auto _ : state)
    {
        CRefPtr<TrimFactory> factory(static_cast<TrimFactory*>(CreateFactory(L"trim", nullptr)));
        factory->SetObjectListInput(0, strip.objects);
        factory->SetObjectListInput(1, strip.cutters);
        factory->GenerateFragments();
        fragments = factory->GetCreatedObjects().size();
        state.PauseTiming();
        factory->Cancel();
        state.ResumeTiming();
    }
    if (fragments != c_Cuts + 1)
        state.SkipWithError("wrong fragment count");
}

void TrimKernelSplit(benchmark::State& state)
{
    Strip& strip = GetStrip();
    size_t count = 0;
    for (auto _ : state)
    {
        std::unique_ptr<IwBrep> copy(NewIwBrep(strip.surface->GetIwBrep()));
        std::vector<IwBrep*> pieces;
        SplitBrep(copy.get(), strip.curves, {}, pieces, true);
        count = pieces.size();
        for (IwBrep* piece : pieces)
            delete piece;
    }
    if (count != c_Cuts + 1)
        state.SkipWithError("wrong piece count");
}

void OcctSplitter(benchmark::State& state)
{
    Strip& strip = GetStrip();
    int faces = 0;
    for (auto _ : state)
    {
        BRepAlgoAPI_Splitter splitter;
        TopTools_ListOfShape arguments;
        arguments.Append(strip.shape);
        splitter.SetArguments(arguments);
        splitter.SetTools(strip.edges);
        splitter.SetNonDestructive(true);
        splitter.Build();
        faces = 0;
        for (TopExp_Explorer f(splitter.Shape(), TopAbs_FACE); f.More(); f.Next())
            ++faces;
    }
    if (faces != c_Cuts + 1)
        state.SkipWithError("wrong face count");
}
} // namespace

BENCHMARK_CAPTURE(RemoveDuplicates, EndsTurnPairsAway, false)->Arg(5000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RemoveDuplicates, EveryPairSampled, true)->Arg(200)->Arg(400)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TrimGeneration, OnTheSurface, Cutters::OnTheSurface)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TrimGeneration, ProjectedFromAbove, Cutters::Above)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TrimGeneration, ProjectedAcrossTheOutline, Cutters::AboveAndBeyond)->Unit(benchmark::kMillisecond);
BENCHMARK(TrimKernelSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(OcctSplitter)->Unit(benchmark::kMillisecond);
