// A shape brought into records binds its vertices and edges in the order OCCT's explorer meets them, each as
// first met (orientation and place), however often and wherever the shape reaches it; and an unbounded
// surface takes the extent OCCT's walk of its faces' trims gives, to the last bit.

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopology.h"
#include "platform/kernel/occt/OcctConvert.h"

#include "TestContext.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <ElSLib.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A square face on the plane z = 0, its sides lines, with a square hole.
TopoDS_Face SquareWithHole()
{
    BRepBuilderAPI_MakeFace face(gp_Pln(gp::XOY()),
                                 BRepBuilderAPI_MakePolygon(gp_Pnt(-3, -2, 0), gp_Pnt(5, -2, 0),
                                                            gp_Pnt(5, 7, 0), gp_Pnt(-3, 7, 0), Standard_True)
                                     .Wire());
    TopoDS_Wire hole = BRepBuilderAPI_MakePolygon(gp_Pnt(0, 0, 0), gp_Pnt(0, 1, 0), gp_Pnt(1, 1, 0),
                                                  gp_Pnt(1, 0, 0), Standard_True)
                           .Wire();
    face.Add(hole);
    return face.Face();
}

// A face on a tilted plane whose parameters start away from the world's origin, bounded by two lines and an
// arc of a circle.
TopoDS_Face TiltedWithArc()
{
    const gp_Pln plane(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0)));
    const gp_Pnt a = ElSLib::Value(0, 0, plane), b = ElSLib::Value(4, 0, plane),
                 c = ElSLib::Value(0, 4, plane);
    const gp_Pnt middle = ElSLib::Value(4 * M_SQRT1_2, 4 * M_SQRT1_2, plane);
    BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(a, b).Edge(),
                                 BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(b, middle, c).Value()).Edge(),
                                 BRepBuilderAPI_MakeEdge(c, a).Edge());
    return BRepBuilderAPI_MakeFace(plane, wire.Wire()).Face();
}
// A rectangle on the plane z = 0 whose right side and the sides leaving it lie at u = -0 to the last bit (a
// line's point there is -0 + t * -0), where OCCT's box of its trims ends at +0.
TopoDS_Face RectangleEndingAtNegativeZero()
{
    const Handle(Geom_Plane) plane = new Geom_Plane(gp_Pln(gp::XOY()));
    const auto side = [&](const gp_Pnt2d& at, const gp_Dir2d& along, double length)
    { return BRepBuilderAPI_MakeEdge(new Geom2d_Line(at, along), plane, 0, length).Edge(); };
    const TopoDS_Edge bottom = side(gp_Pnt2d(-0.0, -2), gp_Dir2d(-1, -0.0), 4);
    BRepBuilderAPI_MakeWire wire(side(gp_Pnt2d(-0.0, -2), gp_Dir2d(-0.0, 1), 3),
                                 side(gp_Pnt2d(-0.0, 1), gp_Dir2d(-1, -0.0), 4),
                                 side(gp_Pnt2d(-4, 1), gp_Dir2d(0, -1), 3), TopoDS::Edge(bottom.Reversed()));
    TopoDS_Face face = BRepBuilderAPI_MakeFace(plane, wire.Wire()).Face();
    BRepLib::BuildCurves3d(face);
    return face;
}
} // namespace

TEST(ShapeImport, BindsElementsInTheExplorersOrderAsFirstMet)
{
    // One box reached twice, the same box placed elsewhere (the same records at another place), a cylinder's
    // seam, a face of its own and an edge of no face.
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(2, 3, 4).Shape();
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(10, 0, 0));
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    builder.Add(all, box);
    builder.Add(all, box.Moved(TopLoc_Location(shift)));
    builder.Add(all, box);
    builder.Add(all, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 10, 0), gp::DZ()), 1, 2).Shape());
    builder.Add(all, SquareWithHole().Reversed());
    builder.Add(all, BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 9), gp_Pnt(1, 0, 9)).Edge());

    IwShapeMap map;
    const std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), all, 0.001, &map));
    TopTools_IndexedMapOfShape vertices, edges;
    TopExp::MapShapes(all, TopAbs_VERTEX, vertices);
    TopExp::MapShapes(all, TopAbs_EDGE, edges);
    ASSERT_EQ(vertices.Extent(), 8 + 8 + 2 + 8 + 2);
    ASSERT_EQ(edges.Extent(), 12 + 12 + 3 + 8 + 1);
    IwTArray<IwVertex*> made;
    brep->GetVertices(made);
    EXPECT_EQ(static_cast<int>(made.GetSize()), vertices.Extent());
    // Vertices are bound first, then edges, each in its explorer's order, as the explorer meets it first.
    const std::vector<TopoDS_Shape>& bound = map.Shapes();
    ASSERT_GE(bound.size(), static_cast<std::size_t>(vertices.Extent() + edges.Extent()));
    for (int i = 1; i <= vertices.Extent(); ++i)
        EXPECT_TRUE(bound[static_cast<std::size_t>(i - 1)].IsEqual(vertices(i))) << "vertex " << i;
    for (int i = 1; i <= edges.Extent(); ++i)
        EXPECT_TRUE(bound[static_cast<std::size_t>(vertices.Extent() + i - 1)].IsEqual(edges(i)))
            << "edge " << i;
    // The box reached twice is one region of material; its placed copy another, the cylinder a third.
    IwTArray<IwRegion*> regions;
    brep->GetRegions(regions);
    EXPECT_EQ(regions.GetSize(), 4u);
}

TEST(ShapeImport, AnUnboundedSurfaceSpansWhatItsFacesTrimsSpan)
{
    const struct
    {
        std::string name;
        TopoDS_Face face;
    } cases[] = {
        {"a plane's face of lines with a hole", SquareWithHole()},
        {"that face reversed", TopoDS::Face(SquareWithHole().Reversed())},
        {"a plane's face ending at u = -0", RectangleEndingAtNegativeZero()},
        {"a tilted plane's face with an arc", TiltedWithArc()},
        {"a cylinder's side",
         TopoDS::Face(TopExp_Explorer(BRepPrimAPI_MakeCylinder(1.5, 2).Shape(), TopAbs_FACE).Current())},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::unique_ptr<IwBrep> brep(FromOcctShape(Context(), each.face, 0.001));
        IwTArray<IwFace*> faces;
        brep->GetFaces(faces);
        ASSERT_EQ(faces.GetSize(), 1u);
        const IwExtent2d domain = faces[0]->GetSurface()->GetNaturalUVDomain();
        double u0, u1, v0, v1;
        BRepTools::UVBounds(each.face, u0, u1, v0, v1);
        const double expected[] = {u0, u1, v0, v1},
                     got[] = {domain.u.min, domain.u.max, domain.v.min, domain.v.max};
        // The cylinder's own u range is bounded and kept; its v and the planes' whole box are the faces'.
        const bool cylinder = each.name == "a cylinder's side";
        for (int k = cylinder ? 2 : 0; k < 4; ++k)
            EXPECT_EQ(std::memcmp(&expected[k], &got[k], sizeof(double)), 0)
                << k << ": " << got[k] << " against " << expected[k];
    }
}
