/*
 * Checks how WorkerProcess starts a child, learns of its end and reports the exit code to its
 * subscribers exactly once. Most tests run a small shell script, collect the reported codes in a
 * vector and then either wait for the process or run the event loop until the end is noticed.
 * Others cover killing, destruction while running, failed starts, and living alongside children
 * started by other means. Children are real processes, so the tests synchronise on their actual
 * end and not on guessed delays.
 */
#include "runtime/WorkerProcess.h"

#include "ShellTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves it to the program to declare this; posix_spawn below passes it on as the child's
// environment.
extern char** environ;

namespace
{
class WorkerProcessTest : public testing::Test
{
protected:
    void SetUp() override { EnsureTestApplication(); }

    // Starts `sh -c script`, recording every exit code reported.
    static bool StartShell(WorkerProcess& process, const std::wstring& script, std::vector<int>& codes)
    {
        // Subscribed before the start, so that no report can be missed. The vector is held by
        // reference and must still exist when a code is reported.
        process.Callbacks().Subscribe([&codes](int code) { codes.push_back(code); });
        return process.Start(L"/bin/sh", {L"-c", script});
    }

    // Blocks until the child has ended, without reaping it.
    static void WaitUntilEnded(pid_t pid)
    {
        siginfo_t info = {};
        // WNOWAIT leaves the child waitable, so the code under test can still collect its status
        // afterwards.
        ASSERT_EQ(waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);
    }

    // Runs the main loop until `done` holds or 5 s have passed.
    template <typename Predicate> static bool ProcessEventsUntil(Predicate done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more, so that a condition met in the last round still counts after the time
        // has run out.
        return done();
    }
};
} // namespace

TEST_F(WorkerProcessTest, ReportsExitCodes)
{
    struct Case
    {
        std::wstring script;
        int code;
    };
    // In the last two scripts $$ is the shell's own process id, so the shell kills itself. An end
    // by signal has no exit status and is reported as the base plus the signal number.
    const Case cases[] = {
        {L"exit 0", 0},
        {L"exit 3", 3},
        {L"exit 17", 17}, // the command processor's crash exit
        {L"kill -SEGV $$", c_SignalExitCodeBase + SIGSEGV},
        {L"kill -KILL $$", c_SignalExitCodeBase + SIGKILL},
    };
    for (const Case& c : cases)
    {
        WorkerProcess process;
        std::vector<int> codes;
        ASSERT_TRUE(StartShell(process, c.script, codes));
        EXPECT_TRUE(process.IsRunning());
        EXPECT_TRUE(process.WaitForFinished(5000));
        EXPECT_FALSE(process.IsRunning());
        EXPECT_EQ(process.GetExitCode(), c.code);
        EXPECT_EQ(codes, std::vector<int>{c.code});
    }
}

TEST_F(WorkerProcessTest, TwoChildrenEndingTogetherAreBothReported)
{
    WorkerProcess first, second;
    std::vector<int> firstCodes, secondCodes;
    ASSERT_TRUE(StartShell(first, L"exit 4", firstCodes));
    ASSERT_TRUE(StartShell(second, L"exit 5", secondCodes));
    // Both children are dead before any event is processed. Pending SIGCHLD signals are not
    // queued, so two ends may show up as a single signal and still need two reports.
    WaitUntilEnded(first.GetProcessId());
    WaitUntilEnded(second.GetProcessId());

    EXPECT_TRUE(ProcessEventsUntil([&] { return first.IsFinished() && second.IsFinished(); }));
    EXPECT_EQ(firstCodes, std::vector<int>{4});
    EXPECT_EQ(secondCodes, std::vector<int>{5});
}

TEST_F(WorkerProcessTest, OtherChildrenAreNotReaped)
{
    char sh[] = "/bin/sh", dashC[] = "-c", script[] = "exit 6";
    char* argv[] = {sh, dashC, script, nullptr};
    pid_t foreign = 0;
    // Started directly, so WorkerProcess knows nothing of this child.
    ASSERT_EQ(posix_spawn(&foreign, sh, nullptr, nullptr, argv, environ), 0);

    WorkerProcess process;
    std::vector<int> codes;
    ASSERT_TRUE(StartShell(process, L"exit 0", codes));
    // The foreign child is already waiting to be reaped when the process below is waited for; a
    // wait for just any child could collect it.
    WaitUntilEnded(foreign);
    EXPECT_TRUE(process.WaitForFinished(5000));
    QCoreApplication::processEvents();

    int status = 0;
    // Returns the child's id only if its status is still there; had someone else reaped it,
    // waitpid would give -1.
    ASSERT_EQ(waitpid(foreign, &status, WNOHANG), foreign);
    EXPECT_EQ(WEXITSTATUS(status), 6);
}

TEST_F(WorkerProcessTest, ToolkitProcessesStillLearnTheirEnd)
{
    WorkerProcess process;
    std::vector<int> codes;
    ASSERT_TRUE(StartShell(process, L"exit 1", codes));
    QProcess toolkit;
    toolkit.start("/bin/sh", {"-c", "exit 4"});
    // QProcess waits for its own child while a WorkerProcess child is ending as well. Neither may
    // take the other's status: the codes 4 and 1 must each arrive at their owner.
    ASSERT_TRUE(toolkit.waitForFinished(5000));
    EXPECT_EQ(toolkit.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(toolkit.exitCode(), 4);
    EXPECT_TRUE(process.WaitForFinished(5000));
    EXPECT_EQ(codes, std::vector<int>{1});
}

TEST_F(WorkerProcessTest, DestroyingARunningProcessKillsItAndReportsOne)
{
    // Declared outside the block, because the destructor of the process still writes to it.
    std::vector<int> codes;
    pid_t pid = 0;
    {
        WorkerProcess process;
        // With exec the shell becomes the sleep, so the process id is that of the sleep and a kill
        // leaves nothing running behind.
        ASSERT_TRUE(StartShell(process, L"exec sleep 30", codes));
        pid = process.GetProcessId();
    }
    EXPECT_EQ(codes, std::vector<int>{1});
    // This wait succeeds only while the child has not been reaped, so it must come before the
    // events are processed.
    WaitUntilEnded(pid); // the child really is gone
    QCoreApplication::processEvents();
}

TEST_F(WorkerProcessTest, TryShutdownThenNormalExitReportsZero)
{
    QTemporaryDir dir;
    // The script creates this file once its trap is in place. A TERM signal sent earlier would end
    // the shell by signal, and the code would not be 0.
    const QString ready = dir.filePath("trap-set");
    WorkerProcess process;
    std::vector<int> codes;
    // The shell runs a trap only after the current command has ended, so the loop sleeps in short
    // steps.
    ASSERT_TRUE(StartShell(process,
                           L"trap 'exit 0' TERM; : > '" + ready.toStdWString() + L"'; while :; do sleep 0.05; done",
                           codes));
    EXPECT_TRUE(ProcessEventsUntil([&] { return QFile::exists(ready); }));
    EXPECT_TRUE(process.IsRunning());
    process.TryShutdown();
    EXPECT_TRUE(process.WaitForFinished(5000));
    EXPECT_EQ(codes, std::vector<int>{0});
}

TEST_F(WorkerProcessTest, KillAndFinishedReportOnce)
{
    WorkerProcess process;
    std::vector<int> codes;
    ASSERT_TRUE(StartShell(process, L"exec sleep 30", codes));
    const pid_t pid = process.GetProcessId();
    process.Kill();
    process.Kill();
    // The first end wins: neither the second kill nor the 9 given here changes the reported 1.
    process.Finished(9);
    EXPECT_EQ(codes, std::vector<int>{1});
    EXPECT_EQ(process.GetExitCode(), 1);
    // The later reaping of the killed child reports nothing more.
    WaitUntilEnded(pid);
    QCoreApplication::processEvents();
    EXPECT_EQ(codes, std::vector<int>{1});
}

TEST_F(WorkerProcessTest, FailedStartLeavesTheProcessNotStarted)
{
    WorkerProcess process;
    std::vector<int> codes;
    process.Callbacks().Subscribe([&codes](int code) { codes.push_back(code); });
    EXPECT_FALSE(process.Start(L"/nonexistent/program", {}));
    EXPECT_FALSE(process.IsRunning());
    // A failed start leaves no process id behind, and the calls below must cope with that: the
    // wait returns false and the kill reports nothing.
    EXPECT_EQ(process.GetProcessId(), 0);
    EXPECT_FALSE(process.WaitForFinished(0));
    process.Kill();
    EXPECT_TRUE(codes.empty());
}

TEST_F(WorkerProcessTest, CallbackMayDestroyAnotherProcess)
{
    auto other = std::make_unique<WorkerProcess>();
    std::vector<int> otherCodes;
    ASSERT_TRUE(StartShell(*other, L"exec sleep 30", otherCodes));
    WorkerProcess process;
    std::vector<int> codes;
    // The other process goes away in the middle of a report, so whatever delivers the ends must
    // stand a process vanishing meanwhile.
    process.Callbacks().Subscribe([&other](int) { other.reset(); });
    ASSERT_TRUE(StartShell(process, L"exit 0", codes));
    WaitUntilEnded(process.GetProcessId());

    EXPECT_TRUE(ProcessEventsUntil([&] { return process.IsFinished(); }));
    EXPECT_EQ(codes, std::vector<int>{0});
    // Destroyed while running, the other process reported 1 from its destructor.
    EXPECT_EQ(otherCodes, std::vector<int>{1});
}
