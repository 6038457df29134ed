#include "runtime/FileOverwriteBackup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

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
    ino_t Inode(const char* name) const
    {
        struct stat info = {};
        ::stat(m_Dir.filePath(name).toLocal8Bit().constData(), &info);
        return info.st_ino;
    }
    // A new file in the name's place, as a writer's rename puts it there.
    void Replace(const char* name, const QByteArray& bytes) const
    {
        Write("replacement", bytes);
        ASSERT_EQ(0, ::rename(m_Dir.filePath("replacement").toLocal8Bit().constData(),
                              m_Dir.filePath(name).toLocal8Bit().constData()));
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

// The old file keeps its name for the whole save: a kill at any point leaves it there. The backup is a
// second name of the same file, not a copy.
TEST_F(FileOverwriteBackupTest, BackupIsASecondNameNumberedWhenTakenAndRemovedAfterSuccess)
{
    Write("a.3dm", "old");
    Write("a_bak.3dm", "older");
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        EXPECT_EQ(Path("a_bak01.3dm"), guard.GetBackupPath());
        EXPECT_EQ("old", Read("a.3dm"));
        EXPECT_EQ(Inode("a.3dm"), Inode("a_bak01.3dm"));
        Replace("a.3dm", "new");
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

// Nothing to keep: no backup of an empty file (a saver's own fresh file) or of a folder.
TEST_F(FileOverwriteBackupTest, OnlyAFileWithContentGetsABackup)
{
    Write("empty.3dm", "");
    ASSERT_TRUE(QDir(m_Dir.path()).mkdir("folder.3dm"));
    for (const char* name : {"empty.3dm", "folder.3dm"})
    {
        FileOverwriteBackup guard(Path(name));
        EXPECT_TRUE(guard.GetBackupPath().empty()) << name;
    }
    EXPECT_EQ((QStringList{"empty.3dm"}), Files());
}

TEST_F(FileOverwriteBackupTest, SaveThatDidNotSucceedLeavesOnlyTheOldFile)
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
    // Something deleted the target during the save: the old file gets its name back.
    {
        FileOverwriteBackup guard(Path("a.3dm"));
        QFile::remove(m_Dir.filePath("a.3dm"));
    }
    EXPECT_EQ((QStringList{"a.3dm"}), Files());
    EXPECT_EQ("old", Read("a.3dm"));
}

TEST_F(FileOverwriteBackupTest, BackupStaysWhenATargetChangedWithoutSuccess)
{
    // A library writer that put its file in the target's place and stopped without a word, and one that
    // reported a write error after success.
    for (int variant = 0; variant < 2; ++variant)
    {
        Write("a.3dm", "old");
        {
            FileOverwriteBackup guard(Path("a.3dm"));
            Replace("a.3dm", "trunc");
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
