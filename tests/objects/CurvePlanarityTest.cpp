#include "CurveTestCurves.h"

#include "kernel/KernelConstruction.h"
#include "objects/ConstructionLine.h"
#include "objects/CurvePlanarity.h"
#include "objects/CurveUtilities.h"

#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

// The unit square from (0, 0) as a closed degree-1 curve, counter-clockwise, with its seam at the origin.
IwBSplineCurve* MakeSquare(bool clockwise)
{
    std::vector<P3> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    if (clockwise)
        std::reverse(points.begin(), points.end());
    return MakeSpline(1, {0, 0, 1, 2, 3, 4, 4}, points);
}
} // namespace

TEST(CurvePlanarity, CircleCentreIsInsideAndBoundaryIsNot)
{
    std::unique_ptr<IwBSplineCurve> circle(MakeCircle(2));
    const WindingDirection_Type winding = GetClosed2DCurveWindingDirection(circle.get());
    EXPECT_EQ(winding, WindingDirection_CounterClockwise);
    EXPECT_TRUE(IsPointInsideClosedCurve(circle.get(), winding, {0, 0}));
    EXPECT_TRUE(IsPointInsideClosedCurve(circle.get(), winding, {1.999999, 0.001}));
    EXPECT_FALSE(IsPointInsideClosedCurve(circle.get(), winding, {2.000001, 0}));
    EXPECT_FALSE(IsPointInsideClosedCurve(circle.get(), winding, {5, 5}));
    // On the curve (and within 1e-12 inside it) is outside, for both windings.
    for (bool clockwise : {false, true})
    {
        std::unique_ptr<IwBSplineCurve> square(MakeSquare(clockwise));
        const WindingDirection_Type w = GetClosed2DCurveWindingDirection(square.get());
        EXPECT_EQ(w, clockwise ? WindingDirection_Clockwise : WindingDirection_CounterClockwise);
        EXPECT_FALSE(IsPointInsideClosedCurve(square.get(), w, {0.5, 1e-13}));
        EXPECT_FALSE(IsPointInsideClosedCurve(square.get(), w, {0.5, 0}));
        EXPECT_FALSE(IsPointInsideClosedCurve(square.get(), w, {1, 0.5}));
        EXPECT_TRUE(IsPointInsideClosedCurve(square.get(), w, {0.5, 1e-9}));
        // Nearest to the seam and to a corner: the bisector of the two tangents decides.
        EXPECT_TRUE(IsPointInsideClosedCurve(square.get(), w, {1e-9, 1e-9}));
        EXPECT_FALSE(IsPointInsideClosedCurve(square.get(), w, {-1e-9, -1e-9}));
        EXPECT_TRUE(IsPointInsideClosedCurve(square.get(), w, {1 - 1e-9, 1 - 1e-9}));
        EXPECT_FALSE(IsPointInsideClosedCurve(square.get(), w, {1 + 1e-9, 1 + 1e-9}));
    }
}

TEST(CurvePlanarity, ProjectionTo2DKeepsWeights)
{
    std::unique_ptr<IwBSplineCurve> circle(MakeCircle(2));
    BaseParamPlane<double> frame;
    frame.origin = {1, 0, 0};
    std::unique_ptr<IwBSplineCurve> flat(ProjectCurveTo2D(circle.get(), frame));
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->GetDim(), 2);
    EXPECT_TRUE(flat->IsRational());
    std::vector<BasePoint2D<double>> points, original;
    GetControlPoints(flat.get(), points);
    GetControlPoints(circle.get(), original);
    ASSERT_EQ(points.size(), original.size());
    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR(points[i].x, original[i].x - 1, 1e-12);
        EXPECT_NEAR(points[i].y, original[i].y, 1e-12);
    }
    // The same frame in 3D, in place.
    ConvertCoordinateBasis(circle.get(), frame);
    EXPECT_NEAR(GetStartPoint(circle.get()).x, 1, 1e-12);
}

TEST(CurvePlanarity, CoplanarCurves)
{
    P3 point, normal;
    // Two straight lines have no plane of their own: the joined polygon decides, the first reversed when
    // both start at one point.
    ConstructionLine a({{0, 0, 0}, {1, 0, 0}}, true, QUuid()), b({{0, 0, 0}, {0, 1, 0}}, true, QUuid());
    ASSERT_TRUE(AreCurvesCoplanar(&a, &b, point, normal));
    EXPECT_NEAR(std::abs(normal.z), 1, 1e-12);
    ConstructionLine skew({{0, 0, 1}, {0, 1, 2}}, true, QUuid());
    EXPECT_FALSE(AreCurvesCoplanar(&a, &skew, point, normal));

    // A slightly tilted planar curve and one in the world plane: the axis-aligned normal is used.
    std::unique_ptr<IwBSplineCurve> tilted(
        MakeSpline(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 1, 1e-5}, {2, 0, 2e-5}}));
    std::unique_ptr<IwBSplineCurve> flat(MakeCircle(1));
    ASSERT_TRUE(AreCurvesCoplanar(tilted.get(), flat.get(), point, normal));
    EXPECT_EQ(std::abs(normal.z), 1);
    EXPECT_TRUE(IsPlanar(flat.get()));
    EXPECT_TRUE(IsOnPlane(flat.get(), BasePlane<double>(0, 0, 1, 0)));
    EXPECT_FALSE(IsOnPlane(flat.get(), BasePlane<double>(0, 0, 1, -1)));
    std::unique_ptr<IwBSplineCurve> wiggle(MakeWiggle(3, 4));
    EXPECT_FALSE(IsPlanar(wiggle.get()));
}
