/*
 * Tests building splines through points, fitting a line to a box and smoothing point lists.
 * Interpolated curves are checked by asking whether every input point lies on them, since their
 * control points are not fixed by the contract. A closed input repeats its first point at the end,
 * in the spline and in the smoothing cases alike. Null is the answer to input that cannot give a
 * curve.
 */
#include "CurveTestCurves.h"

#include "objects/CurveEvaluation.h"
#include "objects/CurveInterpolation.h"
#include "objects/CurveUtilities.h"

#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

// The tolerance is a parameter because closed curves need a looser one than open curves. An empty
// point list passes trivially.
bool PassesThrough(const IwBSplineCurve* curve, const std::vector<P3>& points, double tolerance = 1e-7)
{
    return std::all_of(points.begin(), points.end(),
                       [&](const P3& p) { return IsPointOnCurve(curve, p, nullptr, tolerance); });
}
} // namespace

TEST(CurveInterpolation, PointCountsAndDegree)
{
    const std::vector<P3> three = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
    // Three points are too few for a closed curve, and a single point is too few for an open one.
    EXPECT_EQ(CreateInterpolatedSpline(three.data(), 3, 3, true, IW_CP_CHORDLENGTH), nullptr);
    EXPECT_EQ(CreateInterpolatedSpline(three.data(), 1, 3, false, IW_CP_CHORDLENGTH), nullptr);

    const std::vector<P3> two = {{0, 0, 0}, {3, 4, 0}};
    // Two points fix no more than a straight line, yet the requested degree 5 is kept. The
    // midpoint (1.5, 2, 0) shows that the curve stays straight between them.
    std::unique_ptr<IwBSplineCurve> line(CreateInterpolatedSpline(two.data(), 2, 5, false, IW_CP_CHORDLENGTH));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->GetDegree(), 5);
    EXPECT_TRUE(PassesThrough(line.get(), {{0, 0, 0}, {1.5, 2, 0}, {3, 4, 0}}));

    const std::vector<P3> square = {{0, 0, 0}, {1, 0, 0}, {2, 0.5, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0.5, 0}, {0, 0, 0}};
    std::unique_ptr<IwBSplineCurve> closed(CreateInterpolatedSpline(square.data(), square.size(), 3, true, IW_CP_CHORDLENGTH));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(closed->IsClosed());
    // The kernel closes a periodic interpolation by smoothing its seam, which moves it off the points by
    // a few hundred-thousandths.
    EXPECT_TRUE(PassesThrough(closed.get(), square, 1e-4));
}

TEST(CurveInterpolation, CornersAtFlaggedPoints)
{
    const std::vector<P3> points = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}};
    // One flag per point. Only index 2, the point (2, 0, 0), may have a kink.
    const uint8_t corners[] = {0, 0, 1, 0, 0, 0};
    std::unique_ptr<IwBSplineCurve> curve(
        CreateInterpolatedSpline(points.data(), corners, nullptr, points.size(), 3, false, IW_CP_CHORDLENGTH, nullptr));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->GetDegree(), 3);
    EXPECT_TRUE(PassesThrough(curve.get(), points));
    double t = 0;
    ASSERT_TRUE(IsPointOnCurve(curve.get(), points[2], &t, 1e-9));
    // A corner has two directions at one parameter, so the tangent is taken from either side. A
    // smooth joint would give a dot product of 1; 0.99 is a turn of about 8 degrees.
    const P3 before = EvaluateTangent(curve.get(), t, true), after = EvaluateTangent(curve.get(), t, false);
    EXPECT_LT(before.Dot(after), 0.99);

    // A closed run with corners is smooth across its seam; the first and last flags must agree.
    const std::vector<P3> ring = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {-1, -1, 0}, {0, -2, 0}, {2, 0, 0}};
    const uint8_t ringCorners[] = {0, 0, 1, 0, 0, 0};
    std::unique_ptr<IwBSplineCurve> closed(
        CreateInterpolatedSpline(ring.data(), ringCorners, nullptr, ring.size(), 3, true, IW_CP_CHORDLENGTH, nullptr));
    ASSERT_TRUE(closed);
    EXPECT_TRUE(PassesThrough(closed.get(), ring, 1e-4));
    EXPECT_GT(GetStartTangent(closed.get()).Dot(GetEndTangent(closed.get())), 1 - 1e-6);
    // The first and last entries are the same place on a closed curve, so a corner flag on just
    // one of them is contradictory and gives null.
    const uint8_t mismatched[] = {1, 0, 1, 0, 0, 0};
    EXPECT_EQ(CreateInterpolatedSpline(ring.data(), mismatched, nullptr, ring.size(), 3, true, IW_CP_CHORDLENGTH,
                                       nullptr),
              nullptr);
}

TEST(CurveInterpolation, FitLineAroundBox)
{
    const P3 corners[] = {{0, 0, 0}, {0.2, 0.2, 0}};
    BoundingBox box;
    box.Initialize(corners, 2);
    FitLineParameterization p;
    // A box shorter than 1 along the line still gets a span of at least 2 before the margin.
    std::unique_ptr<IwBSplineCurve> fitted(FitLineAroundBox({{0, 0, 0}, {2, 0, 0}}, false, box, p, 0.5));
    ASSERT_TRUE(fitted);
    // lineStart and lineEnd are parameters on the given line, which is 2 long. Their difference
    // times 2 is therefore the fitted length: 4.4, for a box only 0.2 long.
    EXPECT_NEAR((p.lineEnd - p.lineStart) * 2, 2.2 * 2, 1e-12);
    const double t = 0.3;
    // The two conversions must undo each other, so a hit found on the fitted line can be reported
    // on the original one.
    EXPECT_NEAR(ConvertParameterFromFitLineToOriginalLine(ConvertParameterFromOriginalLineToFitLine(t, p), p), t, 1e-12);
    BasePoint3D<double> q;
    ASSERT_TRUE(EvaluateCurvePoint(fitted.get(), ConvertParameterFromOriginalLineToFitLine(t, p), q));
    // Parameter 0.3 on a line of length 2 is x = 0.6. The fitted curve must reach the same point
    // at the converted parameter.
    EXPECT_NEAR(q.x, 0.6, 1e-12);

    // A ray pointing away from the box gives nothing; one just ahead of it spans at least 1.
    EXPECT_EQ(FitLineAroundBox({{5, 0, 0}, {6, 0, 0}}, true, box, p, 0.5), nullptr);
    std::unique_ptr<IwBSplineCurve> ray(FitLineAroundBox({{-0.1, 0, 0}, {1, 0, 0}}, true, box, p, 0));
    ASSERT_TRUE(ray);
    EXPECT_GE(GetStartPoint(ray.get()).DistanceTo(GetEndPoint(ray.get())), 1);
    // Coinciding points give no direction to fit along.
    EXPECT_EQ(FitLineAroundBox({{0, 0, 0}, {0, 0, 0}}, false, box, p, 0.5), nullptr);
}

TEST(CurveInterpolation, Smoothing)
{
    std::vector<P3> three = {{0, 0, 0}, {1, 5, 0}, {2, 0, 0}};
    SmoothPoints(three, 0.15, 15, false, true);
    // Three points come back untouched, even with the middle one far off the line between its
    // neighbours.
    EXPECT_EQ(three[1].y, 5);

    std::vector<P3> zigzag = {{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 1, 0}, {4, -1, 0}, {5, 0, 0}};
    std::vector<P3> open = zigzag;
    SmoothPoints(open, 0.15, 15, false, true);
    EXPECT_EQ(open.front(), zigzag.front());
    EXPECT_EQ(open.back(), zigzag.back());
    // This point started at y = -1, so at least half of the zigzag has to go.
    EXPECT_LT(std::abs(open[2].y), 0.5);

    std::vector<P3> kept = zigzag;
    SmoothPoints(kept, 0.15, 15, true, false);
    // The second point stays on the first leg.
    EXPECT_NEAR(kept[1].x, kept[1].y, 1e-12);

    std::vector<P3> ring = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {3, 3, 0}, {1, 0, 0}};
    SmoothPoints(ring, 0.15, 1, false, true);
    // The end of a closed list is no real end, so the seam point is smoothed too. Both copies must
    // move alike or the ring would open.
    EXPECT_NE(ring.front(), (P3{1, 0, 0}));
    EXPECT_EQ(ring.front(), ring.back());
}
