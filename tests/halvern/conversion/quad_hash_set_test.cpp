#include "conversion/quad_hash_set.h"

#include <gtest/gtest.h>

#include <vector>

// The growth asks whether a line of candidates meets its grid before it
// compares the line with the grid's lines: a missed member would let a grid
// grow round onto itself, and -1 (a cell without a candidate) taken for a
// member only costs the comparisons.
TEST(QuadHashSet, HoldsEveryInsertedQuadThroughItsRegrowths)
{
    quad_hash_set set;
    EXPECT_FALSE(set.contains(0));
    EXPECT_FALSE(set.contains(-1)) << "an empty set";
    std::vector<int32_t> quads;
    for (int32_t q = 0; q < 3000; ++q)
        quads.push_back(q * 7919 % 100003);
    // In pieces, each past the table's load, with repeats.
    for (size_t at = 0; at < quads.size(); at += 250)
    {
        ASSERT_TRUE(set.insert(quads.data() + at, 250));
        ASSERT_TRUE(set.insert(quads.data(), 3));
    }
    for (const int32_t q : quads)
        EXPECT_TRUE(set.contains(q)) << q;
    int32_t outside = 0;
    for (int32_t q = 0; q < 100003; ++q)
        outside += set.contains(q);
    EXPECT_EQ(outside, 3000) << "nothing but the inserted quads";
    EXPECT_FALSE(set.contains(-1)) << "empty slots hold -1";

    const int32_t none[] = {-1, -1, 1, 100002};
    const int32_t one[] = {-1, quads[2999], -1};
    EXPECT_FALSE(set.any_of(none, 4));
    EXPECT_TRUE(set.any_of(one, 3));
    EXPECT_FALSE(set.any_of(one, 1));
    EXPECT_FALSE(set.any_of(nullptr, 0));
}
