/*
 * Pins the path and file helpers by example: conversion between script and native forms, splitting
 * and shortening of names, file operations, line reading and the search for a free numbered name.
 * The string helpers are checked on literal paths that need not exist. The others work in a
 * temporary folder that is deleted when the test returns, or on C streams over bytes in memory.
 * Results that look odd at first sight are part of the expected behaviour, so a change to a helper
 * shows up here.
 */
#include "runtime/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
std::wstring W(const QString& text)
{
    return text.toStdWString();
}

// Leaves an empty file. The ASSERT returns from this helper only; the calling test runs on.
void Touch(const std::wstring& path)
{
    QFile file(QString::fromStdWString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A C stream over the given bytes.
struct MemoryStream
{
    explicit MemoryStream(const std::string& bytes)
        : file(fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "r"))
    {
    }
    ~MemoryStream() { fclose(file); }
    FILE* file;
};
} // namespace

TEST(FileUtils, ScriptAndNativePathForms)
{
    struct Case
    {
        std::wstring path, script, native;
    };
    // The z: drive maps to the root: "/a/b" becomes "z:\a\b", and going back drops the drive in
    // either case. Relative paths only swap their slashes on the way back, and a bare "z:" stays
    // as it is.
    const Case cases[] = {
        {L"/a/b", L"z:\\a\\b", L"/a/b"},
        {L"Z:\\a\\b", L"Z:\\a\\b", L"/a/b"},
        {L"a\\b\\c", L"a\\b\\c", L"a/b/c"},
        {L"z:", L"z:", L"z:"},
        {L"", L"", L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ToScriptPath(c.path), c.script) << c.path;
        EXPECT_EQ(ToNativePath(c.path), c.native) << c.path;
    }
    EXPECT_EQ(ToNativePath(ToScriptPath(L"/home/x/model.3dm")), L"/home/x/model.3dm");

    EXPECT_TRUE(IsUnixFileName(L"/a"));
    // The root alone is no file name; something has to follow the slash.
    EXPECT_FALSE(IsUnixFileName(L"/"));
    EXPECT_TRUE(IsWinFileName(L"C:\\a"));
    EXPECT_FALSE(IsWinFileName(L"d:\\a"));
    EXPECT_FALSE(IsWinFileName(L"z:\\"));
}

TEST(FileUtils, FileNameBytesAreUTF8WithoutNormalisation)
{
    // A precomposed letter keeps its one code point, so files created under that name can be opened.
    EXPECT_EQ(FileNameW2A(L"/tmp/Z\u00FCrich"), "/tmp/Z\xC3\xBCrich");
    EXPECT_EQ(FileNameA2W("/tmp/Z\xC3\xBCrich"), L"/tmp/Z\u00FCrich");
    EXPECT_EQ(FileNameA2W(static_cast<const char*>(nullptr)), L"");

    QTemporaryDir dir;
    const std::wstring path = W(dir.path()) + L"/caf\u00E9.txt";
    // The file is created through the converted bytes and then looked up by the wide path, so both
    // ways must arrive at the same name on disk.
    FILE* file = std::fopen(FileNameW2A(path).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_TRUE(FileExists(path));
}

TEST(FileUtils, Splitting)
{
    EXPECT_EQ(GetFileExtension(L"/a.b/c"), L".");
    EXPECT_EQ(GetFileExtension(L"/a/b/c"), L"");
    // The extension comes back in lower case unless the second argument is true.
    EXPECT_EQ(GetFileExtension(L"X.3DM"), L".3dm");
    EXPECT_EQ(GetFileExtension(L"X.3DM", true), L".3DM");
    EXPECT_EQ(GetFileExtension(L"archive.3dm.bak"), L".bak");

    EXPECT_EQ(GetFileDirectory(L"a/b/c.txt"), L"a/b/");
    EXPECT_EQ(GetFileDirectory(L"c.txt"), L"./");
    EXPECT_EQ(GetFileFileName(L"/a/b/c.tar.gz"), L"c.tar.gz");
    // The base name ends at the first dot, "c" from "c.tar.gz", while ReplaceFileExtension below
    // cuts at the last one and gives "c.tar.zip".
    EXPECT_EQ(GetFileBaseName(L"/a/b/c.tar.gz"), L"c");

    EXPECT_EQ(ReplaceFileExtension(L"/a/b/c.tar.gz", L"zip"), L"/a/b/c.tar.zip");
    // The new extension may come with or without its dot, and an empty one removes the old.
    EXPECT_EQ(ReplaceFileExtension(L"/a/b/c.txt", L".js"), L"/a/b/c.js");
    EXPECT_EQ(ReplaceFileExtension(L"/a/b/c.txt", L""), L"/a/b/c");

    // Resolved as text, without the folders having to exist; a trailing slash is kept.
    EXPECT_EQ(GetAbsolutePath(L"/x/y/../z/"), L"/x/z/");
    EXPECT_EQ(GetAbsolutePath(L"/x/./y"), L"/x/y");
    EXPECT_EQ(GetAbsolutePath(L""), W(QDir::currentPath()));
}

TEST(FileUtils, CompactPath)
{
    // "/model.3dm" takes 10 of the 20 characters, which leaves 10 for the front, "/home/a/pr". The
    // three dots come on top, 23 in all. With a limit of 10 nothing is left for the front, and the
    // bare file name is returned, whole even when it is longer than the limit.
    EXPECT_EQ(GetCompactPath(L"/home/a/projects/model.3dm", 20), L"/home/a/pr.../model.3dm");
    EXPECT_EQ(GetCompactPath(L"/short.3dm", 20), L"/short.3dm");
    EXPECT_EQ(GetCompactPath(L"/home/a/a-very-long-model-name.3dm", 20), L"a-very-long-model-name.3dm");
    EXPECT_EQ(GetCompactPath(L"/home/a/projects/model.3dm", 10), L"model.3dm");
}

TEST(FileUtils, FileOperationsReportTheirOutcome)
{
    QTemporaryDir dir;
    const std::wstring root = W(dir.path()) + L"/";
    const std::wstring a = root + L"a.txt", b = root + L"b.txt", c = root + L"c.txt";
    Touch(a);
    EXPECT_TRUE(FileExists(a));
    // FileExists accepts folders too; DirExists tells them apart.
    EXPECT_TRUE(FileExists(root));
    EXPECT_TRUE(DirExists(root));
    EXPECT_FALSE(DirExists(a));
    EXPECT_TRUE(HaveWriteAccessToFile(a));
    EXPECT_FALSE(IsNetworkFile(a));

    EXPECT_TRUE(QorCopyFile(a, b, true));
    EXPECT_FALSE(QorCopyFile(a, b, true));
    EXPECT_FALSE(QorCopyFile(a, b, false)); // never overwrites
    EXPECT_FALSE(QorRenameFile(a, b));      // target exists
    // This moves a.txt to c.txt, which is then deleted, so the second delete and the last copy
    // fail for want of a source.
    EXPECT_TRUE(QorRenameFile(a, c));
    EXPECT_TRUE(QorDeleteFile(c));
    EXPECT_FALSE(QorDeleteFile(c));
    EXPECT_FALSE(QorCopyFile(c, a, false));
}

TEST(FileUtils, CurrentDirectory)
{
    QTemporaryDir dir;
    const std::wstring before = QorGetCurrentDirectory();
    ASSERT_TRUE(QorSetCurrentDirectory(W(dir.path())));
    // The system reports the folder with links resolved, hence the canonical path.
    EXPECT_EQ(QorGetCurrentDirectory(), W(QDir(dir.path()).canonicalPath()));
    EXPECT_FALSE(QorSetCurrentDirectory(W(dir.path()) + L"/missing"));
    // The current directory belongs to the whole process, so it is put back before the temporary
    // folder goes.
    ASSERT_TRUE(QorSetCurrentDirectory(before));
}

TEST(FileUtils, ReadLineVariants)
{
    MemoryStream stream("ab\r\ncd");
    std::string line;
    EXPECT_TRUE(ReadLine(line, stream.file));
    // CR LF shrinks to a single "\n". The last line has no ending and is returned without one.
    EXPECT_EQ(line, "ab\n");
    EXPECT_TRUE(ReadLine(line, stream.file));
    EXPECT_EQ(line, "cd");
    EXPECT_FALSE(ReadLine(line, stream.file));

    MemoryStream lone("a\rb\n");
    EXPECT_EQ(fpeek(lone.file), 'a');
    EXPECT_TRUE(ReadLine(line, lone.file));
    // A lone CR ends a line too and is kept. The "b" after it must not be lost, as the next call
    // shows.
    EXPECT_EQ(line, "a\r");
    EXPECT_TRUE(ReadLine(line, lone.file));
    EXPECT_EQ(line, "b\n");
    EXPECT_EQ(fpeek(lone.file), EOF);

    MemoryStream buffered("abcdef\nx");
    char buffer[4] = "zz";
    EXPECT_FALSE(ReadLine(buffer, 0, buffered.file));
    // A size of 1 has room for the terminator only and takes nothing from the stream: "abc" still
    // comes next. A size of 4 gives three characters at a time, so the line break arrives by
    // itself.
    EXPECT_TRUE(ReadLine(buffer, 1, buffered.file));
    EXPECT_STREQ(buffer, "");
    EXPECT_TRUE(ReadLine(buffer, 4, buffered.file));
    EXPECT_STREQ(buffer, "abc");
    EXPECT_TRUE(ReadLine(buffer, 4, buffered.file));
    EXPECT_STREQ(buffer, "def");
    EXPECT_TRUE(ReadLine(buffer, 4, buffered.file));
    EXPECT_STREQ(buffer, "\n");
    EXPECT_TRUE(ReadLine(buffer, 4, buffered.file));
    EXPECT_STREQ(buffer, "x");
    EXPECT_FALSE(ReadLine(buffer, 4, buffered.file));
    EXPECT_STREQ(buffer, "x"); // untouched at end of file
    EXPECT_FALSE(ReadLine(buffer, 4, nullptr));
}

TEST(FileUtils, IncrementFileName)
{
    QTemporaryDir dir;
    const std::wstring root = W(dir.path()) + L"/";
    struct Case
    {
        std::wstring name, next;
    };
    // Digits at the end of the base name count up and keep their width: v007 gives v008, v099
    // gives v100. Without digits 01 is added, and a one-digit result is padded to two, r02. The
    // last case needs more than 32 bits.
    const Case cases[] = {
        {L"part.3dm", L"part01.3dm"},
        {L"part01.3dm", L"part02.3dm"},
        {L"r9.3dm", L"r10.3dm"},
        {L"r1.3dm", L"r02.3dm"},
        {L"v007.3dm", L"v008.3dm"},
        {L"v099.3dm", L"v100.3dm"},
        {L"a.b.3dm", L"a.b01.3dm"},
        {L"noext", L"noext01"},
        {L"big4294967295.3dm", L"big4294967296.3dm"},
    };
    for (const Case& c : cases)
    {
        std::wstring out;
        EXPECT_TRUE(IncrementFileName(root + c.name, out)) << c.name;
        EXPECT_EQ(out, root + c.next) << c.name;
    }

    // Taken names are skipped.
    Touch(root + L"part01.3dm");
    Touch(root + L"part02.3dm");
    std::wstring out;
    // part01 and part02 exist by now, so the search goes on to part03.
    EXPECT_TRUE(IncrementFileName(root + L"part.3dm", out));
    EXPECT_EQ(out, root + L"part03.3dm");

    // Digits beyond any number give up instead of trying the same name forever.
    EXPECT_FALSE(IncrementFileName(root + L"n99999999999999999999999.3dm", out));
    // Fails because nothing stands before the extension.
    EXPECT_FALSE(IncrementFileName(root + L".3dm", out));
}
