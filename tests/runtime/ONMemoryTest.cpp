/*
 * Drives the allocation functions into failure with an impossible size and counts how often the
 * emergency function is called. The function is registered process-wide, so the fixture clears the
 * counter before each test and the registration after it.
 */
#include "runtime/ONMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace
{
int s_EmergencyCalls = 0;

void CountEmergencyCall()
{
    ++s_EmergencyCalls;
}

// Far more than can be allocated, yet small enough that doubling it, as a test below does, does
// not overflow size_t.
constexpr std::size_t c_Impossible = SIZE_MAX / 4;

class ONMemoryTest : public testing::Test
{
protected:
    void SetUp() override { s_EmergencyCalls = 0; }
    void TearDown() override { ON_SetEmergencyFreeMemoryFunc(nullptr); }
};
} // namespace

TEST_F(ONMemoryTest, FailedAllocationWithoutEmergencyFunctionThrowsAtOnce)
{
    EXPECT_THROW(onmalloc(c_Impossible), std::bad_alloc);
    EXPECT_THROW(oncalloc(c_Impossible, 1), std::bad_alloc);
    EXPECT_EQ(s_EmergencyCalls, 0);
}

TEST_F(ONMemoryTest, EmergencyFunctionRunsOncePerFailedAllocation)
{
    ON_SetEmergencyFreeMemoryFunc(&CountEmergencyCall);
    EXPECT_THROW(onmalloc(c_Impossible), std::bad_alloc);
    EXPECT_EQ(s_EmergencyCalls, 1);
    EXPECT_THROW(oncalloc(2, c_Impossible), std::bad_alloc);
    EXPECT_EQ(s_EmergencyCalls, 2);

    // A failed reallocation leaves the old block as it was.
    char* block = static_cast<char*>(onmalloc(4));
    // Four bytes take in the terminator, which the string comparison below needs.
    std::memcpy(block, "abc", 4);
    EXPECT_THROW(onrealloc(block, c_Impossible), std::bad_alloc);
    EXPECT_EQ(s_EmergencyCalls, 3);
    EXPECT_STREQ(block, "abc");
    onfree(block);
}

TEST_F(ONMemoryTest, ZeroSizesAndNullBlocks)
{
    ON_SetEmergencyFreeMemoryFunc(&CountEmergencyCall);
    EXPECT_EQ(onmalloc(0), nullptr);
    EXPECT_EQ(oncalloc(0, 8), nullptr);
    EXPECT_EQ(oncalloc(8, 0), nullptr);
    // A zero size gives null without counting as a failed allocation.
    EXPECT_EQ(s_EmergencyCalls, 0);

    void* block = onrealloc(nullptr, 16);
    ASSERT_NE(block, nullptr);
    // Zero even for a live block of 16 bytes, so the size cannot be learned from this call.
    EXPECT_EQ(onmsize(block), 0u);
    block = onrealloc(block, 64);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(onrealloc(block, 0), nullptr); // frees it
    onfree(nullptr);

    auto* zeros = static_cast<unsigned char*>(oncalloc(4, 4));
    ASSERT_NE(zeros, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(zeros[i], 0);
    onfree(zeros);
}
