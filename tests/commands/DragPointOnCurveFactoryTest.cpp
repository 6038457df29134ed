#include "commands/DragPointOnCurveFactory.h"

#include "CommandsFixture.h"
#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "objects/Curve.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/NLib.h"

#include <cmath>

namespace
{
IwBSplineCurve* Spline(long degree, const std::vector<BasePoint3D<double>>& points, std::vector<double> knots)
{
    NLibCurve record;
    record.controlCount = static_cast<long>(points.size());
    record.degree = degree;
    record.knots = std::move(knots);
    for (const auto& point : points)
        record.points.insert(record.points.end(), {point.x, point.y, point.z, 1.0});
    return NewIwBSplineCurve(3, record);
}

// A periodic cubic through the hexagon's distinct points, in clamped form.
Curve* PeriodicCubic(size_t distinct)
{
    std::vector<BasePoint3D<double>> points;
    for (size_t i = 0; i < distinct + 3; ++i)
    {
        const double angle = 2 * M_PI * double(i % distinct) / double(distinct);
        points.push_back({std::cos(angle) * 10, std::sin(angle) * 10, 0});
    }
    std::vector<double> knots;
    for (size_t i = 0; i < points.size() + 4; ++i)
        knots.push_back(double(i));
    IwBSplineCurve* spline = Spline(3, points, knots);
    EXPECT_TRUE(ClampCurve(spline));
    return CreateCurve(spline);
}

double Distance(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return (a - b).Length();
}

class DragCurveTest : public CommandsTest
{
protected:
    // The curve after dragging its point at t to the target, as the factory calculates it.
    CRefPtr<Curve> Drag(Curve* curve, double t, const BasePoint3D<double>& target)
    {
        DragPointOnCurveRequest request;
        request.curve = curve;
        request.editable = curve;
        request.segment = curve->FindSegment(t);
        request.parameter = t;
        curve->CopySelectionTo(request.selection);
        CRefPtr<DragPointOnCurveFactory> factory(new DragPointOnCurveFactory(request));
        GeometryFactoryBase::ObjectVector removed, created;
        factory->ProcessObjects(removed, created);
        EXPECT_TRUE(removed.empty() && created.empty()); // no target point yet
        factory->SetPointInput(0, target);
        factory->ProcessObjects(removed, created);
        if (created.size() != 1 || removed.size() != 1 || removed[0].Get() != curve)
            return {};
        EXPECT_EQ(factory->GetRelationshipRecords().size(), 1u);
        EXPECT_EQ(factory->GetRelationshipRecords()[0].relation, Relation_Replaces);
        return CRefPtr<Curve>(dynamic_cast<Curve*>(created[0].Get()));
    }
};
} // namespace

TEST_F(DragCurveTest, ClosedCurveStaysClosedAtItsSeam)
{
    const std::vector<BasePoint3D<double>> square{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    CRefPtr<Curve> curve(CreateCurve(Spline(3, square, {0, 0, 0, 0, 0.5, 1, 1, 1, 1})));
    ASSERT_TRUE(curve->IsClosed());
    ASSERT_FALSE(curve->IsPeriodic());
    for (double t : {0.05, 0.95})
    {
        CRefPtr<Curve> moved = Drag(curve, t, curve->EvaluatePoint(t) + BasePoint3D<double>{0, -3, 1});
        ASSERT_TRUE(moved) << t;
        const auto& points = moved->GetControlPoints();
        EXPECT_EQ(points.front(), points.back()) << t;
        EXPECT_NE(points, square) << t;
        EXPECT_TRUE(moved->IsClosed()) << t;
    }
}

TEST_F(DragCurveTest, OnlyTheGrabbedSegmentOfAPolycurveMoves)
{
    std::vector<IwBSplineCurve*> segments{Spline(1, {{0, 0, 0}, {10, 0, 0}}, {0, 0, 1, 1}),
                                          Spline(2, {{10, 0, 0}, {15, 5, 0}, {20, 0, 0}}, {1, 1, 1, 2, 2, 2}),
                                          Spline(1, {{20, 0, 0}, {30, 0, 0}}, {2, 2, 3, 3})};
    CRefPtr<Curve> curve(CreateCurve(segments));
    ASSERT_EQ(curve->GetSegmentCount(), 3u);
    const double t = 1.5;
    const BasePoint3D<double> target = curve->EvaluatePoint(t) + BasePoint3D<double>{0, 4, 0};
    CRefPtr<Curve> moved = Drag(curve, t, target);
    ASSERT_TRUE(moved);
    const auto& before = curve->GetControlPoints();
    const auto& after = moved->GetControlPoints();
    ASSERT_EQ(after.size(), before.size());
    // Joined list: the first segment holds 0 and 1, the middle one 1 to 3, the last one 3 and 4.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_NE(after[2], before[2]);
    EXPECT_EQ(after[4], before[4]);
    EXPECT_LT(Distance(moved->EvaluatePoint(t), target), 1e-6);
    // The neighbours follow the moved shared end points.
    for (size_t i = 0; i + 1 < moved->GetSegmentCount(); ++i)
        EXPECT_LT(Distance(moved->GetSegment(i)->EvaluatePoint(moved->GetSegment(i)->GetCurve()->GetNaturalInterval().max),
                           moved->GetSegment(i + 1)->EvaluatePoint(
                               moved->GetSegment(i + 1)->GetCurve()->GetNaturalInterval().min)),
                  1e-9);
}

TEST_F(DragCurveTest, PeriodicCurveKeepsItsRepeatedPointsAcrossTheSeam)
{
    for (size_t distinct : {6u, 3u})
    {
        SCOPED_TRACE(distinct);
        CRefPtr<Curve> curve(PeriodicCubic(distinct));
        ASSERT_TRUE(curve->IsPeriodic());
        const IwExtent1d domain = curve->GetDomain();
        // Close to the seam, where the move reaches both ends of the control list.
        const double t = domain.min + 0.1;
        const BasePoint3D<double> target = curve->EvaluatePoint(t) + BasePoint3D<double>{1, 1, 2};
        CRefPtr<Curve> moved = Drag(curve, t, target);
        ASSERT_TRUE(moved);
        EXPECT_TRUE(moved->IsPeriodic());
        // With three distinct points each moves through one copy only, so the point lands near the target.
        const double reached = Distance(moved->EvaluatePoint(t), target);
        if (distinct == 6)
            EXPECT_LT(reached, 1e-6);
        else
            EXPECT_LT(reached, 0.05 * Distance(curve->EvaluatePoint(t), target));

        std::unique_ptr<IwBSplineCurve> unclamped(NewIwBSplineCurve(moved->GetSegment(0)->GetCurve()));
        ASSERT_TRUE(UnclampCurve(unclamped.get()));
        std::vector<BasePoint3D<double>> points;
        GetControlPoints(unclamped.get(), points);
        ASSERT_EQ(points.size(), distinct + 3);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_LT(Distance(points[i], points[distinct + i]), 1e-9) << i;
    }
}
