#include "runtime/Plane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using Line = BaseLine3D<double>;
using Plane = BasePlane<double>;

TEST(PlaneTest, LineHitLandsExactlyOnWorldPlane)
{
    const Plane plane(0, 0, 1, -5);
    const Line line{{0, 0, 0}, {1, 1, 10}};
    double t = 0;
    ASSERT_TRUE(plane.IntersectLine(line, t));
    EXPECT_EQ(t, 0.5);
    BasePoint3D<double> p;
    ASSERT_TRUE(plane.IntersectLine(line, p));
    EXPECT_EQ(p, (BasePoint3D<double>{0.5, 0.5, 5}));

    // Rounding left along the normal is removed on a world-axis plane.
    const Line oblique{{0, 0, 0.1}, {0.3, 0.7, 0.4}};
    const Plane tilted(0, -1, 0, 0.3);
    ASSERT_TRUE(tilted.IntersectLine(oblique, p));
    EXPECT_EQ(p.y, 0.3);

    EXPECT_FALSE(plane.IntersectLine(Line{{0, 0, 0}, {1, 0, 1e-7}}, t));
}

TEST(PlaneTest, RayMissesBehindItsStart)
{
    const Plane plane(BasePoint3D<double>{0, 0, 5}, BasePoint3D<double>{0, 0, 1});
    EXPECT_EQ(plane.d, -5);
    BasePoint3D<double> p;
    EXPECT_FALSE(plane.IntersectRay(Line{{0, 0, 6}, {0, 0, 7}}, p));
    ASSERT_TRUE(plane.IntersectRay(Line{{0, 0, 6}, {1, 0, 5}}, p));
    EXPECT_EQ(p, (BasePoint3D<double>{1, 0, 5}));
}

TEST(PlaneTest, OrderingIsLexicographicAndSafeWithNaN)
{
    EXPECT_TRUE(Plane(0, 0, 1, 0) < Plane(0, 0, 1, 1));
    EXPECT_FALSE(Plane(0, 0, 1, 1) < Plane(0, 0, 1, 0));
    EXPECT_TRUE(Plane(0, 1, 0, 9) < Plane(0, 1, NAN, 0));
    EXPECT_FALSE(Plane(NAN, 0, 0, 0) < Plane(NAN, 0, 0, 0));
    std::set<Plane> planes{Plane(0, 0, 1, 0), Plane(NAN, 0, 0, 0), Plane(0, 0, 1, 2), Plane(0, 0, NAN, 1),
                           Plane(0, 0, 1, 1)};
    EXPECT_EQ(planes.size(), 5u);
    EXPECT_EQ(planes.count(Plane(0, 0, 1, 1)), 1u);
    EXPECT_FALSE(Plane(0, 0, NAN, 1).IsFinite());
}
