#include "runtime/SystemServices.h"

#include <gtest/gtest.h>

TEST(SystemServices, TickCountFollowsSleepsAndNeverDecreases)
{
    const uint64_t start = QorGetTickCount();
    uint64_t previous = start;
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = QorGetTickCount();
        ASSERT_GE(now, previous);
        previous = now;
    }
    SleepMilliseconds(30);
    EXPECT_GE(QorGetTickCount() - start, 30u);
}

TEST(SystemServices, MemorySizeIsReported)
{
    EXPECT_GT(GetSystemMemorySizeMB(), 0u);
}
