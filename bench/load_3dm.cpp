// links: qor_lib
// Opening the largest corpus 3DM files through the whole load (archive, conversion pool at 1, 2, 4 and 8
// threads, B-reps rebuilt and checked in the kernel, objects added to the document), next to the
// independent reader (npm rhino3dm under node) reading the same files: rhino3dm_ms is its time per read,
// taken right after each of our runs so that both see the same load on a shared machine; ratio is our
// time per open over it, load the one-minute load average, faults the minor page faults per open (the
// pool's threads are new on every load and fault in whatever memory they do not take over).
#include "corpus_3dm.h"

#include "fileio/ONFileLoader.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

namespace
{
using namespace corpus_3dm;

long MinorFaults()
{
    rusage usage{};
    return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_minflt : 0;
}

void BM_Open3dm(benchmark::State& state, const char* file)
{
    GeometryDatabase* database = Document();
    Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", static_cast<unsigned>(state.range(0)));
    const std::wstring path = QString::fromStdString((kCorpus / file).string()).toStdWString();
    if (!std::filesystem::exists(kCorpus / file))
    {
        state.SkipWithError("corpus file missing");
        return;
    }
    size_t objects = 0;
    std::chrono::steady_clock::duration opening{};
    long faults = 0;
    for (auto _ : state)
    {
        const long faultsBefore = MinorFaults();
        const auto start = std::chrono::steady_clock::now();
        if (!LoadRhinoFile(path, LoadMethod_Open, nullptr, nullptr, nullptr))
            state.SkipWithError("open failed");
        opening += std::chrono::steady_clock::now() - start;
        faults += MinorFaults() - faultsBefore;
        state.PauseTiming();
        objects = database->GetObjects().size();
        database->DestroyAllGeometry();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    if (state.iterations() > 0)
        state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    double load = 0;
    if (getloadavg(&load, 1) == 1)
        state.counters["load"] = load;
    const std::map<std::string, double> independent = IndependentTimes("opennurbs_time_rhino3dm.js", {file});
    const auto it = independent.find(file);
    if (it == independent.end() || it->second <= 0 || state.iterations() == 0)
        return;
    state.counters["rhino3dm_ms"] = it->second * 1000;
    state.counters["ratio"] =
        std::chrono::duration<double>(opening).count() / static_cast<double>(state.iterations()) / it->second;
}
} // namespace

BENCHMARK_CAPTURE(BM_Open3dm, soccer_v2, kFiles[0])->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Open3dm, spiral_v3, kFiles[1])->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Open3dm, camera_v3, kFiles[2])->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Open3dm, lightbulb_v3, kFiles[3])->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Open3dm, teapot_v5, kFiles[4])->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
