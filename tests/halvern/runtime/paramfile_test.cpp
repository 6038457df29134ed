/*
 * Writes small parameter texts to a temporary directory, reads them into a table of lines and
 * looks values up by name. A lookup matches the first word of a line, then needs the line to have
 * the form name = value. It returns 0 on success and -1 on failure, where a single value is left
 * untouched. A null table counts as success and keeps the caller's defaults.
 */
#include "runtime/hvec.h"
#include "runtime/paramfile.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Owns the table of a test. read keeps only the latest pointer, so it is called once per test; a
// second call would leak the first table.
class ParamFile : public testing::Test
{
protected:
    ~ParamFile() override { shvecv_free(table_); }

    char** read(const std::string& text)
    {
        table_ = read_paramfile(dir_.write("params.txt", text).c_str());
        return table_;
    }

    TempDir dir_;
    char** table_ = nullptr;
};

TEST_F(ParamFile, ValuesAreFoundByTheirFirstWord)
{
    char** table = read("tol = 0.5\nn=3\nn 4\ncount   =   -12  \na%d%s = 7\n");
    ASSERT_NE(table, nullptr);
    double tol = 0;
    EXPECT_EQ(read_param_from_paramfile(table, "tol", &tol), 0);
    EXPECT_EQ(tol, 0.5);
    int count = 0;
    EXPECT_EQ(read_iparam_from_paramfile(table, "count", &count), 0);
    EXPECT_EQ(count, -12);
    // A name is matched as text, never read as a format.
    int odd = 0;
    EXPECT_EQ(read_iparam_from_paramfile(table, "a%d%s", &odd), 0);
    EXPECT_EQ(odd, 7);
}

TEST_F(ParamFile, ALineOfAnotherShapeNeverMatches)
{
    // "n=3" has the first word "n=3", so the lookup of n finds "n 4", which
    // does not read as "n = value".
    char** table = read("tol = 0.5\nn=3\nn 4\n");
    int n = -1;
    double missing = -1;
    CaptureStderr();
    EXPECT_EQ(read_iparam_from_paramfile(table, "n", &n), -1);
    EXPECT_EQ(read_param_from_paramfile(table, "absent", &missing), -1);
    EXPECT_EQ(GetCapturedStderr(), "read_iparam_from_paramfile couldn't read param n\n"
                                   "read_param_from_paramfile couldn't read param absent\n");
    EXPECT_EQ(n, -1);
    EXPECT_EQ(missing, -1);
}

TEST_F(ParamFile, PointFieldsAreReadInOrderUntilOneFails)
{
    char** table = read("p.y = 2\np.x = 1.5\n");
    double p[3] = {9, 9, 9};
    CaptureStderr();
    // x and y are found although the file lists them in reverse. z is missing, so the call fails
    // with p[0] and p[1] already overwritten and p[2] unchanged.
    EXPECT_EQ(read_point3_from_paramfile(table, "p", p), -1);
    EXPECT_EQ(GetCapturedStderr(), "read_point3_from_paramfile couldn't read z field of p\n");
    EXPECT_EQ(p[0], 1.5);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 9);
}

TEST_F(ParamFile, WithoutATableTheCallerKeepsItsDefaults)
{
    int n = 5;
    double d = 2.5;
    double p[3] = {1, 2, 3};
    EXPECT_EQ(read_iparam_from_paramfile(nullptr, "n", &n), 0);
    EXPECT_EQ(read_param_from_paramfile(nullptr, "d", &d), 0);
    EXPECT_EQ(read_point3_from_paramfile(nullptr, "p", p), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(p[2], 3);

    EXPECT_EQ(read(""), nullptr);
}

TEST_F(ParamFile, OverlongNamesFailSilently)
{
    char** table = read("x = 1\n");
    const std::string name(501, 'x');
    int n = 0;
    // A name of 501 characters fails like a missing one, but without the message that an absent
    // name prints.
    CaptureStderr();
    EXPECT_EQ(read_iparam_from_paramfile(table, name.c_str(), &n), -1);
    EXPECT_EQ(GetCapturedStderr(), "");
}

TEST(ParamFileLines, CompareByFirstWord)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // A word ends at white space and leading blanks are skipped, so the two key lines are equal. A
    // blank line has an empty word, which sorts before "a".
    for (const Case& c : {Case{"abc = 1", "abd = 0", -1}, Case{"  key = 1", "key\t= 2", 0}, Case{"", "a", -1},
                          Case{"   ", "", 0}, Case{"ab", "a", 1}})
    {
        EXPECT_EQ(paramfile_line_compare(&c.a, &c.b), c.expected) << c.a << " | " << c.b;
        // Swapping the sides must flip the sign, as sorting needs a consistent order.
        EXPECT_EQ(paramfile_line_compare(&c.b, &c.a), -c.expected) << c.b << " | " << c.a;
    }
}
} // namespace
