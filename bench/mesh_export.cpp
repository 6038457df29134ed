// links: qor_lib qor_occt_mesh qor_occt_step
// Export meshes of closed solids against OCCT's BRepMesh_IncrementalMesh on
// the same solids at the same angle, with its linear deflection so large that
// the angle alone decides, and at 0.01 and 0.001 (the export settings have no
// linear deflection). Both run in turn in every iteration, so that a loaded
// machine slows both alike; the reported time is ours, the counters give
// OCCT's time, the ratio OCCT / ours and the triangle counts of both. OCCT
// runs on the calling thread (its parallel mode off).
//
// ExportVsOcct meshes directly on the calling thread, step by step as the
// pool does: every face into polygons, every edge's shared polyline, every
// face aligned and triangulated. PoolExportVsOcct goes the way the
// application exports: a transaction queued on the main thread, meshed on the
// pool's threads (started once, on the first transaction, as in the
// application), the mesh object handed back through a posted event.
// ModelExportVsOcct meshes every closed solid of the shared models folder
// directly; OCCT gets the coarsest linear deflection, in steps relative to the
// solid's size, that gives at least as many triangles as ours.
#include "../tests/tessellation/ExportOnThisThread.h"
#include "../tests/tessellation/OcctSolids.h"

#include "kernel/KernelContext.h"
#include "objects/BRep.h"
#include "runtime/Settings.h"
#include "tessellation/FaceTessellation.h"
#include "tessellation/MeshExport.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <Poly_Triangulation.hxx>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace
{
constexpr double c_AngleDegrees = 10;

std::vector<occt_solids::NamedShape> Solids()
{
    std::vector<occt_solids::NamedShape> solids = occt_solids::BuiltSolids();
    solids.insert(solids.begin() + 1, {{"cylinder", BRepPrimAPI_MakeCylinder(1, 3).Shape()},
                                       {"cone", BRepPrimAPI_MakeCone(2, 0, 3).Shape()},
                                       {"sphere", BRepPrimAPI_MakeSphere(2).Shape()}});
    const std::vector<occt_solids::NamedShape> creased = occt_solids::CreasedSolids();
    solids.insert(solids.end(), creased.begin(), creased.end());
    return solids;
}

uint64_t ExportMesh(IwBrep* brep)
{
    ExportTessParams params;
    params.trimAngleDegrees = params.srfAngleDegrees = c_AngleDegrees;
    TessFaceMap faceMap;
    ExportOnThisThread(brep, params, false, faceMap);
    uint64_t triangles = 0;
    for (auto& [face, data] : faceMap)
        triangles += data.mesh.triangleCount;
    return triangles;
}

uint64_t OcctMesh(TopoDS_Shape& shape, double deflection)
{
    BRepTools::Clean(shape);
    BRepMesh_IncrementalMesh mesh(shape, deflection, false, c_AngleDegrees * M_PI / 180, false);
    uint64_t triangles = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
    {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        triangles += t.IsNull() ? 0 : uint64_t(t->NbTriangles());
    }
    return triangles;
}

struct Timing
{
    double ourSeconds = 0;
    double occtSeconds = 0;
    uint64_t ours = 0;
    uint64_t occt = 0;
};

// Runs ours and OCCT in turn each iteration and reports as described above.
template <typename Ours> void CompareWithOcct(benchmark::State& state, TopoDS_Shape& shape, double deflection, Ours ours)
{
    using Clock = std::chrono::steady_clock;
    Timing timing;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        timing.ours = ours();
        const Clock::time_point middle = Clock::now();
        timing.occt = OcctMesh(shape, deflection);
        const Clock::time_point end = Clock::now();
        const double seconds = std::chrono::duration<double>(middle - start).count();
        state.SetIterationTime(seconds);
        timing.ourSeconds += seconds;
        timing.occtSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double iterations = double(state.iterations());
    state.counters["occt_us"] = 1e6 * timing.occtSeconds / iterations;
    state.counters["triangles"] = double(timing.ours);
    state.counters["occt_triangles"] = double(timing.occt);
    state.counters["occt_per_ours"] = timing.occtSeconds / timing.ourSeconds;
}

// The solid as a document object holds it, which is what users export.
CRefPtr<BRep> DocumentBRep(const TopoDS_Shape& shape)
{
    BRep::CreateOptions options;
    options.noMeshes = true;
    return CRefPtr<BRep>(BRep::Create(FromOcctShape(*GetIwContext(), shape, 0.001), options));
}

// range(0): solid; range(1): OCCT's linear deflection in thousandths
// (1000000: the angle alone decides); range(2): 1 meshes the B-rep of a
// document object, 0 the B-rep straight from the conversion (its trim curves
// as converted, which are cheaper to bound).
void ExportVsOcct(benchmark::State& state)
{
    occt_solids::NamedShape solid = Solids()[size_t(state.range(0))];
    state.SetLabel(solid.first);
    std::unique_ptr<IwBrep> converted;
    CRefPtr<BRep> document;
    IwBrep* brep = nullptr;
    if (state.range(2) != 0)
    {
        document = DocumentBRep(solid.second);
        brep = document->GetIwBrep();
    }
    else
    {
        converted.reset(FromOcctShape(*GetIwContext(), solid.second, 0.001));
        brep = converted.get();
    }
    CompareWithOcct(state, solid.second, double(state.range(1)) / 1000, [&] { return ExportMesh(brep); });
}
BENCHMARK(ExportVsOcct)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {1000000, 10, 1}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

class CountingNotify : public IMeshTransactionNotify
{
public:
    void OnMeshTransactionCompleted(std::list<CRefPtr<MeshObject>>& meshes, std::list<CRefPtr<Curve>>&) override
    {
        Take(meshes);
        done = true;
    }
    void OnMeshTransactionUpdate(uint64_t, uint64_t, std::list<CRefPtr<MeshObject>>& meshes,
                                 std::list<CRefPtr<Curve>>&) override
    {
        Take(meshes);
    }
    void OnMeshTransactionOutOfMemory() override { done = true; }
    int32_t AddRef() override { return ++refs; }
    int32_t Release() override { return --refs; }

    bool done = false;
    uint64_t triangles = 0;

private:
    void Take(const std::list<CRefPtr<MeshObject>>& meshes)
    {
        for (const CRefPtr<MeshObject>& mesh : meshes)
            triangles += mesh->GetMesh().triangleCount;
    }
    int32_t refs = 0;
};

// range(0): solid; range(1): OCCT's linear deflection in thousandths;
// range(2): the pool's thread limit.
void PoolExportVsOcct(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench_mesh_export";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr)
        new QCoreApplication(argc, argv);
    QTemporaryDir settingsDir;
    Settings.SetIniFile(settingsDir.filePath("qor.ini").toStdWString());
    CleanupMeshThreads();
    Settings.SetValue(L"Mesh Export", L"ThreadLimit", unsigned(state.range(2)));

    occt_solids::NamedShape solid = Solids()[size_t(state.range(0))];
    state.SetLabel(solid.first);
    const std::list<CRefPtr<BRep>> breps{DocumentBRep(solid.second)};
    ExportTessParams params;
    params.trimAngleDegrees = params.srfAngleDegrees = c_AngleDegrees;
    CompareWithOcct(state, solid.second, double(state.range(1)) / 1000,
                    [&]
                    {
                        CountingNotify notify;
                        QueueExportMeshTransaction(breps, {}, params, &notify);
                        // Sleeps until an event comes, as the application's main thread
                        // does: a spinning main thread would take its process's share of a
                        // loaded machine from the low-priority pool threads.
                        while (!notify.done)
                            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                        return notify.triangles;
                    });
    CleanupMeshThreads();
    Settings.SetIniFile(std::wstring());
}
BENCHMARK(PoolExportVsOcct)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {1000000, 10}, {1, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
// The coarsest of OCCT's deflections, from "angle alone" down to 1e-4 of the
// solid's diagonal, that gives at least `triangles`; the finest if none does.
double MatchingOcctDeflection(TopoDS_Shape& shape, uint64_t triangles)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    const double diagonal = std::sqrt(box.SquareExtent());
    double deflection = 1000;
    for (const double step : {1e-2, 3e-3, 1e-3, 3e-4, 1e-4})
    {
        if (OcctMesh(shape, deflection) >= triangles)
            break;
        deflection = diagonal * step;
    }
    return deflection;
}

void ModelExportVsOcct(benchmark::State& state, occt_solids::NamedShape solid)
{
    const CRefPtr<BRep> document = DocumentBRep(solid.second);
    IwBrep* brep = document->GetIwBrep();
    const double deflection = MatchingOcctDeflection(solid.second, ExportMesh(brep));
    state.counters["occt_deflection"] = deflection;
    CompareWithOcct(state, solid.second, deflection, [&] { return ExportMesh(brep); });
}

void RegisterModelSolids()
{
    for (const std::string& file : occt_solids::ModelFiles())
    {
        for (occt_solids::NamedShape& solid : occt_solids::ModelSolids(file))
        {
            benchmark::RegisterBenchmark(("ModelExportVsOcct/" + solid.first).c_str(), ModelExportVsOcct, solid)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RegisterModelSolids();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
