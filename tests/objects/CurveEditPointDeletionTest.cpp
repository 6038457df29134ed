/*
 * Deletes single edit points from curves and control points from splines, and checks what form the
 * rest takes. DeleteEditPoint returns a new curve, or null if the index is too large or too few
 * points would remain, and leaves its source alone, so several deletions can start from the same
 * curve. DeleteControlPoint changes its spline in place and returns whether it could. The tests go
 * through the forms that react differently: short curves, polylines, joined segments, periodic
 * curves, clamped curves and Beziers.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEditPointDeletion.h"
#include "objects/CurveUtilities.h"

#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

std::vector<double> KnotsOf(const IwBSplineCurve* curve)
{
    std::vector<double> knots;
    GetKnots(curve, knots);
    return knots;
}
} // namespace

TEST(CurveEditPointDeletionTest, ThreeEditPointsBecomeALineWithTheCurvesProperties)
{
    const P3 points[] = {{0, 0, 0}, {1, 2, 0}, {3, 0, 0}};
    CRefPtr<Curve> curve(CreateUniformCurve(points, 3, 2));
    curve->SetName(L"arch");
    for (size_t index : {0u, 1u, 2u})
    {
        CRefPtr<Curve> line(DeleteEditPoint(curve.Get(), index));
        ASSERT_TRUE(line) << index;
        EXPECT_TRUE(line->IsLine()) << index;
        EXPECT_EQ(line->GetName(), L"arch");
        // The line joins the two points that are left: 1 to 2 for index 0, 0 to 2 for index 1 and
        // 0 to 1 for index 2.
        EXPECT_EQ(line->GetStartPoint(), points[index == 0 ? 1 : 0]) << index;
        EXPECT_EQ(line->GetEndPoint(), points[index == 2 ? 1 : 2]) << index;
    }
    EXPECT_EQ(DeleteEditPoint(curve.Get(), 3), nullptr);
    CRefPtr<Curve> twoPoints(CreateLineCurve({0, 0, 0}, {1, 0, 0}));
    // One remaining point makes no curve, so two edit points are the least that a curve keeps.
    EXPECT_EQ(DeleteEditPoint(twoPoints.Get(), 0), nullptr);
}

TEST(CurveEditPointDeletionTest, PolylineJointsAndEnds)
{
    const P3 points[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    CRefPtr<Curve> polyline(CreatePolylineCurve(points, 4));
    // Saved for the comparison below, where this segment has moved from index 2 to index 1.
    const IwExtent1d last = polyline->GetSegment(2)->GetDomain();

    // Point 1 joins segments 0 and 1, so one line from point 0 to point 2 replaces both.
    CRefPtr<Curve> joint(DeleteEditPoint(polyline.Get(), 1));
    ASSERT_TRUE(joint);
    ASSERT_EQ(joint->GetSegmentCount(), 2u);
    EXPECT_TRUE(joint->GetSegment(0)->IsLine());
    EXPECT_EQ(joint->GetSegment(0)->GetStartPoint(), points[0]);
    EXPECT_EQ(joint->GetSegment(0)->GetEndPoint(), points[2]);

    CRefPtr<Curve> first(DeleteEditPoint(polyline.Get(), 0));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->GetSegmentCount(), 2u) << "the first line is dropped";
    EXPECT_EQ(first->GetStartPoint(), points[1]);
    // Only the length of the domain is compared, which leaves open where it starts.
    EXPECT_EQ(first->GetSegment(1)->GetDomain().GetLength(), last.GetLength()) << "untouched parameters kept";

    // The seam of a closed polyline joins its last and first sides.
    const P3 square[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    CRefPtr<Curve> closed(CreatePolylineCurve(square, 5));
    CRefPtr<Curve> seam(DeleteEditPoint(closed.Get(), 0));
    ASSERT_TRUE(seam);
    // Index 0 is the corner where the square starts and ends. Without it the other three corners
    // remain, and a new side from (0, 2, 0) to (2, 0, 0) closes the triangle.
    EXPECT_EQ(seam->GetSegmentCount(), 3u);
    EXPECT_TRUE(seam->IsClosed());
    // The seam counts once among the edit points of a closed curve, hence three and not four.
    EXPECT_EQ(seam->GetEditPoints().size(), 3u);
}

TEST(CurveEditPointDeletionTest, JointOfNonUniformSegmentsIsJoinedAway)
{
    // Two non-uniform cubics meeting at a corner: two segments, the corner an edit point.
    IwBSplineCurve* parts[] = {
        MakeSpline(3, {0, 0, 0, 0, 1, 3, 3, 3, 3}, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 2, 0}, {4, 0, 0}}),
        MakeSpline(3, {3, 3, 3, 3, 4, 7, 7, 7, 7}, {{4, 0, 0}, {5, 3, 0}, {6, 1, 0}, {7, 2, 0}, {8, 0, 0}})};
    CRefPtr<Curve> curve(CreateCurve(parts, 2));
    ASSERT_EQ(curve->GetSegmentCount(), 2u);
    // Both cubics contribute five edit points and share the one at the joint: 5 + 5 - 1 = 9. That
    // places the joint at index 4, the one deleted next.
    ASSERT_EQ(curve->GetEditPoints().size(), 9u);
    CRefPtr<Curve> joined(DeleteEditPoint(curve.Get(), 4));
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetEditPoints().size(), 8u);
    EXPECT_EQ(joined->GetStartPoint(), (P3{0, 0, 0}));
    EXPECT_EQ(joined->GetEndPoint(), (P3{8, 0, 0}));
    // The right count alone would not show which point went, so the rest are checked for distance
    // from the old joint.
    for (const EditPoint& editPoint : joined->GetEditPoints())
        EXPECT_GT(editPoint.point.DistanceTo({4, 0, 0}), 1e-9) << "the joint point is gone";
}

TEST(CurveEditPointDeletionTest, PeriodicUniformCurveStaysClosedPeriodicAndUniform)
{
    const P3 hexagon[] = {{2, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-2, 0, 0}, {-1, -2, 0}, {1, -2, 0}};
    CRefPtr<Curve> closed(CreateClosedUniformCurve(hexagon, 6, 3));
    ASSERT_TRUE(closed->IsPeriodic());
    // Index 0 is the seam, where the curve starts and ends, and index 3 lies in the interior. Both
    // have to give the same kind of curve.
    for (size_t index : {0u, 3u})
    {
        CRefPtr<Curve> fewer(DeleteEditPoint(closed.Get(), index));
        ASSERT_TRUE(fewer) << index;
        EXPECT_TRUE(fewer->IsClosed()) << index;
        EXPECT_TRUE(fewer->IsPeriodic()) << index;
        EXPECT_TRUE(IsUniform(fewer->GetSegment(0)->GetCurve())) << index;
        EXPECT_EQ(fewer->GetEditPoints().size(), 5u) << index;
        EXPECT_EQ(fewer->GetSegment(0)->GetCurve()->GetDegree(), 3) << index;
    }

    // Three points left of a closed quartic of four: the degree comes down to what they allow.
    const P3 square[] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
    CRefPtr<Curve> quartic(CreateClosedUniformCurve(square, 4, 4));
    ASSERT_TRUE(quartic);
    ASSERT_EQ(quartic->GetSegment(0)->GetCurve()->GetDegree(), 4);
    ASSERT_EQ(quartic->GetEditPoints().size(), 4u);
    CRefPtr<Curve> lowered(DeleteEditPoint(quartic.Get(), 3));
    ASSERT_TRUE(lowered);
    EXPECT_TRUE(lowered->IsClosed());
    // The closed curve had degree 4 on four points, and three points allow degree 3 at most.
    EXPECT_EQ(lowered->GetSegment(0)->GetCurve()->GetDegree(), 3);
}

TEST(CurveEditPointDeletionTest, NonUniformSegmentKeepsItsClampedInterval)
{
    // Six points of degree 3 need ten knots: four at 2, four at 9 and the unevenly spaced 3 and 5
    // between them.
    IwBSplineCurve* spline = MakeSpline(3, {2, 2, 2, 2, 3, 5, 9, 9, 9, 9},
                                        {{0, 0, 0}, {1, 2, 0}, {2, 0, 1}, {3, 2, 0}, {4, 0, 0}, {5, 1, 0}});
    CRefPtr<Curve> curve(CreateCurve(spline));
    // The clamped interval only matters here if the segment is not uniform, so this is checked
    // before the deletion.
    ASSERT_FALSE(IsUniform(curve->GetSegment(0)->GetCurve()));
    CRefPtr<Curve> fewer(DeleteEditPoint(curve.Get(), 2));
    ASSERT_TRUE(fewer);
    const IwBSplineCurve* result = fewer->GetSegment(0)->GetCurve();
    EXPECT_EQ(result->GetControlPointCount(), 5);
    const std::vector<double> knots = KnotsOf(result);
    // Five points leave 5 + 3 + 1 = 9 knots. Eight of them are fixed by the two clamped ends, and
    // the value of the single inner knot is left open.
    EXPECT_EQ(std::vector<double>(knots.begin(), knots.begin() + 4), std::vector<double>(4, 2.0));
    EXPECT_EQ(std::vector<double>(knots.end() - 4, knots.end()), std::vector<double>(4, 9.0));
    EXPECT_EQ(fewer->GetStartPoint(), (P3{0, 0, 0}));
    EXPECT_EQ(fewer->GetEndPoint(), (P3{5, 1, 0}));
}

TEST(CurveEditPointDeletionTest, DeleteControlPointOnBeziers)
{
    std::unique_ptr<IwBSplineCurve> bezier(
        MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}));
    ASSERT_TRUE(DeleteControlPoint(bezier.get(), 1));
    // A Bezier has no inner knot to give up, so losing one of its four points lowers the degree
    // from 3 to 2 and takes one knot from either end.
    EXPECT_EQ(bezier->GetDegree(), 2);
    EXPECT_EQ(KnotsOf(bezier.get()), (std::vector<double>{0, 0, 0, 1, 1, 1}));

    std::unique_ptr<IwBSplineCurve> shifted(
        MakeSpline(3, {4, 4, 4, 4, 6, 6, 6, 6}, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}}));
    // Deleting the last point makes the one before it, (2, 1, 0), the new end of the curve.
    ASSERT_TRUE(DeleteControlPoint(shifted.get(), 3));
    EXPECT_EQ(shifted->GetNaturalInterval(), (IwExtent1d{4, 6})) << "a clamped curve keeps its interval";
    EXPECT_EQ(GetEndPoint(shifted.get()), (P3{2, 1, 0}));

    std::unique_ptr<IwBSplineCurve> line(MakeSpline(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}));
    // A line with two points has none to spare, so the call returns false.
    EXPECT_FALSE(DeleteControlPoint(line.get(), 0));
    // The spline is down to three points after the deletion above, so 3 is the first index out of
    // range.
    EXPECT_FALSE(DeleteControlPoint(bezier.get(), 3)) << "index past the last point";

    // A cubic Bezier curve object loses an edit point and becomes quadratic.
    CRefPtr<Curve> curve(
        CreateCurve(MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}})));
    // Index 2 is an inner edit point, so the end of the curve has to stay at (3, 0, 0).
    CRefPtr<Curve> quadratic(DeleteEditPoint(curve.Get(), 2));
    ASSERT_TRUE(quadratic);
    EXPECT_EQ(quadratic->GetSegment(0)->GetCurve()->GetDegree(), 2);
    EXPECT_EQ(quadratic->GetEndPoint(), (P3{3, 0, 0}));
}
