// Collapsing clusters of close points.
#include "meshio/point_merge.h"

#include <gtest/gtest.h>

namespace
{
TEST(PointMerge, ClustersJoinThroughChainsAndKeepTheirOrder)
{
    double line[4][3] = {{0, 0, 0}, {5, 5, 5}, {1, 0, 0}, {2, 0, 0}};
    ASSERT_EQ(points_merge_close(line, 4, 1.0), 2);
    EXPECT_EQ(line[0][0], 1.0); // mean of 0, 1 and 2, at the cluster's lowest member
    EXPECT_EQ(line[1][0], 5.0);

    double same[2][3] = {{1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(points_merge_close(same, 2, 0), 1);
    double apart[2][3] = {{0, 0, 0}, {1e-20, 0, 0}};
    EXPECT_EQ(points_merge_close(apart, 2, 0), 2);
    EXPECT_EQ(points_merge_close(nullptr, 3, 1), 0);
}
} // namespace
