/*
 * Covers splitting polylines, merging segments, choosing an extrusion direction and intersecting
 * 2D segments. The extrusion direction depends on the active construction plane, which is global:
 * a test that needs another plane installs a provider through a scope object, and the remaining
 * ones rely on the default being back.
 */
#include "runtime/LineAlgorithms.h"

#include "runtime/ActiveCPlane.h"

#include "GeometryExpect.h"

using Line = BaseLine3D<double>;

namespace
{

BaseParamPlane<double> FrontCPlane()
{
    return c_FrontPlane;
}

// Installs a construction plane for one test.
class ActiveCPlaneScope
{
public:
    // The destructor resets the provider to null, also when an ASSERT leaves the test early.
    explicit ActiveCPlaneScope(ActiveCPlaneProvider provider) { SetActiveCPlaneProvider(provider); }
    ~ActiveCPlaneScope() { SetActiveCPlaneProvider(nullptr); }
};

} // namespace

TEST(LineAlgorithmsTest, PolylineToSegments)
{
    const BasePoint3D<float> points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    BaseLine3D<float> lines[2];
    ConvertPolylineToLineSegments(points, 3, lines);
    EXPECT_EQ(lines[1].start, points[1]);
    EXPECT_EQ(lines[1].end, points[2]);
    // Zero points must be accepted.
    ConvertPolylineToLineSegments(points, 0, lines);
}

TEST(LineAlgorithmsTest, MergeableSegments)
{
    const Line first{{0, 0, 0}, {1, 0, 0}};
    // Only a continuation in the same direction merges. The others fold back, bend off by 0.001,
    // leave a gap of 0.5, or start from a segment without length.
    EXPECT_TRUE(AreLineSegmentsMergeable(first, Line{{1, 0, 0}, {2, 0, 0}}));
    EXPECT_FALSE(AreLineSegmentsMergeable(first, Line{{1, 0, 0}, {0.5, 0, 0}}));
    EXPECT_FALSE(AreLineSegmentsMergeable(first, Line{{1, 0, 0}, {2, 0.001, 0}}));
    EXPECT_FALSE(AreLineSegmentsMergeable(first, Line{{1.5, 0, 0}, {2, 0, 0}}));
    EXPECT_FALSE(AreLineSegmentsMergeable(Line{{1, 0, 0}, {1, 0, 0}}, Line{{1, 0, 0}, {2, 0, 0}}));
}

TEST(LineAlgorithmsTest, ExtrudeDirectionFromConstructionPlane)
{
    BasePoint3D<double> dir;
    ASSERT_TRUE(GetLineExtrudeDir(Line{{0, 0, 0}, {1, 1, 0}}, dir, nullptr));
    EXPECT_EQ(dir, c_ZAxis);

    // Along world x at z = 5: the planes of normal z and y qualify.
    const Line alongX{{0, 0, 5}, {1, 0, 5}};
    ASSERT_TRUE(GetLineExtrudeDir(alongX, dir, nullptr));
    EXPECT_EQ(dir, c_ZAxis);
    // The box reaches from y = −1 to 1 around the line but from z = 6 to 10 above it, and this
    // turns the choice from z to y.
    const BasePoint3D<double> span[2] = {{-3, -1, 6}, {4, 1, 10}};
    BoundingBox box;
    box.Initialize(span, 2);
    ASSERT_TRUE(GetLineExtrudeDir(alongX, dir, &box));
    EXPECT_EQ(dir, c_YAxis);

    // A line without length has no direction, and (1, 1, 1) is parallel to none of the three
    // coordinate planes.
    EXPECT_FALSE(GetLineExtrudeDir(Line{{1, 2, 3}, {1, 2, 3}}, dir, nullptr));
    EXPECT_FALSE(GetLineExtrudeDir(Line{{0, 0, 0}, {1, 1, 1}}, dir, nullptr));
}

TEST(LineAlgorithmsTest, ExtrudeDirectionFollowsTheActiveConstructionPlane)
{
    const ActiveCPlaneScope front(&FrontCPlane);
    EXPECT_EQ(GetActiveCPlane(), c_FrontPlane);
    BasePoint3D<double> dir;
    // In the front plane (y = 0) the line keeps y and z; the front frame's z axis
    // (world −y) comes first.
    ASSERT_TRUE(GetLineExtrudeDir(Line{{0, 0, 0}, {1, 0, 0}}, dir, nullptr));
    EXPECT_EQ(dir, (BasePoint3D<double>{0, -1, 0}));
}

// Touching at an end counts as meeting, as at (2, 0). Collinear overlap does not: the last segment
// lies wholly on the first and still gives false.
TEST(LineAlgorithmsTest, SegmentsIntersectIncludingEnds)
{
    const BaseLine2D<double> a{{0, 0}, {2, 0}};
    EXPECT_TRUE(DoLineSegmentsIntersect(a, {{1, -1}, {1, 1}}));
    EXPECT_TRUE(DoLineSegmentsIntersect(a, {{2, 0}, {2, 1}}));
    EXPECT_FALSE(DoLineSegmentsIntersect(a, {{3, -1}, {3, 1}}));
    EXPECT_FALSE(DoLineSegmentsIntersect(a, {{1, 0.5}, {1, 1}}));
    EXPECT_FALSE(DoLineSegmentsIntersect(a, {{0, 0}, {1, 0}}));
}
