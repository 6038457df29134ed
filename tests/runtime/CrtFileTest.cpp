#include "runtime/CrtFile.h"

#include "runtime/Assert.h"
#include "runtime/DialogServices.h"
#include "runtime/FileOverwriteBackup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
class CrtFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Dir.isValid());
        m_Folder = m_Dir.path();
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

    QString FilePath(const char* name) const { return QDir(m_Folder).filePath(QString::fromUtf8(name)); }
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
    QStringList Files() const { return QDir(m_Folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // Runs `body` in a child process and returns its exit status (exit code, or 1000 + the signal). The
    // child's file-write messages are counted into its exit code by the bodies themselves.
    static int RunInChild(const std::function<int()>& body)
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(body());
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    QTemporaryDir m_Dir;
    QString m_Folder;
    std::vector<std::wstring> m_Messages;
};

// A user's model: bytes that a truncated or mixed-up copy could not pass for.
QByteArray OldModel()
{
    QByteArray bytes(100000, '\0');
    QRandomGenerator generator(17);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// Writes `count` bytes of a new model; true when the stream took them all.
bool WriteNewModel(FILE* file, size_t count)
{
    const std::string chunk(4096, 'n');
    for (size_t done = 0; done < count;)
    {
        const size_t part = std::min(chunk.size(), count - done);
        if (std::fwrite(chunk.data(), 1, part, file) != part)
            return false;
        done += part;
    }
    return true;
}

// Result of a save in a child: bit 0 the save's result, the higher bits the number of messages shown.
int ChildResult(bool saved, size_t messages)
{
    return (saved ? 1 : 0) | int(messages << 1);
}
} // namespace

TEST_F(CrtFileTest, SavedFileReplacesTheOldOneAndItsBackupGoes)
{
    Write("a.3dm", "old");
    ::chmod(FilePath("a.3dm").toUtf8().constData(), 0640);
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        CrtFile file(Path("a.3dm"), L"wb", &guard);
        ASSERT_TRUE(file.Get());
        fputs("new", file);
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(guard.IsSucceeded()) << "closing never declares the save a success";
        guard.SetSucceeded();
    }
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_EQ("new", Read("a.3dm"));
    struct stat info = {};
    ::stat(FilePath("a.3dm").toUtf8().constData(), &info);
    EXPECT_EQ(0640u, info.st_mode & 0777);
    EXPECT_TRUE(m_Messages.empty());

    // The same through the whole-save helper.
    EXPECT_TRUE(
        WriteFileWithOverwriteBackup(Path("a.3dm"), [](FILE* file) { return WriteNewModel(file, 10); }));
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_EQ(QByteArray(10, 'n'), Read("a.3dm"));
}

// A writer that stopped after 50,000 bytes without a write error once replaced the old
// file with the truncated one and its backup was deleted.
TEST_F(CrtFileTest, WriterThatStopsEarlyLeavesTheOldFile)
{
    const QByteArray old = OldModel();
    Write("a.3dm", old);
    const bool saved = WriteFileWithOverwriteBackup(Path("a.3dm"), [](FILE* file)
                                                    { return WriteNewModel(file, 50000) && false; });
    EXPECT_FALSE(saved);
    EXPECT_EQ((QStringList{"a.3dm"}), Files()) << "nothing else is left behind";
    EXPECT_TRUE(Read("a.3dm") == old) << "the old file stays byte for byte";

    // A saver that lets the guard and the file go without declaring success, as a returning or throwing
    // writer does.
    try
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        CrtFile file(Path("a.3dm"), L"wb", &guard);
        WriteNewModel(file, 50000);
        throw std::runtime_error("writer gave up");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_TRUE(Read("a.3dm") == old);
    EXPECT_TRUE(m_Messages.empty()) << "telling why it stopped is the writer's part";
}

TEST_F(CrtFileTest, WriterThatStopsEarlyNeverReplacesAFileThatHasNoBackup)
{
    const QByteArray old = OldModel();
    {
        // The old file appears after the guard looked, so no backup holds it.
        FileOverwriteBackup guard(Path("a.3dm"));
        ASSERT_TRUE(guard.GetBackupPath().empty());
        Write("a.3dm", old);
        CrtFile file(Path("a.3dm"), L"wb", &guard);
        ASSERT_TRUE(file.Get());
        WriteNewModel(file, 50000);
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_TRUE(Read("a.3dm") == old);
}

TEST_F(CrtFileTest, FailingWriterLeavesTheOldFileAndIsReported)
{
    const QByteArray old = OldModel();
    Write("a.3dm", old);
    bool saved = true;
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        CrtFile file(Path("a.3dm"), L"wb", &guard);
        ASSERT_TRUE(file.Get());
        // Every write of the stream fails from now on (a descriptor open for reading only).
        const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(readOnly, 0);
        ASSERT_GE(::dup2(readOnly, ::fileno(file)), 0);
        ::close(readOnly);
        const bool written = WriteNewModel(file, 200000);
        EXPECT_FALSE(written);
        EXPECT_FALSE(file.Close());
        EXPECT_TRUE(guard.IsFailed());
        saved = written && !guard.IsFailed();
        if (saved)
            guard.SetSucceeded();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_TRUE(Read("a.3dm") == old);
    ASSERT_EQ(1u, m_Messages.size());
    EXPECT_EQ(L"File write error dialog title|File write error dialog text " + Path("a.3dm") + L"|9",
              m_Messages[0]);
}

// A full disk, as the file-size limit of a child process (SIGXFSZ ignored, so writes fail with EFBIG).
TEST_F(CrtFileTest, FullDiskLeavesTheOldFileAndIsReported)
{
    const QByteArray old = OldModel();
    Write("a.3dm", old);
    const std::wstring path = Path("a.3dm");
    const int result = RunInChild(
        [&]
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // A careless writer that ignores its failed writes and reports success.
            const bool saved = WriteFileWithOverwriteBackup(path,
                                                            [](FILE* file)
                                                            {
                                                                WriteNewModel(file, 1 << 20);
                                                                return true;
                                                            });
            return ChildResult(saved, m_Messages.size());
        });
    EXPECT_EQ(ChildResult(false, 1), result) << "the save fails and the error is shown once";
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_TRUE(Read("a.3dm") == old);
}

// A really full disk: a small tmpfs (needs the right to mount, which a test run as root has).
TEST_F(CrtFileTest, FullTmpfsLeavesTheOldFileAndIsReported)
{
    QTemporaryDir mountPoint;
    ASSERT_TRUE(mountPoint.isValid());
    const QByteArray point = mountPoint.path().toUtf8();
    if (::mount("qor-test", point.constData(), "tmpfs", 0, "size=256k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here; FullDiskLeavesTheOldFileAndIsReported covers the case";
    struct Unmount
    {
        QByteArray point;
        ~Unmount() { ::umount2(point.constData(), MNT_DETACH); }
    } unmount{point};
    m_Folder = mountPoint.path();

    const QByteArray old = OldModel();
    Write("a.3dm", old);
    const bool saved =
        WriteFileWithOverwriteBackup(Path("a.3dm"), [](FILE* file) { return WriteNewModel(file, 1 << 20); });
    EXPECT_FALSE(saved);
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_TRUE(Read("a.3dm") == old);
    EXPECT_EQ(1u, m_Messages.size());
}

TEST_F(CrtFileTest, WriteErrorNeverReplacesAFileThatHasNoBackup)
{
    const QByteArray old = OldModel();
    Write("a.3dm", old);
    const std::wstring path = Path("a.3dm");
    const int result = RunInChild(
        [&]
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = {};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64 * 1024;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            CrtFile file(path, L"wb");
            WriteNewModel(file, 1 << 20);
            const bool closed = file.Close();
            return ChildResult(closed, m_Messages.size());
        });
    EXPECT_EQ(ChildResult(false, 1), result);
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_TRUE(Read("a.3dm") == old);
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

// Permissions do not bind the superuser, so as root the attempt runs in a child that has become an
// unprivileged user.
TEST_F(CrtFileTest, ReadOnlyFileIsNotReplaced)
{
    Write("a.3dm", "old");
    ::chmod(FilePath("a.3dm").toUtf8().constData(), 0444);
    const std::wstring path = Path("a.3dm");
    auto attempt = [&]
    {
        CrtFile file;
        const bool opened = file.Open(path, L"wb");
        return ChildResult(opened, m_Messages.size());
    };
    int result = 0;
    if (::geteuid() == 0)
    {
        // The folder lets the unprivileged user in and would let it create files.
        ::chmod(m_Folder.toUtf8().constData(), 0777);
        result = RunInChild(
            [&]
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0)
                    return 99;
                return attempt();
            });
    }
    else
    {
        result = attempt();
    }
    EXPECT_EQ(ChildResult(false, 1), result) << "the open fails and says so once";
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_EQ("old", Read("a.3dm"));
}

TEST_F(CrtFileTest, WritingThroughALinkReplacesItsTarget)
{
    Write("real.3dm", "old");
    ASSERT_TRUE(QFile::link(FilePath("real.3dm"), FilePath("link.3dm")));
    {
        CrtFile file(Path("link.3dm"), L"wb");
        fputs("new", file);
    }
    EXPECT_TRUE(QFileInfo(FilePath("link.3dm")).isSymLink());
    EXPECT_EQ("new", Read("real.3dm"));
}

// A kill during a save left nothing under the document's name (the old file moved aside for the whole
// write). Children killed at many points of their save must leave the old file or the new one whole.
TEST_F(CrtFileTest, KillAtAnyPointLeavesTheOldOrTheNewFileWhole)
{
    const QByteArray old = OldModel();
    const QByteArray replacement(1 << 20, 'n');
    const std::wstring path = Path("a.3dm");
    QRandomGenerator random(59);
    int newFiles = 0;
    for (int round = 0; round < 24; ++round)
    {
        Write("a.3dm", old);
        const pid_t child = ::fork();
        if (child == 0)
        {
            // Many small writes, so that a kill lands within the write as well as before and after it.
            WriteFileWithOverwriteBackup(path,
                                         [](FILE* file)
                                         {
                                             for (int i = 0; i < 256; ++i)
                                             {
                                                 if (!WriteNewModel(file, 4096) || std::fflush(file) != 0)
                                                     return false;
                                                 if (i % 16 == 0)
                                                     std::this_thread::sleep_for(
                                                         std::chrono::microseconds(200));
                                             }
                                             return true;
                                         });
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(12000)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const QByteArray now = Read("a.3dm");
        EXPECT_TRUE(now == old || now == replacement) << "round " << round << ": " << now.size() << " bytes";
        newFiles += now == replacement ? 1 : 0;
        // What a kill leaves besides (the backup name, the unfinished file) is clutter, never the document.
        for (const QString& name : Files())
            if (name != "a.3dm")
                QFile::remove(FilePath(name.toUtf8().constData()));
    }
    RecordProperty("new files", newFiles);
}

// A folder in the target's place was reported saved and moved aside; a symbolic link is written through.
TEST_F(CrtFileTest, FolderTargetIsRefused)
{
    ASSERT_TRUE(QDir(m_Folder).mkdir("a.3dm"));
    EXPECT_FALSE(
        WriteFileWithOverwriteBackup(Path("a.3dm"), [](FILE* file) { return WriteNewModel(file, 10); }));
    EXPECT_TRUE(QFileInfo(FilePath("a.3dm")).isDir());
    EXPECT_EQ(QStringList{}, Files());
    EXPECT_EQ(1u, m_Messages.size());
}
