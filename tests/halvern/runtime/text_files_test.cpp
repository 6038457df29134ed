/*
 * Exercises the file and directory helpers on small files written into a TempDir, then the path
 * and string helpers on literals. Lines and directory names come back in library-allocated arrays,
 * which the tests copy into std::string vectors to compare and release with shvecv_free or
 * ptr_array_free. Error messages are part of the behaviour under test, so calls expected to fail
 * run between CaptureStderr and GetCapturedStderr, which must stay paired.
 */
#include "runtime/alloc.h"
#include "runtime/hvec.h"
#include "support/temp_dir.h"
#include "runtime/text.h"
#include "runtime/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Copies each line up to its zero byte, so the result outlives the freed lines. Stored sizes do
// not show in it and are checked separately.
std::vector<std::string> lines_of(char** lines)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; i < shvec_size(lines); ++i)
        out.emplace_back(lines[i]);
    return out;
}

TEST(TextFiles, LinesKeepOrDropTheirNewline)
{
    TempDir dir;
    const std::string path = dir.write("ab.txt", "a\nb");

    char** dropped = read_file_halvern3d1(path.c_str(), 0);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(lines_of(dropped), (std::vector<std::string>{"a", "b"}));
    // The stored size includes the terminating zero, so the one-letter line has size 2.
    EXPECT_EQ(shvec_size(dropped[0]), 2u);
    EXPECT_EQ(shvec_size(dropped[1]), 2u);
    shvecv_free(dropped);

    char** kept = read_file_halvern3d1(path.c_str(), 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(lines_of(kept), (std::vector<std::string>{"a\n", "b"}));
    EXPECT_EQ(shvec_size(kept[0]), 3u);
    // The file ends without a newline, and none is added to the last line even when newlines are
    // kept.
    EXPECT_EQ(shvec_size(kept[1]), 2u);
    shvecv_free(kept);
}

TEST(TextFiles, LongLastLineAndEmptyFile)
{
    TempDir dir;
    const std::string tail(300, 'z');
    // Only the \n is dropped: the \r stays and a blank line becomes an empty string.
    char** lines = read_file_halvern3d1(dir.write("long.txt", "x\r\n\n" + tail).c_str(), 0);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines_of(lines), (std::vector<std::string>{"x\r", "", tail}));
    shvecv_free(lines);

    char** empty = read_file_halvern3d1(dir.write("empty.txt", "").c_str(), 0);
    // An empty file gives an empty vector, not null, which is reserved for a file that cannot be
    // opened.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(shvec_size(empty), 0u);
    shvecv_free(empty);
}

TEST(TextFiles, MissingFilesAreReported)
{
    TempDir dir;
    const std::string missing = dir.file("missing.txt");
    CaptureStderr();
    EXPECT_EQ(read_file_halvern3d1(missing.c_str(), 0), nullptr);
    EXPECT_EQ(countlines(missing.c_str(), 1), -1);
    EXPECT_EQ(file_size(missing.c_str()), -1);
    // Two messages for three failed calls: file_size reports a missing file by its return value
    // alone.
    EXPECT_EQ(GetCapturedStderr(), "read_file_halvern3d1(): couldn't open file " + missing +
                                       "\ncountlines(): couldn't open file " + missing + "\n");
}

TEST(TextFiles, CountlinesSkipsBlankLinesOnRequest)
{
    TempDir dir;
    const std::string path = dir.write("c.txt", "one\n\n   \ntwo");
    EXPECT_EQ(countlines(path.c_str(), 1), 4);
    // The line of three spaces counts as blank too, leaving "one" and "two". The unterminated last
    // line is counted in both modes.
    EXPECT_EQ(countlines(path.c_str(), 0), 2);
    EXPECT_EQ(file_size(path.c_str()), 12);
}

TEST(TextFiles, CopyFileCopiesAndReportsFailures)
{
    TempDir dir;
    // The explicit length is needed because of the embedded zero; without it the string would end
    // after "binary".
    const std::string bytes("binary\0data\n", 12);
    const std::string src = dir.write("src.bin", bytes);
    const std::string dest = dir.file("dest.bin");
    ASSERT_EQ(copy_file(dest.c_str(), src.c_str()), 0);
    EXPECT_EQ(file_size(dest.c_str()), 12);

    const std::string missing = dir.file("none");
    const std::string unwritable = dir.file("no/such/folder/file");
    CaptureStderr();
    EXPECT_EQ(copy_file(dest.c_str(), missing.c_str()), -1);
    EXPECT_EQ(copy_file(unwritable.c_str(), src.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "copy_file(): couldn't open file " + missing +
                                       " for reading\ncopy_file(): couldn't open file " + unwritable +
                                       " for writing\n");
    EXPECT_EQ(file_size(dest.c_str()), 12); // untouched when the source is missing
}

TEST(TextFiles, CopyFailingOnWriteIsNotReportedAsSuccess)
{
    // Linux's /dev/full opens normally and fails on writing. With buffered output, so short a text
    // may not reach the device until the flush or close, so errors there matter too.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    TempDir dir;
    const std::string src = dir.write("src.txt", "some text");
    CaptureStderr();
    EXPECT_EQ(copy_file("/dev/full", src.c_str()), -1);
    EXPECT_EQ(GetCapturedStderr(), "copy_file(): error writing file /dev/full\n");
}

TEST(TextFiles, CopyToWorkingFolderTakesAnyNameLength)
{
    TempDir dir;
    const std::string name(240, 'n'); // with "./" beyond what short fixed buffers hold
    const std::string src = dir.write(name + ".txt", "abc");
    // A name of 600 characters exceeds the usual limit of 255 bytes, so the file is never created
    // and the call has to refuse it. The 244 characters of the other name still fit.
    const std::string overlong = dir.file(std::string(600, 'o'));
    const auto previous = std::filesystem::current_path();
    std::filesystem::create_directory(dir.path() / "work");
    std::filesystem::current_path(dir.path() / "work");
    // The working folder belongs to the whole process, so results are only stored here and checked
    // once the previous folder is restored.
    const int copied = copy_file_to_cwd(src.c_str());
    CaptureStderr();
    const int refused = copy_file_to_cwd(overlong.c_str());
    GetCapturedStderr();
    std::filesystem::current_path(previous);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(file_size((dir.path() / "work" / (name + ".txt")).c_str()), 3);
    EXPECT_EQ(refused, -1);
}

TEST(TextFiles, ListDirectoryNamesEveryEntry)
{
    TempDir dir;
    dir.write("a.off", "");
    dir.write("b.obj", "");
    char** names = nullptr;
    const int n = list_directory(dir.path().c_str(), &names);
    ASSERT_EQ(n, 4);
    // Directory entries arrive in no fixed order, hence the sorted copy.
    std::vector<std::string> sorted(names, names + n);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{".", "..", "a.off", "b.obj"}));
    ptr_array_free(reinterpret_cast<void**>(names), uint64_t(n));

    EXPECT_EQ(list_directory(nullptr, &names), 0);
    EXPECT_EQ(list_directory(dir.path().c_str(), nullptr), 0);
    CaptureStderr();
    EXPECT_EQ(list_directory(dir.file("none").c_str(), &names), 0);
    // Failure also resets the output pointer, so the array released above cannot be mistaken for a
    // result.
    EXPECT_EQ(names, nullptr);
    GetCapturedStderr();
}

TEST(TextFiles, PathAndTextHelpers)
{
    EXPECT_STREQ(path_basename("/a/b/c.obj"), "c.obj");
    EXPECT_STREQ(path_basename("c.obj"), "c.obj");
    EXPECT_STREQ(path_basename("/a/"), "");
    // An empty path gives null, whereas "/a/" gives an empty string: a separator was found there
    // with nothing after it.
    EXPECT_EQ(path_basename(""), nullptr);
    EXPECT_EQ(path_basename(nullptr), nullptr);

    struct SplitCase
    {
        const char* text;
        const char* head;
        const char* tail; // null: no separator
    };
    for (const SplitCase& c : {SplitCase{"mesh.off", "mesh", "off"}, SplitCase{"mesh", "mesh", nullptr},
                               SplitCase{".off", "", "off"}, SplitCase{"a.b.c", "a.b", "c"}})
    {
        // The filler shows that the head is written even without a separator: "mesh" replaces it
        // in full.
        char buffer[32] = "untouched";
        const char* tail = str_split_last(c.text, '.', buffer);
        EXPECT_STREQ(buffer, c.head) << c.text;
        if (c.tail)
            EXPECT_STREQ(tail, c.tail) << c.text;
        else
            EXPECT_EQ(tail, nullptr) << c.text;
    }
    char in_place[] = "mesh.off";
    EXPECT_STREQ(str_split_last(in_place, '.', in_place), "off");
    EXPECT_STREQ(in_place, "mesh");
    char untouched[] = "keep";
    // Empty text leaves the buffer alone, unlike ".off", which writes an empty head.
    EXPECT_EQ(str_split_last("", '.', untouched), nullptr);
    EXPECT_STREQ(untouched, "keep");

    EXPECT_EQ(str_casecmp_nonnull("Abc", "aBC"), 0);
    // Null on either side gives 1, so the result only means "different" there and cannot order
    // strings.
    EXPECT_EQ(str_casecmp_nonnull(nullptr, "a"), 1);
    EXPECT_EQ(str_casecmp_nonnull("a", nullptr), 1);
    // Letters are compared after case folding; by raw bytes 'a' (97) would follow 'B' (66).
    EXPECT_LT(str_casecmp_nonnull("a", "B"), 0);
}
} // namespace
