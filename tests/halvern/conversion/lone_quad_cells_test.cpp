/*
 * Checks who owns the one-cell grids that grid_of returns, by counting heap calls. The first call
 * makes a table sized by the mesh's quad count, and later calls with that count point into it.
 * Release frees only blocks outside the table, which itself goes when the object leaves scope.
 */
#include "conversion/lone_quad_cells.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

namespace
{
TEST(LoneQuadCells, OneTableServesEveryQuadOfItsMeshAndFreesNothingOnRelease)
{
    CountingAllocator hooks;
    auto& counts = CountingAllocator::counts();
    {
        lone_quad_cells lone;
        int32_t* grids[4];
        const int32_t quads[4] = {0, 7, 3, 9};
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(grids[i] = lone.grid_of(quads[i], 10), nullptr);
        EXPECT_EQ(counts.malloc_calls, 1);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(*grids[i], quads[i]);
        for (int32_t* g : grids)
            lone.release(g);
        // Released cells belong to the table, so one block stays live until the inner scope ends.
        EXPECT_EQ(counts.free_calls, 0);
        EXPECT_EQ(counts.live, 1);
    }
    EXPECT_EQ(counts.live, 0);
}

// Quads the table was not made for get blocks of their own, which release
// frees; the table's cells stay readable beside them.
TEST(LoneQuadCells, QuadsOutsideTheTableGetBlocksOfTheirOwn)
{
    CountingAllocator hooks;
    auto& counts = CountingAllocator::counts();
    {
        lone_quad_cells lone;
        int32_t* const in_table = lone.grid_of(2, 4);
        struct
        {
            // Against a table for 4 quads: one past the end, below zero, a valid index with
            // another mesh size, and both out of range.
            int32_t q, nquad;
        } const outside[] = {{4, 4}, {-1, 4}, {2, 5}, {6, 8}};
        for (const auto& c : outside)
        {
            int32_t* const g = lone.grid_of(c.q, c.nquad);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(*g, c.q);
            EXPECT_EQ(counts.live, 2) << c.q << " of " << c.nquad;
            lone.release(g);
            EXPECT_EQ(counts.live, 1) << c.q << " of " << c.nquad;
        }
        EXPECT_EQ(*in_table, 2);
        // Null is accepted and leaves the table alone.
        lone.release(nullptr);
        EXPECT_EQ(counts.live, 1);
    }
    EXPECT_EQ(counts.live, 0);
}

TEST(LoneQuadCells, NoMemoryGivesNoGrid)
{
    CountingAllocator hooks;
    // Set before the first grid_of, so the table's own allocation is the one that fails.
    hooks.fail_after(0);
    lone_quad_cells lone;
    EXPECT_EQ(lone.grid_of(1, 3), nullptr);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}
} // namespace
