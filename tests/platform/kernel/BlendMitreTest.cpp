#include "platform/kernel/IwBlendMitre.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <GeomConvert.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <gp_Ax3.hxx>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A unit cylinder about the axis as a B-spline patch over the angles and lengths given, as blends are.
std::unique_ptr<IwSurface> CylinderPatch(const gp_Ax3& axis, double a0, double a1, double h0, double h1)
{
    const Handle(Geom_Surface) patch = GeomConvert::SurfaceToBSplineSurface(
        new Geom_RectangularTrimmedSurface(new Geom_CylindricalSurface(axis, 1), a0, a1, h0, h1));
    return std::unique_ptr<IwSurface>(MakeIwSurface(Context(), patch, {{a0, a1}, {h0, h1}}));
}

IwPoint3d At(const IwSurface& surface, const IwCurve& trim, double t)
{
    IwPoint3d uv, point;
    trim.EvaluatePoint(t, uv);
    surface.EvaluatePoint({uv.x, uv.y}, point);
    return point;
}
} // namespace

TEST(BlendMitre, TwoRoundsCrossFromVertexToVertexWithTheirTrims)
{
    // The rounds of a box corner's two edges along x and y, radius 1: they cross in the plane x = y from
    // (0, 0, 1), where they meet at an angle, to (1, 1, 0), where both touch the floor and each other.
    const auto x = CylinderPatch(gp_Ax3(gp_Pnt(-1, 1, 1), gp::DX(), -gp::DY()), -0.5, 2, 0, 4);
    const auto y = CylinderPatch(gp_Ax3(gp_Pnt(1, -1, 1), gp::DY(), -gp::DX()), -2, 0.5, 0, 4);
    const IwPoint3d from{0, 0, 1}, to{1, 1, 0};
    IwCurve *curve = nullptr, *onX = nullptr, *onY = nullptr;
    double apart = -1;
    ASSERT_EQ(IwIntersectBlendsBetween(Context(), *x, *y, from, to, 1e-3, curve, onX, onY, apart), IW_SUCCESS);
    const std::unique_ptr<IwCurve> owned[3] = {std::unique_ptr<IwCurve>(curve), std::unique_ptr<IwCurve>(onX),
                                               std::unique_ptr<IwCurve>(onY)};
    const IwExtent1d interval = curve->GetNaturalInterval();
    IwPoint3d start, end;
    curve->EvaluatePoint(interval.min, start);
    curve->EvaluatePoint(interval.max, end);
    EXPECT_EQ((start - from).Length(), 0);
    EXPECT_EQ((end - to).Length(), 0);
    for (int i = 0; i <= 20; ++i)
    {
        const double t = interval.min + interval.GetLength() * i / 20;
        IwPoint3d point;
        curve->EvaluatePoint(t, point);
        EXPECT_NEAR(point.x, point.y, 1e-3) << t;
        // Each trim traced on its surface runs with the curve, no farther than the edge is told to allow.
        EXPECT_LE((At(*x, *onX, t) - point).Length(), apart) << t;
        EXPECT_LE((At(*y, *onY, t) - point).Length(), apart) << t;
    }
    EXPECT_LT(apart, 1e-3);

    // A point that lies on one of them only has no crossing through it.
    EXPECT_NE(IwIntersectBlendsBetween(Context(), *x, *y, from, {3, 1, 0}, 1e-3, curve, onX, onY, apart), IW_SUCCESS);
    EXPECT_EQ(curve, nullptr);
}

TEST(BlendMitre, ACurveIsFollowedPastItsEndToWhereItCrossesASurfaceWithinReach)
{
    // The segment from the origin to (0, 0, 1) meets the plane z = 1.5 half a unit past its end.
    const std::unique_ptr<IwCurve> segment(
        MakeIwCurve(Context(), new Geom_Line(gp::Origin(), gp::DZ()), 0, 1));
    const std::unique_ptr<IwSurface> plane(
        MakeIwSurface(Context(), new Geom_Plane(gp_Pnt(0, 0, 1.5), gp::DZ()), {{-5, 5}, {-5, 5}}));
    double t = 1;
    ASSERT_EQ(IwCrossingNear(*segment, *plane, 1, 1e-3, t), IW_SUCCESS);
    EXPECT_NEAR(t, 1.5, 1e-5);
    t = 1;
    EXPECT_NE(IwCrossingNear(*segment, *plane, 0.2, 1e-3, t), IW_SUCCESS);
}
