// The object-snap search as the point picker runs it on a mouse move in a shown Top viewport (200 pixels a
// unit): which snaps it finds at which pixel distance, and which switches and picks turn kinds off.

#include "PointPickerFixture.h"

#include "database/DragObjects.h"
#include "database/GeometryDatabase.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Face.h"
#include "objects/Primitives.h"
#include "picking/PickerSnapSolutions.h"
#include "views/ActiveViewport.h"

namespace
{
using P3 = BasePoint3D<double>;

class ObjectSnapSearchTest : public ObjectSnapViewportTest
{
protected:
    // The snaps found with the mouse dx, dy pixels from where the world point shows.
    const std::vector<OsnapPoint>& SnapsNear(const P3& point, int dx, int dy)
    {
        const QPoint p = Pixel(point);
        picker->recalcRequested = true;
        picker->CalculatePoint(viewport, p.x() + dx, p.y() + dy);
        return picker->osnaps;
    }
};

constexpr ObjectSnap_Type c_EndKind = 3, c_OnKind = 13;
} // namespace

TEST_F(ObjectSnapSearchTest, ACurveEndIsTakenWithinTheRadiusAndNotBeyond)
{
    const P3 start{0.5, 0.5, 0}, end{1.5, 0.5, 0};
    Curve* line = Add(CreateLineCurve(start, end));
    // Off the line's end along its direction, so that nothing but the end can be near.
    for (const auto& [dx, found] : {std::pair{-15, true}, std::pair{-16, false}})
    {
        const std::vector<OsnapPoint>& snaps = SnapsNear(start, dx, 0);
        if (!found)
        {
            EXPECT_TRUE(snaps.empty()) << dx;
            continue;
        }
        ASSERT_FALSE(snaps.empty()) << dx;
        EXPECT_EQ(snaps.front().kind, c_EndKind);
        EXPECT_EQ(snaps.front().point, start);
        EXPECT_EQ(picker->pt, start);
        EXPECT_EQ(dynamic_cast<GeomObjectBase*>(snaps.front().object.Get()), line->GetSegment(0));
    }
}

TEST_F(ObjectSnapSearchTest, AConstructionLineOffersEndsOneLengthBeyondEachPoint)
{
    const P3 s{0.5, 0.5, 0}, e{0.8, 0.5, 0};
    ConstructionLine* line = Add(CreateConstructionLine({s, e}, false));
    for (const auto& [point, parameter] : {std::pair{P3{0.2, 0.5, 0}, -1.0}, std::pair{P3{1.1, 0.5, 0}, 2.0}})
    {
        const std::vector<OsnapPoint>& snaps = SnapsNear(point, 3, 4);
        ASSERT_FALSE(snaps.empty()) << parameter;
        EXPECT_EQ(snaps.front().kind, c_EndKind);
        EXPECT_THAT(snaps.front().point, NearPoint(point));
        EXPECT_EQ(snaps.front().parameter, parameter);
        EXPECT_EQ(dynamic_cast<GeomObjectBase*>(snaps.front().object.Get()), line);
    }
}

// A quarter along a long line, far from its end and middle: only "On" can snap there.
TEST_F(ObjectSnapSearchTest, OnSnapsOnlyWithinFourFifthsOfTheRadiusAndNotAlongATrackingLine)
{
    const P3 start{0.2, 0.5, 0}, end{2.2, 0.5, 0}, quarter{0.7, 0.5, 0};
    Add(CreateLineCurve(start, end));
    for (const auto& [dy, found] : {std::pair{12, true}, std::pair{13, false}})
    {
        const std::vector<OsnapPoint>& snaps = SnapsNear(quarter, 0, dy);
        ASSERT_EQ(snaps.size(), found ? 1u : 0u) << dy;
        if (found)
        {
            EXPECT_EQ(snaps.front().kind, c_OnKind);
            EXPECT_THAT(snaps.front().point, NearPoint(quarter));
        }
    }
    // Shift's tracking line keeps the point on itself: the search offers no "On" then.
    const QPoint p = Pixel(quarter);
    const BaseLine3D<double> tracking{{0.7, 0, 0}, {0.7, 1, 0}};
    P3 point;
    EXPECT_FALSE(picker->CalculateObjectSnap(viewport, p.x(), p.y() + 5, {}, {}, false, point, nullptr, &tracking));
    EXPECT_TRUE(picker->osnaps.empty());
}

TEST_F(ObjectSnapSearchTest, WithObjectSnapsOffThePickSwitchStillOffersOn)
{
    const P3 start{0.5, 0.5, 0}, end{1.5, 0.5, 0};
    Add(CreateLineCurve(start, end));
    SetAid(L"ObjectSnap", &DrawingAids::objectSnap, false);
    EXPECT_TRUE(SnapsNear(start, 5, 3).empty());
    picker->enableOnObjectSnap = true;
    const std::vector<OsnapPoint>& snaps = SnapsNear(start, 5, 3);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps.front().kind, c_OnKind);
}

// The axis line is the construction-plane axis nearer the mouse within the radius, and it stays while the
// mouse is within 1.5 radii (22.5 pixels) of the origin, even where the other axis is nearer.
TEST_F(ObjectSnapSearchTest, TheAxisLineStaysNearTheOrigin)
{
    const P3 origin{0, 0, 0};
    const auto axisDirection = [&]
    {
        const ConstructionLine* axis = picker->axisConstructionLine.Get();
        return axis ? (axis->GetLine().end - axis->GetLine().start).Normalized() : P3{0, 0, 0};
    };
    struct Step
    {
        int dx, dy;
        P3 axis;
    };
    const Step steps[] = {{18, -2, {1, 0, 0}}, {2, -18, {1, 0, 0}}, {2, -30, {0, 1, 0}}, {30, -40, {0, 0, 0}}};
    for (const Step& step : steps)
    {
        SnapsNear(origin, step.dx, step.dy);
        EXPECT_THAT(axisDirection(), NearPoint(step.axis)) << step.dx << ", " << step.dy;
    }
    // On the line itself the mouse snaps "On axis".
    const std::vector<OsnapPoint>& snaps = SnapsNear(origin, 40, -3);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps.front().kind, 2);
    EXPECT_THAT(snaps.front().point, NearPoint(P3{0.2, 0, 0}));
}

// With grid snap, an "On" snap on a line along a snap-plane axis moves to the nearest grid step along it,
// counted from the line's start.
TEST_F(ObjectSnapSearchTest, OnALineAlongAnAxisTheGridStepsTheSnap)
{
    Add(CreateLineCurve(P3{0.2, 0.5, 0}, P3{2.2, 0.5, 0}));
    SetGridSnap(true, 0.25);
    const std::vector<OsnapPoint>& snaps = SnapsNear({0.68, 0.5, 0}, 0, 6);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps.front().kind, c_OnKind);
    EXPECT_NEAR(snaps.front().point.x, 0.7, 1e-12);
    EXPECT_NEAR(snaps.front().point.y, 0.5, 1e-12);
}

// The typed distance makes a circle about the base point whose meetings with the objects under the mouse
// snap as "Int"; the circle is no object of the document, so the snap names only the other object.
TEST_F(ObjectSnapSearchTest, ASnapOnTheTypedDistanceCircleNamesNoCircle)
{
    Curve* line = Add(CreateLineCurve(P3{0.2, 0.5, 0}, P3{2.2, 0.5, 0}));
    picker->SetBasePt({1, 0.5, 0});
    picker->SetDistanceConstraint(0.3);
    const std::vector<OsnapPoint> snaps = SnapsNear({1.3, 0.5, 0}, 3, 3);
    ASSERT_FALSE(snaps.empty());
    EXPECT_EQ(snaps.front().kind, 6);
    EXPECT_EQ(snaps.front().point, (P3{1.3, 0.5, 0}));
    ASSERT_TRUE(picker->distanceCircle);
    for (const OsnapPoint& snap : snaps)
        for (const QorScriptable* object : {snap.object.Get(), snap.otherObject.Get()})
        {
            EXPECT_NE(object, picker->distanceCircle.Get());
            EXPECT_NE(object, picker->distanceCircle->GetSegment(0));
        }
    EXPECT_TRUE(snaps.front().object.Get() == line->GetSegment(0) ||
                snaps.front().otherObject.Get() == line->GetSegment(0));
}

// Over a face, away from its edges and centre, the screen ray's hit on the face snaps "On srf" (once the
// plan view allows it); with grid snap the point steps to the grid within the face's plane.
TEST_F(ObjectSnapSearchTest, OverAFaceThePointSnapsOnTheSurface)
{
    BaseParamPlane<double> corner;
    corner.origin = {0.6, 0.1, 0};
    Add(CreateBox(corner, 0.4, 0.4, 0.4));
    const P3 over{0.7, 0.3, 0};
    EXPECT_TRUE(SnapsNear(over, 0, 0).empty()) << "no surface snaps in a plan view";
    SetAid(L"DisableOnSrfInOrtho", &DrawingAids::disableOnSrfInOrtho, false);
    for (const auto& [grid, expected] : {std::pair{0.0, P3{0.7, 0.3, 0.4}}, std::pair{0.25, P3{0.75, 0.25, 0.4}}})
    {
        SetGridSnap(grid > 0, grid > 0 ? grid : 1);
        const std::vector<OsnapPoint>& snaps = SnapsNear(over, 0, 0);
        ASSERT_EQ(snaps.size(), 1u) << grid;
        EXPECT_EQ(snaps.front().kind, 14);
        EXPECT_THAT(snaps.front().point, NearPoint(expected)) << grid;
        EXPECT_NE(dynamic_cast<Face*>(snaps.front().object.Get()), nullptr);
    }
}

// Hiding an object while a pick waits makes every cached snap stale.
TEST_F(ObjectSnapSearchTest, HidingAnObjectDuringAPickEmptiesTheSnapCaches)
{
    Curve* line = Add(CreateLineCurve(P3{0.2, 0.5, 0}, P3{2.2, 0.5, 0}));
    const QPoint at = Pixel({0.7, 0.5, 0});
    size_t before = 0, after = 0;
    UserInput user;
    user.Move(viewport, at)
        .Step(
            [&]
            {
                PickerSnapSolutions& caches = picker->GetSnapSolutions();
                caches.selfIntersections.Get(line->GetSegment(0));
                caches.pairIntersections.Get({line->GetSegment(0), nullptr});
                before = caches.selfIntersections.Size() + caches.pairIntersections.Size();
                line->SetHidden(true);
                after = caches.selfIntersections.Size() + caches.pairIntersections.Size();
            })
        .Press(viewport, Qt::LeftButton, at)
        .Release(viewport, Qt::LeftButton, at);
    user.Start();
    EXPECT_TRUE(picker->WaitForEvent());
    EXPECT_TRUE(user.Finish());
    EXPECT_EQ(before, 2u);
    EXPECT_EQ(after, 0u);
}

// A selection drag starts from the snap nearest the press on the object under it.
TEST_F(ObjectSnapSearchTest, ADragOffersTheSnapsOfTheObjectUnderThePress)
{
    Curve* line = Add(CreateLineCurve(P3{0.2, 0.5, 0}, P3{1.2, 0.5, 0}));
    SetLastClickedViewport(viewport);
    const QPoint press = Pixel({0.25, 0.5, 0}) + QPoint(0, 4);
    const std::vector<DragSnapCandidate> snaps = GetDragServices().gatherSnaps(line, press.x(), press.y());
    ASSERT_FALSE(snaps.empty());
    EXPECT_EQ(snaps.front().kind, c_EndKind);
    EXPECT_EQ(snaps.front().point, (P3{0.2, 0.5, 0}));
    EXPECT_NEAR(snaps.front().pixelDistanceSquared, 10 * 10 + 4 * 4, 1);
}
