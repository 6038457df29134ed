// links: qor_lib
// The whole subdivision import on outside bytes: the input up to the first "\n#MTL\n" is the OBJ file, the
// rest its material library. libhalvern reads, repairs and converts it on the loader thread, the patches
// become kernel surfaces that are sewn into B-reps, styled and added to the document, which is emptied
// after each input. The first byte chooses the settings (materials, patch style, open boundaries).
#include "database/GeometryDatabase.h"
#include "fileio/SubDFileLoader.h"
#include "kernel/KernelContext.h"
#include "runtime/DialogServices.h"
#include "runtime/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// The OBJ names its library "m.mtl": both live in a folder of their own.
QString TempPath(const char* name)
{
    static const QString folder = []
    {
        const QString path = QDir::temp().filePath(QString("qor_fuzz_subd_%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(path);
        return path;
    }();
    return folder + "/" + name;
}

void WriteFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    new QCoreApplication(*argc, *argv);
    InitMainThreadIwContext();
    CreateDocumentGeometryDatabase();
    Settings.SetIniFile(TempPath("qor.ini").toStdWString());
    DialogServices dialogs;
    dialogs.messageBox = [](const std::wstring&, const std::wstring&, int) { return c_MessageBoxOK; };
    SetDialogServices(dialogs);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    Settings.SetValue(L"SubD Import", L"UseMaterials", (choice & 1) == 0);
    Settings.SetValue(L"SubD Import", L"PatchStyle",
                      (choice & 2) ? L"MorePatchesFewerControlPoints" : L"FewerPatchesMoreControlPoints");
    Settings.SetValue(L"SubD Import", L"OpenBoundariesStyle", (choice & 4) ? L"Smooth" : L"KeepCorners");

    const char* mark = "\n#MTL\n";
    const auto* split = static_cast<const uint8_t*>(memmem(data, size, mark, 6));
    const size_t objSize = split ? size_t(split - data) : size;
    const QString obj = TempPath("m.obj");
    WriteFile(obj, data, objSize);
    WriteFile(TempPath("m.mtl"), split ? split + 6 : data, split ? size - objSize - 6 : 0);
    LoadSubDFile(obj.toStdWString(), nullptr);
    GetGeometryDatabase()->DestroyAllGeometry();
    return 0;
}
