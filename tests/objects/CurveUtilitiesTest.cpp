/*
 * Tests the free functions that work on a bare kernel spline: access to knots and poles, periodic
 * and clamped forms, evaluation, closest points, transforms, boxes and knot removal. Functions
 * that change a curve work on it in place, so a test that needs the former shape builds or copies
 * a second spline and compares the two by distance, not by parameter. The Spline alias owns its
 * curve and frees it when the test ends.
 */
#include "CurveTestCurves.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveNurbs.h"
#include "objects/CurveUtilities.h"

#include <algorithm>
#include <limits>
#include <memory>

using Spline = std::unique_ptr<IwBSplineCurve>;

// A closed cubic on a pentagon's five points as poles, stored periodic: the first three poles repeated at
// the end, over uniform knots.
static Spline PeriodicPentagon()
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {2, 0, 0}, {3, 2, 0}, {1, 3, 0}, {-1, 2, 0}};
    std::vector<BasePoint3D<double>> wrapped(std::begin(points), std::end(points));
    for (int i = 0; i < 3; ++i)
        wrapped.push_back(points[i]);
    // Five poles and three repeats make 8, and with degree 3 these need 8 + 3 + 1 = 12 knots, here
    // -3 to 8. The curve itself runs from the fourth knot to the fourth from the end, 0 to 5.
    std::vector<double> knots;
    for (int k = 0; k <= 11; ++k)
        knots.push_back(k - 3);
    return Spline(MakeSpline(3, knots, wrapped));
}

TEST(CurveUtilitiesTest, IsUniformTable)
{
    // The repeated end knots do not count, only the spans between them: 1, 1, 1 is uniform, while
    // 1, 1.5, 0.5 is not and 1, 1, 2 fails in its last span. The count of poles must be the number
    // of knots less the degree less one.
    struct Case
    {
        long degree;
        std::vector<double> knots;
        size_t count;
        bool uniform;
    } cases[] = {
        {1, {0, 0, 1, 1}, 2, true},
        {3, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, 6, true},
        {3, {0, 0, 0, 0, 1, 2.5, 3, 3, 3, 3}, 6, false},
        {2, {0, 0, 0, 1, 2, 4, 4, 4}, 5, false},
    };
    for (const Case& c : cases)
    {
        std::vector<BasePoint3D<double>> points;
        for (size_t i = 0; i < c.count; ++i)
            points.push_back({double(i), double(i % 2), 0});
        Spline curve(MakeSpline(c.degree, c.knots, points));
        ASSERT_TRUE(curve);
        EXPECT_EQ(IsUniform(curve.get()), c.uniform) << c.knots[4];
    }
}

TEST(CurveUtilitiesTest, KnotVectorHelpers)
{
    std::vector<double> knots = {0, 1, 2};
    AddSuperfluousKnots(knots);
    EXPECT_EQ(knots, (std::vector<double>{-1, 0, 1, 2, 3}));

    // Degree 1 only drops and re-extends the outermost knots.
    std::vector<double> linear = {0, 0, 1, 3, 3};
    // Without the outer pair 0, 1, 3 is left. Each end is then extended by the span next to it: 0
    // - 1 = -1 and 3 + 2 = 5.
    MakeKnotVectorPeriodic(linear, 1);
    EXPECT_EQ(linear, (std::vector<double>{-1, 0, 1, 3, 5}));

    // Degree 3: the last four spans repeat the first four.
    std::vector<double> cubic = {0, 0, 0, 0, 1, 3, 4, 5, 5, 5, 5};
    MakeKnotVectorPeriodic(cubic, 3);
    // With n = 11 the spans from index 5 to 9 are compared with those from index 1 to 5. If the
    // inner knots 0, 1, 3, 4, 5 stay, both runs are 1, 1, 1, 2. The outermost knot at each end is
    // not compared.
    const size_t n = cubic.size();
    for (size_t j = 0; j < 4; ++j)
        EXPECT_DOUBLE_EQ(cubic[n - 6 + j + 1] - cubic[n - 6 + j], cubic[j + 2] - cubic[j + 1]) << j;
}

TEST(CurveUtilitiesTest, ControlPointsRoundTripAndRefuseWrongCounts)
{
    Spline circle(MakeCircle(2));
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(circle.get(), points);
    ASSERT_EQ(points.size(), 9u);
    // Rational control points come back divided by their weights: the corners of the square.
    EXPECT_NEAR(points[1].x, 2, 1e-12);
    EXPECT_NEAR(points[1].y, 2, 1e-12);
    EXPECT_NEAR(GetControlPolygonLength(circle.get()), 16, 1e-12);

    for (BasePoint3D<double>& p : points)
        p = p * 2.0;
    ASSERT_TRUE(SetControlPoints(circle.get(), points));
    BasePoint3D<double> onCircle;
    ASSERT_TRUE(EvaluateCurvePoint(circle.get(), 0.5, onCircle));
    EXPECT_NEAR(onCircle.Length(), 4, 1e-12) << "weights kept, shape scaled";

    // Both setters refuse a list that is one short: 8 points for 9 poles, and 11 knots where 9 + 2
    // + 1 = 12 are needed.
    points.pop_back();
    EXPECT_FALSE(SetControlPoints(circle.get(), points));
    std::vector<double> knots;
    GetKnots(circle.get(), knots);
    EXPECT_EQ(knots.size(), 12u);
    EXPECT_FALSE(SetKnots(circle.get(), std::vector<double>(11, 0.0)));
}

TEST(CurveUtilitiesTest, BoundingBoxIsInvalidWithoutCurve)
{
    EXPECT_FALSE(GetBoundingBox(nullptr).valid);
    Spline circle(MakeCircle(2));
    const BoundingBox box = GetBoundingBox(circle.get());
    ASSERT_TRUE(box.valid);
    EXPECT_NEAR(box.max.x, 2, 1e-7);
    EXPECT_NEAR(box.min.y, -2, 1e-7);
}

TEST(CurveUtilitiesTest, ChangePeriodicSeamKeepsShape)
{
    Spline curve = PeriodicPentagon();
    ASSERT_TRUE(curve);
    ASSERT_TRUE(IsPeriodic(curve.get()));
    const IwExtent1d before = curve->GetNaturalInterval();
    // The value 1.3 lies between two knots, so the seam cannot simply move to an existing one. The
    // domain changes from 0 to 5 into 1.3 to 6.3.
    const double seam = before.min + 1.3;
    BasePoint3D<double> atSeam;
    ASSERT_TRUE(EvaluateCurvePoint(curve.get(), seam, atSeam));
    ChangePeriodicSeam(curve.get(), seam);
    const IwExtent1d after = curve->GetNaturalInterval();
    EXPECT_NEAR(after.min, seam, 1e-12);
    EXPECT_NEAR(after.max - after.min, before.max - before.min, 1e-12);
    BasePoint3D<double> start;
    ASSERT_TRUE(EvaluateCurvePoint(curve.get(), after.min, start));
    EXPECT_NEAR(start.DistanceTo(atSeam), 0, 1e-9);
    // Every point of the moved curve lies on the old shape.
    Spline original = PeriodicPentagon();
    for (double f : {0.1, 0.35, 0.6, 0.9})
    {
        BasePoint3D<double> p;
        ASSERT_TRUE(EvaluateCurvePoint(curve.get(), after.min + f * (after.max - after.min), p));
        EXPECT_TRUE(IsPointOnCurve(original.get(), p, nullptr, 1e-9)) << f;
    }
}

// A closed curve is periodic unless some interior knot repeats as often as its degree, whether its ends are
// stored clamped or not: the clamped forms are told from their knots without the unclamped copy.
TEST(CurveUtilitiesTest, PeriodicOnlyWithoutAnInteriorKnotRepeatedAsOftenAsTheDegree)
{
    Spline unclamped = PeriodicPentagon(), clamped = PeriodicPentagon(), kinked = PeriodicPentagon();
    ASSERT_TRUE(unclamped && clamped && kinked);
    ASSERT_TRUE(ClampCurve(clamped.get()) && IsClamped(clamped.get()));
    ASSERT_TRUE(ClampCurve(kinked.get()));
    // The knot 2 is there once already, so two more copies bring it to 3, the degree. Inserting
    // knots leaves the shape as it was, so the curve is as smooth as before and the answer comes
    // from the knots alone.
    ASSERT_EQ(kinked->InsertOneKnot(2, 2), IW_SUCCESS);
    const struct
    {
        const char* name;
        const IwBSplineCurve* curve;
        bool periodic;
    } cases[] = {{"unclamped", unclamped.get(), true},
                 {"clamped", clamped.get(), true},
                 {"clamped with a triple knot", kinked.get(), false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsPeriodic(c.curve), c.periodic) << c.name;
    Spline circle(MakeCircle(2));
    EXPECT_FALSE(IsPeriodic(circle.get())) << "a circle's double knots";
}

TEST(CurveUtilitiesTest, OneSidedTangentsAtAKink)
{
    // An L made of two legs meeting at a knot of full multiplicity.
    Spline curve(
        MakeSpline(2, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}));
    ASSERT_TRUE(curve);
    // The flag picks the leg that ends at 1, along x, or the one that starts there, along y. The
    // derivative has length 2 on both sides, so a component of 1 shows that the tangent is
    // normalised.
    const BasePoint3D<double> below = EvaluateTangent(curve.get(), 1, true);
    const BasePoint3D<double> above = EvaluateTangent(curve.get(), 1, false);
    EXPECT_NEAR(below.x, 1, 1e-12);
    EXPECT_NEAR(above.y, 1, 1e-12);
    BasePoint3D<double> point, tangent;
    ASSERT_TRUE(EvaluatePointAndTangent(curve.get(), 0, point, tangent, false));
    EXPECT_EQ(point, (BasePoint3D<double>{0, 0, 0}));
    EXPECT_NEAR(tangent.x, 1, 1e-15);
}

TEST(CurveUtilitiesTest, ClosestPointTakesNearestOfAllSolutions)
{
    // From the centre every point of a circle is equally far; off the centre the nearest side wins, also
    // across the seam.
    Spline circle(MakeCircle(2));
    // The circle has two points where the direction to the query is perpendicular to it, one on
    // each side. The nearer one lies at the angle atan2(0.01, 1.5) above the negative x axis.
    const double t = GetClosestPoint(circle.get(), {-1.5, 0.01, 0});
    BasePoint3D<double> p;
    ASSERT_TRUE(EvaluateCurvePoint(circle.get(), t, p));
    EXPECT_NEAR(p.x, -2 * std::cos(std::atan2(0.01, 1.5)), 1e-9);
    EXPECT_GT(p.y, 0);
    // The nearest point is just below (2, 0), where the circle starts and ends, so it belongs to
    // the end of the domain although the start is almost as near.
    const double seam = GetClosestPoint(circle.get(), {1.5, -0.001, 0});
    ASSERT_TRUE(EvaluateCurvePoint(circle.get(), seam, p));
    EXPECT_NEAR(p.y, -2 * std::sin(std::atan2(0.001, 1.5)), 1e-9);

    double at = 0;
    EXPECT_TRUE(IsPointOnCurve(circle.get(), {0, 2, 0}, &at));
    EXPECT_FALSE(IsPointOnCurve(circle.get(), {0, 2.01, 0}));
    EXPECT_FALSE(IsPointOnCurve(circle.get(), {std::numeric_limits<double>::quiet_NaN(), 0, 0}));
}

TEST(CurveUtilitiesTest, ProjectiveTransformMakesCurveRational)
{
    Spline curve(MakeWiggle(3, 2));
    ASSERT_FALSE(curve->IsRational());
    BaseMatrix<double> projective;
    // Points are multiplied as rows, so column 3 feeds the weight and poles with different x get
    // different weights, which only a rational spline can hold. Row 3, used below, is a plain move
    // and needs no weights.
    projective.m[0][3] = 0.01;
    TransformCurve(curve.get(), projective);
    EXPECT_TRUE(curve->IsRational());
    BaseMatrix<double> move;
    move.m[3][0] = 5;
    Spline line(MakeSpline(1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}));
    TransformCurve(line.get(), move);
    EXPECT_FALSE(line->IsRational());
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(line.get(), points);
    EXPECT_EQ(points[0], (BasePoint3D<double>{5, 0, 0}));
}

TEST(CurveUtilitiesTest, ApproximateArcPointCounts)
{
    // The counts are not proportional to the angle: 90 gives 4, but 180 gives 9 and 360 gives 15,
    // so the count of a whole cannot be summed from its parts.
    EXPECT_EQ(GetApproximateArcNumPoints(0, 360), 15);
    EXPECT_EQ(GetApproximateArcNumPoints(0, 90), 4);
    EXPECT_EQ(GetApproximateArcNumPoints(0, 180), 9);
}

TEST(CurveUtilitiesTest, AccurateTightBoxOfACircle)
{
    Spline circle(MakeCircle(2));
    BoundingBox box;
    ASSERT_TRUE(CalculateAccurateTightBoundingBox(circle.get(), box, c_WorldPlane));
    EXPECT_NEAR(box.min.x, -2, 1e-12);
    EXPECT_NEAR(box.max.y, 2, 1e-12);
    // The box is measured along the plane's own axes, here turned by 45 degrees. The extremes now
    // fall in the middle of the circle's spans and no longer on its knots, and the box must still
    // reach 2.
    const BaseParamPlane<double> turned({0, 0, 0}, BasePoint3D<double>{1, 1, 0}.Normalized(),
                                        BasePoint3D<double>{-1, 1, 0}.Normalized(), {0, 0, 1});
    ASSERT_TRUE(CalculateAccurateTightBoundingBox(circle.get(), box, turned));
    EXPECT_NEAR(box.max.x, 2, 1e-12);
    EXPECT_NEAR(box.min.y, -2, 1e-12);
}

namespace
{
size_t Multiplicity(const IwBSplineCurve* curve, double knot)
{
    std::vector<double> knots;
    GetKnots(curve, knots);
    return static_cast<size_t>(std::count(knots.begin(), knots.end(), knot));
}

double MaxDistanceFrom(const IwBSplineCurve* curve, const IwBSplineCurve* reference)
{
    double worst = 0;
    const IwExtent1d t = curve->GetNaturalInterval();
    for (int i = 0; i <= 40; ++i)
    {
        BasePoint3D<double> p, q;
        // Each of the 41 samples is held against the nearest point of the reference, so the two
        // curves may be parametrised differently. EXPECT is used because ASSERT works only in
        // functions that return void.
        EXPECT_TRUE(EvaluateCurvePoint(curve, t.min + (t.max - t.min) * i / 40, p));
        EXPECT_TRUE(EvaluateCurvePoint(reference, GetClosestPoint(reference, p), q));
        worst = std::max(worst, p.DistanceTo(q));
    }
    return worst;
}
} // namespace

TEST(CurveUtilitiesTest, RemovingMultipleKnotsKeepsTheShape)
{
    // A smooth cubic with a knot inserted three times more: every extra copy can go.
    Spline smooth(MakeWiggle(3, 3));
    Spline doubled(NewIwBSplineCurve(smooth.get()));
    CurveNurbs data;
    ASSERT_TRUE(ReadCurveNurbs(doubled.get(), data));
    // A wiggle of three spans has the knot 1 once, so two insertions bring it to 3, the degree.
    // They keep the shape, which is why the removal can get back to one copy within 1e-9.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(InsertCurveKnot(data, 1.0));
    ASSERT_TRUE(WriteCurveNurbs(doubled.get(), data));
    ASSERT_EQ(Multiplicity(doubled.get(), 1.0), 3u);
    EXPECT_TRUE(RemoveAllInteriorMultipleKnots(doubled.get(), 1e-9));
    EXPECT_EQ(Multiplicity(doubled.get(), 1.0), 1u);
    EXPECT_LT(MaxDistanceFrom(doubled.get(), smooth.get()), 1e-9);

    // A kink cannot go within the tolerance: it stays, and the curve keeps its shape.
    Spline kinked(
        MakeSpline(2, {0, 0, 0, 1, 1, 2, 2, 2}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}}));
    Spline original(NewIwBSplineCurve(kinked.get()));
    // The corner at (2, 0) needs the knot 1 as often as the degree, twice. With one copy fewer the
    // tangent would have to be continuous and the corner would be rounded off, so false here tells
    // that a multiple knot is left.
    EXPECT_FALSE(RemoveAllInteriorMultipleKnots(kinked.get(), 1e-6));
    EXPECT_EQ(Multiplicity(kinked.get(), 1.0), 2u);
    EXPECT_LT(MaxDistanceFrom(kinked.get(), original.get()), 1e-12);
}
