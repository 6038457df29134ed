#include "CurveTestCurves.h"

#include "kernel/KernelAttributes.h"
#include "kernel/NLibFitting.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "runtime/Units.h"

#include <limits>
#include <thread>

namespace
{
CRefPtr<Curve> Wrap(IwBSplineCurve* curve)
{
    return CRefPtr<Curve>(CreateCurve(curve));
}

CurveAnalytic_Type TypeOf(IwBSplineCurve* curve)
{
    CRefPtr<Curve> wrapped = Wrap(curve);
    return wrapped->GetSegmentCount() ? wrapped->GetSegment(0)->GetAnalyticType() : CurveAnalytic_None;
}

// A polynomial cubic through many points of an arc of the radius and opening (degrees): a circle to
// within far less than the tolerances of recognition.
IwBSplineCurve* PolynomialArc(double radius, double degrees)
{
    std::vector<BasePoint3D<double>> points;
    const double sweep = degrees * std::numbers::pi / 180;
    for (int i = 0; i <= 60; ++i)
        points.push_back({radius * std::cos(sweep * i / 60), radius * std::sin(sweep * i / 60), 0});
    // End derivatives of the interpolation's chord-length parameterization over [0, 1].
    const double chords = 2 * 60 * radius * std::sin(sweep / 120);
    const BasePoint3D<double> start{0, chords, 0},
        end{-std::sin(sweep) * chords, std::cos(sweep) * chords, 0};
    return NLibInterpolateCurve(points.data(), nullptr, points.size(), 3, false, IW_CP_CHORDLENGTH, nullptr,
                                &start, &end);
}

// A straight polyline of degree 1 whose middle point lies `offset` off the chord.
IwBSplineCurve* BentLine(double offset)
{
    return MakeSpline(1, {0, 0, 1, 2, 2}, {{0, 0, 0}, {2, offset, 0}, {4, 0, 0}});
}
} // namespace

TEST(CurveSegmentTest, ClassificationOfKnownShapes)
{
    const double lineTol = GetTolerance() * 1e-7;
    const BaseParamPlane<double> tilted({1, 2, 3}, BasePoint3D<double>{1, 1, 0}.Normalized(),
                                        BasePoint3D<double>{0, 0, 1},
                                        BasePoint3D<double>{1, -1, 0}.Normalized());
    struct Case
    {
        const char* name;
        IwBSplineCurve* curve;
        CurveAnalytic_Type type;
    } cases[] = {
        {"single point", MakeSpline(1, {0, 0, 1, 1}, {{1, 1, 1}, {1, 1, 1}}), CurveAnalytic_None},
        {"cubic line with coincident points",
         MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {2, 2, 0}}),
         CurveAnalytic_Line},
        {"line just inside", BentLine(lineTol * 0.5), CurveAnalytic_Line},
        {"line just outside", BentLine(lineTol * 2), CurveAnalytic_None},
        {"rational circle", MakeCircle(2), CurveAnalytic_Arc},
        {"rational arc on a tilted frame", MakeConicArc(tilted, 3, 3, 0.2, 2.5, 3), CurveAnalytic_Arc},
        {"rational ellipse", MakeConicArc(tilted, 3, 1.5, 0, 2 * std::numbers::pi, 4), CurveAnalytic_Ellipse},
        // The opening is the angle from the start to the middle point.
        {"polynomial arc opening 1.5 degrees", PolynomialArc(20, 3), CurveAnalytic_None},
        {"polynomial arc opening 3 degrees", PolynomialArc(20, 6), CurveAnalytic_Arc},
        {"wiggle", MakeWiggle(3, 5), CurveAnalytic_None},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(c.curve) << c.name;
        EXPECT_EQ(TypeOf(c.curve), c.type) << c.name;
    }
}

TEST(CurveSegmentTest, ArcNearMissesLoseTheirType)
{
    // Moving one control point of a circle of radius 2 off by more than the arc tolerance (2e-10 here)
    // makes it no circle; by far less keeps it one.
    for (const auto& [offset, isArc] : {std::pair{5e-11, true}, std::pair{2e-9, false}})
    {
        IwBSplineCurve* circle = MakeCircle(2);
        std::vector<BasePoint3D<double>> points;
        GetControlPoints(circle, points);
        points[2].y += offset;
        ASSERT_TRUE(SetControlPoints(circle, points));
        EXPECT_EQ(TypeOf(circle) == CurveAnalytic_Arc, isArc) << offset;
    }
}

TEST(CurveSegmentTest, DegenerateInputHasNoType)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    IwBSplineCurve* broken = MakeSpline(1, {0, 0, 1, 1}, {{0, 0, 0}, {nan, 1, 0}});
    if (broken)
    {
        CRefPtr<Curve> curve = Wrap(broken);
        EXPECT_EQ(curve->GetSegment(0)->GetAnalyticType(), CurveAnalytic_None);
        BoundingBox box;
        EXPECT_FALSE(curve->GetBoundingBox(box));
        EXPECT_FALSE(curve->IsClosed());
    }
    CRefPtr<Curve> point =
        Wrap(MakeSpline(3, {0, 0, 0, 0, 1, 1, 1, 1}, std::vector<BasePoint3D<double>>(4, {2, 2, 2})));
    EXPECT_FALSE(point->IsClosed()) << "a single point is never closed";
    EXPECT_EQ(point->GetSegment(0)->GetAnalyticType(), CurveAnalytic_None);
    EXPECT_TRUE(point->IsDegenerate());
}

TEST(CurveSegmentTest, EllipseAndCircleAnswerOnlyAsWholeClosedCurves)
{
    const double half = std::numbers::pi;
    CRefPtr<Curve> ellipse = Wrap(MakeConicArc(c_WorldPlane, 3, 1.5, 0, 2 * half, 4));
    double rx = 0, ry = 0;
    BaseParamPlane<double> frame;
    ASSERT_TRUE(ellipse->IsEllipse(&frame, &rx, &ry));
    EXPECT_NEAR(std::max(rx, ry), 3, 1e-9);
    EXPECT_NEAR(std::min(rx, ry), 1.5, 1e-9);

    CRefPtr<Curve> halfEllipse = Wrap(MakeConicArc(c_WorldPlane, 3, 1.5, 0, half, 2));
    EXPECT_EQ(halfEllipse->GetSegment(0)->GetAnalyticType(), CurveAnalytic_Ellipse);
    EXPECT_FALSE(halfEllipse->IsEllipse(nullptr, nullptr, nullptr));

    CRefPtr<Curve> circle = Wrap(MakeCircle(2));
    EXPECT_TRUE(circle->IsCircle(nullptr, nullptr));
    EXPECT_FALSE(circle->IsArc(nullptr, nullptr, nullptr));
    // The same circle followed by a line is an open curve: its circle segment is an arc.
    IwBSplineCurve* parts[] = {MakeCircle(2), MakeSpline(1, {0, 0, 1, 1}, {{2, 0, 0}, {3, 0, 0}})};
    CRefPtr<Curve> open(CreateCurve(parts, 2));
    ASSERT_EQ(open->GetSegmentCount(), 2u);
    EXPECT_FALSE(open->GetSegment(0)->IsCircle(nullptr, nullptr));
    EXPECT_TRUE(open->GetSegment(0)->IsArc(nullptr, nullptr, nullptr));
}

TEST(CurveSegmentTest, ArcSweeps)
{
    for (const auto& [degrees, sweep] :
         {std::pair{90.0, std::numbers::pi / 2}, std::pair{270.0, 3 * std::numbers::pi / 2}})
    {
        CRefPtr<Curve> arc = Wrap(MakeConicArc(c_WorldPlane, 2, 2, 0, degrees * std::numbers::pi / 180, 3));
        BaseParamPlane<double> frame;
        double radius = 0, measured = 0;
        ASSERT_TRUE(arc->IsArc(&frame, &radius, &measured)) << degrees;
        EXPECT_NEAR(measured, sweep, 1e-9);
        EXPECT_NEAR(radius, 2, 1e-12);
        EXPECT_NEAR(frame.zaxis.z, 1, 1e-12);
    }
}

TEST(CurveSegmentTest, ReplacementEditPoints)
{
    CRefPtr<Curve> circle = Wrap(MakeCircle(2));
    IwBSplineCurve* replacement = nullptr;
    ASSERT_TRUE(circle->GetSegment(0)->HasReplacementEditPoints(&replacement));
    ASSERT_TRUE(replacement);
    EXPECT_FALSE(replacement->IsRational());
    EXPECT_EQ(replacement->GetDegree(), 3);
    for (double f : {0.1, 0.45, 0.8})
    {
        BasePoint3D<double> p;
        const IwExtent1d t = replacement->GetNaturalInterval();
        ASSERT_TRUE(EvaluateCurvePoint(replacement, t.min + f * (t.max - t.min), p));
        EXPECT_NEAR(p.Length(), 2, 1e-2);
    }
    delete replacement;
    // A rational arc of three control points keeps its own.
    CRefPtr<Curve> quarter = Wrap(MakeConicArc(c_WorldPlane, 2, 2, 0, std::numbers::pi / 2, 1));
    EXPECT_FALSE(quarter->GetSegment(0)->HasReplacementEditPoints(nullptr));
}

TEST(CurveSegmentTest, BackPointerTiesKernelCurveToSegment)
{
    IwBSplineCurve* kernel = MakeWiggle(3, 2);
    CRefPtr<Curve> curve = Wrap(kernel);
    CurveSegment* segment = curve->GetSegment(0);
    EXPECT_EQ(GetQorCurveSegment(kernel), segment);
    EXPECT_EQ(GetQorEdgeCurve(kernel), nullptr) << "a free curve is no edge";
    EXPECT_EQ(CastToCurve(static_cast<GeomObjectBase*>(curve.Get())), curve.Get());
    EXPECT_EQ(CastToCurveSegment(static_cast<GeomObjectBase*>(curve.Get())), nullptr);

    // A segment a script still holds outlives its curve as an orphan.
    CRefPtr<CurveSegment> held(segment);
    curve = nullptr;
    EXPECT_EQ(held->GetParentCurve(), nullptr);
    EXPECT_FALSE(held->IsClosed());
    held->ReleaseCurve();
    EXPECT_EQ(held->GetKernelBackPointerCount(), 0u);
}

TEST(CurveSegmentTest, BeziersAreFilledOnceAcrossThreads)
{
    CRefPtr<Curve> curve = Wrap(MakeWiggle(3, 40));
    const CurveSegment* segment = curve->GetSegment(0);
    std::vector<const RationalBezier*> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back(
            [&, i]
            {
                size_t count = 0;
                segment->GetBeziers(seen[i], count);
                EXPECT_EQ(count, 40u);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (const RationalBezier* first : seen)
        EXPECT_EQ(first, seen[0]);
}
