// A plane bounded by lines is told valid in closed form only where the checker surely accepts it, and every
// other face, a faulty one above all, goes on to the full check, whose verdict stays the checker's.

#include "platform/kernel/occt/OcctFaceCheck.h"
#include "platform/kernel/occt/OcctSimpleFaceCheck.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepLib.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
// Consecutive edges share a vertex, so corner n is one vertex held by both of its edges. Nothing
// is reordered: the wire runs the way the points are listed, which lets the cases below choose its
// direction.
TopoDS_Wire LinePolygon(const std::vector<gp_Pnt>& points, bool closed = true)
{
    BRepBuilderAPI_MakePolygon polygon;
    for (const gp_Pnt& p : points)
        polygon.Add(p);
    // Closing adds the edge from the last point back to the first vertex itself, not to a new one
    // at the same place. Four points thus give four edges when closed and three when open.
    if (closed)
        polygon.Close();
    return polygon.Wire();
}

// The face on the plane z = 0 bounded by the wires, with the trims of every edge stored on it, as modelling
// operations leave them.
TopoDS_Face FaceOnPlane(const std::vector<TopoDS_Wire>& wires)
{
    const BRep_Builder builder;
    TopoDS_Face face;
    builder.MakeFace(face, new Geom_Plane(gp_Pln(gp::XOY())), 1e-7);
    TopTools_ListOfShape edges;
    for (const TopoDS_Wire& wire : wires)
    {
        // The builder adds a wire as it stands, neither turning it nor looking at whether it
        // closes, so a wire faulty on purpose reaches the checks unchanged. The order is kept as
        // well: the first wire given is the first child of the face.
        builder.Add(face, wire);
        for (TopExp_Explorer e(wire, TopAbs_EDGE); e.More(); e.Next())
            edges.Append(e.Current());
    }
    BRepLib::BuildPCurveForEdgesOnPlane(edges, face);
    return face;
}

// Anticlockwise seen from above, the way an outer wire must run on a plane whose normal is +z.
// Cases that need the opposite direction read the list backwards.
const std::vector<gp_Pnt> c_SquareCorners{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};

// Built anew on each call, because the helpers below change a face's edges and vertices in place;
// a square kept and shared would carry one case's damage into the next.
TopoDS_Face LineSquare()
{
    return FaceOnPlane({LinePolygon(c_SquareCorners)});
}

// The edge returned shares its data with the face, so an update made to it through BRep_Builder
// shows in the face too. The face must have at least one edge.
TopoDS_Edge FirstEdgeOf(const TopoDS_Face& face)
{
    return TopoDS::Edge(TopExp_Explorer(face, TopAbs_EDGE).Current());
}

// The first face of the shape on a cylinder.
TopoDS_Face CylinderFaceOf(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
        if (BRep_Tool::Surface(TopoDS::Face(f.Current()))->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)))
            return TopoDS::Face(f.Current());
    // A null face tells that the shape has no cylindrical face; the null assertion in
    // ExpectSimpleFaceVerdicts then reports it under the case's name.
    return {};
}

// The round a fillet of one of a box's edges makes: a quarter cylinder bounded by two lines and two arcs.
TopoDS_Face BoxRound()
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 20, 30).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    // Radius 2 on the first edge met. The radius also sets the scale of the trim case further
    // down, where a parameter across the round is an angle.
    fillet.Add(2, TopoDS::Edge(TopExp_Explorer(box, TopAbs_EDGE).Current()));
    return CylinderFaceOf(fillet.Shape());
}

// The face with its first edge's first vertex moved off the edges' ends.
TopoDS_Face WithVertexMovedOff(const TopoDS_Face& face)
{
    const TopoDS_Vertex vertex = TopExp::FirstVertex(FirstEdgeOf(face));
    // The vertex is changed in place, for every edge that holds it, while the curves stay. Its
    // tolerance is passed back as it was: widened to cover the shift of 0.001, it would make the
    // face acceptable again. On the square, the corner goes from (0, 0, 0) to (0.001, 0, 0) with a
    // tolerance of 1e-7.
    BRep_Builder().UpdateVertex(vertex, BRep_Tool::Pnt(vertex).Translated({1e-3, 0, 0}),
                                BRep_Tool::Tolerance(vertex));
    return face;
}

// The face with its first edge's curve in space moved off the surface.
TopoDS_Face WithEdgeMovedOff(const TopoDS_Face& face)
{
    const TopoDS_Edge edge = FirstEdgeOf(face);
    double first = 0, last = 0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    // Only the curve in space is replaced, by a translated copy. The trim on the surface, the
    // vertices and the tolerance stay, so the edge no longer agrees with any of them.
    BRep_Builder().UpdateEdge(edge, Handle(Geom_Curve)::DownCast(curve->Translated({0, 0, 1e-3})),
                              BRep_Tool::Tolerance(edge));
    return face;
}

// One row of a table. Where `told` is true `valid` must be true as well; false with true is a
// sound face which the quick check leaves to the full one, and that is no failure.
struct SimpleFaceCase
{
    std::string name;
    // A function rather than a face, so that each face is made inside the loop, under the trace
    // with its case's name.
    std::function<TopoDS_Face()> make;
    bool told;  // answered without the checker's records
    bool valid; // the checker's verdict
};

// Each face is told by the quick check exactly where the case expects, and the face check's verdict is the
// checker's either way.
void ExpectSimpleFaceVerdicts(const std::vector<SimpleFaceCase>& cases, bool (*tell)(const TopoDS_Face&))
{
    for (const SimpleFaceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TopoDS_Face face = c.make();
        ASSERT_FALSE(face.IsNull());
        // The table's own expectation is held against OCCT first. If the checker disagrees with
        // the row, the assertion ends the whole run of cases, since comparing the quick check with
        // a wrong expectation would say nothing.
        ASSERT_EQ(BRepCheck_Analyzer(face).IsValid() == Standard_True, c.valid);
        EXPECT_EQ(tell(face), c.told);
        EXPECT_EQ(IsValidFaceAlone(face, 1), c.valid);
    }
}
} // namespace

TEST(SimpleFaceCheck, TellsOnlyFacesTheCheckerAccepts)
{
    const std::vector<SimpleFaceCase> cases{
        {"a square", LineSquare, true, true},
        {"a square seen from below", [] { return TopoDS::Face(LineSquare().Reversed()); }, true, true},
        {"a pentagon whose wire holds its edges out of order",
         []
         {
             const TopoDS_Wire pentagon =
                 LinePolygon({{0, 0, 0}, {4, 0, 0}, {5, 3, 0}, {2, 5, 0}, {-1, 3, 0}});
             std::vector<TopoDS_Shape> edges;
             for (TopoDS_Iterator e(pentagon); e.More(); e.Next())
                 edges.push_back(e.Value());
             const BRep_Builder builder;
             TopoDS_Wire shuffled;
             builder.MakeWire(shuffled);
             // Of the neighbours in this order only edges 0 and 4 share a corner. The edges and
             // their vertices are still those of the pentagon, so the loop closes for a reader
             // that follows vertices rather than the stored order.
             for (const int i : {2, 0, 4, 1, 3})
                 builder.Add(shuffled, edges[static_cast<std::size_t>(i)]);
             return FaceOnPlane({shuffled});
         },
         true, true},
        {"a square with an edge made from its end and run reversed",
         []
         {
             // The wire runs that edge against its line: its first vertex in the wire is its line's end.
             const TopoDS_Wire square = LinePolygon(c_SquareCorners);
             std::vector<TopoDS_Shape> edges;
             for (TopoDS_Iterator e(square); e.More(); e.Next())
                 edges.push_back(e.Value());
             const TopoDS_Edge first = TopoDS::Edge(edges.front());
             // The new line runs from (4, 0, 0) to (0, 0, 0), and reversing the edge makes the
             // wire pass it from (0, 0, 0) to (4, 0, 0) as before. Using the same two vertices
             // keeps it joined to its neighbours.
             edges.front() = BRepBuilderAPI_MakeEdge(TopExp::LastVertex(first), TopExp::FirstVertex(first))
                                 .Edge()
                                 .Reversed();
             const BRep_Builder builder;
             TopoDS_Wire wire;
             builder.MakeWire(wire);
             for (const TopoDS_Shape& edge : edges)
                 builder.Add(wire, edge);
             return FaceOnPlane({wire});
         },
         true, true},
        {"a vertex off its edges' ends", [] { return WithVertexMovedOff(LineSquare()); }, false, false},
        {"an edge off the plane", [] { return WithEdgeMovedOff(LineSquare()); }, false, false},
        {"an edge stopping short of its vertex",
         []
         {
             const TopoDS_Face face = LineSquare();
             const TopoDS_Edge edge = FirstEdgeOf(face);
             double first = 0, last = 0;
             BRep_Tool::Range(edge, first, last);
             // The line is 4 long with its range from 0 to 4, so it now ends at 3.5 while its
             // vertex stays at 4. The range is set for the trim as well, which leaves the vertex
             // as the only thing that disagrees.
             BRep_Builder().Range(edge, first, last - 0.5);
             return face;
         },
         false, false},
        {"a wire not closed", [] { return FaceOnPlane({LinePolygon(c_SquareCorners, false)}); }, false,
         false},
        {"a wire ending at a second vertex on its first",
         []
         {
             // Its edges follow one another, but the last ends at a vertex of its own, where the first starts.
             std::vector<TopoDS_Vertex> corners;
             for (const gp_Pnt& p : c_SquareCorners)
                 corners.push_back(BRepBuilderAPI_MakeVertex(p));
             corners.push_back(BRepBuilderAPI_MakeVertex(c_SquareCorners.front()));
             const BRep_Builder builder;
             TopoDS_Wire wire;
             builder.MakeWire(wire);
             // Five vertices give four edges, the last from corner 3 to vertex 4. That vertex has
             // the position of vertex 0 but is not the same one, and a wire is joined by shared
             // vertices, not by equal points.
             for (std::size_t i = 0; i + 1 < corners.size(); ++i)
                 builder.Add(wire, BRepBuilderAPI_MakeEdge(corners[i], corners[i + 1]).Edge());
             return FaceOnPlane({wire});
         },
         false, false},
        {"a self-crossing wire about a clear area",
         []
         {
             // A five-pointed star drawn in one stroke: it goes anticlockwise about its points and twice
             // about its middle.
             std::vector<gp_Pnt> star;
             // Each step turns by 144 degrees, so five steps make 720 degrees, two full turns. The
             // points start at (0, 2) and go on to about (-1.18, -1.62). The signed area comes out
             // positive, as for a proper outer wire, so its sign alone can't reveal the crossings.
             for (int k = 0; k < 5; ++k)
                 star.emplace_back(2 * std::cos(M_PI / 2 + k * 4 * M_PI / 5),
                                   2 * std::sin(M_PI / 2 + k * 4 * M_PI / 5), 0);
             return FaceOnPlane({LinePolygon(star)});
         },
         false, false},
        {"a wire going clockwise",
         [] {
             return FaceOnPlane(
                 {LinePolygon(std::vector<gp_Pnt>(c_SquareCorners.rbegin(), c_SquareCorners.rend()))});
         },
         false, false},
        {"a square with a hole",
         []
         {
             return FaceOnPlane(
                 {LinePolygon(c_SquareCorners), LinePolygon({{1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}})});
         },
         false, true},
        {"a square with a hole going the way of its outer wire",
         []
         {
             return FaceOnPlane(
                 {LinePolygon(c_SquareCorners), LinePolygon({{1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}})});
         },
         false, false},
        {"two edges in line at a vertex",
         [] {
             // The lower side is split at (2, 0, 0), where the direction does not change. The
             // checker accepts this, but the quick check is expected to pass it on.
             return FaceOnPlane({LinePolygon({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}})});
         },
         false, true},
    };
    ExpectSimpleFaceVerdicts(cases, IsPlainlyValidLinePlane);
}

TEST(SimpleFaceCheck, TellsOtherFacesOfOneWireOnlyWhereTheCheckerAccepts)
{
    const std::vector<SimpleFaceCase> cases{
        {"a box's round", BoxRound, true, true},
        {"a cylinder's side about its seam",
         [] { return CylinderFaceOf(BRepPrimAPI_MakeCylinder(2, 5).Shape()); }, true, true},
        {"a round with a vertex off its edges' ends", [] { return WithVertexMovedOff(BoxRound()); }, false,
         false},
        {"a round with an edge off its surface", [] { return WithEdgeMovedOff(BoxRound()); }, false, false},
        {"a round with a trim off its edge",
         []
         {
             const TopoDS_Face face = BoxRound();
             const TopoDS_Edge edge = FirstEdgeOf(face);
             double first = 0, last = 0;
             const Handle(Geom2d_Curve) trim = BRep_Tool::CurveOnSurface(edge, face, first, last);
             // Only the trim is moved, by 0.01 in u. On this cylinder u is an angle, so with
             // radius 2 the trim lies about 0.02 away from the edge's curve in space, far beyond
             // the tolerance handed back unchanged.
             BRep_Builder().UpdateEdge(edge,
                                       Handle(Geom2d_Curve)::DownCast(trim->Translated({0, 0}, {0.01, 0})),
                                       face, BRep_Tool::Tolerance(edge));
             return face;
         },
         false, false},
        {"a round whose wire goes the other way",
         []
         {
             const TopoDS_Face round = BoxRound();
             TopoDS_Face turned = TopoDS::Face(round.EmptyCopied());
             // The empty copy keeps the surface, so the trims stored on the edges still belong to
             // the new face. Reversing the wire leaves the edges themselves alone and makes it
             // bound the other side.
             BRep_Builder().Add(turned, TopoDS_Iterator(round).Value().Reversed());
             return turned;
         },
         false, false},
    };
    ExpectSimpleFaceVerdicts(cases, [](const TopoDS_Face& face) { return IsSurelyValidFace(face); });
}

// The square's corners moved by (x, y).
std::vector<gp_Pnt> Square(double x, double y, double side, bool clockwise)
{
    // (x, y) is the corner with the lowest coordinates. Square(1, 1, 2, true) gives (1, 3), (3,
    // 3), (3, 1), (1, 1), the direction a hole needs.
    std::vector<gp_Pnt> corners{{x, y, 0}, {x + side, y, 0}, {x + side, y + side, 0}, {x, y + side, 0}};
    if (clockwise)
        std::reverse(corners.begin(), corners.end());
    return corners;
}

TEST(SimpleFaceCheck, TellsFacesWithHolesOnlyWhereTheCheckerAccepts)
{
    const auto withHoles = [](double x, std::vector<std::vector<gp_Pnt>> holes)
    {
        // Only the outer square is shifted by x; holes are given in absolute coordinates. For x =
        // 100 the outer square spans 100 to 104, so its hole has to start at 101 to lie inside.
        std::vector<TopoDS_Wire> wires{LinePolygon(Square(x, 0, 4, false))};
        for (const std::vector<gp_Pnt>& hole : holes)
            wires.push_back(LinePolygon(hole));
        return FaceOnPlane(wires);
    };
    // The rejected layouts follow from the numbers: holes spanning 1 to 2.5 and 2 to 3.5 overlap,
    // a hole from 3 to 5 crosses the outer side at x = 4, and one from 5 to 6 lies beyond it.
    const std::vector<SimpleFaceCase> cases{
        {"a square with two holes", [&] { return withHoles(0, {Square(1, 1, 1, true), Square(2.5, 2.5, 1, true)}); },
         true, true},
        // Edges at the tolerance of a ten-millionth, a hundred units from the origin: far above the rounding
        // of the points compared there.
        {"a square with a hole far from the origin", [&] { return withHoles(100, {Square(101, 1, 2, true)}); },
         true, true},
        {"a plate's face with a drilled hole",
         []
         {
             // The cylinder runs from z = -1 to 3 through a box from 0 to 2, so it sticks out at
             // both ends and no face of one solid coincides with a face of the other.
             const TopoDS_Shape cut = BRepAlgoAPI_Cut(BRepPrimAPI_MakeBox(10, 10, 2).Shape(),
                                                      BRepPrimAPI_MakeCylinder(gp_Ax2({5, 5, -1}, gp::DZ()), 2, 4))
                                          .Shape();
             // The top and the bottom are the faces with two wires, outline and circle; the sides
             // and the wall of the hole have one each. The first match is taken.
             for (TopExp_Explorer f(cut, TopAbs_FACE); f.More(); f.Next())
                 if (f.Current().NbChildren() == 2)
                     return TopoDS::Face(f.Current());
             return TopoDS_Face();
         },
         true, true},
        {"a hole going the way of the outer wire", [&] { return withHoles(0, {Square(1, 1, 2, false)}); }, false,
         false},
        {"two holes crossing", [&] { return withHoles(0, {Square(1, 1, 1.5, true), Square(2, 2, 1.5, true)}); },
         false, false},
        {"a hole across the outer wire", [&] { return withHoles(0, {Square(3, 1, 2, true)}); }, false, false},
        {"a hole outside the outer wire", [&] { return withHoles(0, {Square(5, 1, 1, true)}); }, false, false},
        {"a hole with a vertex off its edges' ends",
         [&]
         {
             const TopoDS_Face face = withHoles(0, {Square(1, 1, 2, true)});
             TopoDS_Iterator wire(face);
             // The first child is the outer wire, so one step reaches the hole; its vertex is
             // moved while the outer wire stays sound, which shows that inner wires are examined
             // too.
             wire.Next();
             const TopoDS_Vertex vertex =
                 TopExp::FirstVertex(TopoDS::Edge(TopExp_Explorer(wire.Value(), TopAbs_EDGE).Current()));
             BRep_Builder().UpdateVertex(vertex, BRep_Tool::Pnt(vertex).Translated({1e-3, 0, 0}),
                                         BRep_Tool::Tolerance(vertex));
             return face;
         },
         false, false},
    };
    // The lambda captures nothing, so it converts to the plain function pointer that the helper
    // takes.
    ExpectSimpleFaceVerdicts(cases, [](const TopoDS_Face& face) { return IsSurelyValidFace(face); });
}
