// links: qor_lib
// Opening the largest corpus 3DM files through the whole load (archive, conversion pool at 1, 2, 4 and 8
// threads, B-reps rebuilt and checked in the kernel, objects added to the document), next to the
// independent reader (npm rhino3dm under node) reading the same files: rhino3dm_ms is its time per read,
// taken right after each of our runs so that both see the same load on a shared machine; ratio is our
// time per open over it, load the one-minute load average, faults the minor page faults per open (the
// pool's threads are new on every load and fault in whatever memory they do not take over), cpu_ms the
// processor time per open of all our threads (more than the time per open where the kernel's pool
// spreads a B-rep's work beyond the conversion pool's threads).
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

// What the process has used so far, the kernel pool's threads included.
struct Usage
{
    double cpuSeconds = 0;
    long minorFaults = 0;
};

Usage UsedSoFar()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return {};
    const auto seconds = [](const timeval& t)
    { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt};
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
    double cpu = 0;
    for (auto _ : state)
    {
        const Usage before = UsedSoFar();
        const auto start = std::chrono::steady_clock::now();
        if (!LoadRhinoFile(path, LoadMethod_Open, nullptr, nullptr, nullptr))
            state.SkipWithError("open failed");
        opening += std::chrono::steady_clock::now() - start;
        const Usage after = UsedSoFar();
        faults += after.minorFaults - before.minorFaults;
        cpu += after.cpuSeconds - before.cpuSeconds;
        state.PauseTiming();
        objects = database->GetObjects().size();
        database->DestroyAllGeometry();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    if (state.iterations() > 0)
    {
        state.counters["faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
        state.counters["cpu_ms"] = cpu * 1000 / static_cast<double>(state.iterations());
    }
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
