#include "CurveTestCurves.h"
#include "TestObjects.h"

#include "objects/CurveConstructors.h"
#include "objects/CurveEditPointOperations.h"
#include "objects/CurveSegment.h"
#include "objects/CurveUtilities.h"

#include <gtest/gtest.h>

namespace
{
using P3 = BasePoint3D<double>;

// Marks the curve's edit points at the indices as selected, as picking them does.
void SelectEditPoints(Curve* curve, std::initializer_list<size_t> indices)
{
    std::vector<EditPoint>* points = curve->GetEditPointsForSelection();
    ASSERT_TRUE(points);
    for (size_t i : indices)
    {
        ASSERT_LT(i, points->size());
        (*points)[i].flags |= EditPoint::Selected;
    }
}

std::vector<P3> EditPointPositions(const Curve* curve)
{
    std::vector<P3> positions;
    for (const EditPoint& point : curve->GetEditPoints())
        positions.push_back(point.point);
    return positions;
}
} // namespace

TEST(DeleteSelectedEditPoints, RemovesEverySelectedPointAndKeepsTheOthers)
{
    // Deleting from the last selected point down keeps the indices of the points still to go valid on each
    // newer curve: deleting from the front would remove the wrong points.
    const std::vector<P3> points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}};
    CRefPtr<Curve> polyline = CreatePolylineCurve(points.data(), points.size());
    SelectEditPoints(polyline, {1, 3, 4});
    CRefPtr<Curve> result;
    ASSERT_TRUE(DeleteSelectedEditPoints(polyline, result));
    ASSERT_TRUE(result);
    EXPECT_EQ(EditPointPositions(result), (std::vector<P3>{points[0], points[2], points[5]}));
    EXPECT_EQ(EditPointPositions(polyline), points) << "the original curve is left as it was";
}

TEST(DeleteSelectedEditPoints, NothingSelectedOrAFailedDeletionLeavesTheResultEmpty)
{
    const P3 corners[] = {{0, 0, 0}, {1, 2, 0}, {3, 0, 0}};
    CRefPtr<Curve> arch = CreateUniformCurve(corners, 3, 2);
    CRefPtr<Curve> result = MakeTestCurve();
    EXPECT_TRUE(DeleteSelectedEditPoints(arch, result));
    EXPECT_FALSE(result);
    EXPECT_TRUE(DeleteSelectedEditPoints(nullptr, result));
    EXPECT_FALSE(result);

    // All three selected: the first deletion leaves a line of two edit points, which cannot lose another.
    // No partial curve comes back and the original keeps every edit point.
    SelectEditPoints(arch, {0, 1, 2});
    result = MakeTestCurve();
    EXPECT_FALSE(DeleteSelectedEditPoints(arch, result));
    EXPECT_FALSE(result);
    EXPECT_EQ(EditPointPositions(arch), (std::vector<P3>{corners[0], corners[1], corners[2]}));
}

TEST(MakeDeformable, SegmentsBecomeTheirClampedEditCurves)
{
    EnsureTestCoreApplication();
    CRefPtr<Curve> circle = CreateCurve(MakeCircle(2));
    circle->SetName(L"ring");
    ASSERT_TRUE(circle->GetSegment(0)->GetCurve()->IsRational());
    CRefPtr<Curve> deformable = MakeDeformable(circle);
    ASSERT_TRUE(deformable);
    EXPECT_EQ(deformable->GetName(), L"ring");
    EXPECT_TRUE(deformable->IsClosed());
    for (size_t i = 0; i < deformable->GetSegmentCount(); ++i)
    {
        const IwBSplineCurve* part = deformable->GetSegment(i)->GetCurve();
        EXPECT_FALSE(part->IsRational());
        EXPECT_TRUE(IsClamped(part));
    }
    const IwExtent1d domain = deformable->GetDomain();
    for (double f : {0.1, 0.45, 0.8})
        EXPECT_NEAR(deformable->EvaluatePoint(domain.min + f * (domain.max - domain.min)).Length(), 2, 5e-3);

    // A periodic curve comes back clamped and still closed.
    std::vector<BasePoint3D<double>> ring = {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 1}, {-1, 1, 0}};
    CRefPtr<Curve> periodic = CreateClosedUniformCurve(ring.data(), ring.size(), 3);
    ASSERT_TRUE(periodic && periodic->GetSegment(0)->IsPeriodic());
    CRefPtr<Curve> periodicCopy = MakeDeformable(periodic);
    ASSERT_TRUE(periodicCopy);
    EXPECT_TRUE(periodicCopy->IsClosed());
    EXPECT_TRUE(IsClamped(periodicCopy->GetSegment(0)->GetCurve()));

    // Plain segments are copied as they are.
    CRefPtr<Curve> polyline = MakeTestCurve(3);
    CRefPtr<Curve> polylineCopy = MakeDeformable(polyline);
    ASSERT_TRUE(polylineCopy);
    EXPECT_EQ(polylineCopy->GetControlPoints(), polyline->GetControlPoints());
    EXPECT_NE(polylineCopy->GetSegment(0)->GetCurve(), polyline->GetSegment(0)->GetCurve());
}
