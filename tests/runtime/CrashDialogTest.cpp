/*
 * Drives the crash dialog without a user, both for a report left by an earlier run and for a crash
 * happening now. Each test queues its button presses first and then makes the blocking call, in
 * whose event loop the presses run. The fixture catches file links with a FolderOpener, so opened
 * folders are recorded rather than shown. The link handler and the recovery callback outlive a
 * single test, so TearDown resets both.
 */
#include "runtime/CrashDialog.h"

#include "ShellTestApp.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Records the folders the dialog opens instead of starting a file browser.
class FolderOpener : public QObject
{
    Q_OBJECT
public:
    std::vector<QString> opened;

public slots:
    void open(const QUrl& url) { opened.push_back(url.toLocalFile()); }
};

// Presses the buttons with these texts, one after the other, in the next crash dialog.
void PressButtons(std::vector<QString> texts, QString* shownText)
{
    // A zero timer fires once the dialog runs its event loop, so this has to be called before the
    // dialog is shown.
    QTimer::singleShot(0,
                       [texts, shownText]() mutable
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           ASSERT_NE(box, nullptr);
                           if (shownText)
                               *shownText = box->text();
                           const QString text = texts.front();
                           texts.erase(texts.begin());
                           for (QAbstractButton* button : box->buttons())
                           {
                               if (button->text().trimmed() == text)
                               {
                                   // Queued before the click, so the next press is waiting whether
                                   // the dialog stays up or is shown anew. The text is recorded
                                   // for the first press only.
                                   if (!texts.empty())
                                       PressButtons(texts, nullptr);
                                   button->click();
                                   return;
                               }
                           }
                           ADD_FAILURE() << "no button " << text.toStdString();
                           // Closes the dialog, so a missing button fails the test instead of
                           // hanging it.
                           box->done(0);
                       });
}

void WriteReport(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A raw report with one frame and no mappings, so resolving it can only give "(no module)".
    file.write("Qor crash report\n\nBacktrace:\n#0 0x0000000000001000\n\nMappings:\n\nLog:\n");
    file.close();
    // The time is set on a reopened file, after the writing that would change it; Append keeps the
    // content.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

class CrashDialogTest : public testing::Test
{
protected:
    void SetUp() override
    {
        EnsureTestApplication();
        // Qt calls the slot by its name, so this string and FolderOpener::open must stay the same.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_Opener, "open");
    }
    void TearDown() override
    {
        // Has to happen before m_Opener is destroyed, or Qt would keep a handler without an
        // object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Drops a callback that may refer to a finished test's local variables.
        SetCrashRecoverySave(nullptr);
    }

    FolderOpener m_Opener;
    QTemporaryDir m_Dir;
};
} // namespace

TEST_F(CrashDialogTest, EachNewReportIsShownOnceWithItsFolder)
{
    const std::wstring dir = m_Dir.path().toStdWString();
    // An empty folder shows no dialog, so no press is queued; a dialog here would block the test.
    EXPECT_FALSE(ShowPreviousCrashReport(dir));

    const QDateTime now = QDateTime::currentDateTime();
    // Two unseen reports, 60 and 30 seconds old: only the newer one is named in the dialog.
    WriteReport(m_Dir.filePath("Qor_old.crash"), now.addSecs(-60));
    WriteReport(m_Dir.filePath("Qor_new.crash"), now.addSecs(-30));
    QString text;
    PressButtons({"Close"}, &text);
    EXPECT_TRUE(ShowPreviousCrashReport(dir));
    EXPECT_TRUE(text.contains(m_Dir.filePath("Qor_new.crash"))) << text.toStdString();
    ASSERT_EQ(m_Opener.opened.size(), 1u);
    EXPECT_EQ(m_Opener.opened[0], m_Dir.path());

    // The frames got their names, and the report kept the time of the crash.
    QFile shown(m_Dir.filePath("Qor_new.crash"));
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    EXPECT_TRUE(shown.readAll().contains("#0 0x0000000000001000 (no module)"));
    EXPECT_EQ(now.addSecs(-30).toSecsSinceEpoch(), QFileInfo(shown).lastModified().toSecsSinceEpoch());

    // Told once; a later crash is told again.
    EXPECT_FALSE(ShowPreviousCrashReport(dir));
    WriteReport(m_Dir.filePath("Qor_later.crash"), now);
    PressButtons({"Close"}, &text);
    EXPECT_TRUE(ShowPreviousCrashReport(dir));
    EXPECT_TRUE(text.contains("Qor_later.crash"));
}

TEST_F(CrashDialogTest, SaveModelAsKeepsTheDialogOpen)
{
    int saves = 0;
    // Having a recovery callback is what adds the save button and the sentence about it.
    SetCrashRecoverySave(
        [&saves]
        {
            ++saves;
            return true;
        });
    QString text;
    // Two saves in a row work only if the dialog survives the first one; Close then lets
    // ShowCrashDialog return.
    PressButtons({"Save Model As", "Save Model As", "Close"}, &text);
    ShowCrashDialog(L"/reports/Qor_x.crash");
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(text.contains("You can use Save Model As")) << text.toStdString();
}

TEST_F(CrashDialogTest, WithoutRecoveryThereIsOnlyClose)
{
    // Inspects the button list itself, which PressButtons does not do. No callback is set here,
    // because TearDown clears the one from any earlier test.
    QTimer::singleShot(0,
                       []
                       {
                           auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                           ASSERT_NE(box, nullptr);
                           ASSERT_EQ(box->buttons().size(), 1);
                           EXPECT_EQ(box->buttons()[0]->text().trimmed(), "Close");
                           EXPECT_EQ(box->windowTitle(), "Unexpected condition (crash)");
                           // It says only what it can do.
                           EXPECT_FALSE(box->text().contains("Save")) << box->text().toStdString();
                           EXPECT_TRUE(box->text().contains("/reports/Qor_x.crash"));
                           // Ends the modal dialog, so that the call below returns.
                           box->buttons()[0]->click();
                       });
    ShowCrashDialog(L"/reports/Qor_x.crash");
}

#include "CrashDialogTest.moc"
