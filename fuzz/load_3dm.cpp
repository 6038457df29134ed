// links: qor_lib
// The whole 3DM load on outside bytes: the archive read table by table, the object table scanned and its
// objects read again and converted on the pool, the system's user-data records, B-reps rebuilt in the
// kernel, solids with cavities put together, the round-trip store filled. Odd first bytes open the input
// as a file (the open keeps data for the next save), even ones paste it as bytes; the document is emptied
// after each input.
#include "database/GeometryDatabase.h"
#include "fileio/ONFileLoader.h"
#include "kernel/KernelContext.h"
#include "runtime/DialogServices.h"
#include "runtime/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <string>

namespace
{
std::wstring TempPath(const char* extension)
{
    return QDir::temp()
        .filePath(QString("qor_fuzz_load_3dm_%1.%2").arg(QCoreApplication::applicationPid()).arg(extension))
        .toStdWString();
}

std::wstring InputPath()
{
    static const std::wstring path = TempPath("3dm");
    return path;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    InitMainThreadIwContext();
    CreateDocumentGeometryDatabase();
    // Two pool threads: the parallel reading (and a B-rep's edges spread over the pool) is exercised without
    // the pool's start-up dominating. Settings hold values only with a file of their own.
    Settings.SetIniFile(TempPath("ini"));
    Settings.SetValue(L"Settings", L"FileLoaderThreadLimit", 2u);
    DialogServices dialogs;
    dialogs.messageBox = [](const std::wstring&, const std::wstring&, int) { return c_MessageBoxOK; };
    SetDialogServices(dialogs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool open = data[0] & 1;
    ++data;
    --size;
    if (open)
    {
        QFile file(QString::fromStdWString(InputPath()));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size)) != static_cast<qint64>(size))
            return 0;
        file.close();
        LoadRhinoFile(InputPath(), LoadMethod_Open, nullptr, nullptr, nullptr);
    }
    else
    {
        ObjectRefList pasted;
        LoadRhinoFile(data, size, LoadMethod_Import, &pasted, nullptr, nullptr);
    }
    // The document and the kept data are emptied, so that whatever the input left behind is found leaking.
    GetGeometryDatabase()->DestroyAllGeometry();
    return 0;
}
