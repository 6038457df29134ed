// The picker's solved snaps on small curves whose answers are known in closed form, and against OCCT where
// they are not: intersections, self- and construction-plane intersections, apparent intersections,
// tangents and perpendiculars from the base point, and lines tangent or perpendicular to two curves.

#include "PickingFixture.h"

#include "../objects/CurveOcct.h"

#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSegment.h"
#include "objects/Primitives.h"
#include "picking/PickerSnapSolutions.h"
#include "picking/PointPicker.h"
#include "picking/PointPickerData.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/SystemServices.h"

#include <GeomAPI_ExtremaCurveCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace
{
using P3 = BasePoint3D<double>;

CurveSegment* Segment(const CRefPtr<Curve>& curve, size_t index = 0)
{
    return curve->GetSegment(index);
}

Curve* Line(const P3& a, const P3& b)
{
    return CreateLineCurve(a, b);
}

Curve* Circle(const P3& center, double radius)
{
    return CreateCircleCurve(BaseParamPlane<double>(center, {0, 0, 1}), radius, nullptr);
}

Curve* Polyline(std::vector<P3> points)
{
    return CreatePolylineCurve(points.data(), points.size());
}

// The points of the records, sorted by x then y.
template <typename Record> std::vector<P3> Points(const std::vector<Record>* records)
{
    std::vector<P3> points;
    if (records)
        for (const Record& r : *records)
            points.push_back(r.point);
    std::sort(points.begin(), points.end(),
              [](const P3& a, const P3& b) { return std::abs(a.x - b.x) > 1e-9 ? a.x < b.x : a.y < b.y; });
    return points;
}

void ExpectNear(const P3& actual, const P3& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class SnapSolutionsTest : public PickingTest
{
protected:
    void SetUp() override
    {
        PickingTest::SetUp();
        ClearPickedPoints();
        picker = CreatePointPicker();
        solutions = &picker->GetSnapSolutions();
    }
    void TearDown() override
    {
        picker.Reset();
        ClearPickedPoints();
    }

    const std::vector<DualCurveOsnapPoint>* Intersections(GeomObjectBase* a, GeomObjectBase* b,
                                                          bool ray = false)
    {
        solutions->CalculateIntersectionPoints(viewport.get(), a, b, ray);
        return solutions->pairIntersections.Find(PickerSnapSolutions::OrderedPair(a, b));
    }

    CRefPtr<PointPicker> picker;
    PickerSnapSolutions* solutions = nullptr;
};
} // namespace

TEST(SnapSolutionHarvestTest, ParametersSnapOntoTheEndsOnlyFromInside)
{
    CRefPtr<Curve> line(Line({0, 0, 0}, {2, 0, 0}));
    const IwBSplineCurve* curve = Segment(line)->GetCurve();
    const IwExtent1d range = curve->GetNaturalInterval();
    const struct
    {
        double t;
        bool inside;
        double snapped;
    } cases[] = {
        {range.max + 1e-12, false, 0},
        {range.min - 1e-12, false, 0},
        {range.max - 5e-12, true, range.max},
        {range.min + 5e-12, true, range.min},
        {range.min + 2e-11, true, range.min + 2e-11},
    };
    for (const auto& c : cases)
    {
        double t = c.t;
        EXPECT_EQ(SnapParamToEndpoint(curve, t), c.inside) << c.t;
        if (c.inside)
        {
            EXPECT_EQ(t, c.snapped);
        }
    }
}

TEST(SnapSolutionHarvestTest, TangentAndPerpendicularLinesAreAcceptedWithinATenthOfADegree)
{
    // Line a runs from the origin at the angle, line b along x at the height; the solution joins the origin
    // to b's point at x = 10.
    const auto harvest = [](double degrees, double height, bool tangent)
    {
        const double r = degrees * M_PI / 180;
        CRefPtr<Curve> a(Line({0, 0, 0}, {std::cos(r), std::sin(r), 0})),
            b(Line({0, height, 0}, {20, height, 0}));
        const CurveSegment *sa = Segment(a), *sb = Segment(b);
        const double t1 = sa->GetClosestPoint({0, 0, 0}),
                     t2 = sb->GetClosestPoint({height ? 0.0 : 10.0, height, 0});
        std::vector<TanTanPerpPerpPoint> out;
        HarvestTanTanPerpPerpSolutions(Segment(a), sa->GetCurve(), nullptr, Segment(b), sb->GetCurve(),
                                       nullptr, {{2, t1, t2}, {3, t1, t2, t1, t2}}, out, tangent);
        return out.size();
    };
    const struct
    {
        double degrees, height;
        bool tangent;
        size_t accepted;
    } cases[] = {
        {0.05, 0, true, 1},                     // nearly along the joining line
        {0.2, 0, true, 0},                      // too far off
        {0, 10, false, 1},                      // parallel lines 10 apart joined at right angles
        {0, 10, true, 0},                       // ... which is no tangent line
        {0.05, 10, false, 1},                   // a twentieth of a degree off parallel
        {0.2, 10, false, 0},  {0, 0, false, 0}, // the joining segment lies along both lines
    };
    for (const auto& c : cases)
        EXPECT_EQ(harvest(c.degrees, c.height, c.tangent), c.accepted)
            << c.degrees << " degrees, height " << c.height << (c.tangent ? ", tangent" : ", perpendicular");
}

TEST(SnapCacheTest, AFullCacheDropsTheEntryUsedLeastRecently)
{
    SnapCache<int, int> cache(2);
    cache.FindOrInsert(1) = 10;
    cache.FindOrInsert(2) = 20;
    ASSERT_TRUE(cache.Find(1)); // 2 is now the older
    bool inserted = false;
    cache.FindOrInsert(3, &inserted) = 30;
    EXPECT_TRUE(inserted);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_TRUE(cache.Find(1));
    EXPECT_FALSE(cache.Find(2));
    EXPECT_EQ(*cache.Find(3), 30);
}

TEST_F(SnapSolutionsTest, PairIntersectionsOfLinesAndCirclesHaveTheirClosedForms)
{
    CRefPtr<Curve> circle(Circle({0, 0, 0}, 2)), line(Line({-5, 1, 0}, {5, 1, 0}));
    const auto* found = Intersections(Segment(line), Segment(circle));
    ASSERT_TRUE(found);
    const std::vector<P3> points = Points(found);
    ASSERT_EQ(points.size(), 2u);
    ExpectNear(points[0], {-std::sqrt(3.0), 1, 0});
    ExpectNear(points[1], {std::sqrt(3.0), 1, 0});
    // Parameters are in key order and put each record on both curves.
    const ObjectPairKey key = PickerSnapSolutions::OrderedPair(Segment(line), Segment(circle));
    for (const DualCurveOsnapPoint& r : *found)
    {
        ExpectNear(static_cast<CurveSegment*>(key.object.Get())->EvaluatePoint(r.parameter), r.point);
        ExpectNear(static_cast<CurveSegment*>(key.otherObject.Get())->EvaluatePoint(r.otherParameter),
                   r.point);
    }
    // One entry serves both orders.
    EXPECT_EQ(Intersections(Segment(circle), Segment(line)), found);
    EXPECT_EQ(solutions->pairIntersections.Size(), 1u);
}

TEST_F(SnapSolutionsTest, OverlapsGiveTheirTwoEndsAndMeetingsNearAnEndSnapOntoIt)
{
    CRefPtr<Curve> a(Line({0, 0, 0}, {4, 0, 0})), b(Line({2, 0, 0}, {6, 0, 0}));
    const std::vector<P3> overlap = Points(Intersections(Segment(a), Segment(b)));
    ASSERT_EQ(overlap.size(), 2u);
    ExpectNear(overlap[0], {2, 0, 0});
    ExpectNear(overlap[1], {4, 0, 0});

    // A crossing 1e-12 before the end of c lands exactly on its end.
    CRefPtr<Curve> c(Line({0, 0, 0}, {2, 0, 0})), d(Line({2 - 1e-12, -1, 0}, {2 - 1e-12, 1, 0}));
    const auto* found = Intersections(Segment(c), Segment(d));
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 1u);
    const bool cFirst = PickerSnapSolutions::OrderedPair(Segment(c), Segment(d)).object.Get() == Segment(c);
    const double onC = cFirst ? found->front().parameter : found->front().otherParameter;
    EXPECT_EQ(onC, Segment(c)->GetCurve()->GetNaturalInterval().max);
}

TEST_F(SnapSolutionsTest, FreeFormCrossingsMatchOcct)
{
    const BasePoint3D<double> pa[] = {{0, 0, 0}, {1, 3, 0}, {2, -2, 0}, {3, 3, 0}, {4, -1, 0}, {5, 1, 0}};
    const BasePoint3D<double> pb[] = {{0, 1, 0}, {2, -1, 0}, {3, 2, 0}, {5, 0, 0}};
    CRefPtr<Curve> a(CreateUniformCurve(pa, 6, 3)), b(CreateUniformCurve(pb, 4, 3));
    const std::vector<P3> ours = Points(Intersections(Segment(a), Segment(b)));

    GeomAPI_ExtremaCurveCurve peer(ToOcct(Segment(a)->GetCurve()), ToOcct(Segment(b)->GetCurve()));
    std::vector<P3> theirs;
    for (int i = 1; i <= peer.NbExtrema(); ++i)
        if (peer.Distance(i) < 1e-7)
        {
            gp_Pnt p, q;
            peer.Points(i, p, q);
            theirs.push_back({p.X(), p.Y(), p.Z()});
        }
    std::sort(theirs.begin(), theirs.end(), [](const P3& x, const P3& y) { return x.x < y.x; });
    ASSERT_GE(theirs.size(), 3u);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i)
        ExpectNear(ours[i], theirs[i], 1e-7);
}

TEST_F(SnapSolutionsTest, JoinedPiecesMeetOnlyAwayFromTheirJoints)
{
    // A bow-tie: pieces 0 and 2 cross in the middle; every corner is a joint, the closing one too.
    CRefPtr<Curve> bowTie(Polyline({{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}, {0, 0, 0}}));
    ASSERT_EQ(bowTie->GetSegmentCount(), 4u);
    ASSERT_TRUE(bowTie->IsClosed());
    EXPECT_TRUE(Intersections(Segment(bowTie, 0), Segment(bowTie, 1))->empty());
    EXPECT_TRUE(Intersections(Segment(bowTie, 3), Segment(bowTie, 0))->empty());
    const std::vector<P3> crossing = Points(Intersections(Segment(bowTie, 0), Segment(bowTie, 2)));
    ASSERT_EQ(crossing.size(), 1u);
    ExpectNear(crossing[0], {2, 2, 0});

    // Two edges of a box that share a vertex give nothing, though their lines meet there.
    CRefPtr<BRep> box(CreateBox(BaseParamPlane<double>(), 2, 2, 2));
    ASSERT_TRUE(box);
    const auto& edges = box->GetEdgeCurves();
    const auto touch = [](const Curve* x, const Curve* y)
    {
        for (const P3& p : {x->GetStartPoint(), x->GetEndPoint()})
            for (const P3& q : {y->GetStartPoint(), y->GetEndPoint()})
                if ((p - q).LengthSq() < 1e-18)
                    return true;
        return false;
    };
    const auto neighbour = std::find_if(edges.begin() + 1, edges.end(),
                                        [&](const CRefPtr<Curve>& e) { return touch(edges[0], e); });
    ASSERT_NE(neighbour, edges.end());
    EXPECT_FALSE(Intersections(Segment(edges[0]), Segment(*neighbour)));
}

TEST_F(SnapSolutionsTest, ARayMeetsOnlyAheadOfItsStart)
{
    // The lines cross at (-1, 0): behind the start of a ray along +x from the origin.
    CRefPtr<ConstructionLine> ray(CreateConstructionLine({{0, 0, 0}, {1, 0, 0}}, true));
    CRefPtr<ConstructionLine> cross(CreateConstructionLine({{-1, -1, 0}, {-1, 1, 0}}, true));
    EXPECT_TRUE(Intersections(ray, cross, true)->empty());
    solutions->ClearObjectCaches();
    const std::vector<P3> found = Points(Intersections(ray, cross, false));
    ASSERT_EQ(found.size(), 1u);
    ExpectNear(found[0], {-1, 0, 0});

    // A construction line and a circle: the line is fitted around the circle; parameters are the line's.
    CRefPtr<Curve> circle(Circle({0, 0, 0}, 2));
    const auto* withCircle = Intersections(cross, Segment(circle));
    ASSERT_TRUE(withCircle);
    ASSERT_EQ(withCircle->size(), 2u);
    const bool lineFirst =
        PickerSnapSolutions::OrderedPair(cross, Segment(circle)).object.Get() == cross.Get();
    for (const DualCurveOsnapPoint& r : *withCircle)
    {
        ExpectNear(cross->GetLine().Evaluate(lineFirst ? r.parameter : r.otherParameter), r.point);
        EXPECT_NEAR(r.point.x, -1, 1e-9);
        EXPECT_NEAR(std::abs(r.point.y), std::sqrt(3.0), 1e-9);
    }
}

TEST_F(SnapSolutionsTest, SelfIntersectionsGiveEachPassageAndNeverTheSeam)
{
    // A figure-eight crossing itself at the origin.
    std::vector<P3> eight;
    for (int i = 0; i < 16; ++i)
    {
        const double a = 2 * M_PI * i / 16;
        eight.push_back({2 * std::sin(a), std::sin(2 * a), 0});
    }
    CRefPtr<Curve> figure(CreateClosedUniformCurve(eight.data(), eight.size(), 3));
    ASSERT_EQ(figure->GetSegmentCount(), 1u);
    solutions->CalculateSelfIntersectionPoints(Segment(figure));
    const auto* crossings = solutions->selfIntersections.Find(Segment(figure));
    ASSERT_TRUE(crossings);
    ASSERT_EQ(crossings->size(), 2u);
    EXPECT_NE((*crossings)[0].parameter, (*crossings)[1].parameter);
    ExpectNear((*crossings)[0].point, (*crossings)[1].point, 1e-6);
    EXPECT_NEAR((*crossings)[0].point.x, 0, 1e-6);

    CRefPtr<Curve> circle(Circle({0, 0, 0}, 2));
    solutions->CalculateSelfIntersectionPoints(Segment(circle));
    ASSERT_TRUE(solutions->selfIntersections.Find(Segment(circle)));
    EXPECT_TRUE(solutions->selfIntersections.Find(Segment(circle))->empty());
}

TEST_F(SnapSolutionsTest, ASlowSelfIntersectionIsAbandonedAtItsTimeLimitAndNeverRetried)
{
    // So many spans that seeding every pair of them takes far longer than the limit.
    std::vector<P3> points;
    for (int i = 0; i < 40000; ++i)
        points.push_back({i * 0.01, std::sin(i * 0.37), std::cos(i * 0.11)});
    CRefPtr<Curve> curve(CreateUniformCurve(points.data(), points.size(), 3));
    ASSERT_EQ(curve->GetSegmentCount(), 1u);
    CurveSegment* segment = Segment(curve);
    QElapsedTimer timer;
    // A mouse move with 100 ms left stops the solve then and leaves it for a later move.
    timer.start();
    solutions->SetMoveDeadline(QorGetTickCount() + 100);
    solutions->CalculateSelfIntersectionPoints(segment);
    solutions->SetMoveDeadline(0);
    EXPECT_LT(timer.elapsed(), 450);
    EXPECT_FALSE(segment->GetSegmentFlags() & CurveSegment::c_SelfSearchAbandoned);
    EXPECT_FALSE(solutions->selfIntersections.Find(segment));

    timer.restart();
    solutions->CalculateSelfIntersectionPoints(segment);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(segment->GetSegmentFlags() & CurveSegment::c_SelfSearchAbandoned);
    EXPECT_FALSE(solutions->selfIntersections.Find(segment) &&
                 !solutions->selfIntersections.Find(segment)->empty());
    solutions->ClearObjectCaches();
    timer.restart();
    solutions->CalculateSelfIntersectionPoints(segment);
    EXPECT_LT(timer.elapsed(), 50);
    EXPECT_FALSE(solutions->selfIntersections.Find(segment));
}

TEST_F(SnapSolutionsTest, ConstructionPlaneIntersections)
{
    const auto cplaneHits = [&](GeomObjectBase* object)
    {
        solutions->CalculateCPlaneIntersectionPoints(viewport.get(), object);
        const BaseParamPlane<double>& plane = viewport->GetCPlane();
        return Points(
            solutions->cplaneIntersections.Find({object, plane.zaxis, -plane.zaxis.Dot(plane.origin)}));
    };
    CRefPtr<Curve> slanted(Line({0, 0, -1}, {1, 1, 1}));
    const std::vector<P3> hit = cplaneHits(Segment(slanted));
    ASSERT_EQ(hit.size(), 1u);
    ExpectNear(hit[0], {0.5, 0.5, 0});
    // A circle in a parallel plane never meets it.
    CRefPtr<Curve> raised(Circle({0, 0, 1}, 2));
    EXPECT_TRUE(cplaneHits(Segment(raised)).empty());
    // A straight-snap ray pointing up from below the plane meets it ahead of its start; one pointing down
    // does not.
    picker->SetBasePt({0, 0, -2});
    const auto vertical = [](double z)
    {
        StraightSnapInfo info;
        info.kind = 2;
        info.dir = {0, 0, z};
        return std::vector<StraightSnapInfo>{info};
    };
    ConstructionLine* up = solutions->GetStraightSnapConstructionLine(vertical(1));
    ConstructionLine* down = solutions->GetStraightSnapConstructionLine(vertical(-1));
    ASSERT_TRUE(up && down);
    EXPECT_TRUE(solutions->IsStraightSnapConstructionLine(up));
    EXPECT_EQ(cplaneHits(up).size(), 1u);
    EXPECT_TRUE(cplaneHits(down).empty());
}

TEST_F(SnapSolutionsTest, ApparentIntersectionsShowOnlyInPlanViews)
{
    // Two lines at different heights crossing on the screen of the Top view at (1, 1).
    CRefPtr<Curve> low(Line({0, 0, 0}, {2, 2, 0})), high(Line({0, 2, 3}, {2, 0, 3}));
    EXPECT_TRUE(Intersections(Segment(low), Segment(high))->empty());
    const auto* apparent =
        solutions->apparentIntersections.Find({viewport.get(), Segment(high), Segment(low)});
    ASSERT_FALSE(apparent);
    solutions->CalculateIntersectionPoints(viewport.get(), Segment(high), Segment(low), false);
    apparent = solutions->apparentIntersections.Find({viewport.get(), Segment(high), Segment(low)});
    ASSERT_TRUE(apparent);
    ASSERT_EQ(apparent->points.size(), 1u);
    // On the first curve of the call, at its own depth.
    ExpectNear(apparent->points[0].point, {1, 1, 3});
    EXPECT_EQ(apparent->viewRevision, viewport->GetView().Revision);

    solutions->ClearObjectCaches();
    LookDown(true);
    solutions->CalculateIntersectionPoints(viewport.get(), Segment(high), Segment(low), false);
    EXPECT_FALSE(solutions->apparentIntersections.Find({viewport.get(), Segment(high), Segment(low)}));
}

TEST_F(SnapSolutionsTest, ASlowApparentIntersectionAbandonsTheLargerSegment)
{
    // Two long wiggles at different heights, each with so many spans that every solve of the pair runs out
    // of time: the real one leaves an empty entry, the apparent one marks the larger curve.
    const auto wiggle = [](int count, double z)
    {
        std::vector<P3> points;
        for (int i = 0; i < count; ++i)
            points.push_back({i * 0.001, std::sin(i * 0.37), z});
        return CreateUniformCurve(points.data(), points.size(), 3);
    };
    CRefPtr<Curve> large(wiggle(40000, 0)), small(wiggle(30000, 2));
    QElapsedTimer timer;
    timer.start();
    solutions->CalculateIntersectionPoints(viewport.get(), Segment(small), Segment(large), false);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_TRUE(Segment(large)->GetSegmentFlags() & CurveSegment::c_ApparentSearchAbandoned);
    EXPECT_FALSE(Segment(small)->GetSegmentFlags() & CurveSegment::c_ApparentSearchAbandoned);
    const auto* real =
        solutions->pairIntersections.Find(PickerSnapSolutions::OrderedPair(Segment(small), Segment(large)));
    ASSERT_TRUE(real);
    EXPECT_TRUE(real->empty());
}

TEST_F(SnapSolutionsTest, TangentsFromTheBasePoint)
{
    // From (5, 0) to a circle of radius 2: touching at x = r²/d, y = ±r·√(1 − r²/d²).
    CRefPtr<Curve> circle(Circle({0, 0, 0}, 2));
    picker->SetBasePt({5, 0, 0});
    solutions->CalculateTanPoints(Segment(circle));
    const std::vector<P3> tangents = Points(solutions->tanPoints.Find(Segment(circle)));
    ASSERT_EQ(tangents.size(), 2u);
    const double y = 2 * std::sqrt(1 - 4.0 / 25);
    ExpectNear(tangents[0], {0.8, -y, 0});
    ExpectNear(tangents[1], {0.8, y, 0});

    // A base point on the curve touches it only where it stands, which is dropped; a line has no tangent.
    solutions->ClearBasePointCaches();
    picker->SetBasePt({2, 0, 0});
    solutions->CalculateTanPoints(Segment(circle));
    EXPECT_TRUE(solutions->tanPoints.Find(Segment(circle))->empty());
    CRefPtr<Curve> line(Line({-1, 1, 0}, {1, 1, 0}));
    solutions->CalculateTanPoints(Segment(line));
    EXPECT_TRUE(solutions->tanPoints.Find(Segment(line))->empty());

    // Nothing without a base point.
    solutions->ClearBasePointCaches();
    picker->ClearBasePt();
    solutions->CalculateTanPoints(Segment(circle));
    EXPECT_FALSE(solutions->tanPoints.Find(Segment(circle)));
}

TEST_F(SnapSolutionsTest, PerpendicularFeetOnLinesArcsAndConstructionLines)
{
    picker->SetBasePt({1, 3, 0});
    CRefPtr<Curve> line(Line({-5, 0, 0}, {5, 0, 0}));
    solutions->CalculatePerpPoints(Segment(line));
    const std::vector<P3> foot = Points(solutions->perpPoints.Find(Segment(line)));
    ASSERT_EQ(foot.size(), 1u);
    ExpectNear(foot[0], {1, 0, 0});

    // On an arc the foot lies on the ray from the centre through the base point, and opposite it.
    CRefPtr<Curve> arc(CreateArcCurve(BaseParamPlane<double>(), 2, 0, 270, nullptr));
    solutions->CalculatePerpPoints(Segment(arc));
    const std::vector<P3> feet = Points(solutions->perpPoints.Find(Segment(arc)));
    const P3 toward = P3{1, 3, 0}.Normalized() * 2;
    ASSERT_EQ(feet.size(), 2u);
    ExpectNear(feet[0], -toward);
    ExpectNear(feet[1], toward);

    // A construction line's foot may lie beyond its two points.
    CRefPtr<ConstructionLine> cline(CreateConstructionLine({{5, 0, 0}, {6, 0, 0}}, true));
    solutions->CalculatePerpPoint(cline);
    const auto* clineFoot = solutions->perpPoints.Find(cline.Get());
    ASSERT_TRUE(clineFoot);
    ASSERT_EQ(clineFoot->size(), 1u);
    EXPECT_DOUBLE_EQ(clineFoot->front().parameter, -4);
    ExpectNear(clineFoot->front().point, {1, 0, 0});
}

TEST_F(SnapSolutionsTest, PerpendicularFeetOnAFreeFormCurveMatchOcct)
{
    const BasePoint3D<double> pts[] = {{0, 0, 0}, {1, 3, 1}, {2, -2, 0}, {3, 3, -1}, {4, -1, 0}, {5, 1, 0}};
    CRefPtr<Curve> curve(CreateUniformCurve(pts, 6, 3));
    const P3 base{2.5, 4, 0.5};
    picker->SetBasePt(base);
    solutions->CalculatePerpPoints(Segment(curve));
    const std::vector<P3> ours = Points(solutions->perpPoints.Find(Segment(curve)));

    GeomAPI_ProjectPointOnCurve peer(gp_Pnt(base.x, base.y, base.z), ToOcct(Segment(curve)->GetCurve()));
    std::vector<P3> theirs;
    for (int i = 1; i <= peer.NbPoints(); ++i)
        theirs.push_back({peer.Point(i).X(), peer.Point(i).Y(), peer.Point(i).Z()});
    std::sort(theirs.begin(), theirs.end(), [](const P3& x, const P3& y) { return x.x < y.x; });
    ASSERT_GE(theirs.size(), 2u);
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i)
        ExpectNear(ours[i], theirs[i], 1e-7);
}

namespace
{
// The base point of a construction line being drawn from a snap on the object.
void StartLineFrom(PointPicker& picker, GeomObjectBase* object, const P3& at, ObjectSnap_Type kind)
{
    double t = 0;
    if (const auto* segment = dynamic_cast<const CurveSegment*>(object))
        t = segment->GetClosestPoint(at);
    else if (const ConstructionLine* line = CastToConstructionLine(object))
        line->GetLine().ParamOfClosestPoint(at, t);
    picker.creatingConstructionLine = true;
    picker.constructionLineStart = at;
    picker.constructionLineStartOsnaps = {OsnapPoint(0, object, t, kind, at)};
}
} // namespace

TEST_F(SnapSolutionsTest, ALineTangentToTwoCirclesMovesTheBasePointToWhereItTouches)
{
    CRefPtr<Curve> a(Circle({0, 0, 0}, 1)), b(Circle({5, 0, 0}, 1));
    StartLineFrom(*picker, Segment(a), {0, 1, 0}, 13);
    const View& view = viewport->GetView();
    const BasePoint2D<double> mouse = Screen({5, 1, 0});
    solutions->CalculateTanPoints(Segment(b));
    solutions->CalculateTanTanPerpPerpPoints(view, mouse, Segment(b), true, false);
    TanTanPerpPerpEntry* entry = solutions->tanTanEntries.Find({Segment(a), Segment(b)});
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->seeds.empty());
    ASSERT_FALSE(entry->solutions.empty());

    double best = std::numeric_limits<double>::max();
    std::vector<OsnapPoint> snaps(1);
    solutions->FindClosestTanTanPerpPerpSnaps(view, mouse, Segment(a), Segment(b), 18,
                                              entry->solutions.data(), entry->solutions.size(), best, snaps);
    ASSERT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].kind, 18);
    ExpectNear(snaps[0].point, {5, 1, 0}, 1e-7);
    ExpectNear(picker->relocatedBasePt, {0, 1, 0}, 1e-7);
    EXPECT_LT(best, 1e-6);

    // A line that starts farther than four snap radii from the base point on the screen is never chosen.
    std::vector<TanTanPerpPerpPoint> far = entry->solutions;
    for (TanTanPerpPerpPoint& s : far)
        s.otherPoint = s.otherPoint + P3{0, 61 / 7.5, 0};
    best = std::numeric_limits<double>::max();
    snaps.assign(1, OsnapPoint());
    solutions->FindClosestTanTanPerpPerpSnaps(view, mouse, Segment(a), Segment(b), 18, far.data(), far.size(),
                                              best, snaps);
    EXPECT_EQ(snaps.size(), 1u);
    EXPECT_EQ(snaps[0].kind, 0);
    EXPECT_EQ(best, std::numeric_limits<double>::max());
}

TEST_F(SnapSolutionsTest, TanTanAndPerpPerpNeedACurvedPairAndABasePointOffAnEnd)
{
    const View& view = viewport->GetView();
    const auto entries = [&](GeomObjectBase* base, GeomObjectBase* candidate, const P3& at,
                             ObjectSnap_Type kind, const P3& mouseAt)
    {
        solutions->ClearBasePointCaches();
        StartLineFrom(*picker, base, at, kind);
        if (auto* segment = dynamic_cast<CurveSegment*>(candidate))
        {
            solutions->CalculateTanPoints(segment);
            solutions->CalculatePerpPoints(segment);
        }
        else
            solutions->CalculatePerpPoint(CastToConstructionLine(candidate));
        solutions->CalculateTanTanPerpPerpPoints(view, Screen(mouseAt), candidate, true, true);
        size_t found = 0;
        for (auto* cache : {&solutions->tanTanEntries, &solutions->perpPerpEntries})
            if (TanTanPerpPerpEntry* entry = cache->Find({base, candidate}))
                found += entry->solutions.size();
        return found;
    };
    // A line and a circle have one common perpendicular through the circle's centre (two lines: the near and
    // the far side of the circle).
    CRefPtr<Curve> line(Line({-5, 0, 0}, {5, 0, 0})), circle(Circle({0, 3, 0}, 1));
    EXPECT_EQ(entries(Segment(line), Segment(circle), {0, 0, 0}, 13, {0, 2, 0}), 2u);
    TanTanPerpPerpEntry* perp = solutions->perpPerpEntries.Find({Segment(line), Segment(circle)});
    ASSERT_TRUE(perp);
    for (const TanTanPerpPerpPoint& s : perp->solutions)
        ExpectNear(s.otherPoint, {0, 0, 0}, 1e-7);

    // From an End nothing is solved; two straight objects and two concentric circles give nothing.
    EXPECT_EQ(entries(Segment(line), Segment(circle), {5, 0, 0}, 3, {0, 2, 0}), 0u);
    EXPECT_FALSE(solutions->perpPerpEntries.Find({Segment(line), Segment(circle)}));
    CRefPtr<Curve> other(Line({-5, 2, 0}, {5, 2, 0}));
    CRefPtr<ConstructionLine> cline(CreateConstructionLine({{-5, 4, 0}, {5, 5, 0}}, true));
    EXPECT_EQ(entries(Segment(line), Segment(other), {0, 0, 0}, 13, {0, 2, 0}), 0u);
    EXPECT_EQ(entries(Segment(line), cline, {0, 0, 0}, 13, {0, 4.5, 0}), 0u);
    CRefPtr<Curve> inner(Circle({0, 3, 0}, 0.5));
    EXPECT_EQ(entries(Segment(circle), Segment(inner), {0, 4, 0}, 13, {0, 3.5, 0}), 0u);

    // A construction line and a circle: the perpendicular through the centre, its start on the line.
    CRefPtr<ConstructionLine> across(CreateConstructionLine({{-5, 0, 0}, {-4, 0, 0}}, true));
    EXPECT_EQ(entries(across, Segment(circle), {0, 0, 0}, 13, {0, 2, 0}), 2u);
}

TEST_F(SnapSolutionsTest, AStraightSnapLineMeetsTheBaseCurveNowhereButAwayFromTheBasePoint)
{
    // The base point lies on a diagonal; the straight-snap line runs along x from it.
    CRefPtr<Curve> diagonal(Line({-1, -1, 0}, {1, 1, 0})), upright(Line({2, -1, 0}, {2, 1, 0}));
    const P3 base{0, 0, 0};
    picker->SetBasePt(base,
                      {OsnapPoint(0, Segment(diagonal), Segment(diagonal)->GetClosestPoint(base), 13, base)});
    StraightSnapInfo along;
    along.kind = 1;
    along.dir = {1, 0, 0};
    ConstructionLine* line = solutions->GetStraightSnapConstructionLine({along});
    ASSERT_TRUE(line);
    EXPECT_EQ(solutions->GetStraightSnapConstructionLine({along}), line);
    EXPECT_TRUE(Intersections(line, Segment(diagonal), true)->empty());
    const std::vector<P3> ahead = Points(Intersections(line, Segment(upright), true));
    ASSERT_EQ(ahead.size(), 1u);
    ExpectNear(ahead[0], {2, 0, 0});
}

TEST_F(SnapSolutionsTest, SpeculativeSnapsAreTriedOnlyWhereTheSnapPlaneMayFollowASurface)
{
    // The Top view's plane never changes; a perspective view's may.
    EXPECT_FALSE(solutions->ShouldTrySpeculativeSnap(viewport.get(), {}));
    LookDown(true);
    EXPECT_TRUE(solutions->ShouldTrySpeculativeSnap(viewport.get(), {}));
    for (const int32_t mode : {3, 4})
    {
        picker->stickToSurfacesMode = mode;
        EXPECT_FALSE(solutions->ShouldTrySpeculativeSnap(viewport.get(), {}));
    }
    // Snaps that give no surface plane: only a face under the base point could give one.
    picker->stickToSurfacesMode = 0;
    EXPECT_FALSE(solutions->ShouldTrySpeculativeSnap(viewport.get(), {OsnapPoint(3, {1, 0, 0})}));
}

TEST_F(SnapSolutionsTest, TangentsToAFreeFormCurveAreEveryTouchingOfALineFromTheBasePoint)
{
    // A planar wiggle and a base point in its plane.  The line from the base point runs along the curve
    // where the cross product of the two turns round; a fine independent sampling counts those places.
    const BasePoint3D<double> pts[] = {{0, 0, 0}, {1, 3, 0}, {2, -2, 0}, {3, 3, 0}, {4, -1, 0}, {5, 1, 0}};
    CRefPtr<Curve> curve(CreateUniformCurve(pts, 6, 3));
    CurveSegment* segment = Segment(curve);
    const P3 base{8, 0.3, 0};
    picker->SetBasePt(base);
    solutions->CalculateTanPoints(segment);
    const auto* tangents = solutions->tanPoints.Find(segment);
    ASSERT_TRUE(tangents);

    const IwExtent1d range = segment->GetDomain();
    const auto cross = [&](double t)
    {
        P3 p, d;
        segment->EvaluatePointAndTangent(t, p, d, false);
        return (p - base).Cross(d).z;
    };
    size_t turns = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i)
        turns += (cross(range.min + range.GetLength() * i / n) > 0) !=
                 (cross(range.min + range.GetLength() * (i + 1) / n) > 0);
    EXPECT_GE(turns, 2u);
    EXPECT_EQ(tangents->size(), turns);
    for (const CurveOsnapPoint& r : *tangents)
    {
        P3 p, d;
        segment->EvaluatePointAndTangent(r.parameter, p, d, false);
        ExpectNear(p, r.point);
        EXPECT_LT(std::abs((base - p).Normalized().Cross(d).z), 1e-9);
    }
}

TEST_F(SnapSolutionsTest, AStraightSnapAlongTheLineOfSightGivesNoCandidate)
{
    const BaseParamPlane<double> plane;
    picker->screenPt = Screen({0, 2, 0});
    std::vector<StraightSnapInfo> candidates;
    picker->AddStraightSnapCandidate(viewport.get(), plane, {0, 0, 0}, {0, 0, 1}, 2, candidates);
    EXPECT_TRUE(candidates.empty());
    picker->AddStraightSnapCandidate(viewport.get(), plane, {0, 0, 0}, {1, 0, 0}, 1, candidates);
    ASSERT_EQ(candidates.size(), 1u);
    EXPECT_NEAR(candidates[0].screenDist, 2 * 7.5, 1e-9);
    EXPECT_EQ(candidates[0].angle, 0);
}

TEST_F(SnapSolutionsTest, ThePickerEmptiesTheBasePointCachesOrAllOfThem)
{
    CRefPtr<Curve> circle(Circle({0, 0, 0}, 2)), line(Line({-5, 1, 0}, {5, 1, 0}));
    picker->SetBasePt({5, 0, 0});
    StraightSnapInfo along;
    along.kind = 1;
    along.dir = {1, 0, 0};
    ConstructionLine* straight = solutions->GetStraightSnapConstructionLine({along});
    const auto fill = [&]
    {
        solutions->CalculateTanPoints(Segment(circle));
        solutions->CalculateIntersectionPoints(viewport.get(), Segment(line), Segment(circle), false);
    };
    fill();
    picker->ClearCachedBasePointOsnaps();
    EXPECT_EQ(solutions->tanPoints.Size(), 0u);
    EXPECT_FALSE(solutions->IsStraightSnapConstructionLine(straight));
    EXPECT_EQ(solutions->pairIntersections.Size(), 1u);
    fill();
    picker->ClearCachedOsnaps();
    EXPECT_EQ(solutions->tanPoints.Size() + solutions->pairIntersections.Size() +
                  solutions->apparentIntersections.Size(),
              0u);
}

TEST_F(SnapSolutionsTest, APerpendicularLineBetweenFreeFormCurvesIsAnExtremumOfOcct)
{
    // A hump under a dip: a line perpendicular to both is where their distance is stationary, which OCCT's
    // extrema find independently (here the nearest points, on the vertical through the middle).
    const BasePoint3D<double> pa[] = {{0, 0, 0}, {1.5, 0, 0}, {2.5, 2, 0}, {3.5, 0.5, 0}, {5, 0, 0}};
    const BasePoint3D<double> pb[] = {{0, 6, 0}, {1.5, 6, 0}, {2.5, 4, 0}, {3.2, 6, 0}, {5, 6, 0}};
    CRefPtr<Curve> a(CreateUniformCurve(pa, 5, 3)), b(CreateUniformCurve(pb, 5, 3));
    GeomAPI_ExtremaCurveCurve peer(ToOcct(Segment(a)->GetCurve()), ToOcct(Segment(b)->GetCurve()));
    ASSERT_GT(peer.NbExtrema(), 0);
    gp_Pnt onA, onB;
    peer.NearestPoints(onA, onB);
    const P3 start{onA.X(), onA.Y(), onA.Z()}, end{onB.X(), onB.Y(), onB.Z()};
    ASSERT_GT(start.x, 0.5);
    ASSERT_LT(start.x, 4.5);

    StartLineFrom(*picker, Segment(a), start, 13);
    solutions->CalculatePerpPoints(Segment(b));
    solutions->CalculateTanTanPerpPerpPoints(viewport->GetView(), Screen(end), Segment(b), false, true);
    const TanTanPerpPerpEntry* entry = solutions->perpPerpEntries.Find({Segment(a), Segment(b)});
    ASSERT_TRUE(entry);
    const auto match =
        std::find_if(entry->solutions.begin(), entry->solutions.end(),
                     [&](const TanTanPerpPerpPoint& s) { return (s.point - end).Length() < 1e-6; });
    ASSERT_NE(match, entry->solutions.end());
    ExpectNear(match->point, end, 1e-7);
    ExpectNear(match->otherPoint, start, 1e-7);
}
