#include "runtime/ChildProcess.h"

#include "ShellTestApp.h"
#include "runtime/AsyncWaiter.h"
#include "runtime/SystemServices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{
class ChildProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestApplication(); }
    void TearDown() override { SetAsyncWaiterFactory(nullptr); }
};

std::weak_ptr<AsyncWaiter> s_LastWaiter;

// The default waiter, remembered so that a test can cancel it the way the command framework would.
std::shared_ptr<AsyncWaiter> RememberingWaiterFactory()
{
    SetAsyncWaiterFactory(nullptr);
    std::shared_ptr<AsyncWaiter> waiter = CreateAsyncWaiter();
    SetAsyncWaiterFactory(&RememberingWaiterFactory);
    s_LastWaiter = waiter;
    return waiter;
}
} // namespace

TEST_F(ChildProcessTest, OutputStopsAtTheFirstZeroByte)
{
    int exitCode = 0;
    std::wstring output;
    EXPECT_TRUE(ExecProcessWaitForFinished(L"printf", L"A\\000B", &exitCode, &output));
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(L"A", output);
}

TEST_F(ChildProcessTest, ExitCodeOfANormalEndIsReportedEvenWhenNotZero)
{
    int exitCode = 0;
    std::wstring output;
    EXPECT_TRUE(ExecProcessWaitForFinished(L"sh", L"-c \"printf '\\351'; exit 3\"", &exitCode, &output));
    EXPECT_EQ(3, exitCode);
    EXPECT_EQ(L"\u00e9", output) << "bytes are read as Latin-1";
}

TEST_F(ChildProcessTest, MissingProgramAndCrashFailWithMinusOne)
{
    int exitCode = 0;
    std::wstring output = L"untouched";
    EXPECT_FALSE(ExecProcessWaitForFinished(L"/nonexistent/program", L"", &exitCode, &output));
    EXPECT_EQ(-1, exitCode);
    EXPECT_FALSE(ExecProcessWaitForFinished(L"sh", L"-c \"echo x; kill -SEGV $$\"", &exitCode, &output));
    EXPECT_EQ(-1, exitCode);
    EXPECT_EQ(L"untouched", output);
}

TEST_F(ChildProcessTest, ChildReadingItsInputSeesTheEnd)
{
    int exitCode = -5;
    std::wstring output;
    EXPECT_TRUE(ExecProcessWaitForFinished(L"sh", L"-c \"cat; echo done\"", &exitCode, &output));
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(L"done\n", output);
}

TEST_F(ChildProcessTest, CancellingKillsTheChild)
{
    SetAsyncWaiterFactory(&RememberingWaiterFactory);
    QTimer::singleShot(50,
                       []
                       {
                           if (auto waiter = s_LastWaiter.lock())
                               waiter->Cancel();
                       });
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("survived"));
    const uint64_t start = QorGetTickCount();
    int exitCode = 0;
    EXPECT_FALSE(ExecProcessWaitForFinished(
        L"sh", (L"-c \"sleep 0.5; touch '" + marker.toStdWString() + L"'\"").c_str(), &exitCode, nullptr));
    EXPECT_EQ(-1, exitCode);
    EXPECT_LT(QorGetTickCount() - start, 450u);
    SleepMilliseconds(700);
    EXPECT_FALSE(QFile::exists(marker)) << "the child must have been killed";
}

TEST_F(ChildProcessTest, ShellExecuteWithArgumentsStartsADetachedProgram)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    QorShellExecute(L"touch", L"\"" + marker.toStdWString() + L"\"");
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(marker) && timer.elapsed() < 3000)
        SleepMilliseconds(10);
    EXPECT_TRUE(QFile::exists(marker));
}
