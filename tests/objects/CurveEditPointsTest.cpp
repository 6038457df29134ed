/*
 * Tests how a curve lists its edit points and how a changed list becomes a new curve. Most cases
 * read the positions with GetEditPoints, alter them and pass them to UpdateEditPoints, whose
 * result is a separate curve or null. The selection case instead sets flags in the curve's own
 * list and leaves Transform to decide between moving single points and moving the whole curve.
 * Circles, arcs, polylines and periodic curves get their own checks because they differ in how
 * closely the result can keep the source's form.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveUtilities.h"

#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

// Drops the selection flags, so lists compare by position alone and can go straight into
// UpdateEditPoints.
std::vector<P3> PointsOf(const std::vector<EditPoint>& editPoints)
{
    std::vector<P3> points;
    for (const EditPoint& editPoint : editPoints)
        points.push_back(editPoint.point);
    return points;
}

std::vector<P3> ControlPointsOf(const IwBSplineCurve* curve)
{
    std::vector<P3> points;
    GetControlPoints(curve, points);
    return points;
}

// Points are multiplied as row vectors, so the translation sits in row 3. The other entries are
// left as the default constructor sets them, which must be the identity for this to be a pure
// shift.
BaseMatrix<double> Shift(const P3& by)
{
    BaseMatrix<double> matrix;
    matrix.m[3][0] = by.x;
    matrix.m[3][1] = by.y;
    matrix.m[3][2] = by.z;
    return matrix;
}

// The fifth corner repeats the first, which closes the polyline: five corners, four segments.
Curve* MakeSquare()
{
    const P3 corners[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    return CreatePolylineCurve(corners, 5);
}
} // namespace

TEST(CurveEditPointsTest, CircleStaysExactUnderRigidMovesAndBecomesCubicWhenOnePointMoves)
{
    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 2, nullptr));
    ASSERT_TRUE(circle);
    const std::vector<P3> points = PointsOf(circle->GetEditPoints());
    // More than four points also guarantees that index 1, edited further down, exists.
    ASSERT_GT(points.size(), 4u);

    const BaseMatrix<double> shift = Shift({5, 1, 0});
    std::vector<P3> shifted = points;
    for (P3& point : shifted)
        point = shift.TransformNoW(point);
    // The points were moved by the very matrix handed over. That agreement lets the update keep
    // the rational circle instead of rebuilding it from the points.
    CRefPtr<Curve> moved(circle->UpdateEditPoints(shifted, &shift));
    ASSERT_TRUE(moved);
    BaseParamPlane<double> frame;
    double radius = 0;
    ASSERT_TRUE(moved->IsCircle(&frame, &radius));
    EXPECT_TRUE(moved->GetSegment(0)->GetCurve()->IsRational()) << "the exact rational circle, moved";
    EXPECT_NEAR(radius, 2, 1e-12);
    EXPECT_NEAR(frame.origin.DistanceTo({5, 1, 0}), 0, 1e-12);

    // A mirrored quarter arc (standing in the xz plane) stays an exact arc and runs the mirrored way.
    const BaseParamPlane<double> upright({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    CRefPtr<Curve> arc(CreateArcCurve(upright, 2, 0, 90, nullptr));
    ASSERT_TRUE(arc);
    BaseMatrix<double> mirror;
    // The mirror plane is x = 3, so x becomes 6 - x. The arc's start (2, 0, 0) lands on (4, 0, 0)
    // and its end (0, 0, 2) on (6, 0, 2).
    mirror.Mirror({3, 0, 0}, {1, 0, 0});
    std::vector<P3> mirrored = PointsOf(arc->GetEditPoints());
    for (P3& point : mirrored)
        point = mirror.TransformNoW(point);
    CRefPtr<Curve> flipped(arc->UpdateEditPoints(mirrored, &mirror));
    ASSERT_TRUE(flipped);
    EXPECT_TRUE(flipped->IsArc(nullptr, nullptr, nullptr));
    EXPECT_NEAR(flipped->GetStartPoint().DistanceTo({4, 0, 0}), 0, 1e-9);
    EXPECT_NEAR(flipped->GetEndPoint().DistanceTo({6, 0, 2}), 0, 1e-9);

    // Without the matrix the same points cannot be told from a free edit.
    CRefPtr<Curve> free(circle->UpdateEditPoints(shifted, nullptr));
    ASSERT_TRUE(free);
    EXPECT_FALSE(free->GetSegment(0)->GetCurve()->IsRational());

    std::vector<P3> onePoint = points;
    // Only this point leaves its place, yet the shift matrix is still passed below. The points do
    // not follow it, so the result shows that the matrix counts only when the points agree with
    // it.
    onePoint[1] += P3{0, 0, 1};
    CRefPtr<Curve> edited(circle->UpdateEditPoints(onePoint, &shift));
    ASSERT_TRUE(edited);
    ASSERT_EQ(edited->GetSegmentCount(), 1u);
    const IwBSplineCurve* cubic = edited->GetSegment(0)->GetCurve();
    EXPECT_FALSE(cubic->IsRational());
    EXPECT_EQ(cubic->GetDegree(), 3);
    EXPECT_FALSE(edited->IsCircle(nullptr, nullptr));

    // The same list again: exact copies of the segments.
    CRefPtr<Curve> same(circle->UpdateEditPoints(points, nullptr));
    ASSERT_TRUE(same);
    EXPECT_TRUE(same->IsCircle(nullptr, nullptr));
    // Even an unchanged list gives a new object, so the result never aliases the source here.
    EXPECT_NE(same.Get(), circle.Get());
}

TEST(CurveEditPointsTest, ClosedPolylineListsEachCornerOnceAndMovesItsClosingEnd)
{
    CRefPtr<Curve> square(MakeSquare());
    ASSERT_TRUE(square->IsClosed());
    // The closing corner is stored as the end of the last segment but listed once, as entry 0.
    EXPECT_EQ(PointsOf(square->GetEditPoints()),
              (std::vector<P3>{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}));

    std::vector<P3> points = PointsOf(square->GetEditPoints());
    // Entry 0 stands for both the start of the first segment and the end of the last. Both must
    // move together or the square would open.
    points[0] = {-1, -1, 0};
    CRefPtr<Curve> moved(square->UpdateEditPoints(points, nullptr));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->GetSegmentCount(), 4u);
    EXPECT_EQ(moved->GetStartPoint(), (P3{-1, -1, 0}));
    EXPECT_EQ(moved->GetEndPoint(), (P3{-1, -1, 0}));
    EXPECT_TRUE(moved->IsClosed());

    // A list too short for the segments is refused rather than read past its end.
    points.pop_back();
    // Three points are left after the pop, while the square needs four.
    EXPECT_EQ(square->UpdateEditPoints(points, nullptr), nullptr);
}

TEST(CurveEditPointsTest, PeriodicSegmentShowsItsUnclampedPointsAndComesBackClamped)
{
    const P3 hexagon[] = {{2, 0, 0}, {1, 2, 0}, {-1, 2, 0}, {-2, 0, 0}, {-1, -2, 0}, {1, -2, 0}};
    // Degree 3 over six points wraps three control points around the seam. Those repeats must stay
    // out of the edit list, or one place could be given two positions.
    CRefPtr<Curve> closed(CreateClosedUniformCurve(hexagon, 6, 3));
    ASSERT_TRUE(closed);
    ASSERT_TRUE(closed->IsPeriodic());
    std::vector<P3> points = PointsOf(closed->GetEditPoints());
    ASSERT_EQ(points.size(), 6u) << "the unclamped control points without the three wrapped ones";
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(points[i].DistanceTo(hexagon[i]), 0, 1e-9);

    points[2] += P3{0, 1, 0};
    CRefPtr<Curve> moved(closed->UpdateEditPoints(points, nullptr));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->GetSegmentCount(), 1u);
    EXPECT_TRUE(IsClamped(moved->GetSegment(0)->GetCurve()));
    EXPECT_TRUE(moved->IsClosed());
    // Clamping must not change the number of edit points: index 2 still names the point that was
    // moved.
    EXPECT_EQ(moved->GetEditPoints().size(), 6u);
    EXPECT_NEAR(PointsOf(moved->GetEditPoints())[2].DistanceTo(points[2]), 0, 1e-9);
}

TEST(CurveEditPointsTest, TransformMovesOnlySelectedEditPointsWhenPointsShow)
{
    const P3 row[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};
    CRefPtr<Curve> curve(CreateUniformCurve(row, 5, 3));
    ASSERT_EQ(curve->GetEditPoints().size(), 5u);
    curve->SetShowPoints(true);
    ASSERT_TRUE(curve->IsShowingPoints());
    // This reference reaches into the curve's own list. Flags written through it take effect at
    // the next Transform, and it is valid only while the curve keeps that list in place.
    std::vector<EditPoint>& editPoints = *curve->GetEditPointsForSelection();
    const BaseMatrix<double> lift = Shift({0, 0, 2});

    CRefPtr<GeomObjectBase> none;
    curve->Transform(lift, lift, 1, none);
    ASSERT_TRUE(CastToCurve(none.Get())) << "no point selected: the whole curve moves";
    EXPECT_EQ(CastToCurve(none.Get())->GetStartPoint(), (P3{0, 0, 2}));

    // Plain assignment replaces whatever flags the point had, leaving exactly one selected point.
    editPoints[2].flags = EditPoint::Selected;
    CRefPtr<Curve> one;
    curve->Transform(lift, lift, 1, one);
    ASSERT_TRUE(one);
    const std::vector<P3> moved = PointsOf(one->GetEditPoints());
    // Compared without a tolerance: the four unselected points must come back exactly, while (2,
    // 0, 0) becomes (2, 0, 2).
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(moved[i], i == 2 ? lift.TransformNoW(row[i]) : row[i]) << i;

    for (EditPoint& editPoint : editPoints)
        editPoint.flags = EditPoint::Selected;
    // With every point selected there is no partial edit to make. The null result tells Transform
    // to move the whole curve, which the next check confirms on the control points.
    EXPECT_EQ(curve->TransformEditPoints(lift), nullptr);
    CRefPtr<Curve> all;
    curve->Transform(lift, lift, 1, all);
    ASSERT_TRUE(all);
    EXPECT_EQ(ControlPointsOf(all->GetSegment(0)->GetCurve()),
              (std::vector<P3>{{0, 0, 2}, {1, 1, 2}, {2, 0, 2}, {3, 1, 2}, {4, 0, 2}}));

    // Mode 0 (not a transform command) moves the whole curve even with a point selected.
    editPoints[0].flags = 0;
    CRefPtr<Curve> whole;
    curve->Transform(lift, lift, 0, whole);
    EXPECT_EQ(whole->GetStartPoint(), (P3{0, 0, 2}));
}

TEST(CurveEditPointsTest, CloneAndProjectiveTransform)
{
    CRefPtr<Curve> square(MakeSquare());
    square->SetName(L"frame");
    CRefPtr<GeomObjectBase> clone;
    square->Clone(clone);
    Curve* copy = CastToCurve(clone.Get());
    ASSERT_TRUE(copy);
    // A clone is an object of its own: it gets a new id but carries over the name and the
    // segments.
    EXPECT_NE(copy->GetId(), square->GetId());
    EXPECT_EQ(copy->GetName(), L"frame");
    EXPECT_EQ(copy->GetSegmentCount(), 4u);

    // A projective matrix divides by the new weight: the corner (2, 0, 0) gets w = 1.2.
    BaseMatrix<double> projective;
    // Column 3 feeds the weight, here w = 1 + 0.1 x. Corners at x = 0 keep their place, and the
    // one at x = 2 moves to 2 / 1.2, about 1.667.
    projective.m[0][3] = 0.1;
    CRefPtr<Curve> warped(square->Transform(projective));
    ASSERT_TRUE(warped);
    ASSERT_EQ(warped->GetSegmentCount(), 4u);
    EXPECT_NEAR(warped->GetSegment(0)->GetEndPoint().DistanceTo({2 / 1.2, 0, 0}), 0, 1e-12);
    EXPECT_EQ(square->GetSegment(0)->GetEndPoint(), (P3{2, 0, 0})) << "the source curve is unchanged";
}
