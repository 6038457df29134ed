/*
 * Builds curves from kernel splines and from the constructors and checks what Curve derives from
 * them: segments, closedness, snaps, the joined spline, the click side, sub-object states and
 * boxes. Splines go in as raw pointers that the curve takes over, while the curve itself is held
 * in a CRefPtr. Parameters run on from segment to segment, each interval starting where the one
 * before ends, and the evaluation and closest point checks build on that.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "runtime/Units.h"

#include <thread>

namespace
{
// An L of two legs meeting at a knot of full multiplicity: a kink at parameter 1.
IwBSplineCurve* MakeKinkedCurve()
{
    // Degree 2 with the knot 1 held twice puts the curve through the pole (2, 0) there: poles 0 to
    // 2 draw a straight leg along x, poles 2 to 4 one along y.
    return MakeSpline(2, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}});
}

IwBSplineCurve* MakeLine(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double t0, double t1)
{
    return MakeSpline(1, {t0, t0, t1, t1}, {a, b});
}
} // namespace

TEST(CurveTest, KinksSplitIntoChainedSegmentsUnlessKeptAsGiven)
{
    CRefPtr<Curve> split(CreateCurve(MakeKinkedCurve()));
    ASSERT_EQ(split->GetSegmentCount(), 2u);
    EXPECT_EQ(split->GetSegment(0)->GetDomain(), (IwExtent1d{0, 1}));
    EXPECT_EQ(split->GetSegment(1)->GetDomain(), (IwExtent1d{1, 2}));
    EXPECT_TRUE(split->IsPolyline());
    EXPECT_EQ(split->FindSegmentIndex(1), 0) << "the joint belongs to the first segment";
    EXPECT_EQ(split->FindSegmentIndex(2.5), -1);

    Curve::CreateOptions asGiven;
    asGiven.keepCurvesAsGiven = true;
    CRefPtr<Curve> whole(Curve::Create(MakeKinkedCurve(), asGiven));
    EXPECT_EQ(whole->GetSegmentCount(), 1u);

    // A circle's double knots are no kinks.
    CRefPtr<Curve> circle(CreateCurve(MakeCircle(2)));
    // Their multiplicity equals the degree, just as at the kink above, but the tangent runs on
    // unbroken. A split therefore needs a change of direction and not just a repeated knot.
    EXPECT_EQ(circle->GetSegmentCount(), 1u);
}

TEST(CurveTest, IntervalsAreChainedAndIdsKeptOnlyWithoutSplits)
{
    const QUuid ids[2] = {QUuid::createUuid(), QUuid::createUuid()};
    Curve::CreateOptions options;
    options.segmentIds = ids;
    // The second line comes with the interval 0 to 2 and is moved to 1 to 3, behind the first,
    // with its length kept.
    IwBSplineCurve* parts[] = {MakeLine({0, 0, 0}, {1, 0, 0}, 0, 1), MakeLine({1, 0, 0}, {1, 2, 0}, 0, 2)};
    CRefPtr<Curve> chained(Curve::Create(parts, 2, options));
    EXPECT_EQ(parts[0], nullptr) << "the curve took the kernel curves over";
    ASSERT_EQ(chained->GetSegmentCount(), 2u);
    EXPECT_EQ(chained->GetSegment(0)->GetDomain(), (IwExtent1d{0, 1}));
    EXPECT_EQ(chained->GetSegment(1)->GetDomain(), (IwExtent1d{1, 3}));
    EXPECT_EQ(chained->GetSegment(1)->GetId(), ids[1]);
    EXPECT_EQ(chained->GetDomain(), (IwExtent1d{0, 3}));
    chained = nullptr;

    const QUuid kinkedIds[2] = {QUuid::createUuid(), QUuid::createUuid()};
    options.segmentIds = kinkedIds;
    // The kink turns two splines into three segments, so two ids no longer match them one to one.
    // None of the given ids is used then, while the indices still count 0, 1, 2.
    IwBSplineCurve* withKink[] = {MakeKinkedCurve(), MakeLine({2, 2, 0}, {3, 2, 0}, 0, 1)};
    CRefPtr<Curve> split(Curve::Create(withKink, 2, options));
    ASSERT_EQ(split->GetSegmentCount(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NE(split->GetSegment(i)->GetId(), kinkedIds[0]);
        EXPECT_NE(split->GetSegment(i)->GetId(), kinkedIds[1]);
        EXPECT_EQ(split->GetSegment(i)->GetIndex(), static_cast<int32_t>(i));
    }
}

TEST(CurveTest, ClosedTestIsStrictAtTheThreshold)
{
    const double threshold = GetTolerance() * 0.001;
    for (const auto& [gap, closed] : {std::pair{threshold * 0.5, true}, std::pair{threshold, false}})
    {
        // The last point misses the first by exactly the gap, so the curve is closed only while
        // the gap is below a thousandth of the tolerance; a gap equal to that leaves it open.
        const BasePoint3D<double> points[] = {{0, 0, 0}, {5, 0, 0}, {5, 5, 0}, {gap, 0, 0}};
        CRefPtr<Curve> curve(CreatePolylineCurve(points, 4));
        BoundingBox box;
        ASSERT_TRUE(curve->GetBoundingBox(box));
        // The threshold holds only if a box of this size gets the plain tolerance. Without this
        // check a scaled tolerance would shift the limit unnoticed.
        ASSERT_EQ(GetRelativeTolerance(box), GetTolerance());
        EXPECT_EQ(curve->IsClosed(), closed) << gap;
    }
}

TEST(CurveTest, EndSnaps)
{
    // A clamped closed curve snaps to its seam twice, once for each end parameter.
    CRefPtr<Curve> circle(CreateCurve(MakeCircle(2)));
    ASSERT_TRUE(circle->IsClosed());
    ASSERT_EQ(circle->GetEndSnaps().size(), 2u);
    EXPECT_EQ(circle->GetEndSnaps()[0].point, circle->GetEndSnaps()[1].point);
    EXPECT_EQ(circle->GetEndSnaps()[1].parameter, circle->GetSegment(0)->GetDomain().max);

    // A closed periodic curve has no ends to snap to.
    const BasePoint3D<double> corners[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    CRefPtr<Curve> periodic(CreateClosedUniformCurve(corners, 4, 3));
    ASSERT_TRUE(periodic->IsClosed());
    EXPECT_TRUE(periodic->IsPeriodic());
    EXPECT_TRUE(periodic->GetEndSnaps().empty());

    // An open polyline lists both ends of each segment.
    CRefPtr<Curve> polyline(CreatePolylineCurve(corners, 3));
    // Three points give two segments with two ends each, so the corner between them is listed
    // twice.
    EXPECT_EQ(polyline->GetEndSnaps().size(), 4u);
}

TEST(CurveTest, MidAndCentreSnaps)
{
    CRefPtr<Curve> square(CreateRectangle(c_WorldPlane, 4, 4));
    ASSERT_EQ(square->GetCenterSnaps().size(), 1u);
    EXPECT_EQ(square->GetCenterSnaps()[0].object, square.Get());
    EXPECT_NEAR(square->GetCenterSnaps()[0].point.DistanceTo({2, 2, 0}), 0, 1e-12);
    ASSERT_EQ(square->GetMidSnaps().size(), 4u);
    EXPECT_NEAR(square->GetMidSnaps()[0].point.DistanceTo({2, 0, 0}), 0, 1e-12);

    // One corner is lifted by 1, so the closed outline fits no plane and has no centre to offer.
    const BasePoint3D<double> skew[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 1}, {0, 4, 0}, {0, 0, 0}};
    CRefPtr<Curve> nonPlanar(CreatePolylineCurve(skew, 5));
    EXPECT_TRUE(nonPlanar->GetCenterSnaps().empty());

    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 2, nullptr));
    EXPECT_EQ(circle->GetCenterSnaps().size(), 1u);
    EXPECT_TRUE(circle->GetMidSnaps().empty());

    CRefPtr<Curve> arc(CreateArcCurve(c_WorldPlane, 2, 0, 90, nullptr));
    ASSERT_EQ(arc->GetMidSnaps().size(), 1u);
    EXPECT_NEAR(arc->GetMidSnaps()[0].point.DistanceTo({std::sqrt(2.0), std::sqrt(2.0), 0}), 0, 1e-9);
    EXPECT_EQ(arc->GetCenterSnaps().size(), 1u);
}

TEST(CurveTest, CurveWithoutSegments)
{
    CRefPtr<Curve> empty(Curve::Create(static_cast<IwBSplineCurve**>(nullptr), 0, {}));
    EXPECT_EQ(empty->GetFirstSubObject(), nullptr);
    EXPECT_TRUE(empty->IsPolyline());
    // Without segments this box is still valid but shrunk to a point, whereas the accurate variant
    // reports failure, so callers of that one must test its result.
    const BoundingBox tight = empty->GetTightBoundingBox(c_WorldPlane);
    EXPECT_TRUE(tight.valid);
    EXPECT_EQ(tight.min, tight.max);
    BoundingBox accurate;
    EXPECT_FALSE(empty->GetAccurateTightBoundingBox(accurate, c_WorldPlane));
}

TEST(CurveTest, JoinedSplineFollowsTheSegments)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    // The circle covers 0 to 4, one unit for each of its four spans, and the line is moved to 4 to
    // 5. The joined spline has to hold both, a rational quadratic and a line of degree 1, over 0
    // to 5.
    IwBSplineCurve* parts[] = {MakeCircle(1), MakeLine({1, 0, 0}, {3, 0, 0}, 0, 1)};
    CRefPtr<Curve> mixed(CreateCurve(parts, 2));
    ASSERT_EQ(mixed->GetSegmentCount(), 2u);
    const IwBSplineCurve* joined = mixed->GetJoinedSpline();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->GetNaturalInterval(), mixed->GetDomain());
    for (size_t s = 0; s < 2; ++s)
    {
        const IwExtent1d t = mixed->GetSegment(s)->GetDomain();
        for (double f : {0.0, 0.3, 0.77, 1.0})
        {
            const double u = t.min + f * (t.max - t.min);
            EXPECT_NEAR(mixed->EvaluatePoint(u).DistanceTo(mixed->GetSegment(s)->EvaluatePoint(u)), 0, 1e-12)
                << u;
        }
    }
    // These are the segments' own poles, 9 + 2 - 1 = 10. The line raised to the circle's degree
    // would have three poles instead of two.
    EXPECT_EQ(mixed->GetControlPoints().size(), 10u) << "the joint is listed once";

    CRefPtr<Curve> polyline(CreatePolylineCurve(points, 3));
    // The nearest point is (3, 2): 3 along the first leg and 2 up the second make the parameter 5.
    EXPECT_NEAR(polyline->GetClosestPoint({3.5, 2, 0}), 5, 1e-9);
    double t = 0;
    EXPECT_TRUE(polyline->IsPointOnCurve({1, 0, 0}, &t));
    EXPECT_NEAR(t, 1, 1e-9);
}

TEST(CurveTest, ClickSideComesFromThePickRay)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {10, 0, 0}};
    CRefPtr<Curve> line(CreatePolylineCurve(points, 2));
    EXPECT_FALSE(line->IsClickSelectedNearEnd()) << "not click-selected";
    // The ray starts 5 above x = 8 and goes straight down, so it meets the line at parameter 8.
    // That is past the middle at 5, so the click counts for the end, and the reversed curve starts
    // at (10, 0).
    line->SetPickData(1, {8, 0, 5}, {0, 0, -1});
    BasePoint3D<double> point;
    double t = 0;
    ASSERT_TRUE(line->GetClickSelectionPoint(&point, &t));
    EXPECT_NEAR(t, 8, 1e-9);
    EXPECT_TRUE(line->IsClickSelectedNearEnd());
    CRefPtr<Curve> reversed(ReverseByClickSide(line.Get()));
    EXPECT_NEAR(reversed->GetStartPoint().DistanceTo({10, 0, 0}), 0, 1e-12);

    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 2, nullptr));
    circle->SetPickData(1, {0, -2, 5}, {0, 0, -1});
    EXPECT_FALSE(circle->IsClickSelectedNearEnd()) << "a closed curve has no near end";
}

TEST(CurveTest, SubObjectWalkAndStates)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    CRefPtr<Curve> curve(CreatePolylineCurve(points, 3));
    GeomObjectBase* first = curve->GetFirstSubObject();
    ASSERT_TRUE(first);
    GeomObjectBase* second = curve->GetNextSubObject(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(curve->GetNextSubObject(second), nullptr);
    curve->SetObjectDatabaseState(ObjectDatabaseState_Removed);
    EXPECT_EQ(second->GetObjectDatabaseState(), ObjectDatabaseState_Removed);
    curve->SetSelectionLock(true);
    EXPECT_TRUE(first->HasFlag(ObjectFlags::SelectionLock));
    EXPECT_EQ(CastToCurveSegment(first)->GetNextSegment(), second);
    EXPECT_EQ(CastToCurveSegment(first)->GetPrevSegment(), nullptr);
    // The argument picks the side: at 1 the last segment has no neighbour, at 0 it meets the first
    // one. Both answers are false, so false alone does not tell whether there is a neighbour.
    EXPECT_FALSE(CastToCurveSegment(second)->IsG1ToAdjacentSegment(1));
    EXPECT_FALSE(CastToCurveSegment(second)->IsG1ToAdjacentSegment(0)) << "a right angle";
}

TEST(CurveTest, LazyCachesAreFilledOnceAcrossThreads)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 4, 0}};
    CRefPtr<Curve> curve(CreatePolylineCurve(points, 4));
    // Both vectors get their full size before the threads start, so each thread writes to its own
    // element and nothing is moved meanwhile. They are read only after all threads are joined.
    std::vector<const IwBSplineCurve*> joined(8);
    std::vector<const std::vector<BasePoint3D<double>>*> controls(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < joined.size(); ++i)
        threads.emplace_back(
            [&, i]
            {
                joined[i] = curve->GetJoinedSpline();
                controls[i] = &curve->GetControlPoints();
            });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t i = 0; i < joined.size(); ++i)
    {
        EXPECT_EQ(joined[i], joined[0]);
        EXPECT_EQ(controls[i]->size(), 4u);
    }
}

TEST(CurveTest, TightBoxesAndBoundingPoints)
{
    CRefPtr<Curve> arc(CreateArcCurve(c_WorldPlane, 2, 45, 135, nullptr));
    BoundingBox box;
    // The arc's ends lie at y = 2 * sin(45) = sqrt(2), but it rises to 2 at 90 degrees, so a box
    // of the end points alone would be too low.
    ASSERT_TRUE(arc->GetAccurateTightBoundingBox(box, c_WorldPlane));
    EXPECT_NEAR(box.max.y, 2, 1e-12) << "the arc's top, between its ends";
    EXPECT_NEAR(box.min.y, std::sqrt(2.0), 1e-12);
    BoundingBox cached;
    ASSERT_TRUE(arc->GetAccurateTightBoundingBox(cached, c_WorldPlane));
    EXPECT_EQ(cached.max, box.max);

    // The quadrant point on the arc's side of its chord is passed on; those beyond are not.
    struct Collector : IBoundingPointCallback
    {
        bool AddPoints(const BasePoint3D<double>* points, uint64_t count) override
        {
            single.insert(single.end(), points, points + count);
            return true;
        }
        bool AddPolyline(const BasePoint3D<double>*, uint64_t) override
        {
            ++polylines;
            return true;
        }
        std::vector<BasePoint3D<double>> single;
        int polylines = 0;
    } collector;
    Buffer<BasePoint3D<double>> scratch;
    ASSERT_TRUE(arc->GetTightBoundingPoints(&collector, scratch));
    EXPECT_GT(collector.polylines, 0);
    // The chord runs at y = sqrt(2). Of the circle's four quadrant points only (0, 2) lies above
    // it; (2, 0), (-2, 0) and (0, -2) lie below.
    ASSERT_EQ(collector.single.size(), 1u);
    EXPECT_NEAR(collector.single[0].DistanceTo({0, 2, 0}), 0, 1e-12);
}
