#include "runtime/FileOverwriteBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class FileOverwriteBackupTest : public ::testing::Test
{
protected:
    std::wstring Path(const char* name) const { return m_Dir.filePath(name).toStdWString(); }
    void Write(const char* name, const QByteArray& bytes) const
    {
        QFile file(m_Dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray Read(const char* name) const
    {
        QFile file(m_Dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QStringList Files() const { return QDir(m_Dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir m_Dir;
};
} // namespace

TEST_F(FileOverwriteBackupTest, NoBackupWithoutAnOldFile)
{
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        EXPECT_TRUE(guard.GetBackupPath().empty());
    }
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(FileOverwriteBackupTest, TakenBackupNameIsNumberedAndRemovedAfterSuccess)
{
    Write("a.3dm", "old");
    Write("a_bak.3dm", "older");
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        EXPECT_EQ(Path("a_bak01.3dm"), guard.GetBackupPath());
        EXPECT_EQ("old", Read("a_bak01.3dm"));
        EXPECT_FALSE(QFile::exists(m_Dir.filePath("a.3dm")));
        Write("a.3dm", "new");
        guard.SetSucceeded();
    }
    EXPECT_EQ((QStringList{"a.3dm", "a_bak.3dm"}), Files());
    EXPECT_EQ("new", Read("a.3dm"));
}

TEST_F(FileOverwriteBackupTest, BackupKeepsTheWholeNameBeforeTheExtension)
{
    Write("my.part.3dm", "old");
    FileOverwriteBackup guard(Path("my.part.3dm"));
    EXPECT_EQ(Path("my.part_bak.3dm"), guard.GetBackupPath());
}

TEST_F(FileOverwriteBackupTest, WriterThatProducedNothingGetsTheOldFileBack)
{
    for (bool failed : {false, true})
    {
        Write("a.3dm", "old");
        {
            FileOverwriteBackup guard(Path("a.3dm"));
            if (failed)
                guard.SetFailed();
        }
        EXPECT_EQ((QStringList{"a.3dm"}), Files()) << failed;
        EXPECT_EQ("old", Read("a.3dm"));
    }
}

TEST_F(FileOverwriteBackupTest, BackupStaysUnlessTheWriterReportedSuccess)
{
    // A library writer that stopped without a word, and one that reported a write error after success.
    for (int variant = 0; variant < 2; ++variant)
    {
        Write("a.3dm", "old");
        {
            FileOverwriteBackup guard(Path("a.3dm"));
            Write("a.3dm", "trunc");
            if (variant == 1)
            {
                guard.SetSucceeded();
                guard.SetFailed();
            }
        }
        EXPECT_EQ("old", Read("a_bak.3dm")) << variant;
        EXPECT_EQ("trunc", Read("a.3dm"));
        QFile::remove(m_Dir.filePath("a_bak.3dm"));
    }
}
