// links: qor_lib
// Saving the largest corpus 3DM files as the document holds them once opened (objects and B-reps written
// from the kernel, the kept tables and objects of the opened file) as version 5 archives, next to the
// independent writer (npm rhino3dm under node) writing the same files it read: rhino3dm_ms is its time per
// write into memory, ours into a file.
#include "corpus_3dm.h"

#include "fileio/ONFileLoader.h"
#include "fileio/ONFileWriter.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace
{
using namespace corpus_3dm;

void BM_Save3dm(benchmark::State& state, const char* file)
{
    GeometryDatabase* database = Document();
    const std::wstring path = QString::fromStdString((kCorpus / file).string()).toStdWString();
    if (!std::filesystem::exists(kCorpus / file) || !LoadRhinoFile(path, LoadMethod_Open, nullptr, nullptr, nullptr))
    {
        state.SkipWithError("corpus file missing or not opened");
        return;
    }
    static QTemporaryDir out;
    const std::string target = out.filePath("saved.3dm").toStdString();
    long bytes = 0;
    for (auto _ : state)
    {
        FILE* stream = std::fopen(target.c_str(), "wb");
        if (!stream || !WriteRhinoFile(stream, SaveMethod_All, 5))
            state.SkipWithError("save failed");
        if (stream)
        {
            bytes = std::ftell(stream);
            std::fclose(stream);
        }
    }
    state.counters["objects"] = static_cast<double>(database->GetObjects().size());
    state.counters["bytes"] = static_cast<double>(bytes);
    database->DestroyAllGeometry();
    static const std::map<std::string, double> independent = IndependentTimes("save_3dm_time_rhino3dm.js");
    const auto it = independent.find(file);
    if (it != independent.end() && it->second > 0)
        state.counters["rhino3dm_ms"] = it->second * 1000;
}
} // namespace

BENCHMARK_CAPTURE(BM_Save3dm, soccer_v2, kFiles[0])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save3dm, spiral_v3, kFiles[1])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save3dm, camera_v3, kFiles[2])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save3dm, lightbulb_v3, kFiles[3])->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Save3dm, teapot_v5, kFiles[4])->Unit(benchmark::kMillisecond)->UseRealTime();
