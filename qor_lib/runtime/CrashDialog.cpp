/*
 * Tells the user about a crash, either directly or for a report left by an earlier run, and can
 * offer to save recovered data through an installed callback. Reports count as new when they are
 * later than a marker file, whose time is moved forward once they were taken. The dialog runs on
 * the main thread; a call from another thread is passed on to it.
 */
#include "runtime/CrashDialog.h"

#include "runtime/ChildProcess.h"
#include "runtime/CrashReport.h"
#include "runtime/ModalState.h"
#include "runtime/Thread.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace
{
// While this is empty the dialog shows neither the save button nor the sentence about it.
std::function<bool()> s_CrashRecoverySave;

// Remembers, by its time, up to which report the user was told.
const char c_ReportedMarker[] = ".reported";
} // namespace

void SetCrashRecoverySave(std::function<bool()> save)
{
    s_CrashRecoverySave = std::move(save);
}

std::wstring BuildCrashDialogText(const std::wstring& reportLocation, bool offersSave)
{
    std::wstring text = L"Qor detected an unexpected condition and had to close.\n";
    if (offersSave)
        text += L"You can use Save Model As to save out a copy of the model data that could be recovered.\n";
    // The empty wide literal in front of the macro joins with it at compile time and makes the
    // address wide, so the macro has to be a string literal.
    return text + L"\nA crash report file was created in\n" + reportLocation +
           L"\n\nIf you can please send the crash report file to " + L"" QOR_SUPPORT_EMAIL +
           L", it\ncould help in diagnosing and fixing this crash.\n";
}

void ShowCrashDialog(const std::wstring& reportLocation)
{
    if (!IsMainThread())
    {
        RunOnMainThreadImpl(false, &ShowCrashDialog, reportLocation);
        return;
    }
    QMessageBox box;
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QStringLiteral("Unexpected condition (crash)"));
    box.setIcon(QMessageBox::Critical);
    box.setText(QString::fromStdWString(BuildCrashDialogText(reportLocation, bool(s_CrashRecoverySave))));

    QPushButton* save = nullptr;
    if (s_CrashRecoverySave)
    {
        save = box.addButton(QStringLiteral("   Save Model As   "), QMessageBox::AcceptRole);
        box.setDefaultButton(save);
    }
    box.addButton(QStringLiteral("   Close   "), QMessageBox::RejectRole);

    // Save Model As leaves the dialog open; any other button closes it.
    if (auto* buttons = box.findChild<QDialogButtonBox*>(QStringLiteral("qt_msgbox_buttonbox")))
    {
        // Removes the message box's own handling of its buttons, which would close the dialog on
        // every click, including Save Model As.
        buttons->disconnect();
        QObject::connect(buttons, &QDialogButtonBox::clicked, &box,
                         [&box, save](QAbstractButton* clicked)
                         {
                             // Without a save function the pointer is null and matches no button,
                             // so each click closes the dialog.
                             if (clicked == save && s_CrashRecoverySave)
                                 s_CrashRecoverySave();
                             else
                                 box.done(-1);
                         });
    }
    ExecQMessageBox(box);
}

std::wstring TakeNewCrashReport(const std::wstring& reportsDir)
{
    const QDir dir(QString::fromStdWString(reportsDir));
    const QFileInfo marker(dir.filePath(c_ReportedMarker));
    // Sorted by time with the newest first, so the front entry decides whether there is anything
    // to report.
    const QFileInfoList reports = dir.entryInfoList({QStringLiteral("*.crash")}, QDir::Files, QDir::Time);
    // A report with exactly the marker's time counts as known, since the marker is given the time
    // of the newest report taken.
    if (reports.isEmpty() || (marker.exists() && reports.front().lastModified() <= marker.lastModified()))
        return std::wstring();

    // Names for the frames, which the crash handler could not look up; the files keep their times.
    for (const QFileInfo& report : reports)
        if (!marker.exists() || report.lastModified() > marker.lastModified())
            ResolveCrashReportFile(report.filePath());

    // Opening for writing creates the marker when it is absent, and the file must be open for its
    // time to be set. Using the report's time instead of the present one means a report written
    // after the listing above is still found next time.
    QFile touch(marker.filePath());
    if (touch.open(QIODevice::WriteOnly))
        touch.setFileTime(reports.front().lastModified(), QFileDevice::FileModificationTime);
    touch.close();
    return QDir::toNativeSeparators(reports.front().filePath()).toStdWString();
}

bool ShowPreviousCrashReport(const std::wstring& reportsDir)
{
    // The marker has already moved when this returns, so a report is announced once, even if the
    // dialog is simply closed.
    const std::wstring report = TakeNewCrashReport(reportsDir);
    if (report.empty())
        return false;
    ShowCrashDialog(report);
    // Empty arguments select the branch that opens the target with the system's default handler,
    // here the reports folder.
    QorShellExecute(QDir(QString::fromStdWString(reportsDir)).absolutePath().toStdWString(), std::wstring());
    return true;
}
