#pragma once

// What the 3DM benchmarks share: the largest corpus files, the document they open them in, and the
// independent implementation's (npm rhino3dm under node) time per file, from one of its timing scripts.

#include "database/GeometryDatabase.h"
#include "kernel/KernelContext.h"
#include "runtime/DialogServices.h"
#include "runtime/Settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace corpus_3dm
{
const std::filesystem::path kSource = QOR_SOURCE_DIR;
const std::filesystem::path kCorpus = std::filesystem::path(QOR_SHARED_TESTDATA_DIR) / "3dm";
const char* const kFiles[] = {"V2/v2_Soccer.3dm", "V3/v3_SphericalSpiral.3dm", "V3/v3_Camera.3dm",
                              "V3/v3_Lightbulb.3dm", "V5/v5_teapot.3dm"};

inline std::string BuildDir()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().parent_path().string();
}

// Seconds per file of the independent implementation run by the script (in bench/) over the given files
// (all of them when none is given); empty without node or the package (the 3DM tests install it into
// <build>/npm).
inline std::map<std::string, double> IndependentTimes(const char* script, std::vector<const char*> files = {})
{
    if (files.empty())
        files.assign(std::begin(kFiles), std::end(kFiles));
    std::map<std::string, double> times;
    const std::string module = BuildDir() + "/npm/node_modules/rhino3dm";
    if (!std::filesystem::exists(module + "/package.json"))
        return times;
    std::string cmd = "node '" + (kSource / "bench" / script).string() + "' '" + module + "' 3";
    for (const char* f : files)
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

inline GeometryDatabase* Document()
{
    static GeometryDatabase* database = []
    {
        static int argc = 1;
        static char name[] = "bench_3dm";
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
} // namespace corpus_3dm
