// links: qor_lib
// The settings file reader on outside bytes (any encoding, any line ends). What it reads is written
// again after a change, and the written file must read back to the same value: nothing is lost in the
// encoding it chose.
#include "runtime/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("qor.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    SettingsManager store;
    store.SetIniFile(path.toStdWString());
    std::vector<std::pair<std::wstring, std::wstring>> pairs;
    store.GetSection(L"Settings", pairs);
    std::wstring before;
    store.GetString(L"Settings", L"Key", before);
    // A raw line with a character outside Windows-1252 forces the lossless path.
    store.SetSection(L"Fuzz", {L"k=\u6F22"});
    if (!store.WriteIniFile())
        return 0;
    SettingsManager again;
    again.SetIniFile(path.toStdWString());
    std::wstring after;
    again.GetString(L"Settings", L"Key", after);
    std::vector<std::pair<std::wstring, std::wstring>> fuzz;
    again.GetSection(L"Fuzz", fuzz);
    if (after != before || fuzz.size() != 1 || fuzz[0].second != L"\u6F22")
        std::abort();
    return 0;
}
