#include "runtime/PolylineAlgorithms.h"

#include <gtest/gtest.h>

using Points = std::vector<BasePoint3D<double>>;

TEST(PolylineAlgorithmsTest, Lengths)
{
    const Points points{{0, 0, 0}, {3, 4, 0}, {3, 4, 2}};
    EXPECT_EQ(GetPolylineLength(points), 7);
    EXPECT_EQ(GetPolylineLength(points.data(), 1), 0);
    Buffer<BasePoint3D<double>> buffer;
    for (const auto& p : points)
    {
        buffer.push_back(p);
    }
    EXPECT_EQ(GetPolylineLength(buffer), 7);
}

TEST(PolylineAlgorithmsTest, WindingAndTriangleArea)
{
    const BasePoint2D<double> ccw[3] = {{0, 0}, {1, 0}, {0, 1}};
    const BasePoint2D<double> cw[3] = {{0, 0}, {0, 1}, {1, 0}};
    const BasePoint2D<double> collinear[3] = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_TRUE(GetPolygonWindingDirection(ccw, 3));
    EXPECT_FALSE(GetPolygonWindingDirection(cw, 3));
    EXPECT_TRUE(GetPolygonWindingDirection(collinear, 3));
    EXPECT_FALSE(GetPolygonWindingDirection(ccw, 2));
    EXPECT_EQ(GetTriangleArea(ccw[0], ccw[1], ccw[2]), 1);
    EXPECT_EQ(GetTriangleArea(cw[0], cw[1], cw[2]), -1);
}

TEST(PolylineAlgorithmsTest, ChainingScatteredPoints)
{
    struct Case
    {
        const char* name;
        Points points;
        std::vector<size_t> chain;
    };
    const Case cases[] = {
        {"three on a line", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}}, {0, 2, 1}},
        {"one point", {{5, 5, 5}}, {0}},
        {"none", {}, {}},
        {"joined first to first",
         {{0, 0, 0}, {10, 0, 0}, {11, 0, 0}, {-1, 0, 0}, {-3, 0, 0}},
         {4, 3, 0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        std::vector<size_t> indices{99};
        SortUnorderedPointsIntoPolyline(c.points, indices);
        std::vector<size_t> expected{99};
        expected.insert(expected.end(), c.chain.begin(), c.chain.end());
        EXPECT_EQ(indices, expected) << c.name;
    }
}

TEST(PolylineAlgorithmsTest, CollapsingSingularBorders)
{
    // Three rows of three; the first row is a pole within tolerance.
    Points grid{{0, 0, 0}, {0, 0, 0.0001}, {0, 0, 0}, {0, 1, 1}, {1, 1, 1},
                {2, 1, 1}, {0, 2, 2},      {1, 2, 2}, {2, 2, 2}};
    EXPECT_TRUE(CollapseSingularPoints(grid.data(), 3, 3, 0.001));
    EXPECT_EQ(grid[1], (BasePoint3D<double>{0, 0, 0}));
    EXPECT_EQ(grid[4], (BasePoint3D<double>{1, 1, 1}));

    // The last column as a pole.
    Points column{{0, 0, 0}, {5, 5, 5}, {0, 1, 0}, {5, 5, 5.0002}};
    EXPECT_TRUE(CollapseSingularPoints(column.data(), 2, 2, 0.001));
    EXPECT_EQ(column[3], (BasePoint3D<double>{5, 5, 5}));
    EXPECT_EQ(column[2], (BasePoint3D<double>{0, 1, 0}));

    Points open{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    const Points before = open;
    EXPECT_FALSE(CollapseSingularPoints(open.data(), 2, 2, 0.001));
    EXPECT_EQ(open, before);
    EXPECT_TRUE(CollapseSingularPoints(nullptr, 0, 3, 0.001));
}
