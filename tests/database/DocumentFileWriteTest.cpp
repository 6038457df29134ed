#include "database/DocumentFileWrite.h"

#include "runtime/DialogServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
class DocumentFileWriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        DialogServices services;
        services.getText = [](const std::wstring& key) { return key + L" %1%"; };
        services.messageBox = [this](const std::wstring&, const std::wstring&, int)
        {
            ++m_Messages;
            return c_MessageBoxOK;
        };
        SetDialogServices(services);
    }
    void TearDown() override { SetDialogServices({}); }

    QString FilePath(const char* name) const { return m_Dir.filePath(name); }
    std::wstring Path(const char* name) const { return FilePath(name).toStdWString(); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(FilePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(bytes.size(), file.write(bytes));
    }
    QByteArray Read(const char* name) const
    {
        QFile file(FilePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Entries() const
    {
        return QDir(m_Dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir m_Dir;
    int m_Messages = 0;
};

// A writer that writes through its own library and ignores every failed write.
bool CarelessWriter(const std::wstring& path)
{
    FILE* file = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "wb");
    if (!file)
        return false;
    const std::string chunk(4096, 'n');
    for (int i = 0; i < 256; ++i)
        std::fwrite(chunk.data(), 1, chunk.size(), file);
    std::fclose(file);
    return true;
}

// Runs `body` in a child process; its exit code, or 1000 + the signal.
int RunInChild(const std::function<int()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}
} // namespace

TEST_F(DocumentFileWriteTest, SavedFileTakesTheNameWithTheOldPermissions)
{
    Write("a.3dm", "old");
    ::chmod(FilePath("a.3dm").toLocal8Bit().constData(), 0640);
    QFileInfo given;
    EXPECT_TRUE(WriteDocumentFileSafely(Path("a.3dm"),
                                        [&](const std::wstring& written)
                                        {
                                            given = QFileInfo(QString::fromStdWString(written));
                                            return CarelessWriter(written);
                                        }));
    // A new hidden file beside the target, with its extension for writers that go by it.
    EXPECT_EQ(QFileInfo(m_Dir.path()).canonicalFilePath(),
              QFileInfo(given.absolutePath()).canonicalFilePath());
    EXPECT_TRUE(given.fileName().startsWith(".a-")) << given.fileName().toStdString();
    EXPECT_EQ("3dm", given.suffix());
    EXPECT_EQ(QByteArray(1 << 20, 'n'), Read("a.3dm"));
    EXPECT_EQ((QStringList{"a.3dm"}), Entries());
    struct stat info = {};
    ::stat(FilePath("a.3dm").toLocal8Bit().constData(), &info);
    EXPECT_EQ(0640u, info.st_mode & 0777);
    EXPECT_EQ(0, m_Messages);
}

// A writer that ignored a full disk had its truncated file replace the old one, reported saved.
TEST_F(DocumentFileWriteTest, CarelessWriterOnAFullDiskLeavesTheOldFile)
{
    Write("a.3dm", "old");
    const std::wstring path = Path("a.3dm");
    const int result = RunInChild(
        [&]
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            return (WriteDocumentFileSafely(path, CarelessWriter) ? 1 : 0) + 2 * m_Messages;
        });
    EXPECT_EQ(2, result) << "not saved, and told once";
    EXPECT_EQ("old", Read("a.3dm"));
    EXPECT_EQ((QStringList{"a.3dm"}), Entries());
}

// A throwing writer left its temporary file, and a writer that saves through the overwrite guard itself
// left an empty backup of it.
TEST_F(DocumentFileWriteTest, FailingOrThrowingWriterLeavesOnlyTheOldFile)
{
    Write("a.3dm", "old");
    EXPECT_FALSE(WriteDocumentFileSafely(Path("a.3dm"), [](const std::wstring&) { return false; }));
    EXPECT_THROW(WriteDocumentFileSafely(Path("a.3dm"),
                                         [](const std::wstring& written) -> bool
                                         {
                                             CarelessWriter(written);
                                             throw std::runtime_error("writer failed");
                                         }),
                 std::runtime_error);
    EXPECT_EQ("old", Read("a.3dm"));
    EXPECT_EQ((QStringList{"a.3dm"}), Entries());
    EXPECT_EQ(1, m_Messages);
}

TEST_F(DocumentFileWriteTest, SymbolicLinkIsWrittenThroughAndFolderIsRefused)
{
    Write("real.3dm", "old");
    ASSERT_TRUE(QFile::link(FilePath("real.3dm"), FilePath("link.3dm")));
    EXPECT_TRUE(WriteDocumentFileSafely(Path("link.3dm"), CarelessWriter));
    EXPECT_TRUE(QFileInfo(FilePath("link.3dm")).isSymLink());
    EXPECT_EQ(QByteArray(1 << 20, 'n'), Read("real.3dm"));

    // A folder was reported saved and renamed to its backup name.
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir("folder.3dm"));
    EXPECT_FALSE(WriteDocumentFileSafely(Path("folder.3dm"), CarelessWriter));
    EXPECT_TRUE(QFileInfo(FilePath("folder.3dm")).isDir());
    EXPECT_EQ((QStringList{"folder.3dm", "link.3dm", "real.3dm"}), Entries());
    EXPECT_EQ(1, m_Messages);
}

// Permissions do not bind the superuser, so as root the save runs in a child that has become an
// unprivileged user.
TEST_F(DocumentFileWriteTest, ReadOnlyFileIsRefused)
{
    Write("a.3dm", "old");
    ::chmod(FilePath("a.3dm").toLocal8Bit().constData(), 0444);
    ::chmod(m_Dir.path().toLocal8Bit().constData(), 0777);
    const std::wstring path = Path("a.3dm");
    const int result = RunInChild(
        [&]
        {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return 99;
            return (WriteDocumentFileSafely(path, CarelessWriter) ? 1 : 0) + 2 * m_Messages;
        });
    EXPECT_EQ(2, result);
    EXPECT_EQ("old", Read("a.3dm"));
    EXPECT_EQ((QStringList{"a.3dm"}), Entries());
}
