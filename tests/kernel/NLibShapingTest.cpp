/*
 * Checks shaping, where control points are moved until a curve or surface meets given conditions,
 * and also surface extension and evaluation beyond the domain. MovePointOnCurve takes the position
 * to reach, while ConstraintBasedShaping takes changes to be added to the present values. Both
 * work in place, so expected values come from fresh TestSpline curves or from values read
 * beforehand.
 */
#include "KernelTestCurves.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/KernelConstruction.h"
#include "kernel/KernelContext.h"
#include "kernel/NLibShaping.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
IwPoint3d PointAt(const IwCurve& curve, double t)
{
    IwPoint3d p;
    curve.EvaluatePoint(t, p);
    return p;
}

IwTArray<IwPoint3d> Controls(const IwBSplineCurve& curve)
{
    IwTArray<IwPoint3d> points;
    curve.GetControlPoints(points);
    return points;
}
}

TEST(NLibShaping, MovingAPointPutsItOnTheTarget)
{
    auto curve = TestSpline();
    ASSERT_TRUE(MovePointOnCurve(curve.get(), 0.5, {2, 3, 1}, nullptr));
    EXPECT_LT(PointAt(*curve, 0.5).DistanceBetween({2, 3, 1}), 1e-9);

    // A mask of the wrong length is ignored: every control point may move.
    auto masked = TestSpline();
    // The spline has five control points, so four flags do not fit. They are all false, so a mask
    // that was obeyed would leave nothing free to move.
    const std::vector<bool> tooShort(4, false);
    ASSERT_TRUE(MovePointOnCurve(masked.get(), 0.5, {2, 3, 1}, &tooShort));
    EXPECT_EQ(Controls(*masked), Controls(*curve));

    // A mask that holds the ends keeps them.
    auto held = TestSpline();
    // True lets a control point move and false holds it; here only the first and the last are
    // held.
    const std::vector<bool> inner{false, true, true, true, false};
    ASSERT_TRUE(MovePointOnCurve(held.get(), 0.5, {2, 3, 1}, &inner));
    EXPECT_LT(PointAt(*held, 0.5).DistanceBetween({2, 3, 1}), 1e-9);
    EXPECT_EQ(Controls(*held)[0], Controls(*TestSpline())[0]);
    EXPECT_EQ(Controls(*held)[4], Controls(*TestSpline())[4]);

    // Moving a point to where it is changes nothing.
    auto still = TestSpline();
    // The target is read from the curve before the call changes it.
    ASSERT_TRUE(MovePointOnCurve(still.get(), 0.3, {PointAt(*still, 0.3).x, PointAt(*still, 0.3).y, PointAt(*still, 0.3).z}, nullptr));
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_LT(Controls(*still)[i].DistanceBetween(Controls(*TestSpline())[i]), 1e-12);
}

TEST(NLibShaping, ConstraintsAtOneParameterActTogether)
{
    auto curve = TestSpline();
    auto original = TestSpline();
    IwPoint3d p0;
    IwVector3d d0;
    original->Evaluate(0.6, p0, d0);
    // Each constraint gives a parameter, a derivative order and the change wanted: order 0 lifts
    // the point by 1 in z, order 1 adds 1 to the x of the derivative. Solved one after the other,
    // the second could undo the first.
    const std::vector<CurveConstraint> constraints{{0.6, 0, {0, 0, 1}}, {0.6, 1, {1, 0, 0}}};
    ASSERT_TRUE(ConstraintBasedShaping(curve.get(), constraints, true));
    IwPoint3d p;
    IwVector3d d;
    curve->Evaluate(0.6, p, d);
    EXPECT_LT(p.DistanceBetween(p0 + IwVector3d{0, 0, 1}), 1e-9);
    EXPECT_LT(d.DistanceBetween(d0 + IwVector3d{1, 0, 0}), 1e-9);
    EXPECT_EQ(Controls(*curve)[0], Controls(*original)[0]);
    // With no constraints there is nothing to solve, and the call reports false.
    EXPECT_FALSE(ConstraintBasedShaping(curve.get(), {}, false));
}

TEST(NLibShaping, SurfacesShapeAndExtend)
{
    std::unique_ptr<IwPlane> plane(NewPlane(BaseParamPlane<double>(), 3, 2, IwExtent2d{{0, 1}, {0, 1}}));
    std::unique_ptr<IwBSplineSurface> surface(NewIwBSplineSurface(plane.get()));
    // The centre of the 3 by 2 plane is (1.5, 1, 0), so adding 2 in z puts it at (1.5, 1, 2).
    ASSERT_TRUE(ConstraintBasedShaping(surface.get(), {{0.5, 0.5, 0, 0, {0, 0, 2}}}));
    IwPoint3d p;
    surface->EvaluatePoint({0.5, 0.5}, p);
    EXPECT_LT(p.DistanceBetween({1.5, 1, 2}), 1e-9);

    std::unique_ptr<IwBSplineSurface> extended(NewIwBSplineSurface(plane.get()));
    NLibExtendSurface(extended.get(), 1, 1.5);
    // The domain is read after extending, since the far edge need not lie at u = 1 any more. Its x
    // grows from 3 to 3 * 1.5 = 4.5.
    const IwExtent2d domain = extended->GetNaturalUVDomain();
    IwPoint3d far;
    extended->EvaluatePoint({domain.u.max, domain.v.min}, far);
    EXPECT_NEAR(far.x, 4.5, 1e-6);
    EXPECT_NEAR(far.z, 0, 1e-9);

    BasePoint3D<double> point, du, dv, duu, duv, dvv;
    // u = -1 lies a full width outside the domain. The plane continues in a straight line, giving
    // x = -1 * 3 and y = 0.5 * 2, with an unchanged derivative in u and no mixed one.
    ASSERT_TRUE(NLibEvaluateExtendedSurface(plane.get(), {-1, 0.5}, point, du, dv, duu, duv, dvv));
    EXPECT_LT(point.DistanceTo({-3, 1, 0}), 1e-12);
    EXPECT_LT(du.DistanceTo({3, 0, 0}), 1e-12);
    EXPECT_LT(duv.DistanceTo({0, 0, 0}), 1e-12);
}
