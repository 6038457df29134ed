#include "runtime/SystemServices.h"

#include "runtime/Settings.h"
#include "script/Script.h"
#include "script/Variant.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

TEST(SystemServices, TickCountFollowsSleepsAndNeverDecreases)
{
    const uint64_t start = QorGetTickCount();
    uint64_t previous = start;
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = QorGetTickCount();
        ASSERT_GE(now, previous);
        previous = now;
    }
    // The tick follows the kernel's clock tick, which is at most 10 ms long.
    SleepMilliseconds(30);
    EXPECT_GE(QorGetTickCount() - start, 20u);
}

TEST(SystemServices, MemorySizeIsThePhysicalMemory)
{
    // The kernel's own count, in kilobytes.
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    ASSERT_TRUE(meminfo.open(QIODevice::ReadOnly | QIODevice::Text));
    uint64_t totalKB = 0;
    for (QString line = meminfo.readLine(); !line.isEmpty(); line = meminfo.readLine())
        if (line.startsWith(QLatin1String("MemTotal:")))
            totalKB = line.section(QLatin1Char(' '), 1, -1, QString::SectionSkipEmpty)
                          .section(' ', 0, 0)
                          .toULongLong();
    ASSERT_GT(totalKB, 0u);
    EXPECT_EQ(totalKB >> 10, GetSystemMemorySizeMB());
}

namespace
{
class MaxProcessMemoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        const QString path = m_Dir.filePath(QStringLiteral("memory.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Settings]\n");
        file.close();
        Settings.SetIniFile(path.toStdWString());
    }
    void TearDown() override { Settings.SetIniFile(std::wstring()); }

    QTemporaryDir m_Dir;
};
} // namespace

TEST_F(MaxProcessMemoryTest, OutOfRangeValuesCountAsUnsetAndAreKept)
{
    SetMaxProcessMemoryUse();
    std::wstring value = L"x";
    EXPECT_TRUE(Settings.GetString(L"Settings", L"MaxProcessMemoryUseGB", value));
    EXPECT_EQ(L"", value) << "the key is added blank";

    for (const wchar_t* text : {L"1", L"5000"})
    {
        Settings.SetString(L"Settings", L"MaxProcessMemoryUseGB", text);
        SetMaxProcessMemoryUse();
        Settings.GetString(L"Settings", L"MaxProcessMemoryUseGB", value);
        EXPECT_EQ(text, value) << "an existing key is never overwritten";
    }
}

// A data limit of 2 to 5 GB once aborted the script engine at its first expression. Each value runs in
// a process of its own, as the application does: the setting applied when the document is built, then a
// script.
TEST_F(MaxProcessMemoryTest, ScriptsRunUnderTheAppliedSetting)
{
    for (const char* gigabytes : {"2", "5", "1000"})
    {
        EXPECT_EXIT(
            {
                rlimit before{};
                getrlimit(RLIMIT_DATA, &before);
                Settings.SetString(L"Settings", L"MaxProcessMemoryUseGB", QString(gigabytes).toStdWString());
                SetMaxProcessMemoryUse();
                rlimit after{};
                getrlimit(RLIMIT_DATA, &after);
                QorVariant result;
                const bool ran = ExecScript(L"[1, 2, 3].map(function (x) { return x * 2; }).join('-')",
                                            L"t.js", nullptr, nullptr, &result);
                std::fprintf(stderr, "limit %s, result %ls\n",
                             after.rlim_cur == before.rlim_cur ? "unchanged" : "changed",
                             result.ToString().c_str());
                std::exit(ran ? 0 : 1);
            },
            testing::ExitedWithCode(0), "limit unchanged, result 2-4-6")
            << gigabytes << " GB";
    }
}
