#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctCircleArcs.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include "TestContext.h"

#include <GeomConvert.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace
{
constexpr double kPi = std::numbers::pi;

// A tilted frame, so that nothing lines up with the axes by chance.
gp_Ax2 Tilted(const gp_Pnt& centre)
{
    return gp_Ax2(centre, gp_Dir(1, 2, 3), gp_Dir(3, 0, -1));
}

Handle(Geom_BSplineCurve) BSplineOf(const Handle(Geom_Curve) & curve, double first, double last)
{
    return GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last));
}
} // namespace

// Circles given as B-spline data are found with their centre, axis, radius, start and sweep; other rational
// quadratics are not.
TEST(CircleArcs, CirclesAreFoundInTheirBSplineData)
{
    const gp_Pnt centre(3, -2, 1);
    for (const auto& [first, last] : {std::pair{0.0, 2 * kPi}, {0.3, 2.0}, {-1.0, 4.0}})
    {
        const Handle(Geom_Circle) circle = new Geom_Circle(Tilted(centre), 7.5);
        const Handle(Geom_BSplineCurve) spline = BSplineOf(circle, first, last);
        const std::optional<CircleArcForm> arc =
            CircleArcOf(spline, spline->FirstParameter(), spline->LastParameter(), 1e-9);
        ASSERT_TRUE(arc) << first << " " << last;
        EXPECT_NEAR(arc->frame.Location().Distance(centre), 0, 1e-9);
        EXPECT_NEAR(arc->frame.Direction().Angle(Tilted(centre).Direction()), 0, 1e-9);
        EXPECT_NEAR(arc->radius, 7.5, 1e-9);
        EXPECT_NEAR(arc->sweep, last - first, 1e-9);
        // The frame's x direction points at the start.
        EXPECT_NEAR(centre.Translated(gp_Vec(arc->frame.XDirection()) * 7.5).Distance(circle->Value(first)), 0, 1e-9);
    }
    const Handle(Geom_BSplineCurve) ellipse = BSplineOf(new Geom_Ellipse(Tilted(centre), 5, 4.999), 0, 2 * kPi);
    EXPECT_FALSE(CircleArcOf(ellipse, ellipse->FirstParameter(), ellipse->LastParameter(), 1e-9));
}

// A planar face bounded by circles given as B-spline data is built on the exact circles; loops that are
// no circles keep their curves.
TEST(CircleArcs, PlanarFacesKeepExactCircles)
{
    const gp_Pnt centre(1, 2, 3);
    const auto loop = [&](const Handle(Geom_Curve) & curve)
    {
        const Handle(Geom_BSplineCurve) spline = BSplineOf(curve, 0, 2 * kPi);
        return std::unique_ptr<IwCurve>(
            MakeIwCurve(Context(), spline, spline->FirstParameter(), spline->LastParameter()));
    };
    const std::unique_ptr<IwCurve> outer = loop(new Geom_Circle(Tilted(centre), 40));
    const std::unique_ptr<IwCurve> inner = loop(new Geom_Ellipse(Tilted(centre), 39, 20));
    IwBrep brep(Context(), 1e-3);
    IwFace* face = nullptr;
    ASSERT_EQ(brep.CreatePlanarFaceWith3DCurves({outer.get(), inner.get()}, 1e-3, {}, nullptr, face), IW_SUCCESS);
    IwTArray<IwEdge*> edges;
    face->GetEdges(edges);
    ASSERT_EQ(edges.GetSize(), 2U);
    int circles = 0;
    for (IwEdge* edge : edges)
    {
        const Handle(Geom_Curve) curve = OcctGeometry(*edge->GetCurve()).curve3d;
        if (Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(curve); !circle.IsNull())
        {
            ++circles;
            EXPECT_NEAR(circle->Location().Distance(centre), 0, 1e-9);
            EXPECT_NEAR(circle->Radius(), 40, 1e-9);
        }
        else
            EXPECT_FALSE(Handle(Geom_BSplineCurve)::DownCast(curve).IsNull());
    }
    EXPECT_EQ(circles, 1);
}
