#include "runtime/TextFile.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class TextFiles : public ::testing::Test
{
protected:
    // Keeps the user's real configuration folder out of the tests.
    void SetUp() override { setenv("XDG_CONFIG_HOME", FileNameW2A(m_root + L"config").c_str(), 1); }

    std::wstring Write(const std::wstring& name, const std::string& bytes)
    {
        const std::wstring path = m_root + name;
        QDir().mkpath(QString::fromStdWString(GetFileDirectory(path)));
        QFile file(QString::fromStdWString(path));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }

    QTemporaryDir m_dir;
    std::wstring m_root = m_dir.path().toStdWString() + L"/";
};
} // namespace

TEST_F(TextFiles, DecodingRule)
{
    std::wstring text = L"unchanged";
    EXPECT_FALSE(LoadTextFile(m_root + L"missing.txt", text));
    EXPECT_EQ(text, L"unchanged");

    EXPECT_TRUE(LoadTextFile(Write(L"cp1252.txt", "Z\xFCrich \x80\r\n"), text));
    EXPECT_EQ(text, L"Z\u00FCrich \u20AC\r\n"); // line ends stay as they are

    const char utf16[] = "\xFF\xFE"
                         "A\0\xFC\0";
    EXPECT_TRUE(LoadTextFileFromMemory(utf16, sizeof utf16 - 1, text));
    EXPECT_EQ(text, L"A\u00FC");
    EXPECT_TRUE(LoadTextFile(Write(L"utf8.txt", "\xEF\xBB\xBFZ\xC3\xBCrich"), text));
    EXPECT_EQ(text, L"Z\u00FCrich");
}

TEST_F(TextFiles, HeaderIncludesAreReplaced)
{
    Write(L"lib.js", "LIB");
    EXPECT_EQ(LoadTextFileCached(Write(L"nolf.js", "#include \"lib.js\""), true), L"#include \"lib.js\"");
    EXPECT_EQ(LoadTextFileCached(Write(L"lf.js", "#include \"lib.js\"\n"), true), L"LIB\n");

    const std::wstring main = Write(L"main.js", "// header comment\n"
                                                "\n"
                                                "   #include \"lib.js\"   \r\n"
                                                "code();\n"
                                                "// kept comment\n"
                                                "#include \"lib.js\"\n"
                                                "tail");
    EXPECT_EQ(LoadTextFileCached(main, true), L"LIB\ncode();\n// kept comment\n#include \"lib.js\"\ntail");

    // An include line without its closing quote ends the header.
    EXPECT_EQ(LoadTextFileCached(Write(L"open.js", "#include \"lib.js\n#include \"lib.js\"\n"), true),
              L"#include \"lib.js\n#include \"lib.js\"\n");
}

TEST_F(TextFiles, CyclesEndAtTheFirstFileMetAgain)
{
    const std::wstring a = Write(L"a.js", "#include \"b.js\"\nA\n");
    Write(L"b.js", "#include \"a.js\"\nB\n");
    EXPECT_EQ(LoadTextFileCached(a, true), L"#include \"b.js\"\nA\n\nB\n\nA\n");
}

TEST_F(TextFiles, IncludesBelowDepthTenStayUnexpanded)
{
    for (int i = 0; i < 12; ++i)
        Write(L"deep/f" + std::to_wstring(i) + L".js",
              "#include \"f" + std::to_string(i + 1) + ".js\"\nbody" + std::to_string(i) + "\n");
    Write(L"deep/f12.js", "body12\n");

    std::wstring expected = L"#include \"f11.js\"\nbody10\n";
    for (int i = 9; i >= 0; --i)
        expected += L"\nbody" + std::to_wstring(i) + L"\n";
    EXPECT_EQ(LoadTextFileCached(m_root + L"deep/f0.js", true), expected);
}

TEST_F(TextFiles, MissingIncludeGivesAnEmptyLineAndIsNeverSoughtInTheWorkingDirectory)
{
    const std::wstring cwd = QorGetCurrentDirectory();
    Write(L"cwd/planted.js", "PLANTED");
    ASSERT_TRUE(QorSetCurrentDirectory(m_root + L"cwd"));
    const std::wstring text =
        LoadTextFileCached(Write(L"scripts/s.js", "#include \"planted.js\"\nbody\n"), true);
    QorSetCurrentDirectory(cwd);
    EXPECT_EQ(text, L"\nbody\n");
    EXPECT_NE(ReadLog().find("Include file \"planted.js\""), std::string::npos);
}

TEST_F(TextFiles, FirstLoadDecidesUntilTheCacheIsEmptied)
{
    Write(L"lib.js", "LIB");
    const std::wstring script = Write(L"once.js", "#include \"lib.js\"\nbody\n");
    EXPECT_EQ(LoadTextFileCached(script, false), L"#include \"lib.js\"\nbody\n");
    EXPECT_EQ(LoadTextFileCached(script, true), L"#include \"lib.js\"\nbody\n");

    Write(L"once.js", "changed\n");
    EXPECT_EQ(LoadTextFileCached(script, true), L"#include \"lib.js\"\nbody\n");

    const std::wstring ini = Write(L"qor.ini", "[UI]\nDisableFileCaching=y\n");
    Settings.SetIniFile(ini);
    EXPECT_TRUE(GetDisableFileCaching());
    EXPECT_EQ(LoadTextFileCached(script, true), L"changed\n");
    Write(L"qor.ini", "[UI]\nDisableFileCaching=n\n");
    Settings.SetIniFile(ini);
    EXPECT_FALSE(GetDisableFileCaching());
}

TEST_F(TextFiles, IncludeFoldersPreferTheBuiltInCopy)
{
    const std::wstring builtIn = m_root + L"builtin/", user = m_root + L"user/", extra = m_root + L"extra/";
    Write(L"builtin/shared.js", "");
    Write(L"user/shared.js", "");
    Write(L"user/onlyuser.js", "");
    Write(L"extra/sub/shared.js", "");
    Write(L"builtin/sub/shared.js", "");
    const std::vector<std::wstring> userDirs = {user, extra};

    EXPECT_EQ(FindIncludeFile(builtIn, L"shared.js", builtIn, userDirs), builtIn + L"shared.js");
    EXPECT_EQ(FindIncludeFile(builtIn, L"onlyuser.js", builtIn, userDirs), user + L"onlyuser.js");
    EXPECT_EQ(FindIncludeFile(user, L"shared.js", builtIn, userDirs), builtIn + L"shared.js");
    EXPECT_EQ(FindIncludeFile(user, L"onlyuser.js", builtIn, userDirs), user + L"onlyuser.js");
    EXPECT_EQ(FindIncludeFile(extra + L"sub/", L"shared.js", builtIn, userDirs), builtIn + L"sub/shared.js");
    EXPECT_EQ(FindIncludeFile(builtIn, L"none.js", builtIn, userDirs), L"");
    EXPECT_EQ(FindIncludeFile(builtIn, L"shared.js", L"", userDirs), builtIn + L"shared.js");
}
