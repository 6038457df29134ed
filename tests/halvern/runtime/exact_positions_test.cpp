// Points found by their exact position.
#include "runtime/exact_positions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
TEST(ExactPositions, OnlyNoneAndSeveral)
{
    // Doubles near 3 are about 4.4e-16 apart, so 3 + 1e-15 is a different number and point 4 is no
    // duplicate of points 0 and 1.
    const double points[][3] = {{1, 2, 3}, {1, 2, 3}, {0.0, 5, 5}, {4, 4, 4}, {1, 2, 3 + 1e-15}};
    exact_positions index;
    index.build(points, 5);
    struct row
    {
        double p[3];
        int32_t expected;
    };
    // find gives the index of a single match, none without a match and several for duplicates. A
    // NaN coordinate also gives several, so it is not reported as a proven absence.
    const row rows[] = {
        {{4, 4, 4}, 3},
        {{1, 2, 3}, exact_positions::several},
        {{1, 2, 3 + 1e-15}, 4},
        {{-0.0, 5, 5}, 2}, // -0 and +0 are one coordinate
        {{4, 4, 4 + 1e-15}, exact_positions::none},
        {{std::nan(""), 4, 4}, exact_positions::several},
    };
    for (const row& r : rows)
        EXPECT_EQ(index.find(r.p), r.expected) << r.p[0] << " " << r.p[1] << " " << r.p[2];
}

// A lattice of small whole numbers, whose coordinates differ only in their
// high bits, is still told apart point by point.
TEST(ExactPositions, LatticeOfWholeNumbers)
{
    std::vector<double> coords;
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y)
            for (int z = 0; z < 20; ++z)
                coords.insert(coords.end(), {double(x), double(y), double(z)});
    const auto points = reinterpret_cast<const double(*)[3]>(coords.data());
    // 20 * 20 * 20 = 8000 points, with (x, y, z) at index 400x + 20y + z. Each occurs once, so
    // find must return exactly that index.
    const auto n = int32_t(coords.size() / 3);
    exact_positions index;
    index.build(points, n);
    for (int32_t i = 0; i < n; ++i)
        ASSERT_EQ(index.find(points[i]), i);
    const double between[3] = {0.5, 1, 1};
    EXPECT_EQ(index.find(between), exact_positions::none);
}

TEST(ExactPositions, PointNotFiniteIndexesNothing)
{
    const double points[][3] = {{1, 1, 1}, {std::numeric_limits<double>::infinity(), 0, 0}};
    exact_positions index;
    index.build(points, 2);
    // Point 0 is finite and occurs once, yet the infinite coordinate in point 1 makes its lookup
    // answer several.
    EXPECT_EQ(index.find(points[0]), exact_positions::several);
}
} // namespace
