// links: qor_lib
//
// The names of a crash report's frames are looked up in the report's text and in the module files its
// memory-map lines name: a report edited by hand, or a module file replaced since the crash, must not
// take the program down when the report is shown at start-up. The input is a module file followed by 40
// bytes that place a mapping of it and three frames in it (a real ELF file with 40 bytes appended is a
// good seed); with the lowest bit of the second value set, the module's bytes are also read as report
// text.

#include "runtime/CrashReport.h"

#include <QDir>
#include <QFile>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
const QString& ModulePath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/qor-fuzz-crash-report-") +
                                QString::number(::getpid()) + QStringLiteral(".so");
    return path;
}

constexpr size_t c_Placement = 5 * sizeof(uint64_t);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < c_Placement)
        return 0;
    const size_t moduleSize = size - c_Placement;
    uint64_t values[5];
    std::memcpy(values, data + moduleSize, c_Placement);
    {
        QFile file(ModulePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), qint64(moduleSize));
    }

    const uint64_t start = 0x400000;
    const uint64_t length = 1 + values[0] % (moduleSize + 4096);
    const uint64_t offset = values[1] % (moduleSize + 1);
    QString report = QStringLiteral("Qor crash report\n\nBacktrace:\n");
    for (int i = 0; i < 3; ++i)
    {
        char line[64];
        std::snprintf(line, sizeof line, "#%d 0x%016" PRIx64 "\n", i, start + values[2 + i] % (length + 16));
        report += QString::fromLatin1(line);
    }
    char mapping[96];
    std::snprintf(mapping, sizeof mapping, "%" PRIx64 "-%" PRIx64 " r-xp %08" PRIx64 " 08:01 42 ", start,
                  start + length, offset);
    report +=
        QStringLiteral("\nMappings:\n") + QString::fromLatin1(mapping) + ModulePath() + QLatin1Char('\n');
    if (values[1] & 1)
        report += QString::fromLatin1(reinterpret_cast<const char*>(data), int(moduleSize));
    ResolveCrashReportFrames(report);
    return 0;
}
