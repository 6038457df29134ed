/*
 * Checks how the bi6 basis table is read from bytes and from disk, and the setting for where its
 * file lies. The byte images come from synthetic, whose weights encode their own position, so a
 * value stored in the wrong place shows. The parsed table is held in a table_ptr, which frees it.
 * Failures are judged by the text on stderr and, under CountingAllocator, by nothing staying
 * allocated. The path test changes HOME for the whole process.
 */
#include <gtest/gtest.h>

#include "conversion/basis_file.h"
#include "conversion/basis_path.h"
#include "halvern.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"
#include "support/temp_dir.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The managed type is double**, so the pointer to the table is a double***: valence, then row,
// then weight.
struct table_deleter
{
    void operator()(double*** t) const { bi6_basis_table_free(t); }
};
using table_ptr = std::unique_ptr<double**, table_deleter>;

// Writes the low byte first whatever the machine's order: 12345 (0x3039) becomes 39 30 00 00.
void put32(std::vector<unsigned char>& out, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(uint32_t(v) >> (8 * i)));
}

void put64(std::vector<unsigned char>& out, double d)
{
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

// A file with largest valence n whose weight (v, r, a) is v + r / 100 + a / 1e4;
// wrong_at names a valence whose block starts with 4 instead.
std::vector<unsigned char> synthetic(int32_t n, int32_t wrong_at = -1)
{
    std::vector<unsigned char> out;
    put32(out, n);
    put32(out, 12345);
    for (int v = 3; v <= n; ++v)
    {
        // Valence 4 has no block in the file; its place in the table stays null.
        if (v == 4)
            continue;
        put32(out, v == wrong_at ? 4 : v);
        for (int r = 0; r < 6 * v + 1; ++r)
            for (int a = 0; a < 49; ++a)
                put64(out, v + r / 100.0 + a / 1e4);
    }
    return out;
}

table_ptr read(const std::vector<unsigned char>& bytes)
{
    return table_ptr(read_bi6_basis_table(bytes.data(), bytes.size(), "test.dat"));
}
} // namespace

TEST(BasisFile, SyntheticFileOfValenceEight)
{
    const std::vector<unsigned char> bytes = synthetic(8);
    // The length is 8 for the header, then for each valence 4 + (6v + 1) * 49 * 8. With 179 rows
    // in five blocks that makes 8 + 20 + 70168 = 70196 bytes.
    EXPECT_EQ(bytes.size(), bi6_basis_file_length(8));
    TempDir dir;
    const std::string path = dir.write("basis.dat", std::string(bytes.begin(), bytes.end()));
    table_ptr t(read_quad_bi6_extraordinary_patches_basis_funcs(path.c_str()));
    ASSERT_TRUE(t);
    // Valence v sits at index v - 3, so valences 3 to 8 take six places.
    ASSERT_EQ(hvec_size(t.get()), 6u);
    EXPECT_EQ(t.get()[1], nullptr);
    const int rows[] = {19, 0, 31, 37, 43, 49};
    for (int i = 0; i < 6; ++i)
    {
        if (i == 1)
            continue;
        ASSERT_EQ(hvec_size(t.get()[i]), uint64_t(rows[i]));
        // The last weight of the last row is reached only if every row before it had the right
        // length. For valence 8 it is 8 + 0.48 + 0.0048 = 8.4848.
        const double* row = t.get()[i][rows[i] - 1];
        EXPECT_EQ(hvec_size(row), 49u);
        EXPECT_EQ(hvec_header_of(row)->elem_size, 8u);
        EXPECT_DOUBLE_EQ(row[48], i + 3 + (rows[i] - 1) / 100.0 + 48 / 1e4);
    }
    EXPECT_EQ(bi6_basis_rows(t.get(), 4), nullptr);
    EXPECT_EQ(bi6_basis_rows(t.get(), 9), nullptr);
    EXPECT_EQ(bi6_basis_rows(t.get(), 2), nullptr);
    EXPECT_NE(bi6_basis_rows(t.get(), 8), nullptr);
}

TEST(BasisFile, SmallAndBrokenFiles)
{
    // Valence 2 is the smallest accepted: a header without blocks gives an empty table, not a null
    // one.
    table_ptr two = read(synthetic(2));
    ASSERT_TRUE(two);
    EXPECT_EQ(hvec_size(two.get()), 0u);
    table_ptr three = read(synthetic(3));
    ASSERT_EQ(hvec_size(three.get()), 1u);
    EXPECT_EQ(hvec_size(three.get()[0]), 19u);
    EXPECT_FALSE(read(synthetic(1)));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(read(synthetic(8, 5)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error reading test.dat, 4 is incorrect valence"),
              std::string::npos);

    // Every truncation fails, and frees what it built.
    const std::vector<unsigned char> full = synthetic(6);
    CountingAllocator counting;
    testing::internal::CaptureStderr();
    // The cuts fall in the header, right after it, inside the first block's valence, just before
    // its first weight, halfway and one byte short.
    for (size_t cut :
         {size_t(0), size_t(7), size_t(8), size_t(11), size_t(12), full.size() / 2, full.size() - 1})
    {
        const std::vector<unsigned char> part(full.begin(), full.begin() + std::ptrdiff_t(cut));
        EXPECT_FALSE(read(part)) << cut;
    }
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ends early"), std::string::npos);
    EXPECT_EQ(CountingAllocator::counts().live, 0);

    // An absurd valence is refused before anything is allocated.
    std::vector<unsigned char> huge;
    put32(huge, 2000000000);
    put32(huge, 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(read(huge));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("more than 64"), std::string::npos);
}

TEST(BasisFile, MissingFileAndOutOfMemory)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(table_ptr(read_quad_bi6_extraordinary_patches_basis_funcs("/nonexistent/basis.dat")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("couldn't open file /nonexistent/basis.dat"),
              std::string::npos);
    const std::vector<unsigned char> bytes = synthetic(5);
    CountingAllocator counting;
    // The table needs 19 + 31 = 50 rows, so each of these twenty failures strikes while it is
    // being built.
    for (int fail = 0; fail < 20; ++fail)
    {
        counting.fail_after(fail);
        EXPECT_FALSE(read(bytes));
        EXPECT_EQ(CountingAllocator::counts().live, 0);
    }
}

// The path buffer takes 1023 characters and refuses 1024; with none set the
// default lies under HOME, resolved afresh into the caller's buffer each time.
TEST(BasisFile, PathSetting)
{
    char buf[basis_path_size];
    const std::string longest(1023, 'a');
    EXPECT_EQ(set_kp_bi6_basis_functions_fname(longest.c_str()), 0);
    EXPECT_EQ(get_kp_bi6_basis_functions_fname(buf), longest);
    testing::internal::CaptureStderr();
    EXPECT_EQ(set_kp_bi6_basis_functions_fname(std::string(1024, 'b').c_str()), 1);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("length of fname=1024 is too long; must be at most 1023"),
        std::string::npos);
    // A refused name leaves the earlier one in force.
    EXPECT_EQ(get_kp_bi6_basis_functions_fname(buf), longest);

    const char* saved = std::getenv("HOME");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string home = saved ? saved : "";
    EXPECT_EQ(set_kp_bi6_basis_functions_fname(""), 0);
    // The default's tail has 23 characters, so a HOME of 1000 just fills the 1023 allowed and 1001
    // is too long.
    setenv("HOME", std::string(1000, 'h').c_str(), 1);
    EXPECT_EQ(get_kp_bi6_basis_functions_fname(buf), std::string(1000, 'h') + "/halvern3d/quad_bi6.dat");
    setenv("HOME", std::string(1001, 'h').c_str(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_kp_bi6_basis_functions_fname(buf), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("HOME string is too long!"), std::string::npos);
    unsetenv("HOME");
    testing::internal::CaptureStderr();
    EXPECT_EQ(get_kp_bi6_basis_functions_fname(buf), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("HOME is not set"), std::string::npos);
    setenv("HOME", "/home/someone", 1);
    EXPECT_STREQ(get_kp_bi6_basis_functions_fname(buf), "/home/someone/halvern3d/quad_bi6.dat");
    if (saved)
        setenv("HOME", home.c_str(), 1);
    // An empty name brings back the default for the tests that follow.
    EXPECT_EQ(set_kp_bi6_basis_functions_fname(""), 0);
}
