#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEditing.h"
#include "objects/CurveArcPieceLinks.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"

#include <memory>
#include <numbers>

namespace
{
using P3 = BasePoint3D<double>;

// The largest distance of the curve's samples from the circle of the radius about the origin.
double CircleDeviation(const Curve& curve, double radius)
{
    double worst = 0;
    for (size_t s = 0; s < curve.GetSegmentCount(); ++s)
    {
        const IwExtent1d domain = curve.GetSegment(s)->GetDomain();
        for (int i = 0; i <= 64; ++i)
        {
            const P3 point = curve.GetSegment(s)->EvaluatePoint(domain.min + domain.GetLength() * i / 64);
            worst = std::max(worst, std::abs(point.Length() - radius));
        }
    }
    return worst;
}

// Quarter pieces as the arc conversion makes them: counter-clockwise cubic spans with the usual
// handle length.
void QuarterPieces(const BaseParamPlane<double>& plane, double rx, double ry, int quarters,
                   std::vector<IwBSplineCurve*>& pieces)
{
    const double k = 0.551784;
    const double signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int q = 0; q < quarters; ++q)
    {
        const double sx = signs[q][0], sy = signs[q][1];
        P3 points[4] = {plane.Evaluate(sx * rx, 0, 0), plane.Evaluate(sx * rx, sy * k * ry, 0),
                        plane.Evaluate(sx * k * rx, sy * ry, 0), plane.Evaluate(0, sy * ry, 0)};
        if (q % 2)
            std::reverse(points, points + 4);
        pieces.push_back(CreateUniformSpline(points, 4, 3));
    }
}

// Installs the arc pieces for one test and empties the hooks again.
struct ArcPiecesInstalled
{
    ArcPiecesInstalled() { GetCurveArcPieceLinks().create90DegreeArcSegs = QuarterPieces; }
    ~ArcPiecesInstalled() { GetCurveArcPieceLinks() = {}; }
};
} // namespace

TEST(CurveConversionTest, MergeLinesJoinsCollinearRunsAcrossTheSeam)
{
    // A square of eight half-edges whose seam lies in the middle of its bottom edge.
    const P3 points[] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0},
                         {0, 2, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    CRefPtr<Curve> square(CreatePolylineCurve(points, 9));
    ASSERT_EQ(square->GetSegmentCount(), 8u);
    CRefPtr<Curve> merged(square->MergeLines());
    ASSERT_TRUE(merged);
    ASSERT_EQ(merged->GetSegmentCount(), 4u);
    EXPECT_EQ(merged->GetSegment(0)->GetStartPoint(), (P3{0, 0, 0}));
    EXPECT_EQ(merged->GetSegment(0)->GetEndPoint(), (P3{2, 0, 0})) << "along the edge that held the seam";
    EXPECT_TRUE(merged->IsClosed());

    // An open run with a turn keeps the turn; an arc between lines is copied exactly.
    const P3 bend[] = {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {3, 1, 0}};
    CRefPtr<Curve> open(CreatePolylineCurve(bend, 4));
    CRefPtr<Curve> openMerged(open->MergeLines());
    ASSERT_EQ(openMerged->GetSegmentCount(), 2u);
    EXPECT_EQ(openMerged->GetSegment(0)->GetEndPoint(), (P3{3, 0, 0}));
}

TEST(CurveConversionTest, SimplifyLinesRebuildsStraightSplinesAsTwoPointLines)
{
    const P3 straight[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {4, 0, 0}};
    IwBSplineCurve* cubic = CreateUniformSpline(straight, 4, 3);
    cubic->EditParameterization({2, 7});
    IwBSplineCurve* parts[] = {cubic, MakeSpline(1, {7, 7, 8, 8}, {{4, 0, 0}, {4, 1, 0}})};
    Curve::CreateOptions asGiven;
    asGiven.keepCurvesAsGiven = true;
    CRefPtr<Curve> curve(Curve::Create(parts, 2, asGiven));
    ASSERT_TRUE(curve->GetSegment(0)->IsLine());

    CRefPtr<Curve> simple(curve->SimplifyLines());
    ASSERT_TRUE(simple);
    ASSERT_EQ(simple->GetSegmentCount(), 2u);
    const IwBSplineCurve* first = simple->GetSegment(0)->GetCurve();
    EXPECT_EQ(first->GetDegree(), 1);
    EXPECT_EQ(first->GetControlPointCount(), 2);
    EXPECT_EQ(simple->GetSegment(0)->GetDomain(), (IwExtent1d{2, 7}));
    EXPECT_EQ(simple->GetSegment(1)->GetDomain(), (IwExtent1d{7, 8}));
    EXPECT_EQ(simple->GetEndPoint(), (P3{4, 1, 0}));
}

TEST(CurveConversionTest, ConvertRationalsJoinsQuarterPiecesOfACircle)
{
    ArcPiecesInstalled installed;
    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 2, nullptr));
    CRefPtr<Curve> plain(circle->ConvertRationals(0.001, false, false));
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->GetSegmentCount(), 1u);
    const IwBSplineCurve* joined = plain->GetSegment(0)->GetCurve();
    EXPECT_FALSE(joined->IsRational());
    EXPECT_EQ(joined->GetDegree(), 3);
    EXPECT_LE(joined->GetControlPointCount(), 13) << "four cubic quarters joined at shared points";
    EXPECT_TRUE(plain->IsClosed());
    EXPECT_LT(CircleDeviation(*plain, 2), 0.002);
}

TEST(CurveConversionTest, ConvertRationalsAsksForArcPiecesByConicKind)
{
    struct Case
    {
        const char* name;
        Curve* curve;
        int quarters; // 0: the arc pieces of the segment were asked for
        double rx, ry;
    };
    const Case cases[] = {
        {"circle", CreateCircleCurve(c_WorldPlane, 2, nullptr), 4, 2, 2},
        {"ellipse", CreateEllipseCurve(c_WorldPlane, 3, 1), 4, 3, 1},
        {"arc", CreateArcCurve(c_WorldPlane, 2, 30, 300, nullptr), 0, 2, 2},
    };
    for (const Case& c : cases)
    {
        CRefPtr<Curve> curve(c.curve);
        ASSERT_TRUE(curve) << c.name;
        int quarters = -1;
        double rx = 0, ry = 0;
        GetCurveArcPieceLinks().create90DegreeArcSegs = [&](const BaseParamPlane<double>&, double x, double y,
                                                            int n, std::vector<IwBSplineCurve*>&) {
            quarters = n;
            rx = x;
            ry = y;
        };
        GetCurveArcPieceLinks().createArcSegs = [&](const CurveSegment&, const BaseParamPlane<double>&, double x,
                                                    double y, std::vector<IwBSplineCurve*>&) {
            quarters = 0;
            rx = x;
            ry = y;
        };
        // No pieces made: the approximation stands in.
        CRefPtr<Curve> plain(curve->ConvertRationals(0.001, false, true));
        GetCurveArcPieceLinks() = {};
        EXPECT_EQ(quarters, c.quarters) << c.name;
        EXPECT_NEAR(rx, c.rx, 1e-9) << c.name;
        EXPECT_NEAR(ry, c.ry, 1e-9) << c.name;
        ASSERT_TRUE(plain) << c.name;
        EXPECT_FALSE(plain->AnyRationalSegments(false)) << c.name;
    }
}

TEST(CurveConversionTest, ConvertRationalsApproximatesWithoutArcPieces)
{
    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 2, nullptr));
    for (bool kernel : {true, false})
    {
        CRefPtr<Curve> plain(circle->ConvertRationals(0.001, false, kernel));
        ASSERT_TRUE(plain) << kernel;
        EXPECT_FALSE(plain->AnyRationalSegments(false)) << kernel;
        EXPECT_LT(CircleDeviation(*plain, 2), 0.0015) << kernel;
        EXPECT_NEAR(plain->GetDomain().min, circle->GetDomain().min, 1e-12) << kernel;
        EXPECT_NEAR(plain->GetDomain().max, circle->GetDomain().max, 1e-12) << kernel;
    }

    EXPECT_EQ(circle->ConvertRationals(0, false, true), nullptr) << "a segment that cannot be converted";

    // A non-rational quartic stays unless asked to be refitted.
    IwBSplineCurve* quartic = MakeWiggle(4, 3);
    CRefPtr<Curve> curve(CreateCurve(quartic));
    CRefPtr<Curve> kept(curve->ConvertRationals(0.001, false, true));
    EXPECT_EQ(kept->GetSegment(0)->GetCurve()->GetDegree(), 4);
    CRefPtr<Curve> refitted(curve->ConvertRationals(0.001, true, true));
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
    EXPECT_NEAR(unit->GetSegment(0)->GetDomain().max, 0.4, 1e-12);
    EXPECT_NEAR(unit->GetSegment(1)->GetDomain().min, 0.4, 1e-12);
    EXPECT_EQ(unit->GetSegment(1)->GetDomain().max, 1);
    EXPECT_EQ(unit->GetEndPoint(), (P3{1, 3, 0}));

    CRefPtr<Curve> byLength(curve->ReparameterizeArcLength());
    ASSERT_TRUE(byLength);
    EXPECT_NEAR(byLength->GetSegment(0)->GetDomain().max, 1, 1e-12);
    EXPECT_NEAR(byLength->GetSegment(1)->GetDomain().max, 4, 1e-12);

    std::unique_ptr<IwBSplineCurve> point(MakeSpline(1, {0, 0, 1, 1}, {{1, 1, 1}, {1, 1, 1}}));
    ASSERT_EQ(ReparameterizeArcLength(point.get()), IW_SUCCESS);
    EXPECT_EQ(point->GetNaturalInterval().max, 1e-10) << "a collapsed curve keeps a positive interval";
}

TEST(CurveConversionTest, UpdateControlPointsRefusesAListThatDoesNotFit)
{
    const P3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    CRefPtr<Curve> curve(CreatePolylineCurve(corners, 3));
    std::vector<P3> points = curve->GetControlPoints();
    ASSERT_EQ(points.size(), 3u);
    points[1] = {2, -1, 0};
    CRefPtr<Curve> moved(curve->UpdateControlPoints(points));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->GetSegment(0)->GetEndPoint(), (P3{2, -1, 0}));
    EXPECT_EQ(moved->GetSegment(1)->GetStartPoint(), (P3{2, -1, 0}));

    points.pop_back();
    EXPECT_EQ(curve->UpdateControlPoints(points), nullptr)
        << "a segment left in its old shape would be a silent partial edit";
}
