// Whether two wires of a face cross, told with fewer trim intersections than OCCT's checker makes, must be the
// checker's own verdict: on holes beside, across and at a shared vertex of an outer wire of many spans, on a
// wire met twice, on a face of one wire (met once or twice), and on every face with several wires of the shared
// models. A face checked with that verdict recorded for the checker's later steps gets the checker's verdict on
// the face.

#include "SharedModels.h"
#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctWireCrossing.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Face.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_Plane.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <TopExp_Explorer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const Handle(Geom_Plane) c_Plane = new Geom_Plane(gp_Pln(gp::XOY()));

// A wire of one edge whose trim on the XY plane is `curve`, reversed for a hole.
TopoDS_Wire TrimWire(const Handle(Geom2d_Curve)& curve, bool hole)
{
    TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(curve, c_Plane).Edge();
    BRepLib::BuildCurves3d(edge);
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(edge).Wire();
    return hole ? TopoDS::Wire(wire.Reversed()) : wire;
}

// A circle of radius 10 about the origin interpolated through 48 points: a closed B-spline trim of many spans
// whose box holds every hole below.
TopoDS_Wire Outline()
{
    const int count = 48;
    Handle(TColgp_HArray1OfPnt2d) points = new TColgp_HArray1OfPnt2d(1, count + 1);
    for (int i = 0; i <= count; ++i)
    {
        const double angle = 2 * M_PI * i / count;
        points->SetValue(i + 1, gp_Pnt2d(10 * std::cos(angle), 10 * std::sin(angle)));
    }
    Geom2dAPI_Interpolate interpolation(points, Standard_False, 1e-9);
    interpolation.Perform();
    return TrimWire(interpolation.Curve(), false);
}

TopoDS_Wire Hole(double x, double y, double radius)
{
    return TrimWire(new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(x, y), gp::DX2d()), radius), true);
}

TopoDS_Face FaceOf(const std::vector<TopoDS_Wire>& wires)
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()), wires.front());
    for (std::size_t i = 1; i < wires.size(); ++i)
        face.Add(wires[i]);
    return face.Face();
}

BRepCheck_Status CheckersCrossing(const TopoDS_Face& face)
{
    return Handle(BRepCheck_Face)(new BRepCheck_Face(face))->IntersectWires();
}

int WireCount(const TopoDS_Shape& face)
{
    int count = 0;
    for (TopoDS_Iterator it(face); it.More(); it.Next())
        count += it.Value().ShapeType() == TopAbs_WIRE;
    return count;
}
} // namespace

TEST(WireCrossing, IsTheCheckersVerdictOnHolesNearAnOutlineOfManySpans)
{
    // Two squares meeting at one corner, a vertex of both wires.
    const auto at = [](double x, double y) { return BRepBuilderAPI_MakeVertex(gp_Pnt(x, y, 0)).Vertex(); };
    const TopoDS_Vertex shared = at(-2, 0);
    BRepBuilderAPI_MakePolygon left, touching;
    for (const TopoDS_Vertex& corner : {at(-4, -2), at(-2, -2), shared, at(-4, 0)})
        left.Add(corner);
    for (const TopoDS_Vertex& corner : {shared, at(0, 0), at(0, 2), at(-2, 2)})
        touching.Add(corner);
    left.Close();
    touching.Close();

    const TopoDS_Wire outline = Outline();
    struct Case
    {
        std::string name;
        std::vector<TopoDS_Wire> wires;
        BRepCheck_Status crossing;
    };
    std::vector<Case> cases = {
        {"holes well inside", {outline, Hole(0, 0, 2), Hole(5, 0, 1)}, BRepCheck_NoError},
        {"two holes crossing inside", {outline, Hole(-1, 0, 2), Hole(1, 0, 2)}, BRepCheck_IntersectingWires},
        {"holes touching at a shared vertex", {outline, TopoDS::Wire(left.Wire().Reversed()),
                                               TopoDS::Wire(touching.Wire().Reversed())},
         BRepCheck_NoError},
        {"a wire met twice", {outline, Hole(0, 0, 2), Hole(5, 0, 1)}, BRepCheck_RedundantWire},
        // A face of one wire has no pair to intersect, but its wire met twice is still the fault.
        {"one wire", {outline}, BRepCheck_NoError},
        {"one wire met twice", {outline}, BRepCheck_RedundantWire},
    };
    // Small holes a thousandth inside the outline and two hundredths across it, within its first span, its last
    // and others: every span's box meets the whole trim's, and only the span there reaches the hole.
    const struct
    {
        const char* where;
        double angle;
    } places[] = {{"start", 0.03}, {"end", -0.03}, {"middle", M_PI + 0.07}, {"quarter", 1.5 * M_PI + 0.03}};
    for (const auto& place : places)
        for (const bool across : {false, true})
        {
            const double distance = across ? 9.97 : 9.949;
            cases.push_back({std::string(across ? "a hole across" : "a hole beside") + " the outline's " + place.where,
                             {outline, Hole(distance * std::cos(place.angle), distance * std::sin(place.angle), 0.05)},
                             across ? BRepCheck_IntersectingWires : BRepCheck_NoError});
        }
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        TopoDS_Face face = FaceOf(each.wires);
        if (each.crossing == BRepCheck_RedundantWire)
        {
            BRep_Builder builder;
            face.Free(Standard_True);
            builder.Add(face, each.wires.back());
        }
        ASSERT_EQ(CheckersCrossing(face), each.crossing);
        EXPECT_EQ(WireCrossing(face), each.crossing);
        for (const TopAbs_Orientation orientation : {TopAbs_FORWARD, TopAbs_REVERSED})
        {
            const TopoDS_Face turned = TopoDS::Face(face.Oriented(orientation));
            EXPECT_EQ(IsValidFaceAlone(turned, 2), BRepCheck_Analyzer(turned).IsValid() == Standard_True);
        }
    }
}

TEST(WireCrossing, IsTheCheckersVerdictOnEveryFaceWithSeveralWiresOfTheSharedModels)
{
    const std::filesystem::path folder = SharedModelsFolder();
    if (folder.empty())
        GTEST_SKIP() << "no shared models";
    int compared = 0;
    for (const auto& [name, shape] : ReadSharedModels(folder))
    {
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i)
        {
            const TopoDS_Face& face = TopoDS::Face(faces(i));
            if (WireCount(face) < 2)
                continue;
            SCOPED_TRACE(name + " face " + std::to_string(i));
            EXPECT_EQ(WireCrossing(face), CheckersCrossing(face));
            ++compared;
        }
    }
    EXPECT_GT(compared, 0);
}
