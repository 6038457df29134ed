#include "tessellation/EdgeLinearizationCache.h"

#include <gtest/gtest.h>

TEST(EdgeLinearizationCache, FinestPolylineIsChosenBySettingsAlone)
{
    // Polylines of one edge at several settings (angle, length divisor) and
    // one over another interval, made in an order unrelated to their
    // fineness: the choice must not depend on that order.
    EdgeLinearizationCache cache;
    const auto make = [](size_t count) { return [count](EdgePolyline& made) { made.params.assign(count, 0.0); }; };
    cache.Get({0, 1, 1, 20}, make(3));
    cache.Get({0, 1, 0.5, 10}, make(4));
    cache.Get({0, 1, 0.5, 20}, make(5));
    cache.Get({0, 1, 0.5, 15}, make(6));
    cache.Get({0, 2, 0.25, 20}, make(7));
    cache.Get({0, 1, 0.25, 20}, make(1));

    const EdgePolyline* finest = cache.Finest(0, 1, 0.5);
    ASSERT_NE(finest, nullptr);
    EXPECT_EQ(finest->params.size(), 5u);
    ASSERT_NE(cache.Finest(0, 1, 1), nullptr);
    EXPECT_EQ(cache.Finest(0, 1, 1)->params.size(), 5u);
    // Only polylines of the interval, with two points at least, at the angle or finer.
    EXPECT_EQ(cache.Finest(0, 1, 0.3), nullptr);
    EXPECT_EQ(cache.Finest(0, 3, 1), nullptr);
    ASSERT_NE(cache.Finest(0, 2, 0.25), nullptr);
    EXPECT_EQ(cache.Finest(0, 2, 0.25)->params.size(), 7u);
}
