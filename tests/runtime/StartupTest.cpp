#include "runtime/Startup.h"

#include "runtime/Document.h"
#include "runtime/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
// QorMain makes the application object itself, so it can run only in a process that has none yet (ctest
// runs every test in a process of its own).
class StartupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QCoreApplication::instance())
            GTEST_SKIP() << "this process already has an application object";
        ASSERT_TRUE(m_Dir.isValid());
        // Crash reports and other application data stay inside the test's folder.
        qputenv("XDG_CONFIG_HOME", m_Dir.path().toLocal8Bit());
        m_IniPath = m_Dir.filePath(QStringLiteral("test.ini"));
        QFile file(m_IniPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Test]\nKey=old\n");
    }
    void TearDown() override
    {
        for (int i = 0; i < int(DocumentBuildStep::Count); ++i)
            SetDocumentBuildStep(DocumentBuildStep(i), nullptr);
    }

    int RunQorMain()
    {
        std::string program = "qor";
        std::string ini = m_IniPath.toStdString();
        char* argv[] = {program.data(), ini.data(), nullptr};
        return QorMain(2, argv);
    }

    QByteArray IniContent() const
    {
        QFile file(m_IniPath);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    QTemporaryDir m_Dir;
    QString m_IniPath;
};
} // namespace

TEST_F(StartupTest, ChangedSettingsAreWrittenAfterTheLoopRan)
{
    SetDocumentBuildStep(DocumentBuildStep::Renderer,
                         [](const QorDocumentStartInfo&)
                         {
                             Settings.SetString(L"Test", L"Key", L"new");
                             QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
                             return true;
                         });
    EXPECT_EQ(3, RunQorMain());
    EXPECT_TRUE(g_Initialized);
    EXPECT_TRUE(g_ShuttingDown);
    EXPECT_EQ(nullptr, GetQorDocument());
    EXPECT_TRUE(IniContent().contains("Key=new"));
}

TEST_F(StartupTest, NothingIsWrittenAfterAFailedStart)
{
    SetDocumentBuildStep(DocumentBuildStep::MainWindow,
                         [](const QorDocumentStartInfo&)
                         {
                             Settings.SetString(L"Test", L"Key", L"new");
                             return false;
                         });
    EXPECT_EQ(-1, RunQorMain());
    EXPECT_FALSE(g_Initialized);
    EXPECT_EQ(QByteArray("[Test]\nKey=old\n"), IniContent());
}

TEST(QorExecutable, StartsHeadlessAndRunsItsLoop)
{
    // The test program lives in the build's "tests", the executable in its "app".
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    const QString qor = QString::fromStdString((exe.parent_path().parent_path() / "app" / "qor").string());
    if (!QFile::exists(qor))
        GTEST_SKIP() << "the executable is not built";
    QTemporaryDir dir;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    process.setProcessEnvironment(environment);
    process.start(qor, {dir.filePath(QStringLiteral("qor.ini"))});
    ASSERT_TRUE(process.waitForStarted(5000));
    EXPECT_FALSE(process.waitForFinished(1500)) << "it must still be running its main loop";
    process.kill();
    process.waitForFinished(5000);
}
