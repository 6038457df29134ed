/*
 * Converts curves into merged or two-point lines, non-rational splines, new parameter ranges and
 * moved control points, and checks that shape, ends and closure come through. The conversions
 * called on a Curve return a new curve, or null when they fail, so the source stays available for
 * comparison. ConicDeviation measures a result against an exact circle or ellipse. Deviation
 * measures it against a dense sampling of the source, for shapes without a simple equation.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEditing.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

// The largest relative distance of the curve's samples from the ellipse of radii rx, ry about the origin of
// the world plane (a circle when they are equal).
double ConicDeviation(const Curve& curve, double rx, double ry)
{
    double worst = 0;
    // Sampling goes segment by segment, 65 points in each with both ends included, so short
    // segments are checked as closely as long ones. A curve without segments would give 0, which
    // is why callers check the segment count first.
    for (size_t s = 0; s < curve.GetSegmentCount(); ++s)
    {
        const IwExtent1d domain = curve.GetSegment(s)->GetDomain();
        for (int i = 0; i <= 64; ++i)
        {
            const P3 point = curve.GetSegment(s)->EvaluatePoint(domain.min + domain.GetLength() * i / 64);
            // Dividing by the radii maps the ellipse onto the unit circle, so a point on it gives
            // 1 - 1 = 0. With radii 3 and 1, the point (3.03, 0, 0) gives 0.01. Height above the
            // plane is added as a plain distance.
            worst = std::max(worst, std::abs(std::hypot(point.x / rx, point.y / ry) - 1) + std::abs(point.z));
        }
    }
    return worst;
}

// The largest distance of the curve's samples from a fine polyline of the reference curve.
double Deviation(const Curve& curve, const Curve& reference)
{
    std::vector<P3> dense;
    const IwExtent1d r = reference.GetDomain();
    for (int i = 0; i <= 2000; ++i)
        dense.push_back(reference.EvaluatePoint(r.min + r.GetLength() * i / 2000));
    double worst = 0;
    const IwExtent1d d = curve.GetDomain();
    for (int i = 0; i <= 100; ++i)
    {
        const P3 point = curve.EvaluatePoint(d.min + d.GetLength() * i / 100);
        double nearest = std::numeric_limits<double>::max();
        // Writing k + 1 on the left avoids size() - 1, which would wrap round on an empty list
        // because the type is unsigned.
        for (size_t k = 0; k + 1 < dense.size(); ++k)
        {
            const P3 a = dense[k], ab = dense[k + 1] - a;
            // The foot of the perpendicular as a fraction of the piece ab, clamped so that it
            // stays between its ends. If two samples coincide, the 1e-300 prevents a division by
            // zero: t becomes 0 and the distance is taken to a.
            const double t = std::clamp((point - a).Dot(ab) / std::max(ab.Dot(ab), 1e-300), 0.0, 1.0);
            nearest = std::min(nearest, (a + ab * t - point).Length());
        }
        // The measure runs one way, from the curve to the reference, so the caller compares the
        // ends of the domains separately.
        worst = std::max(worst, nearest);
    }
    return worst;
}
} // namespace

TEST(CurveConversionTest, MergeLinesJoinsCollinearRunsAcrossTheSeam)
{
    // A square of eight half-edges whose seam lies in the middle of its bottom edge.
    const P3 points[] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0},
                         {0, 2, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    // The last point repeats the first, so nine points give eight lines and a closed curve.
    CRefPtr<Curve> square(CreatePolylineCurve(points, 9));
    ASSERT_EQ(square->GetSegmentCount(), 8u);
    CRefPtr<Curve> merged(square->MergeLines());
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->GetSegmentCount(), 4u);
    // The last line, (0, 0, 0) to (1, 0, 0), and the first, (1, 0, 0) to (2, 0, 0), become one.
    // The merged curve therefore starts at a corner and no longer at the old seam.
    EXPECT_EQ(merged->GetSegment(0)->GetStartPoint(), (P3{0, 0, 0}));
    EXPECT_EQ(merged->GetSegment(0)->GetEndPoint(), (P3{2, 0, 0})) << "along the edge that held the seam";
    EXPECT_TRUE(merged->IsClosed());

    // An open run with a turn keeps the turn; an arc between lines is copied exactly.
    const P3 bend[] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 1, 0}};
    CRefPtr<Curve> open(CreatePolylineCurve(bend, 4));
    CRefPtr<Curve> openMerged(open->MergeLines());
    // The first two lines both run along x and become one, and the turn at (3, 0, 0) keeps the
    // third apart.
    ASSERT_EQ(openMerged->GetSegmentCount(), 2u);
    EXPECT_EQ(openMerged->GetSegment(0)->GetEndPoint(), (P3{3, 0, 0}));
}

TEST(CurveConversionTest, SimplifyLinesRebuildsStraightSplinesAsTwoPointLines)
{
    const P3 straight[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    IwBSplineCurve* cubic = CreateUniformSpline(straight, 4, 3);
    // Moves the cubic to the interval 2 to 7 so that it ends at the parameter where the second
    // part begins.
    cubic->EditParameterization({2, 7});
    IwBSplineCurve* parts[] = {cubic, MakeSpline(1, {7, 7, 8, 8}, {{4, 0, 0}, {4, 1, 0}})};
    Curve::CreateOptions asGiven;
    asGiven.keepCurvesAsGiven = true;
    CRefPtr<Curve> curve(Curve::Create(parts, 2, asGiven));
    // The test for a line goes by shape and not by degree: a cubic whose control points lie in a
    // row passes it.
    ASSERT_TRUE(curve->GetSegment(0)->IsLine());

    CRefPtr<Curve> simple(curve->SimplifyLines());
    ASSERT_TRUE(simple);
    ASSERT_EQ(simple->GetSegmentCount(), 2u);
    const IwBSplineCurve* first = simple->GetSegment(0)->GetCurve();
    EXPECT_EQ(first->GetDegree(), 1);
    EXPECT_EQ(first->GetControlPointCount(), 2);
    // Replacing the cubic by two points must not change its interval, or it would no longer meet
    // the next segment at 7.
    EXPECT_EQ(simple->GetSegment(0)->GetDomain(), (IwExtent1d{2, 7}));
    EXPECT_EQ(simple->GetSegment(1)->GetDomain(), (IwExtent1d{7, 8}));
    EXPECT_EQ(simple->GetEndPoint(), (P3{4, 1, 0}));
}

TEST(CurveConversionTest, ConvertRationalsJoinsQuarterPiecesOfACircle)
{
    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 2, nullptr));
    CRefPtr<Curve> plain(circle->ConvertRationals(0.001, false, false));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->GetSegmentCount(), 1u);
    const IwBSplineCurve* joined = plain->GetSegment(0)->GetCurve();
    EXPECT_FALSE(joined->IsRational());
    EXPECT_EQ(joined->GetDegree(), 3);
    // Four cubics have 16 control points, and sharing one at each of the three inner joints leaves
    // 13.
    EXPECT_LE(joined->GetControlPointCount(), 13) << "four cubic quarters joined at shared points";
    EXPECT_TRUE(plain->IsClosed());
    EXPECT_LT(ConicDeviation(*plain, 2, 2), 1e-3);
}

TEST(CurveConversionTest, ConvertRationalsRebuildsEachConicKindFromCubicPieces)
{
    struct Case
    {
        const char* name;
        // Not owned by the table: the loop hands the pointer to a CRefPtr, which releases the
        // curve after its case.
        Curve* curve;
        int pieces; // cubic spans of at most 90 degrees
        double rx, ry;
    };
    // The piece counts follow from the angle: a full turn gives 360 / 90 = 4 and the arc from 30
    // to 300 degrees gives 270 / 90 = 3.
    const Case cases[] = {
        {"circle", CreateCircleCurve(c_WorldPlane, 2, nullptr), 4, 2, 2},
        {"ellipse", CreateEllipseCurve(c_WorldPlane, 3, 1), 4, 3, 1},
        {"arc of 270 degrees", CreateArcCurve(c_WorldPlane, 2, 30, 300, nullptr), 3, 2, 2},
        {"elliptical arc", CreateCurve(MakeConicArc(c_WorldPlane, 3, 1, 0.3, 2.5, 2)), 2, 3, 1},
        {"clockwise elliptical arc", CreateCurve(MakeConicArc(c_WorldPlane, 3, 1, 2.5, 0.3, 2)), 2, 3, 1},
        {"clockwise arc", CreateCurve(MakeConicArc(c_WorldPlane, 2, 2, 2.5, 0.3, 2)), 2, 2, 2},
    };
    for (const Case& c : cases)
    {
        CRefPtr<Curve> curve(c.curve);
        ASSERT_TRUE(curve) << c.name;
        // A tolerance far below the pieces' own error: an approximation would need many more spans.
        CRefPtr<Curve> plain(curve->ConvertRationals(1e-6, false, true));
        ASSERT_TRUE(plain) << c.name;
        ASSERT_EQ(plain->GetSegmentCount(), 1u) << c.name;
        const IwBSplineCurve* joined = plain->GetSegment(0)->GetCurve();
        EXPECT_FALSE(joined->IsRational()) << c.name;
        EXPECT_EQ(joined->GetDegree(), 3) << c.name;
        // The join may drop the knots of joints where the pieces meet smoothly.
        EXPECT_LE(joined->GetControlPointCount(), 3 * c.pieces + 1) << c.name;
        // A single cubic misses a quarter circle by about 0.00027 of the radius. That is far above
        // the tolerance of 1e-6 passed in but within this bound, so the exact number of pieces can
        // be demanded and the shape still be checked.
        EXPECT_LT(ConicDeviation(*plain, c.rx, c.ry), 1e-3) << c.name;
        EXPECT_EQ(plain->IsClosed(), curve->IsClosed()) << c.name;
        // On a closed curve the start and end coincide and say nothing about direction, so only
        // open arcs are compared.
        if (!curve->IsClosed())
        {
            const P3 ends[] = {curve->GetStartPoint(), curve->GetEndPoint()};
            const P3 got[] = {plain->GetStartPoint(), plain->GetEndPoint()};
            // The rebuilt arc runs the way the original does.
            for (int e = 0; e < 2; ++e)
                EXPECT_LT((got[e] - ends[e]).Length(), 1e-9) << c.name << " end " << e;
        }
    }
}

TEST(CurveConversionTest, ConvertRationalsApproximatesOtherRationalCurves)
{
    // A rational cubic with uneven weights is no conic: no arc pieces describe it.
    CRefPtr<Curve> curve(CreateCurve(MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1},
                                                {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}}, {1, 3, 0.5, 1})));
    ASSERT_TRUE(curve);
    // Makes sure the input is rational, otherwise the checks in the loop would hold without a
    // conversion.
    ASSERT_TRUE(curve->AnyRationalSegments(false));
    for (bool kernel : {true, false})
    {
        CRefPtr<Curve> plain(curve->ConvertRationals(0.001, false, kernel));
        ASSERT_TRUE(plain) << kernel;
        EXPECT_FALSE(plain->AnyRationalSegments(false)) << kernel;
        // The bound is wider than the tolerance of 0.001 because the reference is a polyline,
        // whose chords lie slightly off the curve.
        EXPECT_LT(Deviation(*plain, *curve), 0.0015) << kernel;
        EXPECT_NEAR(plain->GetDomain().min, curve->GetDomain().min, 1e-12) << kernel;
        EXPECT_NEAR(plain->GetDomain().max, curve->GetDomain().max, 1e-12) << kernel;
    }

    // No approximation meets a tolerance of 0, and one failing segment makes the whole conversion
    // return null.
    EXPECT_EQ(curve->ConvertRationals(0, false, true), nullptr) << "a segment that cannot be converted";

    // A non-rational quartic stays unless asked to be refitted.
    IwBSplineCurve* quartic = MakeWiggle(4, 3);
    CRefPtr<Curve> wiggle(CreateCurve(quartic));
    CRefPtr<Curve> kept(wiggle->ConvertRationals(0.001, false, true));
    EXPECT_EQ(kept->GetSegment(0)->GetCurve()->GetDegree(), 4);
    // The second argument extends the conversion to non-rational segments of high degree, which
    // then come back with degree 3 or less.
    CRefPtr<Curve> refitted(wiggle->ConvertRationals(0.001, true, true));
    ASSERT_TRUE(refitted);
    EXPECT_LE(refitted->GetSegment(0)->GetCurve()->GetDegree(), 3);
}

TEST(CurveConversionTest, ReparameterizeMapsTheDomainAndChainsLengths)
{
    IwBSplineCurve* parts[] = {MakeSpline(1, {0, 0, 4, 4}, {{0, 0, 0}, {1, 0, 0}}),
                               MakeSpline(1, {4, 4, 10, 10}, {{1, 0, 0}, {1, 3, 0}})};
    Curve::CreateOptions asGiven;
    asGiven.keepCurvesAsGiven = true;
    CRefPtr<Curve> curve(Curve::Create(parts, 2, asGiven));
    ASSERT_EQ(curve->GetDomain(), (IwExtent1d{0, 10}));

    CRefPtr<Curve> unit(curve->Reparameterize({0, 1}));
    ASSERT_TRUE(unit);
    // The joint sits at 4 of 10 in the source, so it lands at 0.4 of the new domain. Both segments
    // have to agree on it, or the domain would have a gap.
    EXPECT_NEAR(unit->GetSegment(0)->GetDomain().max, 0.4, 1e-12);
    EXPECT_NEAR(unit->GetSegment(1)->GetDomain().min, 0.4, 1e-12);
    // Compared exactly: the domain has to end on the requested value, without rounding.
    EXPECT_EQ(unit->GetSegment(1)->GetDomain().max, 1);
    EXPECT_EQ(unit->GetEndPoint(), (P3{1, 3, 0}));

    CRefPtr<Curve> byLength(curve->ReparameterizeArcLength());
    ASSERT_TRUE(byLength);
    EXPECT_NEAR(byLength->GetSegment(0)->GetDomain().max, 1, 1e-12);
    // The lines are 1 and 3 long, so the second interval runs from 1 to 1 + 3 = 4, whatever the
    // old intervals of 4 and 6 were.
    EXPECT_NEAR(byLength->GetSegment(1)->GetDomain().max, 4, 1e-12);

    std::unique_ptr<IwBSplineCurve> point(MakeSpline(1, {0, 0, 1, 1}, {{1, 1, 1}, {1, 1, 1}}));
    // The free function changes the spline in place and reports a status, unlike the method above.
    ASSERT_EQ(ReparameterizeArcLength(point.get()), IW_SUCCESS);
    // The length 0 would give an empty interval, so a tiny one takes its place.
    EXPECT_EQ(point->GetNaturalInterval().max, 1e-10) << "a collapsed curve keeps a positive interval";
}

TEST(CurveConversionTest, UpdateControlPointsRefusesAListThatDoesNotFit)
{
    const P3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    CRefPtr<Curve> curve(CreatePolylineCurve(corners, 3));
    std::vector<P3> points = curve->GetControlPoints();
    // Two lines have four control points, but the shared corner is listed once.
    ASSERT_EQ(points.size(), 3u);
    points[1] = {2, -1, 0};
    CRefPtr<Curve> moved(curve->UpdateControlPoints(points));
    ASSERT_TRUE(moved);
    // Moving the shared corner has to reach both neighbours, the end of one line and the start of
    // the next, or the curve would break apart.
    EXPECT_EQ(moved->GetSegment(0)->GetEndPoint(), (P3{2, -1, 0}));
    EXPECT_EQ(moved->GetSegment(1)->GetStartPoint(), (P3{2, -1, 0}));

    points.pop_back();
    EXPECT_EQ(curve->UpdateControlPoints(points), nullptr)
        << "a segment left in its old shape would be a silent partial edit";
}
