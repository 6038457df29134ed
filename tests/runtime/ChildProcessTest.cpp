/*
 * Runs real child programs through ExecProcessWaitForFinished and QorShellExecute and checks the
 * return value, exit code, captured text and cancellation. The return value tells whether the
 * child ended normally, and the exit code is looked at separately. One test swaps the waiter
 * factory so that it can reach the waiter inside a blocking call, and TearDown puts the default
 * factory back for the next test.
 */
#include "runtime/ChildProcess.h"

#include "ShellTestApp.h"
#include "runtime/AsyncWaiter.h"
#include "runtime/SystemServices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace
{
class ChildProcessTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureTestApplication(); }
    void TearDown() override { SetAsyncWaiterFactory(nullptr); }
};

// Weak, so the test does not keep the waiter alive; once the wait is over, lock() gives null and a
// late timer tick does nothing.
std::weak_ptr<AsyncWaiter> s_LastWaiter;

// The default waiter, remembered so that a test can cancel it the way the command framework would.
std::shared_ptr<AsyncWaiter> RememberingWaiterFactory()
{
    // With this function still installed, CreateAsyncWaiter would come back here instead of making
    // the default waiter.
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
    // The shell tool gets the escape \000 as text and writes three bytes: A, zero, B.
    EXPECT_TRUE(ExecProcessWaitForFinished(L"printf", L"A\\000B", &exitCode, &output));
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(L"A", output);
}

TEST_F(ChildProcessTest, ExitCodeOfANormalEndIsReportedEvenWhenNotZero)
{
    int exitCode = 0;
    std::wstring output;
    // Octal 351 is 0xE9, which alone is not valid UTF-8 but is e-acute in Latin-1.
    EXPECT_TRUE(ExecProcessWaitForFinished(L"sh", L"-c \"printf '\\351'; exit 3\"", &exitCode, &output));
    EXPECT_EQ(3, exitCode);
    EXPECT_EQ(L"\u00e9", output) << "bytes are read as Latin-1";
}

TEST_F(ChildProcessTest, MissingProgramAndCrashFailWithMinusOne)
{
    int exitCode = 0;
    // Stays as it is through both failures, even though the second child prints x before it dies.
    std::wstring output = L"untouched";
    EXPECT_FALSE(ExecProcessWaitForFinished(L"/nonexistent/program", L"", &exitCode, &output));
    EXPECT_EQ(-1, exitCode);
    EXPECT_FALSE(ExecProcessWaitForFinished(L"sh", L"-c \"echo x; kill -SEGV $$\"", &exitCode, &output));
    EXPECT_EQ(-1, exitCode);
    EXPECT_EQ(L"untouched", output);
}

TEST_F(ChildProcessTest, ChildReadingItsInputSeesTheEnd)
{
    // Neither 0 nor the -1 of a failure, so the check below proves that the call wrote it.
    int exitCode = -5;
    std::wstring output;
    // cat returns only at the end of its input; an input left open would hang the call.
    EXPECT_TRUE(ExecProcessWaitForFinished(L"sh", L"-c \"cat; echo done\"", &exitCode, &output));
    EXPECT_EQ(0, exitCode);
    EXPECT_EQ(L"done\n", output);
}

TEST_F(ChildProcessTest, CancellingKillsTheChild)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    SetAsyncWaiterFactory(&RememberingWaiterFactory);
    // Cancel once the child is known to run.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout,
                     [&]
                     {
                         QFile file(pidFile);
                         // echo writes the newline last, so a file that ends with it holds the
                         // whole process id; otherwise the next tick tries again.
                         if (file.open(QIODevice::ReadOnly) && file.readAll().endsWith('\n'))
                             if (auto waiter = s_LastWaiter.lock())
                                 waiter->Cancel();
                     });
    poll.start(10);

    const uint64_t start = QorGetTickCount();
    int exitCode = 0;
    // exec turns the shell into sleep under the same process id, so the id in the file is that of
    // the process to be killed.
    const std::wstring script = L"-c \"echo $$ > '" + pidFile.toStdWString() + L"'; exec sleep 30\"";
    EXPECT_FALSE(ExecProcessWaitForFinished(L"sh", script, &exitCode, nullptr));
    EXPECT_EQ(-1, exitCode);
    EXPECT_LT(QorGetTickCount() - start, 20000u) << "the wait must not last until the child ends";

    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    // Signal 0 only asks whether the process exists. A dead child that nobody waited for still
    // counts as existing, so this also proves that it was reaped.
    EXPECT_EQ(-1, kill(pid, 0)) << "the child must be gone";
    EXPECT_EQ(ESRCH, errno);
}

TEST_F(ChildProcessTest, ShellExecuteWithArgumentsStartsADetachedProgram)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("started"));
    QorShellExecute(L"touch", L"\"" + marker.toStdWString() + L"\"");
    QElapsedTimer timer;
    timer.start();
    // A detached start reports no end, so the test looks for the file for up to three seconds.
    while (!QFile::exists(marker) && timer.elapsed() < 3000)
        SleepMilliseconds(10);
    EXPECT_TRUE(QFile::exists(marker));
}
