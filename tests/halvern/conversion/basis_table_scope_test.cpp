#include <gtest/gtest.h>

#include "conversion/basis_file.h"
#include "conversion/basis_table_scope.h"
#include "conversion/bezier_basis.h"
#include "support/counting_allocator.h"
#include "support/temp_dir.h"

#include <cstring>
#include <string>

namespace
{
// A basis file of valences 3 and 5 whose weights all equal w.
std::string basis_bytes(double w)
{
    std::string out;
    const auto put = [&](const void* p, size_t n) { out.append(static_cast<const char*>(p), n); };
    const int32_t head[2] = {5, 0};
    put(head, sizeof head);
    for (const int32_t v : {3, 5})
    {
        put(&v, 4);
        for (int i = 0; i < (6 * v + 1) * 49; ++i)
            put(&w, 8);
    }
    return out;
}

double first_weight(const basis_tables& t) { return bi6_basis_rows(t.table, 3)[0][0]; }
} // namespace

// Inside a scope a second conversion of the same file shares the first
// one's tables (the file is not read again), the Bezier form made when first
// asked for; another file is read afresh, and a file that cannot be read
// fails with its message at every call.
TEST(BasisTableScope, SharesOneReadingPerFile)
{
    TempDir dir;
    const std::string a = dir.write("a.dat", basis_bytes(1.0)), b = dir.write("b.dat", basis_bytes(2.0));
    CountingAllocator counting;
    {
        const basis_table_scope scope;
        basis_tables first, again, other;
        ASSERT_TRUE(basis_tables_of(a.c_str(), false, &first));
        EXPECT_EQ(first.bezier, nullptr);
        std::remove(a.c_str());
        ASSERT_TRUE(basis_tables_of(a.c_str(), true, &again));
        EXPECT_EQ(again.table, first.table);
        ASSERT_NE(again.bezier, nullptr);
        double*** const bezier = bi6_bezier_basis_table(again.table);
        EXPECT_EQ(std::memcmp(bi6_basis_rows(bezier, 5)[30], bi6_basis_rows(again.bezier, 5)[30], 49 * sizeof(double)),
                  0);
        bi6_basis_table_free(bezier);
        ASSERT_TRUE(basis_tables_of(b.c_str(), false, &other));
        EXPECT_TRUE(other.owned);
        EXPECT_EQ(first_weight(other), 2.0);
        EXPECT_EQ(first_weight(first), 1.0);
        for (int k = 0; k < 2; ++k)
        {
            basis_tables none;
            testing::internal::CaptureStderr();
            EXPECT_FALSE(basis_tables_of(dir.file("missing.dat").c_str(), false, &none));
            EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.dat"), std::string::npos);
        }
        for (basis_tables* t : {&first, &again, &other})
            basis_tables_release(t);
        EXPECT_GT(CountingAllocator::counts().live, 0); // the scope's tables
    }
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

// Without a scope each call owns what it reads; memory running out at any
// allocation, in a scope or not, gives false or tables, and nothing leaks.
TEST(BasisTableScope, OwnsOutsideAScopeAndLeaksNothing)
{
    TempDir dir;
    const std::string a = dir.write("a.dat", basis_bytes(1.0));
    CountingAllocator counting;
    for (const bool scoped : {false, true})
        for (int fail = 0; fail < 250; ++fail)
        {
            counting.fail_after(fail);
            {
                basis_table_scope* scope = scoped ? new basis_table_scope : nullptr;
                for (int k = 0; k < 2; ++k)
                {
                    basis_tables t;
                    if (basis_tables_of(a.c_str(), true, &t))
                    {
                        EXPECT_EQ(t.owned, !scoped || fail == 0);
                        EXPECT_EQ(first_weight(t), 1.0);
                    }
                    basis_tables_release(&t);
                }
                delete scope;
            }
            EXPECT_EQ(CountingAllocator::counts().live, 0) << scoped << " " << fail;
        }
}
