// Frames from what a point is snapped to: two construction lines starting at it, a circle's centre.

#include "PickingFixture.h"

#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "picking/PointPicker.h"

namespace
{
using P3 = BasePoint3D<double>;

OsnapPoint EndOf(ConstructionLine* line)
{
    return OsnapPoint(0, line, 0, 3, line->GetLine().start);
}
} // namespace

// Two lines starting at the point give the frame, X along the first in snap order; three give none, nor
// do two that end there.
TEST_F(PickingTest, TwoConstructionLinesStartingAtThePointGiveAFrame)
{
    const P3 p{1, 1, 0};
    CRefPtr<ConstructionLine> a(CreateConstructionLine({p, p + P3{0, 2, 0}}, false));
    CRefPtr<ConstructionLine> b(CreateConstructionLine({p, p + P3{3, 0, 0}}, false));
    CRefPtr<ConstructionLine> c(CreateConstructionLine({p, p + P3{0, 0, 1}}, false));
    CRefPtr<ConstructionLine> ending(CreateConstructionLine({p + P3{3, 0, 0}, p}, false));
    CRefPtr<PointPicker> picker(CreatePointPicker());
    BaseParamPlane<double> frame;
    ASSERT_TRUE(picker->GetDualCLineSnapFrame(viewport.get(), {EndOf(a), EndOf(b)}, frame));
    EXPECT_EQ(frame.origin, p);
    EXPECT_EQ(frame.xaxis, (P3{0, 1, 0}));
    EXPECT_EQ(frame.zaxis, (P3{0, 0, -1}));
    EXPECT_EQ(frame.yaxis, (P3{1, 0, 0}));
    EXPECT_FALSE(picker->GetDualCLineSnapFrame(viewport.get(), {EndOf(a), EndOf(b), EndOf(c)}, frame));
    OsnapPoint atEnd = EndOf(ending);
    atEnd.point = p;
    EXPECT_FALSE(picker->GetDualCLineSnapFrame(viewport.get(), {EndOf(a), atEnd}, frame));
}

TEST_F(PickingTest, ACircleLyingFaceDownGivesACentreFrameFacingUp)
{
    BaseParamPlane<double> down;
    down.origin = {2, 3, 1};
    down.yaxis = {0, -1, 0};
    down.zaxis = {0, 0, -1};
    CRefPtr<Curve> circle(CreateCircleCurve(down, 1.5, nullptr));
    CRefPtr<PointPicker> picker(CreatePointPicker());
    BaseParamPlane<double> frame;
    ASSERT_TRUE(
        picker->GetCenSnapFrame(viewport.get(), {OsnapPoint(0, circle->GetSegment(0), 0, 5, down.origin)}, frame));
    EXPECT_NEAR(frame.zaxis.z, 1, 1e-12);
    EXPECT_NEAR((frame.origin - down.origin).Length(), 0, 1e-9);
    // Lined up with the world axes.
    EXPECT_NEAR(std::abs(frame.xaxis.x), 1, 1e-9);
    // No centre snap, no frame.
    EXPECT_FALSE(
        picker->GetCenSnapFrame(viewport.get(), {OsnapPoint(0, circle->GetSegment(0), 0, 3, down.origin)}, frame));
}
