/*
 * Checks counted arrays, plain blocks, row tables and a surface record, mostly by counting calls
 * to the allocation hooks. A CountingAllocator in scope counts the calls and can make them fail.
 * Its counts are read through a static accessor, so calls made by a test's own setup have to be
 * zeroed or included in the expected numbers. Tests that look only at contents run without it. The
 * last test installs its own realloc hook to catch stale reads during growth.
 */
#include "runtime/alloc.h"
#include "support/counting_allocator.h"
#include "runtime/hvec.h"
#include "runtime/lib_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <malloc.h>

namespace
{
struct HookCase
{
    const char* name;
    std::function<void()> run; // creates and releases one object
    int malloc_calls;
    int calloc_calls;
    int realloc_calls;
};

TEST(CountedArrays, EveryConstructorUsesItsHookOnce)
{
    double source[3] = {1, 2, 3};
    const HookCase cases[] = {
        {"hvec_new", [] { hvec_free(hvec_new(3, 8)); }, 1, 0, 0},
        {"hvec_copy",
         []
         {
             void* v = hvec_new(3, 8);
             // Drops the call made by the setup array, so the one malloc left to expect belongs to
             // hvec_copy. Without the reset the count would be 2.
             CountingAllocator::counts().malloc_calls = 0;
             hvec_free(hvec_copy(v));
             hvec_free(v);
         },
         1, 0, 0},
        {"hvec_resize",
         []
         {
             void* v = hvec_new(3, 8);
             CountingAllocator::counts().malloc_calls = 0;
             // Only the pointer returned by the resize is freed, since a successful resize takes
             // over the old block.
             hvec_free(hvec_resize(v, 5));
         },
         0, 0, 1},
        {"shvec_new", [] { shvec_free(shvec_new(3, 4)); }, 1, 0, 0},
        {"shvec_resize",
         []
         {
             void* v = shvec_new(3, 4);
             CountingAllocator::counts().malloc_calls = 0;
             shvec_free(shvec_resize(v, 7, 4));
         },
         0, 0, 1},
        {"mem_dup", [&] { lib_free(mem_dup(source, 3, 8)); }, 1, 0, 0},
        {"array4_new", [] { lib_free(array4_new(4)); }, 1, 0, 0},
        {"array8_new", [] { lib_free(array8_new(4)); }, 1, 0, 0},
        {"array4_calloc", [] { lib_free(array4_calloc(4)); }, 0, 1, 0},
        {"array8_calloc", [] { lib_free(array8_calloc(4)); }, 0, 1, 0},
        {"alloc_2d", [] { free_2d(alloc_2d(3, 4, 8)); }, 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        // Built inside the loop so that each case is measured from its own start; one shared by
        // the loop would add up the calls of earlier cases.
        CountingAllocator hooks;
        c.run();
        const auto& n = CountingAllocator::counts();
        EXPECT_EQ(n.malloc_calls, c.malloc_calls) << c.name;
        EXPECT_EQ(n.calloc_calls, c.calloc_calls) << c.name;
        EXPECT_EQ(n.realloc_calls, c.realloc_calls) << c.name;
    }
}

TEST(CountedArrays, ReleasesGoThroughTheFreeHook)
{
    CountingAllocator hooks;
    void* v = hvec_new(0, 8);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(hvec_size(v), 0u);
    hvec_free(v);
    free_2d(alloc_2d(3, 4, 8));
    // One free for the hvec and two for the 2D array, whose row pointers and data are separate
    // blocks.
    EXPECT_EQ(CountingAllocator::counts().free_calls, 3);
}

TEST(CountedArrays, NullIsAcceptedByEveryFreeAndSizeFunction)
{
    CountingAllocator hooks;
    EXPECT_EQ(hvec_size(nullptr), 0u);
    EXPECT_EQ(shvec_size(nullptr), 0u);
    hvec_free(nullptr);
    shvec_free(nullptr);
    shvecv_free(nullptr);
    hvecvv_free(nullptr);
    hvecvvv_free(nullptr);
    shvec_free_3d(nullptr);
    iges_bspline_sfc_free(nullptr);
    free_2d(nullptr);
    // The count of 3 does not match a null array, so the pointer has to be tested before an entry
    // is read.
    ptr_array_free(nullptr, 3);
    hvec_set_size(nullptr, 3);
    shvec_set_size(nullptr, 3);
    EXPECT_EQ(hvec_copy(nullptr), nullptr);
    EXPECT_EQ(hvec_resize(nullptr, 3), nullptr);
    EXPECT_EQ(shvec_resize(nullptr, 3, 4), nullptr);
    // Zero calls shows that null is stopped before the free hook instead of being passed on to it.
    EXPECT_EQ(CountingAllocator::counts().free_calls, 0);
}

TEST(CountedArrays, TwoToTheFortyElementsAreRefusedWithoutAllocating)
{
    CountingAllocator hooks;
    // The limit is exclusive: this count is refused, and one less is accepted at the end of the
    // test.
    const uint64_t limit = max_array_elements;
    EXPECT_EQ(hvec_new(limit, 8), nullptr);
    EXPECT_EQ(shvec_new(limit, 1), nullptr);
    // Each side is small, but 2^20 * 2^20 = 2^40 elements reaches the limit, so the product is
    // what has to be checked.
    EXPECT_EQ(alloc_2d(uint64_t(1) << 20, uint64_t(1) << 20, 1), nullptr);
    // 2^63 * 4 is 2^65, which wraps to 0 in 64 bits and would slip under a plain comparison with
    // the limit.
    EXPECT_EQ(alloc_2d(uint64_t(1) << 63, 4, 1), nullptr); // the product overflows
    EXPECT_EQ(CountingAllocator::counts().malloc_calls, 0);

    void* v = hvec_new(3, 8);
    EXPECT_EQ(hvec_resize(v, limit), nullptr);
    EXPECT_EQ(hvec_size(v), 3u); // the old hvec stays valid
    hvec_free(v);

    // Just below the limit with element size 0 only the header is needed.
    void* empty = hvec_new(limit - 1, 0);
    ASSERT_NE(empty, nullptr);
    // 2^40 - 1 does not fit in 32 bits, so this also fails if the count is narrowed on the way.
    EXPECT_EQ(hvec_size(empty), limit - 1);
    hvec_free(empty);
}

TEST(CountedArrays, FailedAllocationsLeaveInputsValid)
{
    CountingAllocator hooks;
    void* v = hvec_new(3, 8);
    void* s = shvec_new(3, 4);
    // No further allocation succeeds from here, so v and s must exist already. The later -1 lifts
    // the restriction.
    hooks.fail_after(0);
    errno = 0;
    EXPECT_EQ(hvec_new(3, 8), nullptr);
    EXPECT_EQ(errno, ENOMEM);
    EXPECT_EQ(hvec_copy(v), nullptr);
    EXPECT_EQ(hvec_resize(v, 10), nullptr);
    EXPECT_EQ(shvec_resize(s, 10, 4), nullptr);
    EXPECT_EQ(hvec_size(v), 3u);
    EXPECT_EQ(shvec_size(s), 3u);
    hooks.fail_after(1); // the row pointers succeed, the data block fails
    EXPECT_EQ(alloc_2d(3, 4, 8), nullptr);
    hooks.fail_after(-1);
    hvec_free(v);
    shvec_free(s);
    const auto& n = CountingAllocator::counts();
    EXPECT_EQ(n.free_calls, 3); // the two arrays and alloc_2d's orphaned row block
}

TEST(CountedArrays, HvecCopyAndResizeKeepHeaderAndData)
{
    auto v = static_cast<double*>(hvec_new(3, sizeof(double)));
    ASSERT_NE(v, nullptr);
    v[0] = 1.5;
    v[1] = -2;
    v[2] = 7;
    hvec_header_of(v)->extra1 = 4;
    hvec_header_of(v)->extra2 = 6;

    auto copy = static_cast<double*>(hvec_copy(v));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, v);
    EXPECT_EQ(hvec_size(copy), 3u);
    EXPECT_EQ(hvec_header_of(copy)->elem_size, 8u);
    EXPECT_EQ(hvec_header_of(copy)->extra1, 4);
    EXPECT_EQ(std::memcmp(copy, v, 3 * sizeof(double)), 0);
    copy[0] = 99;
    EXPECT_EQ(v[0], 1.5);

    // The old v is dead once this succeeds, so it is overwritten at once. Elements 3 and 4 are new
    // and are not read.
    v = static_cast<double*>(hvec_resize(v, 5));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(hvec_size(v), 5u);
    EXPECT_EQ(hvec_header_of(v)->elem_size, 8u);
    EXPECT_EQ(hvec_header_of(v)->extra2, 6);
    EXPECT_EQ(v[0], 1.5);
    EXPECT_EQ(v[2], 7);

    hvec_set_size(v, 2);
    EXPECT_EQ(hvec_size(v), 2u);
    hvec_free(v);
    hvec_free(copy);
}

TEST(CountedArrays, NestedArraysAreFreedWithNullEntriesSkipped)
{
    CountingAllocator hooks;
    auto lines = static_cast<void**>(shvec_new(3, sizeof(void*)));
    lines[0] = shvec_new(2, 1);
    lines[1] = nullptr;
    lines[2] = shvec_new(5, 1);
    shvecv_free(lines);

    // Three levels: outer -> {middle, null} -> {inner, null}.
    auto inner = hvec_new(2, 8);
    auto middle = static_cast<void**>(hvec_new(2, sizeof(void*)));
    middle[0] = inner;
    middle[1] = nullptr;
    auto outer = static_cast<void**>(hvec_new(2, sizeof(void*)));
    outer[0] = middle;
    outer[1] = nullptr;
    hvecvv_free(outer);

    // shvec_free_3d: the shvec, the block its element 0 names, and that block's first block.
    auto bottom = lib_malloc(16);
    auto mid = static_cast<void**>(lib_malloc(sizeof(void*)));
    mid[0] = bottom;
    auto top = static_cast<void**>(shvec_new(1, sizeof(void*)));
    top[0] = mid;
    shvec_free_3d(top);

    const auto& n = CountingAllocator::counts();
    // Equal counts rule out a leak. The fixed total rules out null entries reaching the hook, as
    // each of the three structures consists of three real blocks.
    EXPECT_EQ(n.free_calls, n.malloc_calls);
    EXPECT_EQ(n.free_calls, 3 + 3 + 3);
}

TEST(CountedArrays, TwoDimensionalArrayRowsShareOneBlock)
{
    // Viewed as char pointers, so row differences come out in bytes: 4 columns of 8 bytes make 32.
    auto rows = reinterpret_cast<char**>(alloc_2d(3, 4, 8));
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[1] - rows[0], 32);
    EXPECT_EQ(rows[2] - rows[1], 32);
    free_2d(reinterpret_cast<void**>(rows));
    EXPECT_EQ(alloc_2d(0, 4, 8), nullptr);
}

TEST(CountedArrays, PlainBlocksRefuseEmptyCounts)
{
    const double source[2] = {1, 2};
    EXPECT_EQ(mem_dup(source, 0, 8), nullptr);
    EXPECT_EQ(mem_dup(nullptr, 2, 8), nullptr);
    EXPECT_EQ(array4_new(-1), nullptr);
    EXPECT_EQ(array8_new(0), nullptr);
    EXPECT_EQ(array4_calloc(0), nullptr);
    auto zeros = static_cast<int32_t*>(array4_calloc(3));
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros[0] | zeros[1] | zeros[2], 0);
    lib_free(zeros);
    auto copy = static_cast<double*>(mem_dup(source, 2, 8));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[1], 2);
    lib_free(copy);
}

TEST(CountedArrays, BsplineSurfaceIsFreedWithItsArrays)
{
    CountingAllocator hooks;
    auto s = static_cast<iges_bspline_sfc*>(lib_calloc(1, sizeof(iges_bspline_sfc)));
    s->S = static_cast<double*>(array8_new(4));
    s->T = static_cast<double*>(array8_new(4));
    s->ctrl = static_cast<double(*)[4]>(lib_malloc(4 * sizeof(double[4])));
    iges_bspline_sfc_free(s);
    // S, T, ctrl and the struct itself make four frees.
    EXPECT_EQ(CountingAllocator::counts().free_calls, 4);
}
} // namespace

namespace
{
// Always moves the block and spoils the old one, so that a read from the
// old place after growing shows.
void* moving_realloc(void* block, size_t bytes)
{
    void* moved = std::malloc(bytes);
    if (moved && block)
    {
        // The hook is not told the old size, so it asks the C library. Copying the smaller of the
        // two sizes stays inside both blocks.
        const size_t old = malloc_usable_size(block);
        std::memcpy(moved, block, std::min(old, bytes));
        std::memset(block, 0xab, old);
        std::free(block);
    }
    return moved;
}
} // namespace

TEST(CountedArrays, LibArrayAppendsItsOwnElementWhileGrowing)
{
    set_realloc_hook(moving_realloc);
    lib_array<int32_t> a;
    bool ok = a.push_back(7);
    // a[0] lives in the block that growth releases, so push_back must not read it through the old
    // address after growing.
    for (int i = 0; ok && i < 40; ++i) // grows at 8, 16 and 32 elements
        ok = a.push_back(a[0]);
    // Restored before the assertions, because ASSERT_TRUE returns at once on failure and would
    // leave the hook set for later tests.
    set_realloc_hook(std::realloc);
    ASSERT_TRUE(ok);
    EXPECT_EQ(a.size(), 41u);
    EXPECT_TRUE(std::all_of(a.begin(), a.end(), [](int32_t v) { return v == 7; }));
}
