// The polyline's preview while points are picked: fixed segments stay as pickable lines of their own, only
// the rubber band follows the mouse, and every preview line leaves the document with the factory.

#include "DrawingFixture.h"

#include "database/GeometryDatabase.h"
#include "factories/drawing/PolylineFactory.h"
#include "objects/ObjectTypes.h"

#include <cmath>

namespace
{
class PolylineTest : public DrawingTest
{
protected:
    PolylineTest() : factory(static_cast<PolylineFactory*>(Make(L"polyline").Get())) {}

    void Points(std::initializer_list<Point3> points)
    {
        while (factory->GetNumInputs() > 0)
            factory->RemoveLastInput();
        for (const Point3& point : points)
            AppendPoint(factory, point);
        factory->Update();
    }
    // Held, so that a line the factory lets go of stays to be looked at.
    std::vector<CRefPtr<Curve>> Fixed() const { return factory->GetFixedCurves(); }

    CRefPtr<PolylineFactory> factory;
};

const Point3 P0{0, 0, 0}, P1{1, 0, 0}, P2{1, 1, 0}, P3{0, 1, 0};

TEST_F(PolylineTest, MovingTheLastPointReplacesOnlyTheRubberBand)
{
    Points({P0, P1, P2, {2, 2, 0}});
    const std::vector<CRefPtr<Curve>> fixed = Fixed();
    ASSERT_EQ(2u, fixed.size());
    const CRefPtr<Curve> band(factory->GetRubberBand());
    ASSERT_TRUE(band);
    Points({P0, P1, P2, {3, 1, 0}});
    EXPECT_EQ(fixed, Fixed());
    EXPECT_NE(band.Get(), factory->GetRubberBand());
    EXPECT_FALSE(band->IsInDatabase());
    // The lines can be picked and snapped to; the rubber band cannot.
    for (const CRefPtr<Curve>& curve : Fixed())
        EXPECT_TRUE(curve->IsInDatabase() && !curve->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_TRUE(factory->GetRubberBand()->HasFlag(ObjectFlags::NotHitTestable));
    EXPECT_EQ(3u, m_Database->GetObjectCount());
}

TEST_F(PolylineTest, MovingAnEarlierPointRemakesOnlyTheLinesThatTouchIt)
{
    Points({P0, P1, P2, P3, {5, 5, 0}});
    const std::vector<CRefPtr<Curve>> before = Fixed();
    Points({P0, P1, {1, 2, 0}, P3, {5, 5, 0}});
    const std::vector<CRefPtr<Curve>> after = Fixed();
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(before[0], after[0]);
    EXPECT_NE(before[1], after[1]);
    EXPECT_NE(before[2], after[2]);
    EXPECT_FALSE(before[1]->IsInDatabase());
}

TEST_F(PolylineTest, DuplicatesAreDroppedAndAMovingPointOnTheLastFixedOneHasNoRubberBand)
{
    Points({P0, P0, P1});
    EXPECT_TRUE(Fixed().empty());
    ASSERT_TRUE(factory->GetRubberBand());
    EXPECT_TRUE(Near(factory->GetRubberBand()->GetStartPoint(), P0));
    EXPECT_TRUE(Near(factory->GetRubberBand()->GetEndPoint(), P1));

    Points({P0, P1, P1});
    EXPECT_FALSE(factory->GetRubberBand());
    ASSERT_EQ(1u, Fixed().size());
    EXPECT_EQ(1u, m_Database->GetObjectCount());
}

TEST_F(PolylineTest, CommitLeavesOneClosedPolylineAndNoPreviewLines)
{
    Points({P0, P1, P2, P0});
    factory->Commit();
    ASSERT_EQ(1u, m_Database->GetObjectCount());
    const Curve* result = CastToCurve(m_Database->GetObjects().front());
    ASSERT_TRUE(result);
    EXPECT_EQ(3u, result->GetSegmentCount());
    EXPECT_TRUE(result->IsClosed());
    EXPECT_TRUE(Near(result->GetEndPoint(), P0));
    EXPECT_EQ(GeometryFactoryBase::State_Committed, factory->GetState());
}

TEST_F(PolylineTest, CancelResetAndADroppedFactoryLeaveNothing)
{
    Points({P0, P1, P2, P3});
    factory->Reset();
    EXPECT_EQ(0u, m_Database->GetObjectCount());
    factory->Update();
    factory->Cancel();
    EXPECT_EQ(0u, m_Database->GetObjectCount());

    factory = static_cast<PolylineFactory*>(Make(L"polyline").Get());
    Points({P0, P1, P2, P3});
    EXPECT_EQ(3u, m_Database->GetObjectCount());
    factory.Reset();
    EXPECT_EQ(0u, m_Database->GetObjectCount());
}
} // namespace

namespace
{
// A script moves points by giving the same inputs new values, as the mouse does: the preview follows only
// the inputs that changed, and an input that stops being a point ends the polyline there.
TEST_F(PolylineTest, InputsChangedInPlaceRemakeOnlyTheLinesOnThem)
{
    Points({P0, P1, P2, P3, {5, 5, 0}});
    const std::vector<CRefPtr<Curve>> before = Fixed();
    ASSERT_EQ(3u, before.size());

    factory->SetPointInput(4, {6, 5, 0});
    factory->Update();
    EXPECT_EQ(before, Fixed());
    EXPECT_TRUE(Near(factory->GetRubberBand()->GetEndPoint(), {6, 5, 0}));

    factory->SetPointInput(2, {1, 2, 0});
    factory->Update();
    std::vector<CRefPtr<Curve>> after = Fixed();
    ASSERT_EQ(3u, after.size());
    EXPECT_EQ(before[0], after[0]);
    EXPECT_NE(before[1], after[1]);
    EXPECT_NE(before[2], after[2]);
    EXPECT_TRUE(Near(after[1]->GetEndPoint(), {1, 2, 0}));

    // Given its old value again, the point moves back; lines not on it stay.
    factory->SetPointInput(2, P2);
    factory->Update();
    EXPECT_EQ(before[0], Fixed()[0]);
    EXPECT_TRUE(Near(Fixed()[1]->GetEndPoint(), P2));

    // The moving point onto the last fixed one, then away again.
    factory->SetPointInput(4, P3);
    factory->Update();
    EXPECT_FALSE(factory->GetRubberBand());
    EXPECT_EQ(3u, Fixed().size());
    factory->SetPointInput(4, {7, 7, 0});
    factory->Update();
    ASSERT_TRUE(factory->GetRubberBand());
    EXPECT_TRUE(Near(factory->GetRubberBand()->GetStartPoint(), P3));
    EXPECT_EQ(4u, m_Database->GetObjectCount());

    // A point input without a finite value ends the polyline before it.
    factory->SetPointInput(2, {std::nan(""), 0, 0});
    factory->Update();
    EXPECT_TRUE(Fixed().empty());
    ASSERT_TRUE(factory->GetRubberBand());
    EXPECT_TRUE(Near(factory->GetRubberBand()->GetEndPoint(), P1));
    factory->SetPointInput(2, P2);
    factory->Update();
    EXPECT_EQ(3u, Fixed().size());
    EXPECT_EQ(4u, m_Database->GetObjectCount());

    // Inputs taken away shorten the preview.
    factory->RemoveLastInput();
    factory->RemoveLastInput();
    factory->Update();
    EXPECT_EQ(1u, Fixed().size());
    EXPECT_TRUE(Near(factory->GetRubberBand()->GetEndPoint(), P2));
}
} // namespace
