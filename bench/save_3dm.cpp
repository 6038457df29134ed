// links: qor_lib
// Saving the largest corpus 3DM files as the document holds them once opened (objects and B-reps written
// from the kernel, the kept tables and objects of the opened file) as version 5 archives, next to the
// independent writer (npm rhino3dm under node) writing the same files it read: rhino3dm_ms is its time per
// write into memory, ours into a file.
#include "database/GeometryDatabase.h"
#include "fileio/ONFileLoader.h"
#include "fileio/ONFileWriter.h"
#include "kernel/KernelContext.h"
#include "runtime/DialogServices.h"
#include "runtime/Settings.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace
{
const std::filesystem::path kSource = QOR_SOURCE_DIR;
const std::filesystem::path kCorpus = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "3dm";
const char* const kFiles[] = {"V2/v2_Soccer.3dm", "V3/v3_SphericalSpiral.3dm", "V3/v3_Camera.3dm",
                              "V3/v3_Lightbulb.3dm", "V5/v5_teapot.3dm"};

std::string BuildDir()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().parent_path().string();
}

// Seconds per write of each file by the independent writer; empty without node or the package (the 3DM
// tests install it into <build>/npm).
std::map<std::string, double> IndependentTimes()
{
    std::map<std::string, double> times;
    const std::string module = BuildDir() + "/npm/node_modules/rhino3dm";
    if (!std::filesystem::exists(module + "/package.json"))
        return times;
    std::string cmd = "node '" + (kSource / "bench/save_3dm_time_rhino3dm.js").string() + "' '" + module + "' 3";
    for (const char* f : kFiles)
        cmd += " '" + (kCorpus / f).string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((cmd + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe)
        return times;
    std::array<char, 4096> line;
    while (fgets(line.data(), line.size(), pipe.get()))
    {
        std::istringstream in(line.data());
        std::string path;
        double seconds = 0;
        if (in >> path >> seconds)
            times[std::filesystem::path(path).lexically_relative(kCorpus).string()] = seconds;
    }
    return times;
}

GeometryDatabase* Document()
{
    static GeometryDatabase* database = []
    {
        static int argc = 1;
        static char name[] = "bench_save_3dm";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        // Settings are only written with a file of their own: without one the thread limit would not hold.
        static QTemporaryDir settings;
        Settings.SetIniFile(settings.filePath("qor.ini").toStdWString());
        InitMainThreadIwContext();
        DialogServices dialogs;
        dialogs.messageBox = [](const std::wstring&, const std::wstring&, int) { return c_MessageBoxOK; };
        SetDialogServices(dialogs);
        return CreateDocumentGeometryDatabase();
    }();
    return database;
}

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
    static const std::map<std::string, double> independent = IndependentTimes();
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
