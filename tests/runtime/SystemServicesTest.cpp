#include "runtime/SystemServices.h"

#include "runtime/Settings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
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
    SleepMilliseconds(30);
    EXPECT_GE(QorGetTickCount() - start, 30u);
}

TEST(SystemServices, MemorySizeIsReported)
{
    EXPECT_GT(GetSystemMemorySizeMB(), 0u);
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

TEST_F(MaxProcessMemoryTest, ValueInRangeLimitsTheDataMemory)
{
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_DATA, &before));
    Settings.SetString(L"Settings", L"MaxProcessMemoryUseGB", L"1000");
    SetMaxProcessMemoryUse();
    rlimit after{};
    ASSERT_EQ(0, getrlimit(RLIMIT_DATA, &after));
    const rlim_t expected = rlim_t(1000) << 30;
    EXPECT_EQ(before.rlim_max == RLIM_INFINITY ? expected : std::min(expected, before.rlim_max),
              after.rlim_cur);
    setrlimit(RLIMIT_DATA, &before);
}
