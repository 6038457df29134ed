/*
 * Checks lengthening or shortening two curves until they meet, and one curve until it meets a
 * boundary. Where curves cross, the pick data set beforehand decides which side remains; without
 * it the length of the sides does. Results arrive through reference arguments, and a false return
 * means that no new curve was made.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveExtendTrim.h"

namespace
{
using P3 = BasePoint3D<double>;

CRefPtr<Curve> Line(const P3& a, const P3& b)
{
    return CRefPtr<Curve>(CreateLineCurve(a, b));
}

// Direction matters here: a curve with the right ends but reversed fails. The null check leaves
// only this helper, so the calling test goes on.
void ExpectEnds(const Curve* curve, const P3& start, const P3& end)
{
    ASSERT_TRUE(curve);
    EXPECT_LT((curve->GetStartPoint() - start).Length(), 1e-9);
    EXPECT_LT((curve->GetEndPoint() - end).Length(), 1e-9);
}
} // namespace

TEST(CurveExtendTrim, LinesMeetBeyondTheirEnds)
{
    // The carrying lines meet at (3, 0, 0). The first line's end grows from x = 1 to 3, and the
    // second line's start drops from y = 1 to 0.
    CRefPtr<Curve> a = Line({0, 0, 0}, {1, 0, 0}), b = Line({3, 1, 0}, {3, 2, 0});
    CRefPtr<Curve> newA, newB;
    ASSERT_TRUE(ExtendTrimCurveCurve(a.Get(), b.Get(), newA, newB));
    ExpectEnds(newA.Get(), {0, 0, 0}, {3, 0, 0});
    ExpectEnds(newB.Get(), {3, 0, 0}, {3, 2, 0});
}

TEST(CurveExtendTrim, CrossingLinesKeepTheClickedSides)
{
    CRefPtr<Curve> a = Line({0, 0, 0}, {4, 0, 0}), b = Line({1, -1, 0}, {1, 3, 0});
    // The picks are rays from z = 5 looking straight down. This one meets the line at x = 3, right
    // of the crossing at x = 1, so the piece from 1 to 4 stays; the other pick, at y = -0.5, keeps
    // the lower piece.
    a->SetPickData(1, {3, 0, 5}, {0, 0, -1});
    b->SetPickData(1, {1, -0.5, 5}, {0, 0, -1});
    CRefPtr<Curve> newA, newB;
    ASSERT_TRUE(ExtendTrimCurveCurve(a.Get(), b.Get(), newA, newB));
    ExpectEnds(newA.Get(), {1, 0, 0}, {4, 0, 0});
    ExpectEnds(newB.Get(), {1, -1, 0}, {1, 0, 0});
}

TEST(CurveExtendTrim, ArcGrowsAlongItsCircle)
{
    // The quarter arc ends at (0, 2, 0). Reaching (-2, 0, 0) doubles its sweep to 180 degrees,
    // while the line only grows by 0.5.
    CRefPtr<Curve> arc(CreateArcCurve(c_WorldPlane, 2, 0, 90, nullptr));
    CRefPtr<Curve> line = Line({-3, 0, 0}, {-2.5, 0, 0});
    // Clicked near the arc's end and near the line's start: the crossing at (−2, 0) is the nearer one.
    arc->SetPickData(1, {0.35, 1.97, 5}, {0, 0, -1});
    line->SetPickData(1, {-2.8, 0, 5}, {0, 0, -1});
    CRefPtr<Curve> newArc, newLine;
    ASSERT_TRUE(ExtendTrimCurveCurve(arc.Get(), line.Get(), newArc, newLine));
    ASSERT_TRUE(newArc);
    // The arc keeps its circle and grows past its end to (−2, 0).
    EXPECT_LT((newArc->GetEndPoint() - P3{-2, 0, 0}).Length(), 1e-6);
    EXPECT_LT((newArc->GetStartPoint() - P3{2, 0, 0}).Length(), 1e-6);
    BaseParamPlane<double> frame;
    double radius = 0;
    EXPECT_TRUE(newArc->IsArc(&frame, &radius, nullptr));
    EXPECT_NEAR(radius, 2, 1e-9);
    ExpectEnds(newLine.Get(), {-3, 0, 0}, {-2, 0, 0});
}

TEST(CurveExtendTrim, ClosedCurvesGiveFalse)
{
    CRefPtr<Curve> circle(CreateCircleCurve(c_WorldPlane, 1, nullptr));
    // This line does cross the circle, at (1, 0, 0), so the refusal comes from the circle having
    // no ends to move and not from a lack of crossings.
    CRefPtr<Curve> line = Line({0, 0, 0}, {3, 0, 0});
    CRefPtr<Curve> newA, newB;
    EXPECT_FALSE(ExtendTrimCurveCurve(circle.Get(), line.Get(), newA, newB));
    EXPECT_FALSE(newA);
    EXPECT_FALSE(ExtendTrimCurveToBoundaries(circle.Get(), {line.Get()}, newA));
}

TEST(CurveExtendTrim, ToBoundaries)
{
    CRefPtr<Curve> wall = Line({5, -1, 0}, {5, 1, 0});
    // Extended to the wall beyond its end.
    CRefPtr<Curve> line = Line({0, 0, 0}, {2, 0, 0}), result;
    ASSERT_TRUE(ExtendTrimCurveToBoundaries(line.Get(), {wall.Get()}, result));
    ExpectEnds(result.Get(), {0, 0, 0}, {5, 0, 0});

    // Crossing the wall without a click: the longer side remains.
    CRefPtr<Curve> crossing = Line({4, 0, 0}, {8, 0, 0});
    ASSERT_TRUE(ExtendTrimCurveToBoundaries(crossing.Get(), {wall.Get()}, result));
    ExpectEnds(result.Get(), {5, 0, 0}, {8, 0, 0});

    // An end already on the boundary is no candidate.
    CRefPtr<Curve> touching = Line({5, 0, 0}, {7, 0, 0});
    EXPECT_FALSE(ExtendTrimCurveToBoundaries(touching.Get(), {wall.Get()}, result));
}
