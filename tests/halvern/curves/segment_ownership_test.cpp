// Ownership of FUNCTION data and of the surface lists of INTERSECTION
// segments through copies and frees: nothing leaks, nothing is freed twice,
// a borrowed third surface stays with its owner.
#include "curves/cedge.h"
#include "curves/typed_data.h"
#include "runtime/hvec.h"
#include "support/counting_allocator.h"

#include <gtest/gtest.h>

namespace
{
// File-scope counters, so each test that reads them sets them back to zero first.
int copies = 0, frees = 0;

// Counts the call before allocating, so a copy that fails for lack of memory is still counted. A
// null return is how the failure reaches cedge_copy.
void* copy_data(const void* data)
{
    ++copies;
    void* d = lib_malloc(sizeof(double));
    if (d)
        *static_cast<double*>(d) = *static_cast<const double*>(data);
    return d;
}

void free_data(void* data)
{
    ++frees;
    lib_free(data);
}

cedge* function_segment()
{
    auto c = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
    c->type = SEG_FUNCTION;
    c->n = 1;
    // Zeroed slots leave the callbacks that are not set below null. The data block comes from
    // lib_malloc because free_data hands it to lib_free.
    auto slots = static_cast<void**>(lib_calloc(6, sizeof(void*)));
    slots[1 + FN_DATA_FREE] = reinterpret_cast<void*>(free_data);
    slots[1 + FN_DATA_COPY] = reinterpret_cast<void*>(copy_data);
    slots[1 + FN_DATA] = lib_malloc(sizeof(double));
    c->data = slots;
    return c;
}

// The offset makes each plane's payload distinct, so comparing two entries by value can tell them
// apart.
typed_data* plane_at_offset(double offset)
{
    auto t = static_cast<typed_data*>(lib_calloc(1, sizeof(typed_data)));
    t->code_word = 2;
    auto p = static_cast<double*>(lib_calloc(4, sizeof(double)));
    p[2] = 1;
    p[3] = offset;
    t->payload = p;
    return t;
}

TEST(SegmentOwnership, FunctionDataGoesThroughItsCallbacks)
{
    CountingAllocator counting;
    copies = frees = 0;
    cedge* c = function_segment();
    cedge* copy = cedge_copy(c);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copies, 1);
    EXPECT_NE(static_cast<void**>(copy->data)[1 + FN_DATA], static_cast<void**>(c->data)[1 + FN_DATA]);
    EXPECT_EQ(cedge_free(copy), 0);
    EXPECT_EQ(cedge_free(c), 0);
    // One call for the copy's own block and one for the original's.
    EXPECT_EQ(frees, 2);
    EXPECT_EQ(CountingAllocator::counts().live, 0);

    // A data copy that runs out of memory fails the whole copy, leaving nothing.
    c = function_segment();
    copies = 0;
    // Set only after the source segment is built, so its allocations do not use up the allowance.
    // The third allocation, inside copy_data, is the one that fails.
    counting.fail_after(2); // the segment array and the slot array
    EXPECT_EQ(cedge_copy(c), nullptr);
    counting.fail_after(-1);
    // Shows that the copy got as far as the callback rather than failing earlier.
    EXPECT_EQ(copies, 1);
    cedge_free(c);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}

TEST(SegmentOwnership, IntersectionSurfaceLists)
{
    CountingAllocator counting;
    // Owned by the test across all rounds, and released once after the loop.
    typed_data* borrowed = plane_at_offset(9);
    for (int entries : {2, 3})
        for (uint8_t shared : {0, 1})
        {
            // Sharing concerns the third entry only, so a list of two has nothing to share.
            if (entries == 2 && shared)
                continue;
            // Rounds are labelled 20, 30 and 31.
            SCOPED_TRACE(entries * 10 + shared);
            auto c = static_cast<cedge*>(lib_calloc(1, sizeof(cedge)));
            c->type = SEG_INTERSECTION;
            c->data = lib_calloc(8, sizeof(double));
            auto list = static_cast<typed_data**>(shvec_new(uint64_t(entries), sizeof(void*)));
            list[0] = plane_at_offset(0);
            list[1] = plane_at_offset(1);
            if (entries == 3)
                list[2] = shared ? borrowed : plane_at_offset(2);
            c->sfcdata = list;
            c->sfcdata_shared = shared;
            cedge* copy = cedge_copy(c);
            ASSERT_NE(copy, nullptr);
            typed_data** copied = cedge_surface_list(copy);
            ASSERT_EQ(shvec_size(copied), uint64_t(entries));
            // Owned surfaces are duplicated: a different pointer, but equal contents.
            EXPECT_NE(copied[0], list[0]);
            EXPECT_EQ(typed_data_equal(copied[1], list[1]), 1);
            if (entries == 3)
            {
                EXPECT_EQ(copied[2] == borrowed, shared == 1);
            }
            cedge_free(copy);
            cedge_free(c);
        }
    // Must still be live here, after both the copy and the original of round 31 have been freed.
    typed_data_release(borrowed);
    EXPECT_EQ(CountingAllocator::counts().live, 0);
}
} // namespace
