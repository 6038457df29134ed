// Ear clipping of small polygons and its point-in-triangle predicate.
#include "meshio/poly_triangulate.h"
#include "runtime/hvec.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{
using tri = std::array<int32_t, 3>;

std::vector<tri> triangulate(const std::vector<std::array<double, 2>>& pts, int check = 1)
{
    auto t =
        triangulate_small_poly(reinterpret_cast<const double(*)[2]>(pts.data()), int32_t(pts.size()), check);
    std::vector<tri> out;
    for (uint64_t i = 0; i < hvec_size(t); ++i)
        out.push_back({t[i][0], t[i][1], t[i][2]});
    hvec_free(t);
    return out;
}

// Twice the signed area of triangle t of the outline.
double signed_area(const std::vector<std::array<double, 2>>& p, const tri& t)
{
    const auto& a = p[size_t(t[0])];
    const auto& b = p[size_t(t[1])];
    const auto& c = p[size_t(t[2])];
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

TEST(PolyTriangulate, PointInTriangleClassifiesInsideEdgeCornerOutside)
{
    const double a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {0, 1};
    const struct
    {
        double q[2];
        int expected;
    } cases[] = {{{0.25, 0.25}, 1}, {{0.5, 0.5}, 2}, {{1, 0}, 3},   {{0, 0}, 3},     {{0, 1}, 3},
                 {{1, 1}, 0},       {{0.5, 0}, 2},   {{0, 0.5}, 2}, {{-0.1, 0.2}, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(point_in_triangle2d(a, b, c, k.q), k.expected) << k.q[0] << "," << k.q[1];
}

TEST(PolyTriangulate, ConvexOutlinesKeepTheirOrientation)
{
    const std::vector<std::array<double, 2>> ccw = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    const std::vector<std::array<double, 2>> cw = {{0, 0}, {0, 1}, {1, 1.5}, {2, 1}, {2, 0}};
    for (const auto* outline : {&ccw, &cw})
    {
        const auto tris = triangulate(*outline);
        ASSERT_EQ(tris.size(), outline->size() - 2);
        const double sign = outline == &ccw ? 1 : -1;
        for (const tri& t : tris)
            EXPECT_GT(sign * signed_area(*outline, t), 0);
    }
}

TEST(PolyTriangulate, ReflexCornerIsNeverAnEarTip)
{
    // L shape, counter-clockwise; corner 3 at (1, 1) is reflex.
    const std::vector<std::array<double, 2>> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const auto tris = triangulate(l);
    ASSERT_EQ(tris.size(), 4u);
    double area = 0;
    for (const tri& t : tris)
    {
        EXPECT_NE(t[1], 3);
        EXPECT_GT(signed_area(l, t), 0);
        area += signed_area(l, t) / 2;
    }
    EXPECT_DOUBLE_EQ(area, 3.0);
}

TEST(PolyTriangulate, RefusesSelfIntersectingAndShortOutlines)
{
    const std::vector<std::array<double, 2>> eight = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(triangulate(eight).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("polygon intersects self"), std::string::npos);
    const std::vector<std::array<double, 2>> collinear = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(triangulate(collinear, 0).empty());
    EXPECT_NE(testing::internal::GetCapturedStderr().find("error in input vertices"), std::string::npos);
    EXPECT_TRUE(triangulate({{0, 0}, {1, 0}}).empty());
    EXPECT_EQ(triangulate({{0, 0}, {0, 0}, {0, 0}}), (std::vector<tri>{{0, 1, 2}}));
}
} // namespace
