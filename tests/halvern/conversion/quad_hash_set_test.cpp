#include "conversion/growth_lookups.h"
#include "conversion/quad_hash_set.h"
#include "conversion/quad_set_grid.h"
#include "runtime/alloc.h"
#include "support/quad_fixtures.h"

#include <gtest/gtest.h>

#include <memory>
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

// A set lent a stamp table marks the quads within it there and hashes the
// rest; a later set on the table sees none of an earlier one's quads, and a
// set gives the table back when it goes.  The growth scope lends its two
// tables to two sets at once and a third set hashes.
TEST(QuadHashSet, StampedSetsSeeOnlyTheirOwnQuads)
{
    std::vector<uint32_t> table(100, 0);
    bool in_use = true;
    const int32_t first[] = {3, 50, 99, 100, 7000, -1};
    {
        quad_hash_set set(quad_stamps{table.data(), 100, 1, &in_use});
        ASSERT_TRUE(set.insert(first, 6));
        for (const int32_t q : {3, 50, 99, 100, 7000})
            EXPECT_TRUE(set.contains(q)) << q;
        for (const int32_t q : {-1, 0, 4, 98, 101})
            EXPECT_FALSE(set.contains(q)) << q;
    }
    EXPECT_FALSE(in_use) << "given back";
    quad_hash_set later(quad_stamps{table.data(), 100, 2, &in_use});
    const int32_t second[] = {4, 7000};
    ASSERT_TRUE(later.insert(second, 2));
    EXPECT_FALSE(later.any_of(first, 4)) << "none of the earlier set's quads";
    EXPECT_TRUE(later.any_of(second, 1));
    EXPECT_TRUE(later.contains(7000));

    const quad_fixture f = make_quad_fixture(4, 4, 0);
    const std::unique_ptr<int32_t[][4], void (*)(void*)> adjacency(quad_adjacency(f.mesh.get()), lib_free);
    ASSERT_TRUE(adjacency);
    const growth_lookup_scope scope(f.mesh.get(), adjacency.get(), nullptr);
    const int32_t q0 = 0, q1 = 1;
    for (int round = 0; round < 2; ++round)
    {
        const quad_stamps lent[2] = {scoped_quad_stamps(f.mesh.get()), scoped_quad_stamps(f.mesh.get())};
        ASSERT_TRUE(lent[0].stamps && lent[1].stamps) << "the tables came back, round " << round;
        EXPECT_NE(lent[0].stamps, lent[1].stamps);
        quad_hash_set a(lent[0]), b(lent[1]);
        EXPECT_EQ(scoped_quad_stamps(f.mesh.get()).stamps, nullptr) << "both tables are lent";
        ASSERT_TRUE(a.insert(&q0, 1) && b.insert(&q1, 1));
        EXPECT_TRUE(a.contains(q0) && !a.contains(q1)) << round;
        EXPECT_TRUE(b.contains(q1) && !b.contains(q0)) << round;
    }
}
