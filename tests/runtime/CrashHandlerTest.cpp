#include "runtime/CrashHandler.h"

#include "runtime/CrashReport.h"
#include "runtime/Log.h"

#include <QFileInfo>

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

// A function of the test program whose name the resolved report must show.  The fault must not come
// from its first instruction: an interrupted address at a function's first byte reads like a return
// address after a call that ends the function before it, and the resolver takes it for that.
static volatile int s_BeforeTheFault = 0;

__attribute__((noinline)) void QorTestCrashingFunction(volatile int* target)
{
    s_BeforeTheFault = s_BeforeTheFault + 1;
    *target = 1;
    asm volatile("" ::: "memory");
}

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
        EXPECT_TRUE(report.contains("\nBacktrace:\n#0 0x"));
        EXPECT_TRUE(report.contains("\nMappings:\n"));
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

// The handler writes raw addresses and the memory-map lines that hold them, never names (looking names up
// takes the dynamic loader's lock); the names come when the report is resolved at the next start.
TEST(CrashHandler, FramesAreRawAndResolvedLater)
{
    QTemporaryDir dir;
    const std::wstring reports = (dir.path() + "/").toStdWString();
    EXPECT_EXIT(
        {
            InitCrashHandler(reports);
            // A page nobody may touch: a fault without undefined behaviour.
            void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            QorTestCrashingFunction(static_cast<volatile int*>(page));
        },
        testing::KilledBySignal(SIGSEGV), "");
    const QString raw = ReadOnlyReport(dir.path());
    const QString backtrace = raw.section("\nBacktrace:\n", 1).section("\n\nMappings:\n", 0, 0);
    const QStringList frames = backtrace.split('\n');
    ASSERT_GE(frames.size(), 3);
    for (int i = 0; i < frames.size(); ++i)
        EXPECT_TRUE(QRegularExpression(QString("^#%1 0x[0-9a-f]{16}$").arg(i)).match(frames[i]).hasMatch())
            << frames[i].toStdString();
    EXPECT_FALSE(raw.contains("QorTestCrashingFunction"));
    // The test program's own mapping is among the lines.
    const QString mappings = raw.section("\nMappings:\n", 1).section("\n\nLog:\n", 0, 0);
    EXPECT_TRUE(mappings.contains(QFileInfo("/proc/self/exe").canonicalFilePath())) << mappings.toStdString();

    const QString path = dir.path() + "/" + QDir(dir.path()).entryList({"*.crash"})[0];
    const QDateTime crashTime = QFileInfo(path).lastModified();
    ASSERT_TRUE(ResolveCrashReportFile(path));
    const QString resolved = ReadOnlyReport(dir.path());
    EXPECT_TRUE(resolved.contains(
        QRegularExpression(": QorTestCrashingFunction\\(int volatile\\*\\)\\+0x[0-9a-f]+\n")))
        << resolved.toStdString();
    EXPECT_TRUE(resolved.contains("SignalHandler(int)+0x")) << resolved.toStdString();
    EXPECT_EQ(crashTime, QFileInfo(path).lastModified()) << "the report keeps the time of the crash";
    EXPECT_FALSE(ResolveCrashReportFile(path)) << "resolved once";
}

TEST(CrashReport, FramesOutsideEveryModuleAndFilesThatChangedAreSaid)
{
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    const QString report =
        "Backtrace:\n#0 0x0000000000001000\n#1 0x0000000000500010\n#2 0x00007fff00000010\n\n"
        "Mappings:\n"
        "00400000-00600000 r-xp 00000000 08:01 123 " +
        exe +
        "\n"
        "7fff00000000-7fff00002000 r-xp 00000000 00:00 0 [vdso]\n\nLog:\n#9 0x0000000000000001\n";
    const QStringList lines = ResolveCrashReportFrames(report, QDateTime::fromSecsSinceEpoch(1)).split('\n');
    EXPECT_EQ("#0 0x0000000000001000 (no module)", lines[1]);
    EXPECT_TRUE(lines[2].startsWith("#1 0x0000000000500010 in " + exe + "+0x100010"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith("(the file changed since the crash: the name may be wrong)"));
    EXPECT_EQ("#2 0x00007fff00000010 in [vdso]", lines[3]);
    EXPECT_EQ("#9 0x0000000000000001", lines.back().isEmpty() ? lines[lines.size() - 2] : lines.back())
        << "the log is not the backtrace";
}

TEST(CrashReport, BrokenOrMissingModuleFilesGiveNoNames)
{
    QTemporaryDir dir;
    // An ELF header whose tables point past the end of the file, then no file at all.
    QByteArray broken("\x7f"
                      "ELF\x02\x01\x01",
                      7);
    broken += QByteArray(57, '\xff');
    QFile file(dir.filePath("broken.so"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(broken);
    file.close();
    for (const QString& module : {dir.filePath("broken.so"), dir.filePath("gone.so")})
    {
        const QString report = "Backtrace:\n#0 0x0000000000400010\n\nMappings:\n"
                               "00400000-00500000 r-xp 00000000 08:01 1 " +
                               module + "\n";
        EXPECT_EQ("#0 0x0000000000400010 in " + module + "+0x10",
                  ResolveCrashReportFrames(report).split('\n')[1]);
    }
}
