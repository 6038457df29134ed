#include "CurveTestCurves.h"

#include "kernel/OwnedCurves.h"
#include "objects/Curve.h"
#include "objects/CurveArcSegs.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace
{
// A tilted frame, so that the pieces must be placed on the plane, not on world xy.
const BaseParamPlane<double> c_Frame({1, 2, 3}, {0, 0.6, 0.8}, {1, 0, 0}, {0, 0.8, -0.6});

double Degrees(const BasePoint3D<double>& p, double rx, double ry)
{
    const BasePoint2D<double> q = c_Frame.ConvertCoordinateBasis2D(p);
    double a = std::atan2(q.y / ry, q.x / rx) * 180 / std::numbers::pi;
    return a < -1e-9 ? a + 360 : a;
}

// Every piece is a plain cubic Bezier on the ellipse (within the cubic's error), the pieces join end to start
// and together run counter-clockwise from `fromDegrees` through `sweepDegrees`.
void ExpectPiecesFollow(const std::vector<IwBSplineCurve*>& pieces, double rx, double ry, double fromDegrees,
                        double sweepDegrees)
{
    ASSERT_FALSE(pieces.empty());
    double swept = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
    {
        const IwBSplineCurve* piece = pieces[i];
        EXPECT_EQ(piece->GetDegree(), 3);
        EXPECT_EQ(piece->GetControlPointCount(), 4);
        EXPECT_FALSE(piece->IsRational());
        if (i > 0)
        {
            EXPECT_LT(GetStartPoint(piece).DistanceTo(GetEndPoint(pieces[i - 1])), 1e-9) << i;
        }
        for (double t : {0.0, 0.25, 0.5, 0.75, 1.0})
        {
            IwPoint3d q;
            piece->EvaluatePoint(t, q);
            const BasePoint3D<double> local = c_Frame.ConvertCoordinateBasis({q.x, q.y, q.z});
            EXPECT_NEAR(local.z, 0, 1e-12);
            EXPECT_NEAR(std::hypot(local.x / rx, local.y / ry), 1, 1e-3) << i << " " << t;
        }
        double step = Degrees(GetEndPoint(piece), rx, ry) - Degrees(GetStartPoint(piece), rx, ry);
        if (step <= 0)
            step += 360;
        EXPECT_LE(step, 90 + 1e-6);
        swept += step;
    }
    EXPECT_NEAR(Degrees(GetStartPoint(pieces.front()), rx, ry), fromDegrees, 1e-6);
    EXPECT_NEAR(swept, sweepDegrees, 1e-6);
}
} // namespace

TEST(CurveArcSegs, QuartersRunCounterClockwiseFromTheXAxis)
{
    for (int quarters : {0, 1, 2, 3, 4, 5})
    {
        OwnedCurves pieces;
        Create90DegreeArcSegs(c_Frame, 3, 1.5, quarters, pieces.curves);
        const int expected = std::clamp(quarters, 0, 4);
        ASSERT_EQ(pieces.curves.size(), size_t(expected)) << quarters;
        if (expected > 0)
            ExpectPiecesFollow(pieces.curves, 3, 1.5, 0, 90.0 * expected);
    }
}

TEST(CurveArcSegs, ArcsBecomeAsFewPiecesAsTheirSweepAllows)
{
    struct Case
    {
        double from, to;
        size_t pieces;
    };
    // 300 to 30 degrees crosses the frame's x axis.
    for (const Case& c : {Case{30, 300, 3}, Case{300, 390, 1}, Case{0, 90, 1}, Case{0, 270, 3},
                          Case{10, 200, 3}, Case{45, 100, 1}, Case{20, 370, 4}})
    {
        CRefPtr<Curve> arc = CreateArcCurve(c_Frame, 2, c.from, c.to, nullptr);
        ASSERT_TRUE(arc);
        OwnedCurves pieces;
        CreateArcSegs(arc->GetSegment(0), c_Frame, 2, 2, pieces.curves);
        EXPECT_EQ(pieces.curves.size(), c.pieces) << c.from << " " << c.to;
        ExpectPiecesFollow(pieces.curves, 2, 2, std::fmod(c.from, 360), c.to - c.from);
    }
}

TEST(CurveArcSegs, QuarterFromTheAxisUsesTheQuarterConstant)
{
    CRefPtr<Curve> arc = CreateArcCurve(c_Frame, 2, 0, 90, nullptr);
    OwnedCurves pieces;
    CreateArcSegs(arc->GetSegment(0), c_Frame, 2, 2, pieces.curves);
    ASSERT_EQ(pieces.curves.size(), 1u);
    std::vector<BasePoint3D<double>> points;
    GetControlPoints(pieces.curves[0], points);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_LT(points[1].DistanceTo(c_Frame.Evaluate(2, 2 * 0.551784, 0)), 1e-12);
}

TEST(CurveArcSegs, AClockwiseArcGivesCounterClockwisePiecesOverTheSameArc)
{
    CRefPtr<Curve> arc = CreateArcCurve(c_Frame, 2, 30, 160, nullptr);
    CRefPtr<Curve> reversed = CreateReversedCurve(arc);
    ASSERT_TRUE(reversed);
    OwnedCurves pieces;
    CreateArcSegs(reversed->GetSegment(0), c_Frame, 2, 2, pieces.curves);
    ASSERT_EQ(pieces.curves.size(), 2u);
    ExpectPiecesFollow(pieces.curves, 2, 2, 30, 130);
}

TEST(CurveArcSegs, EllipticalArcsAreStretchedCircularPieces)
{
    IwBSplineCurve* kernel = MakeConicArc(c_Frame, 4, 1, std::numbers::pi / 6, 4 * std::numbers::pi / 3, 2);
    ASSERT_NE(kernel, nullptr);
    CRefPtr<Curve> arc = CreateCurve(kernel);
    OwnedCurves pieces;
    CreateArcSegs(arc->GetSegment(0), c_Frame, 4, 1, pieces.curves);
    ASSERT_EQ(pieces.curves.size(), 3u);
    ExpectPiecesFollow(pieces.curves, 4, 1, 30, 210);
}

TEST(CurveArcSegs, DegenerateRadiiAndClosedSegmentsGiveNothing)
{
    CRefPtr<Curve> circle = CreateCircleCurve(c_Frame, 2, nullptr);
    OwnedCurves none;
    CreateArcSegs(circle->GetSegment(0), c_Frame, 2, 2, none.curves);
    EXPECT_TRUE(none.curves.empty());

    CRefPtr<Curve> arc = CreateArcCurve(c_Frame, 2, 0, 120, nullptr);
    for (auto [rx, ry] : {std::pair{0.0, 2.0}, std::pair{2.0, 1e-13}})
    {
        OwnedCurves pieces;
        CreateArcSegs(arc->GetSegment(0), c_Frame, rx, ry, pieces.curves);
        EXPECT_TRUE(pieces.curves.empty());
    }
}
