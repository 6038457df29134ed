// Points are told inside a face's outer wire of lines and arcs without the checker's classifier only where
// that classifier tells them IN: never a point between the classifier's polygon and the arcs it samples,
// outside the wire or inside a wire that runs the wrong way; such points, and wires of other curves or on
// other surfaces, are left to the classifier. Clearly inside, a point is told so.

#include "platform/kernel/occt/OcctPlainNesting.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Builder.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
TopoDS_Wire Joined(const std::vector<TopoDS_Edge>& edges)
{
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& edge : edges)
        wire.Add(edge);
    return wire.Wire();
}

gp_Pnt At(double x, double y)
{
    return gp_Pnt(x, y, 0);
}

// A disc of radius 10 about (100, 50), far from the origin that the classifier's box always holds.
TopoDS_Wire Disc()
{
    return Joined({BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(At(100, 50), gp::DZ()), 10)).Edge()});
}

// A 20 x 10 slot about (100, 50): two half circles of radius 5 joined by lines.
TopoDS_Wire Slot()
{
    const gp_Circ left(gp_Ax2(At(95, 50), gp::DZ()), 5), right(gp_Ax2(At(105, 50), gp::DZ()), 5);
    return Joined({BRepBuilderAPI_MakeEdge(At(95, 45), At(105, 45)).Edge(),
                   BRepBuilderAPI_MakeEdge(right, -M_PI / 2, M_PI / 2).Edge(),
                   BRepBuilderAPI_MakeEdge(At(105, 55), At(95, 55)).Edge(),
                   BRepBuilderAPI_MakeEdge(left, M_PI / 2, 3 * M_PI / 2).Edge()});
}

// A half disc of radius 10 about (100, 50), its straight side below.
TopoDS_Wire HalfDisc()
{
    return Joined({BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(At(100, 50), gp::DZ()), 10), 0, M_PI).Edge(),
                   BRepBuilderAPI_MakeEdge(At(90, 50), At(110, 50)).Edge()});
}

// The disc's circle made a B-spline.
TopoDS_Wire SplineDisc()
{
    const Handle(Geom_Circle) circle = new Geom_Circle(gp_Ax2(At(100, 50), gp::DZ()), 10);
    return Joined({BRepBuilderAPI_MakeEdge(GeomConvert::CurveToBSplineCurve(circle)).Edge()});
}

TopoDS_Face On(const TopoDS_Wire& wire)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), wire).Face();
}

TopoDS_Wire OnlyWire(const TopoDS_Face& face)
{
    return TopoDS::Wire(TopoDS_Iterator(face).Value());
}

// The face with its wire running the other way about it.
TopoDS_Face Turned(const TopoDS_Face& face)
{
    TopoDS_Face turned = TopoDS::Face(face.EmptyCopied());
    BRep_Builder().Add(turned, OnlyWire(face).Reversed());
    return turned;
}

TopAbs_State Classified(const TopoDS_Face& face, const TopoDS_Wire& wire, const gp_Pnt2d& point)
{
    TopoDS_Face alone = TopoDS::Face(face.EmptyCopied());
    alone.Orientation(TopAbs_FORWARD);
    BRep_Builder().Add(alone, wire);
    return BRepTopAdaptor_FClass2d(alone, Precision::PConfusion()).Perform(point, Standard_False);
}
} // namespace

TEST(PlainNesting, TellsPointsInsideOnlyWhereTheClassifierDoes)
{
    struct Case
    {
        std::string name;
        TopoDS_Face face;
        // Points clearly inside, told so; and whether any point at all may be told inside.
        std::vector<gp_Pnt2d> inside;
        bool told = true;
    };
    const TopoDS_Face disc = On(Disc());
    const std::vector<Case> cases = {
        {"a disc", disc, {{100, 50}, {108, 53}, {95, 45}}},
        {"a slot", On(Slot()), {{100, 50}, {92, 52}, {107, 48}, {104, 54}}},
        {"a half disc", On(HalfDisc()), {{100, 55}, {92, 51}, {100, 58}}},
        {"a disc turned", Turned(disc), {}, false},
        {"a disc of a B-spline", On(SplineDisc()), {}, false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        const TopoDS_Face forward = TopoDS::Face(each.face.Oriented(TopAbs_FORWARD));
        const TopoDS_Wire wire = OnlyWire(forward);
        for (const gp_Pnt2d& point : each.inside)
            EXPECT_TRUE(IsSurelyInsideOuterWire(forward, wire, {point})) << point.X() << " " << point.Y();
        if (!each.inside.empty())
            EXPECT_TRUE(IsSurelyInsideOuterWire(forward, wire, each.inside));
        // Across the wire's box and beyond, and on rings just inside and outside the circles where the
        // classifier's polygon cuts the arcs' chords.
        std::vector<gp_Pnt2d> probes;
        for (double x = 88; x <= 112; x += 0.5)
            for (double y = 38; y <= 62; y += 0.5)
                probes.emplace_back(x, y);
        for (const double radius : {9.9, 9.999, 9.9999, 10.0001, 10.5})
            for (int k = 0; k < 720; ++k)
                probes.emplace_back(100 + radius * std::cos(k * M_PI / 360),
                                    50 + radius * std::sin(k * M_PI / 360));
        int told = 0;
        for (const gp_Pnt2d& point : probes)
            if (IsSurelyInsideOuterWire(forward, wire, {point}))
            {
                ++told;
                EXPECT_EQ(Classified(forward, wire, point), TopAbs_IN) << point.X() << " " << point.Y();
                EXPECT_FALSE(IsSurelyInsideOuterWire(forward, wire, {point, gp_Pnt2d(100, 80)}));
            }
        EXPECT_EQ(told > 0, each.told);
    }
}
