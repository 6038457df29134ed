#include "runtime/CrashHandler.h"

#include "runtime/Log.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/mman.h>

namespace
{
// The text of the single crash report in `dir`; fails when there is not exactly one.
QString ReadOnlyReport(const QString& dir)
{
    const QStringList reports = QDir(dir).entryList({"*.crash"}, QDir::Files);
    EXPECT_EQ(reports.size(), 1) << reports.join(' ').toStdString();
    if (reports.size() != 1)
        return QString();
    EXPECT_TRUE(
        QRegularExpression("^Qor_\\d{4}-\\d\\d-\\d\\d-\\d{6}_\\d+\\.crash$").match(reports[0]).hasMatch())
        << reports[0].toStdString();
    QFile file(dir + "/" + reports[0]);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll());
}

// Never set: hides from the compiler that the recursion below does not end.
volatile bool s_StopRecursion = false;

int Recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (s_StopRecursion)
        return 0;
    return Recurse(depth + 1) + frame[0];
}
} // namespace

TEST(CrashHandler, ReportIsWrittenAndTheProcessDiesOfTheSignal)
{
    const struct
    {
        int signal;
        const char* line;
    } cases[] = {
        {SIGILL, "Signal: SIGILL (4)"},
        {SIGFPE, "Signal: SIGFPE (8)"},
        {SIGBUS, "Signal: SIGBUS (7)"},
        {SIGSEGV, "Signal: SIGSEGV (11)"},
    };
    for (const auto& c : cases)
    {
        QTemporaryDir dir;
        const std::wstring reports = (dir.path() + "/reports/").toStdWString();
        EXPECT_EXIT(
            {
                InitCrashHandler(reports);
                WriteLog("the last thing logged\n");
                raise(c.signal);
            },
            testing::KilledBySignal(c.signal), "");
        const QString report = ReadOnlyReport(dir.path() + "/reports");
        EXPECT_TRUE(report.startsWith(QString("Qor crash report\n") + c.line + "\nTime: "))
            << report.toStdString();
        EXPECT_TRUE(report.contains("\nBacktrace:\n"));
        EXPECT_TRUE(report.contains("\nLog:\n"));
        EXPECT_TRUE(report.endsWith("the last thing logged\n"));
    }
}

TEST(CrashHandler, RealFaultsAreReported)
{
    QTemporaryDir dir;
    const std::wstring reports = (dir.path() + "/").toStdWString();
    EXPECT_EXIT(
        {
            InitCrashHandler(reports);
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int*>(page) = 1;
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(ReadOnlyReport(dir.path()).contains("Signal: SIGSEGV (11)"));
}

TEST(CrashHandler, StackOverflowIsReported)
{
    QTemporaryDir dir;
    const std::wstring reports = (dir.path() + "/").toStdWString();
    EXPECT_EXIT(
        {
            InitCrashHandler(reports);
            Recurse(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
    EXPECT_TRUE(ReadOnlyReport(dir.path()).contains("Signal: SIGSEGV (11)"));
}

TEST(CrashHandler, CommandProcessorExitsWithCrashCode)
{
    for (const int signal : {SIGILL, SIGFPE, SIGBUS, SIGSEGV})
    {
        EXPECT_EXIT(
            {
                InitSilentCrashHandler();
                raise(signal);
            },
            testing::ExitedWithCode(c_CrashExitCode), "");
    }
}
