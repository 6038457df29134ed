#include "runtime/AppFolders.h"
#include "runtime/FileUtils.h"

#include "platform/os/BundlePath.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

namespace
{
// Restores an environment variable when the test ends.
class ScopedEnv
{
public:
    explicit ScopedEnv(const char* name) : m_name(name)
    {
        if (const char* value = std::getenv(name))
            m_saved = value;
    }
    ~ScopedEnv()
    {
        if (m_saved)
            setenv(m_name, m_saved->c_str(), 1);
        else
            unsetenv(m_name);
    }
    void Set(const std::wstring& value) { setenv(m_name, FileNameW2A(value).c_str(), 1); }
    void Unset() { unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

class AppDataFolder : public ::testing::Test
{
protected:
    void SetUp() override { m_xdg.Unset(); }

    ScopedEnv m_home{"HOME"};
    ScopedEnv m_xdg{"XDG_CONFIG_HOME"};
    QTemporaryDir m_dir;
    std::wstring m_root = m_dir.path().toStdWString() + L"/";
};
} // namespace

TEST_F(AppDataFolder, UnderHomeIsCreatedOnFirstUse)
{
    m_home.Set(m_root + L"home");
    const std::wstring expected = m_root + L"home/.config/qor/";
    EXPECT_EQ(GetAppDataDirHelper(0, L"qor"), expected);
    EXPECT_TRUE(DirExists(expected));

    m_xdg.Set(m_root + L"xdg");
    EXPECT_EQ(GetAppDataDirHelper(0, L"qor"), m_root + L"xdg/qor/");
    m_xdg.Set(L"relative/xdg"); // not absolute: ignored
    EXPECT_EQ(GetAppDataDirHelper(0, L"qor"), expected);
}

TEST_F(AppDataFolder, WithoutHomeUsesTheUsersOwnHomeFolder)
{
    // Never a shared temporary folder that other users could fill.
    m_home.Unset();
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    bool created = true; // asks for the path only
    EXPECT_EQ(GetAppDataDirHelper(0, L"qor", &created), FileNameA2W(user->pw_dir) + L"/.config/qor/");
}

TEST_F(AppDataFolder, CreatedFlagCreatesOnce)
{
    m_home.Set(m_root + L"home");
    bool created = false;
    const std::wstring folder = GetAppDataDirHelper(0, L"once", &created);
    EXPECT_TRUE(created);
    EXPECT_TRUE(DirExists(folder));
    QDir().rmdir(QString::fromStdWString(folder));
    EXPECT_EQ(GetAppDataDirHelper(0, L"once", &created), folder);
    EXPECT_FALSE(DirExists(folder));
}

TEST_F(AppDataFolder, PortableFolderBesideTheProgramComesFirst)
{
    m_home.Set(m_root + L"home");
    const std::wstring program = m_root + L"program/";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdWString(program + L"appdata")));
    EXPECT_EQ(GetAppDataDirFor(program), program + L"appdata/");
    EXPECT_FALSE(DirExists(m_root + L"home/.config/qor"));

    EXPECT_EQ(GetAppDataDirFor(m_root + L"other/"), m_root + L"home/.config/qor/");
}

TEST(AppFolders, ProgramFoldersEndInTheSeparator)
{
    EXPECT_EQ(GetPathSeparatorWStr(), L"/");
    EXPECT_EQ(GetProcessDir(), GetBundlePath() + L"/");
    EXPECT_TRUE(FileExists(GetQorLibDir() + L"libqor_lib.so"));
    EXPECT_EQ(GetTempDir().back(), L'/');
}

TEST(AppFolders, BuildTreeFindsFoldersInTheSourceTree)
{
    // The tests run from the build folder, so the source tree's folders are found.
    ASSERT_TRUE(RunningFromBuildDrop());
    const std::wstring tests = GetBuildDropDirHelper(L"tests");
    EXPECT_TRUE(FileExists(tests + L"runtime/AppFoldersTest.cpp"));
    // A missing folder is reported as missing, never replaced by the working directory.
    EXPECT_EQ(GetBuildDropDirHelper(L"no-such-folder"), L"");
}

TEST(AppFolders, SplitFolderList)
{
    EXPECT_EQ(SplitFolderList(L"  /a/b  ;;/c/"), (std::vector<std::wstring>{L"/a/b/", L"/c/"}));
    EXPECT_TRUE(SplitFolderList(L"").empty());
    EXPECT_TRUE(SplitFolderList(L" ; ").empty());
}
