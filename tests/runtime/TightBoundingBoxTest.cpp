/*
 * Checks how a face of a box is turned into a plane with a width and a height, and how a box
 * measured in one frame is answered in another. The cache is held by the caller as a world box,
 * one other box and that box's frame, and the same three variables go through each store and
 * lookup, so the steps of the cache test build on each other. Frames a quarter turn apart share an
 * entry, since converting between them only swaps and negates axes.
 */
#include "runtime/TightBoundingBox.h"

#include "GeometryExpect.h"

#include <cmath>
#include <numbers>

namespace
{

BoundingBox MakeTightBox(const BasePoint3D<double>& lo, const BasePoint3D<double>& hi)
{
    const BasePoint3D<double> points[2] = {lo, hi};
    BoundingBox box;
    box.Initialize(points, 2);
    return box;
}

// At 90 degrees the x axis lands on world y and the y axis on world -x.
BaseParamPlane<double> TurnedAboutZ(double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return {c_Origin, {std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, c_ZAxis};
}

} // namespace

TEST(TightBoundingBoxTest, FacesOfABoxInAFrame)
{
    const BoundingBox box = MakeTightBox({0, 0, 0}, {1, 2, 3});
    struct Case
    {
        int face;
        BaseParamPlane<double> frame;
        double width, height;
    };
    // Faces come in pairs, at the minimum and maximum of x, y and z. Faces 2 and 3 both have the
    // normal -y, because x cross z gives -y and the axes stay right-handed. Face 9 is out of range
    // and is answered like face 5.
    const Case cases[] = {
        {0, {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2, 3},
        {1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, 2, 3},
        {2, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 1, 3},
        {3, {{0, 2, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, 1, 3},
        {4, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 2},
        {5, {{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 2},
        {9, {{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1, 2},
    };
    for (const Case& c : cases)
    {
        BaseParamPlane<double> frame;
        double width = 0;
        double height = 0;
        GetBoundingBoxFace(c_WorldPlane, box, c.face, frame, width, height);
        EXPECT_EQ(frame, c.frame) << "face " << c.face;
        EXPECT_EQ(width, c.width) << "face " << c.face;
        EXPECT_EQ(height, c.height) << "face " << c.face;
    }

    // Box coordinates are taken in the frame's coordinates.
    const BaseParamPlane<double> shifted({10, 0, 0}, c_XAxis, c_YAxis, c_ZAxis);
    BaseParamPlane<double> frame;
    double width = 0;
    double height = 0;
    GetBoundingBoxFace(shifted, box, 1, frame, width, height);
    // Face 1 lies at the box's x maximum of 1, and the frame starts at 10, giving 11.
    EXPECT_EQ(frame.origin, (BasePoint3D<double>{11, 0, 0}));
}

TEST(TightBoundingBoxTest, CacheAnswersSameAndQuarterTurnedFrames)
{
    BoundingBox world;
    BoundingBox other;
    BaseParamPlane<double> otherFrame;
    BoundingBox out;
    EXPECT_FALSE(GetCachedTightBoundingBox(out, c_FrontPlane, world, other, otherFrame));

    // A box measured in the front frame goes into the world entry, converted.
    CacheTightBoundingBox(c_FrontPlane, MakeTightBox({0, 0, 0}, {1, 2, 3}), world, other, otherFrame);
    ASSERT_TRUE(world.valid);
    EXPECT_FALSE(other.valid);
    // Front x is world x, front y is world z and front z is world -y, so the depth 0 to 3 becomes
    // y from -3 to 0.
    ExpectNear(world.min, {0, -3, 0});
    ExpectNear(world.max, {1, 0, 2});

    ASSERT_TRUE(GetCachedTightBoundingBox(out, c_RightPlane, world, other, otherFrame));
    // Right x, y and z are world y, z and x, so the ranges are only reordered.
    ExpectNear(out.min, {-3, 0, -0.0});
    ExpectNear(out.max, {0, 2, 1});
    ASSERT_TRUE(GetCachedTightBoundingBox(out, c_WorldPlane, world, other, otherFrame));
    EXPECT_EQ(out.max, world.max);

    // A frame 2° off is not answered until a box in it is cached in the other entry.
    const BaseParamPlane<double> turned = TurnedAboutZ(2);
    EXPECT_FALSE(GetCachedTightBoundingBox(out, turned, world, other, otherFrame));
    CacheTightBoundingBox(turned, MakeTightBox({5, 5, 5}, {6, 6, 6}), world, other, otherFrame);
    EXPECT_EQ(otherFrame, turned);
    ASSERT_TRUE(GetCachedTightBoundingBox(out, turned, world, other, otherFrame));
    EXPECT_EQ(out.min, (BasePoint3D<double>{5, 5, 5}));
    EXPECT_EQ(out.corners[7], (BasePoint3D<double>{6, 6, 6}));
    ASSERT_TRUE(GetCachedTightBoundingBox(out, TurnedAboutZ(92), world, other, otherFrame));
    // 92° is a quarter turn from the cached 2°: the new x is the old y, 5 to 6, and the new y is
    // the negated old x, -6 to -5.
    ExpectNear(out.min, {5, -6, 5});
    // 45° is a quarter turn from neither entry.
    EXPECT_FALSE(GetCachedTightBoundingBox(out, TurnedAboutZ(45), world, other, otherFrame));
}

TEST(TightBoundingBoxTest, EmptyBoxStaysEmptyWhenConverted)
{
    // Starts out valid, so that only the conversion can have made it invalid.
    BoundingBox out = MakeTightBox({0, 0, 0}, {1, 1, 1});
    ConvertOrthogonalBox(out, c_WorldPlane, BoundingBox(), c_FrontPlane);
    EXPECT_FALSE(out.valid);
}
