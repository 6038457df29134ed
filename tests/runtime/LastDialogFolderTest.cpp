/*
 * Checks how the working directory and the last file dialog folder are restored at start-up and
 * saved at exit. Both go through the global Settings object, which the fixture points at an ini
 * file in a temporary folder of its own. The working directory and the last folder belong to the
 * process, so SetUp records or clears them and TearDown puts them back.
 */
#include "runtime/LastDialogFolder.h"

#include "runtime/FileUtils.h"
#include "runtime/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
class LastDialogFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_OldDir = QorGetCurrentDirectory();
        Settings.SetIniFile(m_Dir.filePath("qor.ini").toStdWString());
        SetLastFileDialogDirectory(L"");
    }
    void TearDown() override
    {
        // Leaves the temporary folder before m_Dir, destroyed after TearDown, removes it.
        QorSetCurrentDirectory(m_OldDir);
        SetLastFileDialogDirectory(L"");
    }
    std::wstring Get(const wchar_t* key) const
    {
        // A missing key leaves this marker in place, which tells it apart from a key stored with
        // an empty value.
        std::wstring value = L"<absent>";
        Settings.GetString(L"Settings", key, value);
        return value;
    }

    QTemporaryDir m_Dir;
    std::wstring m_OldDir;
};
} // namespace

TEST_F(LastDialogFolderTest, StartupEntersTheFolderAndRestoresTheLastDialogFolder)
{
    // The setting ends in a slash, while the current directory is reported without one.
    const std::wstring folder = m_Dir.path().toStdWString() + L"/";
    Settings.SetString(L"Settings", L"StartupWorkingDirectory", folder);
    Settings.SetString(L"Settings", L"LastFileDialogDirectory", L"/models/");
    InitStartupWorkingDirectory();
    EXPECT_EQ(m_Dir.path().toStdWString(), QorGetCurrentDirectory());
    EXPECT_EQ(L"/models/", GetLastFileDialogDirectory());

    // A folder announced before the document was built is kept.
    SetLastFileDialogDirectory(L"/announced/");
    InitStartupWorkingDirectory();
    EXPECT_EQ(L"/announced/", GetLastFileDialogDirectory());
}

TEST_F(LastDialogFolderTest, SavingWithoutTheOptionShowsBothKeysAndKeepsTheLastFolder)
{
    SaveStartupWorkingDirectory();
    EXPECT_EQ(L"n", Get(L"SaveWorkingDirectoryAtExit"));
    EXPECT_EQ(L"", Get(L"StartupWorkingDirectory"));
    EXPECT_EQ(L"<absent>", Get(L"LastFileDialogDirectory"));

    SetLastFileDialogDirectory(L"/models/");
    SaveStartupWorkingDirectory();
    EXPECT_EQ(L"/models/", Get(L"LastFileDialogDirectory"));
    EXPECT_EQ(L"", Get(L"StartupWorkingDirectory"));
}

TEST_F(LastDialogFolderTest, SavingWithTheOptionStoresTheLastFolderElseTheWorkingDirectory)
{
    Settings.SetValue(L"Settings", L"SaveWorkingDirectoryAtExit", true);
    // No last folder is set yet, so the working directory is stored; once /models/ is set it takes
    // precedence.
    SaveStartupWorkingDirectory();
    EXPECT_EQ(QorGetCurrentDirectory(), Get(L"StartupWorkingDirectory"));
    SetLastFileDialogDirectory(L"/models/");
    SaveStartupWorkingDirectory();
    EXPECT_EQ(L"/models/", Get(L"StartupWorkingDirectory"));
}
