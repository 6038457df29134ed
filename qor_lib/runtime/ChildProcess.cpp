/*
 * Splits wide-string command lines into a program and its arguments and starts them through the
 * toolkit, either detached or as a child that is waited for. The waiting variant connects the
 * process's signals to a waiter, reads the output after the end and reports failure through its
 * return value.
 */
#include "runtime/ChildProcess.h"

#include "runtime/AsyncWaiter.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace
{
// Joins first and splits afterwards, so one set of quoting rules covers both strings: tool with -o
// "a b.txt" gives tool, -o and a b.txt. A line of nothing but blanks gives an empty list, which
// both callers check before taking the program.
QStringList SplitCommandLine(const std::wstring& command, const std::wstring& arguments)
{
    QString line = QString::fromStdWString(command);
    if (!arguments.empty())
        line += QLatin1Char(' ') + QString::fromStdWString(arguments);
    return QProcess::splitCommand(line);
}
} // namespace

void QorShellExecute(const std::wstring& target, const std::wstring& arguments)
{
    if (arguments.empty())
    {
        // fromUserInput accepts both URLs and absolute file paths, turning the latter into file
        // URLs.
        QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdWString(target)));
        return;
    }
    QStringList parts = SplitCommandLine(target, arguments);
    if (parts.isEmpty())
        return;
    const QString program = parts.takeFirst();
    QProcess::startDetached(program, parts);
}

bool ExecProcessWaitForFinished(const std::wstring& command, const std::wstring& arguments, int* exitCode,
                                std::wstring* output)
{
    // Set before the first return, so every failure path leaves -1 behind.
    if (exitCode)
        *exitCode = -1;
    QStringList parts = SplitCommandLine(command, arguments);
    if (parts.isEmpty())
        return false;

    // Declared before the process, whose destructor may still signal.
    const std::shared_ptr<AsyncWaiter> waiter = CreateAsyncWaiter();
    bool failed = false;
    QProcess process;
    QObject::connect(&process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                     [&waiter] { waiter->SetFinished(); });
    QObject::connect(&process, &QProcess::errorOccurred,
                     [&](QProcess::ProcessError error)
                     {
                         // Only a failed start ends the wait; a crash is followed by the finished signal.
                         if (error != QProcess::FailedToStart)
                             return;
                         failed = true;
                         waiter->SetFinished();
                     });

    const QString program = parts.takeFirst();
    process.start(program, parts, QIODevice::ReadWrite);
    // A child that reads its input sees the end of it instead of waiting for text that never comes.
    process.closeWriteChannel();

    if (!waiter->WaitForFinishedOrCancel())
    {
        // The kill is followed by a wait of at most one second, so the child can end before the
        // process object is destroyed.
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // The flag is needed beside the exit status, because a process that never started still
    // reports NormalExit.
    if (failed || process.exitStatus() != QProcess::NormalExit)
        return false;
    if (exitCode)
        *exitCode = process.exitCode();
    if (output)
    {
        const QByteArray bytes = process.readAllStandardOutput();
        // Text after a zero byte is dropped: the bytes of ab, zero, cd give "ab".
        const int end = bytes.indexOf('\0');
        *output = QString::fromLatin1(end < 0 ? bytes : bytes.left(end)).toStdWString();
    }
    return true;
}
