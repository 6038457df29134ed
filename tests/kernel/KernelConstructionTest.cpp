/*
 * Checks the functions that make lines, arcs, circles, ellipses, planes, surfaces, B-reps and
 * composite curves from frames and sizes. The tests evaluate each new object at chosen parameters
 * and compare the points with positions worked out from the frame, which fixes where a curve
 * starts, which way it runs and how long its parameter interval is. Input that describes no proper
 * shape must give a null pointer, which the tests keep apart from a valid object that is merely
 * empty.
 */
#include "kernel/KernelConstruction.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCompositeCurve.h"
#include "kernel/KernelContext.h"
#include "platform/kernel/NLib.h"
#include "runtime/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
// A right-handed frame away from the origin and turned 90 degrees about z, so code that ignores
// the origin or mixes up the axes gives visibly wrong points. Local (5, 2, 0) becomes (1 - 2, 2 +
// 5, 3) = (-1, 7, 3).
const BaseParamPlane<double> c_Frame({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1});

// A failed evaluation is recorded but does not end the test, so the point comparison that follows
// may fail as well. For two-dimensional curves the tests expect z = 0.
BasePoint3D<double> PointOn(const IwCurve& curve, double t)
{
    IwPoint3d p;
    EXPECT_EQ(curve.EvaluatePoint(t, p), IW_SUCCESS);
    return {p.x, p.y, p.z};
}

// The point at `degrees` on a circle of the frame.
BasePoint3D<double> OnCircle(double radius, double degrees)
{
    // At 0 degrees and radius 3 the result is the origin plus 3 along the frame's x axis, (1, 5,
    // 3).
    const double a = degrees * std::numbers::pi / 180;
    return c_Frame.Evaluate(radius * std::cos(a), radius * std::sin(a), 0);
}

void ExpectSamePoint(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    EXPECT_LT(a.DistanceTo(b), 1e-9) << a.x << ' ' << a.y << ' ' << a.z << " vs " << b.x << ' ' << b.y << ' ' << b.z;
}
}

TEST(KernelConstruction, ArcsAcrossTheXAxisStartOnATurnedFrame)
{
    struct Case
    {
        // Angles in degrees: the arc's two ends, the sweep expected between them, and the angle
        // expected at the middle of the interval.
        double start, end, extent, mid;
    };
    // An end below the start means the arc runs on through 0: 350 to 10 sweeps 20 degrees forward
    // with its middle at 0, not 340 degrees backward. Negative angles are accepted as they are.
    for (const Case& c : {Case{350, 10, 20, 0}, Case{-90, 90, 180, 0}, Case{30, 120, 90, 75}, Case{-30, -10, 20, -20}})
    {
        std::unique_ptr<IwBSplineCurve> arc(NewArc(c_Frame, 2, c.start, c.end, 3));
        ASSERT_NE(arc, nullptr) << c.start << ' ' << c.end;
        const IwExtent1d t = arc->GetNaturalInterval();
        // The parameter interval is as long as the sweep in radians, whatever the radius: 20
        // degrees gives about 0.349.
        EXPECT_NEAR(t.GetLength(), c.extent * std::numbers::pi / 180, 1e-12);
        ExpectSamePoint(PointOn(*arc, t.min), OnCircle(2, c.start));
        ExpectSamePoint(PointOn(*arc, (t.min + t.max) / 2), OnCircle(2, c.mid));
        ExpectSamePoint(PointOn(*arc, t.max), OnCircle(2, c.end));
    }
}

// A radius of 1e-12 is still refused and 2e-12 is accepted. For an ellipse, one radius that small
// is enough to refuse it.
TEST(KernelConstruction, TinyRadiiGiveNull)
{
    EXPECT_EQ(NewCircle(c_Frame, 1e-12, 3), nullptr);
    EXPECT_EQ(NewArc(c_Frame, 1e-12, 0, 90, 3), nullptr);
    EXPECT_EQ(NewEllipse(c_Frame, 1, 1e-12, 3), nullptr);
    std::unique_ptr<IwBSplineCurve> circle(NewCircle(c_Frame, 2e-12, 3));
    EXPECT_NE(circle, nullptr);
}

TEST(KernelConstruction, CirclesAndEllipsesRunFromTheFramesXAxis)
{
    std::unique_ptr<IwBSplineCurve> circle(NewCircle(c_Frame, 3, 3));
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(circle->IsClosed());
    ExpectSamePoint(PointOn(*circle, circle->GetNaturalInterval().min), OnCircle(3, 0));

    // Either radius may be the larger one.
    for (const auto& [rx, ry] : {std::pair{4.0, 1.0}, std::pair{1.0, 4.0}})
    {
        std::unique_ptr<IwBSplineCurve> ellipse(NewEllipse(c_Frame, rx, ry, 3));
        ASSERT_NE(ellipse, nullptr);
        // The start must stay on the frame's x axis even when ry is the larger radius. A quarter
        // of the interval further on, the curve must be at the frame's y axis, not at minus y.
        const IwExtent1d t = ellipse->GetNaturalInterval();
        ExpectSamePoint(PointOn(*ellipse, t.min), c_Frame.Evaluate(rx, 0, 0));
        ExpectSamePoint(PointOn(*ellipse, t.min + t.GetLength() / 4), c_Frame.Evaluate(0, ry, 0));
    }
}

TEST(KernelConstruction, TwoDimensionalCurvesTakeTheFramesXAndY)
{
    // A frame in a plane parallel to xy, facing down: its curves run clockwise.
    const BaseParamPlane<double> flat({1, 2, 5}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
    // The z values 7 and 9 are dropped, so the line runs from (0, 0) to (3, 4) and its interval
    // has length 5.
    std::unique_ptr<IwBSplineCurve> line(NewLine({0, 0, 7}, {3, 4, 9}, 2));
    std::unique_ptr<IwBSplineCurve> arc(NewArc(flat, 2, 0, 90, 2));
    std::unique_ptr<IwBSplineCurve> ellipse(NewEllipse(flat, 1, 3, 2));
    for (const IwBSplineCurve* curve : {line.get(), arc.get(), ellipse.get()})
    {
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetDim(), 2);
    }
    EXPECT_DOUBLE_EQ(line->GetNaturalInterval().GetLength(), 5);
    ExpectSamePoint(PointOn(*line, line->GetNaturalInterval().max), {3, 4, 0});
    // The arc starts at (1, 4), on the frame's x axis, and ends 2 along its y axis, at (1 + 2, 2).
    // The frame's height of 5 does not appear in the result.
    ExpectSamePoint(PointOn(*arc, arc->GetNaturalInterval().max), {3, 2, 0});
    const IwExtent1d t = ellipse->GetNaturalInterval();
    ExpectSamePoint(PointOn(*ellipse, t.min + t.GetLength() / 4), {4, 2, 0});

    // A frame across the xy plane has no two-dimensional form; nor do other dimensions.
    EXPECT_EQ(NewCircle(BaseParamPlane<double>({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}), 1, 2), nullptr);
    // Without z both ends fall on the same point, so no line is left. The same ends would be
    // distinct in three dimensions.
    EXPECT_EQ(NewLine({0, 0, 0}, {0, 0, 1}, 2), nullptr);
    EXPECT_EQ(NewLine({0, 0, 0}, {1, 0, 0}, 4), nullptr);
}

TEST(KernelConstruction, LinesCopiesAndEmptyCurves)
{
    std::unique_ptr<IwBSplineCurve> line(NewLine({0, 0, 0}, {3, 4, 0}, 3));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->IsKindOf(IW_TYPE_LINE));
    EXPECT_TRUE(line->IsKindOf(IW_TYPE_BSPLINE_CURVE));
    ExpectSamePoint(PointOn(*line, line->GetNaturalInterval().max), {3, 4, 0});
    EXPECT_EQ(NewLine({1, 1, 1}, {1, 1, 1}, 3), nullptr);

    std::unique_ptr<IwBSplineCurve> copy(CopyIwBSplineCurve(line.get()));
    // The copy must remain a line. A copy turned into a general B-spline curve would pass the
    // point check below but lose its type.
    EXPECT_EQ(copy->GetType(), IW_TYPE_LINE);
    ExpectSamePoint(PointOn(*copy, copy->GetNaturalInterval().max), {3, 4, 0});

    // Null as the source gives an empty three-dimensional curve, not a null pointer.
    std::unique_ptr<IwBSplineCurve> empty(NewIwBSplineCurve(nullptr));
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->GetDim(), 3);
}

TEST(KernelConstruction, PlanesScaleTheirParameters)
{
    // The sizes stretch the unit domain: parameters (1, 1) land at local (5, 2, 0), which is (-1,
    // 7, 3) in space. The normal is not stretched and equals the frame's z axis.
    std::unique_ptr<IwPlane> plane(NewPlane(c_Frame, 5, 2, IwExtent2d{{0, 1}, {0, 1}}));
    IwPoint3d p;
    ASSERT_EQ(plane->EvaluatePoint({1, 1}, p), IW_SUCCESS);
    ExpectSamePoint({p.x, p.y, p.z}, c_Frame.Evaluate(5, 2, 0));
    IwVector3d normal;
    ASSERT_EQ(plane->EvaluateNormal({0.5, 0.5}, normal), IW_SUCCESS);
    ExpectSamePoint({normal.x, normal.y, normal.z}, c_Frame.zaxis);

    std::unique_ptr<IwPlane> copy(NewPlane(plane.get()));
    EXPECT_EQ(copy->GetContext(), plane->GetContext());
    EXPECT_EQ(copy->GetSize(), plane->GetSize());
}

TEST(KernelConstruction, PlanesThatCannotBeMadeGiveNull)
{
    const IwExtent2d unit{{0, 1}, {0, 1}};
    const BaseParamPlane<double> zeroAxis({0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1});
    const BaseParamPlane<double> parallelAxes({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1});
    // The refused cases in order: an x axis of length zero, parallel axes that span no plane, a
    // size of zero, a v interval of length zero, and a u interval that runs backwards.
    EXPECT_EQ(NewPlane(zeroAxis, 1, 1, unit), nullptr);
    EXPECT_EQ(NewPlane(parallelAxes, 5, 2, unit), nullptr);
    EXPECT_EQ(NewPlane(c_Frame, 0, 2, unit), nullptr);
    EXPECT_EQ(NewPlane(c_Frame, 5, 2, IwExtent2d{{0, 1}, {1, 1}}), nullptr);
    EXPECT_EQ(NewPlane(c_Frame, 1, 1, IwExtent2d{{2, 1}, {0, 1}}), nullptr);
    // A negative size mirrors the plane; it is still a plane.
    std::unique_ptr<IwPlane> mirrored(NewPlane(c_Frame, -5, 2, unit));
    EXPECT_NE(mirrored, nullptr);
}

// An empty surface is a real object that can be queried and copied. Evaluation and the bounding
// box report failure until SetFromGwNurbs gives it a shape in place.
TEST(KernelConstruction, EmptySurfaceIsShapedLater)
{
    std::unique_ptr<IwBSplineSurface> surface(
        NewIwBSplineSurface(static_cast<const IwBSplineSurface*>(nullptr)));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->IsEmpty());
    IwPoint3d p;
    EXPECT_NE(surface->EvaluatePoint({0, 0}, p), IW_SUCCESS);
    IwExtent3d box;
    EXPECT_NE(surface->CalcBoundingBox(box), IW_SUCCESS);
    EXPECT_EQ(surface->GetDegreeU(), 0);
    // Starting both counts at -1 makes their product 1, so the check fails if GetControlPoints
    // leaves them unset.
    long countU = -1, countV = -1;
    IwTArray<IwPoint3d> points;
    surface->GetControlPoints(countU, countV, points);
    EXPECT_EQ(countU * countV, 0);
    std::unique_ptr<IwBSplineSurface> copy(NewIwBSplineSurface(surface.get()));
    EXPECT_TRUE(copy->IsEmpty());
    EXPECT_EQ(NewIwSurfaceCache(surface.get(), IwExtent2d{{0, 1}, {0, 1}}, {}), nullptr);

    // A bilinear patch from a record.
    NLibSurface record;
    // Two points of degree 1 need 2 + 1 + 1 = 4 knots in each direction. The points are groups of
    // four, x, y, z and a weight of 1. Parameters (1, 1) reach the last group, (3, 2, 0),
    // whichever direction is stored first.
    record.countU = record.countV = 2;
    record.degreeU = record.degreeV = 1;
    record.knotsU = record.knotsV = {0, 0, 1, 1};
    record.points = {0, 0, 0, 1, 3, 0, 0, 1, 0, 2, 0, 1, 3, 2, 0, 1};
    ASSERT_EQ(surface->SetFromGwNurbs(record), IW_SUCCESS);
    EXPECT_FALSE(surface->IsEmpty());
    ASSERT_EQ(surface->EvaluatePoint({1, 1}, p), IW_SUCCESS);
    ExpectSamePoint({p.x, p.y, p.z}, {3, 2, 0});
}

TEST(KernelConstruction, EmptyBrepTakesTheModelTolerance)
{
    std::unique_ptr<IwBrep> brep(NewIwBrep(nullptr));
    EXPECT_EQ(brep->GetTolerance(), GetTolerance());
    EXPECT_EQ(brep->GetContext(), GetIwContext());
    IwTArray<IwRegion*> regions;
    // An empty B-rep already has its infinite region, which is where the primitives are created.
    brep->GetRegions(regions);
    ASSERT_EQ(regions.GetSize(), 1u);
    EXPECT_TRUE(regions[0]->IsInfiniteRegion());
}

TEST(KernelConstruction, FramesConvertBothWays)
{
    const BaseParamPlane<double> back = ConvertIwAxis2Placement(ConvertParamPlane(c_Frame));
    // This uses the frame's own equality instead of the 1e-9 distance, and it covers the axes as
    // well as the origin.
    EXPECT_EQ(back, c_Frame);
}

TEST(KernelConstruction, CompositeCurvesOwnTheirCurves)
{
    // The composite takes over both curves and frees them, so the array's pointers are not deleted
    // here and are good only while the composite lives.
    IwTArray<IwCurve*> curves;
    curves.Add(NewLine({0, 0, 0}, {1, 0, 0}, 3));
    curves.Add(NewLine({1, 0, 0}, {1, 1, 0}, 3));
    std::unique_ptr<IwCompositeCurve> composite(NewIwCompositeCurve(3, curves, false, nullptr, nullptr));
    ASSERT_NE(composite, nullptr);
    EXPECT_EQ(composite->GetDim(), 3);
    EXPECT_FALSE(composite->IsClosed());
    ASSERT_EQ(composite->GetCurveCount(), 2u);
    EXPECT_EQ(composite->GetCurve(1), curves[1]);
    EXPECT_TRUE(composite->GetParameters().empty());
}
