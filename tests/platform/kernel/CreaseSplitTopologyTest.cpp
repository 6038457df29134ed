// The crease split's clean-up of the topology OCCT's division leaves: cut ends moved onto a vertex whose
// tolerance holds the whole edge they divide, and loops given degenerate edges where they jump along a
// side that their surface collapses.
#include "platform/kernel/occt/OcctCollapsedSides.h"
#include "platform/kernel/occt/OcctCutEnds.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Vertex.hxx>

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A bilinear sheet over [0, 1] x [0, 1] whose side u = 1 runs from (1, 0.5 - spread / 2) to (1, 0.5 + spread / 2):
// a triangle where spread is 0.
Handle(Geom_BSplineSurface) Wedge(double spread)
{
    TColgp_Array2OfPnt poles(1, 2, 1, 2);
    poles(1, 1) = gp_Pnt(0, 0, 0);
    poles(1, 2) = gp_Pnt(0, 1, 0);
    poles(2, 1) = gp_Pnt(1, 0.5 - spread / 2, 0);
    poles(2, 2) = gp_Pnt(1, 0.5 + spread / 2, 0);
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    knots(1) = 0, knots(2) = 1, mults(1) = mults(2) = 2;
    return new Geom_BSplineSurface(poles, knots, knots, mults, mults, 1, 1);
}

TopoDS_Edge OnSurface(const Handle(Geom_Surface)& surface, const gp_Pnt2d& from, const gp_Pnt2d& to,
                      const TopoDS_Vertex& start, const TopoDS_Vertex& end)
{
    return BRepBuilderAPI_MakeEdge(new Geom2d_Line(from, gp_Dir2d(to.XY() - from.XY())), surface, start, end, 0,
                                   from.Distance(to));
}

// The wedge's face bounded along v = 0, v = 1 and u = 0 only: its loop leaves the side u = 1 at v = 0 and
// comes back at v = 1, both ends on one vertex of the given tolerance.
TopoDS_Face WedgeFace(double spread, double tolerance)
{
    const Handle(Geom_BSplineSurface) surface = Wedge(spread);
    const BRep_Builder builder;
    TopoDS_Vertex a, tip, b;
    builder.MakeVertex(a, surface->Value(0, 0), 1e-7);
    builder.MakeVertex(tip, surface->Value(1, 0.5), tolerance);
    builder.MakeVertex(b, surface->Value(0, 1), 1e-7);
    BRepBuilderAPI_MakeWire wire;
    wire.Add(OnSurface(surface, {0, 0}, {1, 0}, a, tip));
    wire.Add(OnSurface(surface, {1, 1}, {0, 1}, tip, b));
    wire.Add(OnSurface(surface, {0, 1}, {0, 0}, b, a));
    TopoDS_Face face = BRepBuilderAPI_MakeFace(surface, wire.Wire());
    BRepLib::BuildCurves3d(face);
    return face;
}

int Degenerate(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
        count += BRep_Tool::Degenerated(TopoDS::Edge(e.Current()));
    return count;
}
} // namespace

// A jump along a side whose poles lie within the B-rep's tolerance and whose points lie within the vertex's
// gets a degenerate edge there, and the face stays valid; a side spread wider than the B-rep's tolerance keeps
// its jump.
TEST(CreaseSplitTopology, JumpsAlongCollapsedSidesGetDegenerateEdges)
{
    struct Case
    {
        double spread, vertexTolerance;
        int degenerate;
    } cases[] = {{0, 1e-7, 1}, {0.004, 0.0025, 1}, {0.02, 0.011, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.spread);
        SCOPED_TRACE(c.vertexTolerance);
        const TopoDS_Face face = WedgeFace(c.spread, c.vertexTolerance);
        Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
        EXPECT_EQ(CloseJumpsAlongCollapsedSides(face, TopTools_IndexedMapOfShape(), 0.01, context), c.degenerate > 0);
        const TopoDS_Shape closed = context->Apply(face);
        EXPECT_EQ(Degenerate(closed), c.degenerate);
        if (c.degenerate == 0)
            continue;
        EXPECT_TRUE(BRepCheck_Analyzer(closed).IsValid());
        // Unchanged faces are left as they are.
        TopTools_IndexedMapOfShape unchanged;
        unchanged.Add(face);
        EXPECT_FALSE(CloseJumpsAlongCollapsedSides(face, unchanged, 0.01, new ShapeBuild_ReShape));
    }
}

// An edge divided at a vertex made inside it, the whole edge within an end vertex's tolerance: the piece to that
// end goes and the made vertex gives way to the end; where the edge reaches beyond every end's tolerance, or
// the vertex was there before, nothing changes.
TEST(CreaseSplitTopology, CutEndsOnAnEdgeWithinAVertexMoveOntoIt)
{
    struct Case
    {
        double endTolerance;
        bool madeVertexIsOld, moved;
    } cases[] = {{1e-4, false, true}, {5e-6, false, false}, {1e-4, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.endTolerance);
        SCOPED_TRACE(c.madeVertexIsOld);
        // A planar quadrilateral with a short first edge of 1e-5 from (0, 0) to (1e-5, 0).
        const BRep_Builder builder;
        const gp_Pnt corners[] = {{0, 0, 0}, {1e-5, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        std::vector<TopoDS_Vertex> vertices(4);
        for (int i = 0; i < 4; ++i)
            builder.MakeVertex(vertices[i], corners[i], i == 1 ? c.endTolerance : 1e-7);
        BRepBuilderAPI_MakeWire wire;
        for (int i = 0; i < 4; ++i)
            wire.Add(BRepBuilderAPI_MakeEdge(vertices[i], vertices[(i + 1) % 4]));
        const TopoDS_Face face = BRepBuilderAPI_MakeFace(new Geom_Plane(gp::XOY()), wire.Wire());
        TopoDS_Edge first;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            TopoDS_Vertex start, end;
            TopExp::Vertices(TopoDS::Edge(e.Current()), start, end);
            if (start.IsSame(vertices[0]) && end.IsSame(vertices[1]))
                first = TopoDS::Edge(e.Current());
        }
        ASSERT_FALSE(first.IsNull());
        // The division: the short edge into pieces at a vertex 6e-6 along it.
        TopoDS_Vertex made;
        builder.MakeVertex(made, gp_Pnt(6e-6, 0, 0), 1e-7);
        const TopoDS_Edge a = BRepBuilderAPI_MakeEdge(vertices[0], made), b = BRepBuilderAPI_MakeEdge(made, vertices[1]);
        TopoDS_Wire divided;
        builder.MakeWire(divided);
        builder.Add(divided, a);
        builder.Add(divided, b);
        Handle(ShapeBuild_ReShape) division = new ShapeBuild_ReShape;
        division->Replace(first.Oriented(TopAbs_FORWARD), divided);
        const TopoDS_Shape after = division->Apply(face);
        // A vertex the original already had (here beside the face) is no cut end.
        TopoDS_Shape before = face;
        if (c.madeVertexIsOld)
        {
            TopoDS_Compound both;
            builder.MakeCompound(both);
            builder.Add(both, face);
            builder.Add(both, made);
            before = both;
        }
        Handle(ShapeBuild_ReShape) ends = new ShapeBuild_ReShape;
        EXPECT_EQ(EndCutsAtNearbyVertices(before, *division->History(), after, ends), c.moved);
        const TopoDS_Shape snapped = ends->Apply(after);
        TopTools_IndexedMapOfShape edges, kept;
        TopExp::MapShapes(snapped, TopAbs_EDGE, edges);
        TopExp::MapShapes(snapped, TopAbs_VERTEX, kept);
        EXPECT_EQ(edges.Extent(), c.moved ? 4 : 5);
        EXPECT_EQ(kept.Contains(made), !c.moved);
        EXPECT_TRUE(BRepCheck_Analyzer(snapped).IsValid());
    }
}
