#include "runtime/CrtFile.h"

#include "runtime/Assert.h"
#include "runtime/DialogServices.h"
#include "runtime/FileOverwriteBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace
{
class CrtFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogServices services;
        services.getText = [](const std::wstring& key) { return key + L" %1%"; };
        services.messageBox = [this](const std::wstring& title, const std::wstring& text, int flags)
        {
            m_Messages.push_back(title + L"|" + text + L"|" + std::to_wstring(flags));
            return c_MessageBoxOK;
        };
        SetDialogServices(services);
    }
    void TearDown() override { SetDialogServices({}); }

    std::wstring Path(const char* name) const { return m_Dir.filePath(name).toStdWString(); }
    QByteArray Read(const char* name) const
    {
        QFile file(m_Dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Files() const { return QDir(m_Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    QTemporaryDir m_Dir;
    std::vector<std::wstring> m_Messages;
};

// Limits the size of files the process may write, so that writing fails half-way as on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit limit = m_Old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }

private:
    rlimit m_Old = {};
    void (*m_OldHandler)(int) = nullptr;
};
} // namespace

TEST_F(CrtFileTest, SavedFileReplacesTheOldOneAndItsBackupGoes)
{
    {
        CrtFile old(Path("a.3dm"), L"wb");
        fputs("old", old);
    }
    ::chmod(m_Dir.filePath("a.3dm").toUtf8().constData(), 0640);
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        CrtFile file(Path("a.3dm"), L"wb", &guard);
        ASSERT_TRUE(file.Get());
        fputs("new", file);
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_EQ("new", Read("a.3dm"));
    struct stat info = {};
    ::stat(m_Dir.filePath("a.3dm").toUtf8().constData(), &info);
    EXPECT_EQ(0640u, info.st_mode & 0777);
    EXPECT_TRUE(m_Messages.empty());
}

TEST_F(CrtFileTest, WriteErrorHalfWayKeepsBackupAndIncompleteFile)
{
    {
        CrtFile old(Path("a.3dm"), L"wb");
        fputs("old", old);
    }
    const std::string big(64 * 1024, 'x');
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        FileSizeLimit limit(4096);
        CrtFile file(Path("a.3dm"), L"wb", &guard);
        ASSERT_TRUE(file.Get());
        fwrite(big.data(), 1, big.size(), file);
        EXPECT_FALSE(file.Close());
        EXPECT_TRUE(guard.IsFailed());
    }
    EXPECT_EQ((QStringList{"a.3dm", "a_bak.3dm"}), Files());
    EXPECT_EQ("old", Read("a_bak.3dm"));
    EXPECT_EQ(4096, Read("a.3dm").size());
    ASSERT_EQ(1u, m_Messages.size());
    EXPECT_EQ(L"File write error dialog title|File write error dialog text " + Path("a.3dm") + L"|9",
              m_Messages[0]);
}

TEST_F(CrtFileTest, WriteErrorNeverReplacesAFileThatHasNoBackup)
{
    {
        CrtFile old(Path("a.3dm"), L"wb");
        fputs("old", old);
    }
    const std::string big(64 * 1024, 'x');
    {
        FileSizeLimit limit(4096);
        CrtFile file(Path("a.3dm"), L"wb");
        fwrite(big.data(), 1, big.size(), file);
    }
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_EQ("old", Read("a.3dm"));
    EXPECT_EQ(1u, m_Messages.size());
}

TEST_F(CrtFileTest, FailedOpensReportOnlyInWriteMode)
{
    const std::wstring missing = Path("no/such/folder/a.3dm");
    for (const wchar_t* mode : {L"rb", L"ab", L"r+b"})
    {
        CrtFile file;
        EXPECT_FALSE(file.Open(missing, mode)) << mode;
    }
    EXPECT_TRUE(m_Messages.empty());
    CrtFile file;
    EXPECT_FALSE(file.Open(missing, L"wb"));
    EXPECT_EQ(1u, m_Messages.size());

    // The script named on the command line runs unattended.
    g_RunningCommandLineStartupScript = true;
    EXPECT_FALSE(file.Open(missing, L"wb"));
    g_RunningCommandLineStartupScript = false;
    EXPECT_EQ(1u, m_Messages.size());
}

TEST_F(CrtFileTest, ReadOnlyFileIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    {
        CrtFile old(Path("a.3dm"), L"wb");
        fputs("old", old);
    }
    ::chmod(m_Dir.filePath("a.3dm").toUtf8().constData(), 0444);
    CrtFile file;
    EXPECT_FALSE(file.Open(Path("a.3dm"), L"wb"));
    EXPECT_EQ("old", Read("a.3dm"));
    EXPECT_EQ(1u, m_Messages.size());
}

TEST_F(CrtFileTest, WritingThroughALinkReplacesItsTarget)
{
    {
        CrtFile old(Path("real.3dm"), L"wb");
        fputs("old", old);
    }
    ASSERT_TRUE(QFile::link(m_Dir.filePath("real.3dm"), m_Dir.filePath("link.3dm")));
    {
        CrtFile file(Path("link.3dm"), L"wb");
        fputs("new", file);
    }
    EXPECT_TRUE(QFileInfo(m_Dir.filePath("link.3dm")).isSymLink());
    EXPECT_EQ("new", Read("real.3dm"));
}
