/*
 * Cuts curves at lists of parameters and checks the fragments by their number, order and end
 * points, then breaks one segment inside its curve. Cuts of closed curves are given as fractions
 * of the domain, so those cases need no knowledge of its range, while polylines run by length and
 * take plain distances. An open curve with n inner cuts falls into n + 1 fragments, a closed one
 * with two cuts into two.
 */
#include "CurveTestCurves.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveSplit.h"

namespace
{
double AtFraction(const Curve* curve, double fraction)
{
    const IwExtent1d d = curve->GetDomain();
    return d.min + fraction * (d.max - d.min);
}
} // namespace

TEST(CurveSplitTest, ParameterListsThatSplitNothing)
{
    CRefPtr<Curve> square(CreateRectangle(c_WorldPlane, 1, 1));
    const BasePoint3D<double> points[] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}};
    CRefPtr<Curve> open(CreatePolylineCurve(points, 3));
    const IwExtent1d d = open->GetDomain();
    struct Case
    {
        const Curve* curve;
        std::vector<double> params;
    } cases[] = {
        {square.Get(), {}},
        {square.Get(), {AtFraction(square.Get(), 0.3)}},
        {open.Get(), {d.min, d.max}},
        {open.Get(), {d.max}},
        {open.Get(), {1, d.max + 1e-6}},
        {open.Get(), {d.min - 1e-6, 1}},
    };
    // No fragments means that the curve stays whole. A single cut does not divide a closed curve,
    // the ends of an open one are no cuts, and one parameter 1e-6 outside the domain voids the
    // list, even though 1 lies inside the first leg.
    for (const Case& c : cases)
    {
        std::vector<CRefPtr<Curve>> fragments;
        SplitCurve(c.curve, c.params, fragments);
        EXPECT_TRUE(fragments.empty()) << c.params.size();
    }
}

TEST(CurveSplitTest, ClosedCurveKeepsTheFragmentAcrossTheSeam)
{
    CRefPtr<Curve> square(CreateRectangle(c_WorldPlane, 1, 1));
    std::vector<CRefPtr<Curve>> fragments;
    // The cuts come in falling order, the fragments in rising order: each side takes a quarter of
    // the domain, so the first fragment runs from (1, 0) over (1, 1) to (0, 1).
    SplitCurve(square.Get(), {AtFraction(square.Get(), 0.75), AtFraction(square.Get(), 0.25)}, fragments);
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_LT(fragments[0]->GetStartPoint().DistanceTo({1, 0, 0}), 1e-12);
    EXPECT_LT(fragments[0]->GetEndPoint().DistanceTo({0, 1, 0}), 1e-12);
    // The second runs from (0, 1) over the old seam at the origin back to (1, 0).
    EXPECT_LT(fragments[1]->GetStartPoint().DistanceTo({0, 1, 0}), 1e-12);
    EXPECT_LT(fragments[1]->GetEndPoint().DistanceTo({1, 0, 0}), 1e-12);
    EXPECT_EQ(fragments[1]->GetSegmentCount(), 2u);

    // Cut at the seam itself, nothing is moved.
    fragments.clear();
    SplitCurve(square.Get(), {AtFraction(square.Get(), 0), AtFraction(square.Get(), 0.5)}, fragments);
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_LT(fragments[0]->GetStartPoint().DistanceTo({0, 0, 0}), 1e-12);
    EXPECT_LT(fragments[1]->GetEndPoint().DistanceTo({0, 0, 0}), 1e-12);
}

TEST(CurveSplitTest, CloseParametersMerge)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {4, 0, 0}};
    CRefPtr<Curve> line(CreatePolylineCurve(points, 2));
    std::vector<double> params = {2 + 4e-9, 2, 1};
    EXPECT_TRUE(SanitizeSplitParams(line.Get(), params));
    EXPECT_EQ(params.size(), 2u);
    std::vector<CRefPtr<Curve>> fragments;
    // The last value is 2 + 4e-9, as above. It merges with 2, so two cuts are left and the open
    // line gives three fragments, not four.
    SplitCurve(line.Get(), {1, 2, 2 + 1e-13 * 4 * 1e4}, fragments);
    EXPECT_EQ(fragments.size(), 3u);
}

TEST(CurveSplitTest, FullCircleCutsWhereAsked)
{
    BaseParamPlane<double> plane = c_WorldPlane;
    CRefPtr<Curve> circle(CreateCircleCurve(plane, 1, nullptr));
    const double t1 = AtFraction(circle.Get(), 0.25), t2 = AtFraction(circle.Get(), 0.6);
    const BasePoint3D<double> p1 = circle->EvaluatePoint(t1), p2 = circle->EvaluatePoint(t2);
    std::vector<CRefPtr<Curve>> fragments;
    SplitCurve(circle.Get(), {t1, t2}, fragments);
    ASSERT_EQ(fragments.size(), 2u);
    EXPECT_LT(fragments[0]->GetStartPoint().DistanceTo(p1), 1e-9);
    EXPECT_LT(fragments[0]->GetEndPoint().DistanceTo(p2), 1e-9);
    EXPECT_LT(fragments[1]->GetStartPoint().DistanceTo(p2), 1e-9);
    EXPECT_LT(fragments[1]->GetEndPoint().DistanceTo(p1), 1e-9);
}

TEST(CurveSplitTest, SegmentBreakKeepsTheShape)
{
    const BasePoint3D<double> points[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    CRefPtr<Curve> polyline(CreatePolylineCurve(points, 3));
    CRefPtr<Curve> broken(SplitCurveSegment(polyline.Get(), 1));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->GetSegmentCount(), 3u);
    EXPECT_EQ(broken->GetDomain(), polyline->GetDomain());
    EXPECT_LT(broken->EvaluatePoint(1).DistanceTo({1, 0, 0}), 1e-12);
    // A break 1e-13 before the end is too close to make a segment; the result is then a curve with
    // the same two segments, not null.
    CRefPtr<Curve> copy(SplitCurveSegment(polyline.Get(), polyline->GetDomain().max - 1e-13));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetSegmentCount(), 2u);
}
