// A wire shown free of crossings with fewer trim intersections than OCCT's checker makes must be one the
// checker finds free too, and a wire whose edges cross, or whose one trim crosses itself, is never shown free:
// crossings inside the first, last and a middle span of a trim of many spans, whose whole box holds the wire's
// other edges.

#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctWireSelfCrossing.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepLib.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// A B-spline through the points on the XY plane, as an edge with its curve in space.
TopoDS_Edge SplineEdge(const std::vector<gp_Pnt2d>& points)
{
    Handle(TColgp_HArray1OfPnt2d) array = new TColgp_HArray1OfPnt2d(1, static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        array->SetValue(static_cast<int>(i) + 1, points[i]);
    Geom2dAPI_Interpolate interpolation(array, Standard_False, 1e-9);
    interpolation.Perform();
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(interpolation.Curve(), new Geom_Plane(gp_Pln(gp::XOY()))).Edge();
    BRepLib::BuildCurves3d(edge);
    return edge;
}

// The upper half of a circle of radius 10 from (10, 0) to (-10, 0), interpolated through 25 points: a trim of
// many spans whose box holds the polyline below.
TopoDS_Edge Arc()
{
    std::vector<gp_Pnt2d> points;
    for (int i = 0; i <= 24; ++i)
        points.emplace_back(10 * std::cos(M_PI * i / 24), 10 * std::sin(M_PI * i / 24));
    return SplineEdge(points);
}

// A planar face bounded by the edges and a polyline from the last edge's end through `corners` back to the
// first edge's start.
TopoDS_Face FaceOf(const std::vector<TopoDS_Edge>& edges, const std::vector<gp_Pnt>& corners)
{
    BRepBuilderAPI_MakeWire wire;
    for (const TopoDS_Edge& edge : edges)
        wire.Add(edge);
    for (std::size_t i = 0; i + 1 < corners.size(); ++i)
        wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[i + 1]).Edge());
    return BRepBuilderAPI_MakeFace(gp_Pln(gp::XOY()), wire.Wire()).Face();
}

BRepCheck_Status CheckersVerdict(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    TopoDS_Edge first, second;
    return Handle(BRepCheck_Wire)(new BRepCheck_Wire(wire))->SelfIntersect(face, first, second);
}
} // namespace

TEST(WireSelfCrossing, IsShownFreeOnlyWhereTheCheckerFindsNoCrossing)
{
    struct Case
    {
        std::string name;
        TopoDS_Face face;
        bool free;
    };
    std::vector<Case> cases;
    // Below the arc a polyline rises to a corner just inside it or just beyond it near an angle, crossing the
    // arc there in the span about that angle, which only the whole arc's box meets.
    const struct
    {
        const char* where;
        double angle;
    } places[] = {{"first", 0.04}, {"last", M_PI - 0.04}, {"middle", M_PI / 2 + 0.05}};
    for (const auto& place : places)
        for (const bool across : {false, true})
        {
            const double radius = across ? 10.3 : 9.7;
            const gp_Pnt corner(radius * std::cos(place.angle), radius * std::sin(place.angle), 0);
            cases.push_back({std::string(across ? "across" : "inside") + " the arc's " + place.where + " span",
                             FaceOf({Arc()}, {gp_Pnt(-10, 0, 0), gp_Pnt(-10, -5, 0), gp_Pnt(0, -5, 0), corner,
                                              gp_Pnt(10, -5, 0), gp_Pnt(10, 0, 0)}),
                             !across});
        }
    // One trim that crosses itself: up to the right, round and down through its own first stretch.
    cases.push_back({"a trim crossing itself",
                     FaceOf({SplineEdge({gp_Pnt2d(0, 0), gp_Pnt2d(8, 4), gp_Pnt2d(8, 8), gp_Pnt2d(4, 8),
                                         gp_Pnt2d(4, 0), gp_Pnt2d(6, -4)})},
                            {gp_Pnt(6, -4, 0), gp_Pnt(0, -4, 0), gp_Pnt(0, 0, 0)}),
                     false});
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        for (TopoDS_Iterator it(each.face); it.More(); it.Next())
        {
            const TopoDS_Wire& wire = TopoDS::Wire(it.Value());
            ASSERT_EQ(CheckersVerdict(wire, each.face) == BRepCheck_NoError, each.free);
            for (const int threads : {1, 3})
                EXPECT_EQ(IsFreeOfSelfCrossing(wire, each.face, threads), each.free);
        }
        EXPECT_EQ(IsValidFaceAlone(each.face, 2), BRepCheck_Analyzer(each.face).IsValid() == Standard_True);
    }
}
