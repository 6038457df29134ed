// links: qor_lib
// Display meshing of the B-reps of the largest corpus 3DM files, on 1, 2, 4 and 8 threads of the
// kernel's parallelism: every B-rep of the opened file is meshed again face by face as the document
// does it (one shared edge map per B-rep). triangles is the meshes' total, slowest_face_ms the time of
// the file's slowest face meshed alone on the benchmark's threads, load the one-minute load average.
#include "corpus_3dm.h"

#include "fileio/ONFileLoader.h"
#include "objects/BRep.h"
#include "objects/DisplayTessellation.h"
#include "objects/Face.h"
#include "platform/kernel/IwParallel.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <chrono>
#include <cstdlib>

namespace
{
using namespace corpus_3dm;

struct OpenedBreps
{
    std::vector<IwBrep*> breps;
    std::vector<std::vector<IwFace*>> faces;
};

// The file opened once per benchmark; its B-reps stay in the document while they are meshed.
bool Open(const char* file, OpenedBreps& opened)
{
    GeometryDatabase* database = Document();
    database->DestroyAllGeometry();
    const std::wstring path = QString::fromStdString((kCorpus / file).string()).toStdWString();
    if (!std::filesystem::exists(kCorpus / file) ||
        !LoadRhinoFile(path, LoadMethod_Open, nullptr, nullptr, nullptr))
        return false;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
    {
        const auto* brep = dynamic_cast<const BRep*>(object.Get());
        if (brep == nullptr || brep->GetIwBrep() == nullptr)
            continue;
        opened.breps.push_back(brep->GetIwBrep());
        opened.faces.emplace_back();
        for (const CRefPtr<Face>& face : brep->GetFaces())
            opened.faces.back().push_back(face->GetIwFace());
    }
    return true;
}

size_t MeshBrep(IwBrep* brep, std::vector<IwFace*>& faces)
{
    std::vector<Mesh> meshes(faces.size());
    DisplayTessellateFaces(brep, faces.data(), faces.size(), meshes.data());
    size_t triangles = 0;
    for (const Mesh& mesh : meshes)
        triangles += mesh.triangleCount;
    return triangles;
}

void BM_DisplayMeshing(benchmark::State& state, const char* file)
{
    OpenedBreps opened;
    if (!Open(file, opened))
    {
        state.SkipWithError("open failed");
        return;
    }
    IwSetThreadParallelism(static_cast<int>(state.range(0)));
    size_t triangles = 0;
    for (auto _ : state)
    {
        triangles = 0;
        for (size_t b = 0; b < opened.breps.size(); ++b)
            triangles += MeshBrep(opened.breps[b], opened.faces[b]);
    }
    double slowest = 0;
    for (size_t b = 0; b < opened.breps.size(); ++b)
        for (IwFace* face : opened.faces[b])
        {
            std::vector<IwFace*> one{face};
            const auto start = std::chrono::steady_clock::now();
            MeshBrep(opened.breps[b], one);
            slowest = std::max(
                slowest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    IwSetThreadParallelism(1);
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["slowest_face_ms"] = slowest;
    double load = 0;
    if (getloadavg(&load, 1) == 1)
        state.counters["load"] = load;
    Document()->DestroyAllGeometry();
}

// Each file is meshed on 1, 2, 4 and 8 threads, timed on the wall clock since the work is spread.
void OnThreadCounts(benchmark::internal::Benchmark* b)
{
    for (int threads : {1, 2, 4, 8})
        b->Arg(threads);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
} // namespace

BENCHMARK_CAPTURE(BM_DisplayMeshing, spiral_v3, kFiles[1])->Apply(OnThreadCounts);
BENCHMARK_CAPTURE(BM_DisplayMeshing, camera_v3, kFiles[2])->Apply(OnThreadCounts);
BENCHMARK_CAPTURE(BM_DisplayMeshing, lightbulb_v3, kFiles[3])->Apply(OnThreadCounts);
BENCHMARK_CAPTURE(BM_DisplayMeshing, teapot_v5, kFiles[4])->Apply(OnThreadCounts);
