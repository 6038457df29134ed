#include "platform/kernel/occt/OcctSimpleFaceCheck.h"

#include "platform/kernel/occt/OcctEdgeInFace.h"
#include "platform/kernel/occt/OcctPlainClosure.h"
#include "platform/kernel/occt/OcctPlainOrientation.h"
#include "platform/kernel/occt/OcctSharedEdges.h"
#include "platform/kernel/occt/OcctVertexOnEdge.h"
#include "platform/kernel/occt/OcctWireCrossing.h"
#include "platform/kernel/occt/OcctWireOrientation.h"
#include "platform/kernel/occt/OcctWireSelfCrossing.h"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TFace.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_XY.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
// Coordinates kept below this leave every gap between a wire's trims far inside the closure's first bound, a
// hundredth of an unbounded plane's range (occt/OcctPlainClosure), and keep every sum here finite.
constexpr double c_Largest = 1e30;
// The crossing search's tolerance in the parameter plane (BRepCheck_Wire::SelfIntersect).
constexpr double c_SearchTolerance = 1e-10;
// Two edges that meet at no vertex are taken as apart where their trims keep this far apart, a ten-millionth
// of the plane's coordinates (and of a unit, for small ones): a thousand times the search's tolerance, far
// above the rounding of a segment's distance.
constexpr double c_Apart = 1e-7;
// The rounding of a point or distance computed here from coordinates of a given size, a few units in the last
// place: a millionth of a millionth of them keeps every comparison on the side the checker's own arithmetic
// takes.
constexpr double c_Rounding = 1e-12;

// One edge as the wire runs it: its trim and its line in space as functions of the edge's parameter, its
// interval and its trim's, its vertices where the wire enters and leaves it, and the ends of its trim in the
// trim's own direction.
struct LineEdge
{
    TopoDS_Edge edge;
    TopoDS_Vertex from;
    TopoDS_Vertex to;
    gp_XY trimAt;
    gp_XY trimAlong;
    gp_XYZ at;
    gp_XYZ along;
    double first = 0;
    double last = 0;
    double trimFirst = 0;
    double trimLast = 0;
    gp_XY start;
    gp_XY end;
};

template <class T, class Base> const T* OfExactType(const Base* object)
{
    return object && object->DynamicType() == STANDARD_TYPE(T) ? static_cast<const T*>(object) : nullptr;
}

bool RunsOneWay(TopAbs_Orientation orientation)
{
    return orientation == TopAbs_FORWARD || orientation == TopAbs_REVERSED;
}

bool WellBounded(double value)
{
    return std::abs(value) < c_Largest;
}

bool WellBounded(const gp_XY& p)
{
    return WellBounded(p.X()) && WellBounded(p.Y());
}

// The edge's one curve in space, a line, and its one trim on the plane, a line, with no other kind of
// representation the checker would read (polygons): false otherwise. Trims on other surfaces belong to other
// faces' checks; the continuities recorded between faces are not the checker's.
bool ReadLines(const BRep_TEdge& edge, const Handle(Geom_Surface) & plane, LineEdge& read)
{
    const Geom_Line* curve = nullptr;
    const Geom2d_Line* trim = nullptr;
    int curves = 0, trims = 0;
    for (const Handle(BRep_CurveRepresentation) & representation : edge.Curves())
    {
        if (representation->IsCurve3D())
        {
            ++curves;
            curve = OfExactType<Geom_Line>(representation->Curve3D().get());
        }
        else if (representation->IsRegularity())
            continue;
        else if (!representation->IsCurveOnSurface())
            return false;
        else if (representation->IsCurveOnSurface(plane, TopLoc_Location()))
        {
            ++trims;
            trim = representation->IsCurveOnClosedSurface()
                       ? nullptr
                       : OfExactType<Geom2d_Line>(representation->PCurve().get());
            static_cast<const BRep_GCurve*>(representation.get())->Range(read.trimFirst, read.trimLast);
        }
    }
    if (curves != 1 || trims != 1 || !curve || !trim)
        return false;
    read.at = curve->Position().Location().XYZ();
    read.along = curve->Position().Direction().XYZ();
    read.trimAt = trim->Location().XY();
    read.trimAlong = trim->Direction().XY();
    return true;
}

// The edge as the wire runs it: forward or reversed, not degenerated, unplaced, same-parameter over a bounded
// interval, with exactly two vertices, one forward and one reversed, apart and carrying no points given.
bool ReadEdge(const TopoDS_Shape& shape, const Handle(Geom_Surface) & plane, LineEdge& read)
{
    if (shape.ShapeType() != TopAbs_EDGE || !RunsOneWay(shape.Orientation()) ||
        !shape.Location().IsIdentity())
        return false;
    read.edge = TopoDS::Edge(shape);
    const BRep_TEdge* tedge = OfExactType<BRep_TEdge>(read.edge.TShape().get());
    if (!tedge || tedge->Degenerated() || !tedge->SameParameter() || !tedge->SameRange() ||
        !ReadLines(*tedge, plane, read))
        return false;
    TopoDS_Vertex first, last;
    int count = 0;
    for (TopoDS_Iterator v(read.edge.Oriented(TopAbs_FORWARD)); v.More(); v.Next(), ++count)
    {
        if (v.Value().ShapeType() != TopAbs_VERTEX || !HasNoPointsGiven(TopoDS::Vertex(v.Value())))
            return false;
        if (v.Value().Orientation() == TopAbs_FORWARD)
            first = TopoDS::Vertex(v.Value());
        else if (v.Value().Orientation() == TopAbs_REVERSED)
            last = TopoDS::Vertex(v.Value());
    }
    if (count != 2 || first.IsNull() || last.IsNull() || first.IsSame(last))
        return false;
    const bool reversed = read.edge.Orientation() == TopAbs_REVERSED;
    read.from = reversed ? last : first;
    read.to = reversed ? first : last;
    BRep_Tool::Range(read.edge, read.first, read.last);
    if (!(read.first < read.last) || !WellBounded(read.first) || !WellBounded(read.last) ||
        !(read.trimFirst < read.trimLast))
        return false;
    // The trim's ends as the checker reads them, over the trim's own interval.
    read.start = read.trimAt + read.trimFirst * read.trimAlong;
    read.end = read.trimAt + read.trimLast * read.trimAlong;
    return WellBounded(read.start) && WellBounded(read.end);
}

// The wire's edges in the order they follow one another, each ending where the next starts and the last where
// the first starts, each vertex starting one edge: false for anything else.
bool ReadCycle(const TopoDS_Wire& wire, const Handle(Geom_Surface) & plane, std::vector<LineEdge>& edges)
{
    for (TopoDS_Iterator e(wire); e.More(); e.Next())
    {
        LineEdge read;
        if (!ReadEdge(e.Value(), plane, read))
            return false;
        for (const LineEdge& earlier : edges)
            if (earlier.edge.IsSame(read.edge) || earlier.from.IsSame(read.from))
                return false;
        edges.push_back(std::move(read));
    }
    if (edges.size() < 3)
        return false;
    // Each vertex starts one edge, so each edge has at most one successor: following them from the first edge
    // must come back to it through every edge. The edges are put in the order of that walk where they stand,
    // each successor sought among those not walked yet: one walked already, or the first too early, would
    // close a cycle short of the others.
    for (auto at = edges.begin(); at + 1 != edges.end(); ++at)
    {
        const auto next =
            std::find_if(at + 1, edges.end(), [&](const LineEdge& e) { return e.from.IsSame(at->to); });
        if (next == edges.end())
            return false;
        if (next != at + 1)
            std::swap(*(at + 1), *next);
    }
    return edges.back().to.IsSame(edges.front().from);
}

double PlaneCross(const gp_XY& a, const gp_XY& b)
{
    return a.X() * b.Y() - a.Y() * b.X();
}

double PlaneDistanceToSegment(const gp_XY& p, const gp_XY& a, const gp_XY& b)
{
    const gp_XY ab = b - a;
    const double t = std::clamp((p - a).Dot(ab) / ab.SquareModulus(), 0.0, 1.0);
    return (p - (a + t * ab)).Modulus();
}

// Whether the trims of two edges that share no vertex keep clearly apart: they do not cross, and every end
// lies beyond the margin from the other trim (the least distance between segments that do not cross is at an
// end of one of them).
bool Apart(const LineEdge& a, const LineEdge& b, double margin)
{
    const double a1 = PlaneCross(a.end - a.start, b.start - a.start),
                 a2 = PlaneCross(a.end - a.start, b.end - a.start);
    const double b1 = PlaneCross(b.end - b.start, a.start - b.start),
                 b2 = PlaneCross(b.end - b.start, a.end - b.start);
    if (((a1 < 0) != (a2 < 0)) && ((b1 < 0) != (b2 < 0)))
        return false;
    return std::min({PlaneDistanceToSegment(a.start, b.start, b.end),
                     PlaneDistanceToSegment(a.end, b.start, b.end),
                     PlaneDistanceToSegment(b.start, a.start, a.end),
                     PlaneDistanceToSegment(b.end, a.start, a.end)}) > margin;
}

// Whether every point the crossing search could find between two edges meeting at `shared` passes its test
// there: the points of both edges' lines in space within the vertex's tolerance. Their trims' lines meet
// once, and the search's tolerance widens that meeting along each line by at most its tolerance over the sine
// of their angle; the points there are kept within half the tolerance, far inside the 1.1 times it the test
// allows.
bool MeetOnlyAtTheirVertex(const LineEdge& a, const LineEdge& b, const TopoDS_Vertex& shared, double size)
{
    const double sine = PlaneCross(a.trimAlong, b.trimAlong);
    if (!(std::abs(sine) > 1e-6))
        return false;
    const gp_XY between = b.trimAt - a.trimAt;
    const double s = PlaneCross(between, b.trimAlong) / sine;
    const double t = PlaneCross(between, a.trimAlong) / sine;
    const gp_XYZ vertex = BRep_Tool::Pnt(shared).XYZ();
    const double widening = 4 * c_SearchTolerance / std::abs(sine);
    const double reach = std::max({std::abs(s), std::abs(t), size}) * c_Rounding;
    const double bound = 0.5 * BRep_Tool::Tolerance(shared);
    return (a.at + s * a.along - vertex).Modulus() + widening + reach < bound &&
           (b.at + t * b.along - vertex).Modulus() + widening + reach < bound;
}

// No two edges' trims cross in the plane but at the vertex they share, as the crossing search would find.
bool FreeOfCrossings(const std::vector<LineEdge>& edges)
{
    double size = 1.0;
    for (const LineEdge& e : edges)
        size = std::max({size, std::abs(e.start.X()), std::abs(e.start.Y()), std::abs(e.end.X()),
                         std::abs(e.end.Y()), std::abs(e.at.X()), std::abs(e.at.Y()), std::abs(e.at.Z())});
    const std::size_t n = edges.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 1; j < n; ++j)
        {
            const bool next = j == i + 1, closing = i == 0 && j == n - 1;
            if (next || closing)
            {
                if (!MeetOnlyAtTheirVertex(edges[i], edges[j], next ? edges[i].to : edges[i].from, size))
                    return false;
            }
            else if (!Apart(edges[i], edges[j], c_Apart * size))
                return false;
        }
    return true;
}

// Whether the wire, its edges in the order they follow one another, goes anticlockwise about an area of at
// least a tenth of its box in the plane: beyond what a polygon of the checker's sampling could turn the other
// way, so its classifier finds the point at infinity outside (occt/OcctWireOrientation tells it so for any
// trims, by the same bound). The area is the integral of u dv along the lines.
bool ClearlyGoesAboutTheMaterial(const std::vector<LineEdge>& edges)
{
    double area = 0;
    gp_XY low = edges.front().start, high = low;
    for (const LineEdge& e : edges)
    {
        const double along = 0.5 * (e.start.X() + e.end.X()) * (e.end.Y() - e.start.Y());
        area += e.edge.Orientation() == TopAbs_FORWARD ? along : -along;
        for (const gp_XY& p : {e.start, e.end})
        {
            low.SetCoord(std::min(low.X(), p.X()), std::min(low.Y(), p.Y()));
            high.SetCoord(std::max(high.X(), p.X()), std::max(high.Y(), p.Y()));
        }
    }
    const gp_XY extent = high - low;
    return extent.X() > 0 && extent.Y() > 0 && area > 0.1 * extent.X() * extent.Y();
}

// Whether the edge's vertices lie on its line's ends as the checker's record of a vertex on an edge finds them,
// the forward vertex within the larger of its tolerance and the edge's of the line's point at the start of its
// interval and the reversed one of the point at its end (occt/OcctVertexOnEdge), told in closed form with a
// margin for the rounding of the line's point; the trims' check has found the edge and its line unplaced, and a
// placed vertex is left to that record.
bool VerticesOnLineEnds(const LineEdge& e)
{
    const bool reversed = e.edge.Orientation() == TopAbs_REVERSED;
    const double edgeTolerance = BRep_Tool::Tolerance(e.edge);
    for (const bool atFirst : {true, false})
    {
        const TopoDS_Vertex& vertex = atFirst != reversed ? e.from : e.to;
        if (!vertex.Location().IsIdentity())
            return false;
        const gp_XYZ end = e.at + (atFirst ? e.first : e.last) * e.along;
        const gp_XYZ& point = static_cast<const BRep_TVertex*>(vertex.TShape().get())->Pnt().XYZ();
        const double size = std::max({1.0, std::abs(end.X()), std::abs(end.Y()), std::abs(end.Z())});
        if (!((point - end).Modulus() + c_Rounding * size <
              std::max(BRep_Tool::Tolerance(vertex), edgeTolerance)))
            return false;
    }
    return true;
}

bool IsPlainlyValid(const TopoDS_Face& face)
{
    const BRep_TFace* tface = OfExactType<BRep_TFace>(face.TShape().get());
    if (!tface || !RunsOneWay(face.Orientation()) || !face.Location().IsIdentity() ||
        !tface->Location().IsIdentity() || !OfExactType<Geom_Plane>(tface->Surface().get()))
        return false;
    const Handle(Geom_Surface)& plane = tface->Surface();
    // The wire as the face taken forward holds it: its area is told so.
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    if (forward.Infinite())
        return false;
    TopoDS_Iterator child(forward);
    if (!child.More() || child.Value().ShapeType() != TopAbs_WIRE || !RunsOneWay(child.Value().Orientation()))
        return false;
    const TopoDS_Wire wire = TopoDS::Wire(child.Value());
    child.Next();
    if (child.More())
        return false;
    std::vector<LineEdge> edges;
    edges.reserve(static_cast<std::size_t>(wire.NbChildren()));
    // One cycle of edges each met once, every vertex starting one and ending one, leaves the closure of the
    // edges nothing to find, and the orientation's and the explorer's walks one way on at each vertex. Their
    // bounds on gaps in the plane, a hundredth of an unbounded plane's range, hold any gap between bounded
    // coordinates, and a line's derivative never vanishes; the closing distance in space is nought, below
    // every vertex's tolerance (kept above nought where the edges meet).
    if (!ReadCycle(wire, plane, edges) || !FreeOfCrossings(edges) || !ClearlyGoesAboutTheMaterial(edges))
        return false;
    for (const LineEdge& e : edges)
        if (!TrimsLieOnEdge(e.edge, face) || !VerticesOnLineEnds(e))
            return false;
    return true;
}
// The record's own check of an edge finds nothing, nor its check in the face or of its vertices on it: one
// curve in space, no polygons, its trims on the face within its tolerance with its flags and intervals as the
// checker asks them (occt/OcctEdgeInFace), and every vertex, carrying no points given, on its ends, but where
// the edge's own steps are `checkedElsewhere`.
bool EdgeSurelyPasses(const TopoDS_Edge& edge, const TopoDS_Face& face, bool checkedElsewhere)
{
    const BRep_TEdge* tedge = OfExactType<BRep_TEdge>(edge.TShape().get());
    if (!tedge)
        return false;
    int curves = 0;
    for (const Handle(BRep_CurveRepresentation) & representation : tedge->Curves())
        if (representation->IsCurve3D())
            ++curves;
        else if (representation->IsPolygon3D() || representation->IsPolygonOnTriangulation() ||
                 representation->IsPolygonOnSurface())
            return false;
    if (curves != 1 || !TrimsLieOnEdge(edge, face))
        return false;
    for (TopoDS_Iterator v(edge); v.More(); v.Next())
        if (v.Value().ShapeType() != TopAbs_VERTEX || !HasNoPointsGiven(TopoDS::Vertex(v.Value())) ||
            (!checkedElsewhere && !VertexLiesOnEdgeEnds(TopoDS::Vertex(v.Value()), edge)))
            return false;
    return true;
}

bool EveryStepSurelyPasses(const TopoDS_Face& face, OcctOuterWireClassifiers* classifiers,
                            const OcctEdgeSet* checkedElsewhere)
{
    const BRep_TFace* tface = OfExactType<BRep_TFace>(face.TShape().get());
    if (!tface || tface->Surface().IsNull())
        return false;
    // The wires as the checker's record of the face holds them.
    std::vector<TopoDS_Wire> wires;
    for (TopoDS_Iterator child(face); child.More(); child.Next())
    {
        if (child.Value().ShapeType() != TopAbs_WIRE)
            return false;
        wires.push_back(TopoDS::Wire(child.Value()));
    }
    if (wires.empty())
        return false;
    // A wire's closure in the plane is shown only where no edge of the face is met twice, or for the face's
    // only wire around its seams; with holes, no edge may be met twice at all, so that no wire is met twice
    // either and no edge is shared by two wires.
    if (wires.size() > 1 && !HasNoEdgeMetTwice(face))
        return false;
    std::vector<TopoDS_Shape> edges;
    for (const TopoDS_Wire& wire : wires)
        for (TopoDS_Iterator e(wire); e.More(); e.Next())
        {
            if (e.Value().ShapeType() != TopAbs_EDGE)
                return false;
            // A seam's trims are both compared with it at once; with holes no edge is met twice.
            if (wires.size() > 1 || std::none_of(edges.begin(), edges.end(), [&](const TopoDS_Shape& met)
                                                 { return met.IsSame(e.Value()); }))
                edges.push_back(e.Value());
        }
    for (const TopoDS_Shape& edge : edges)
        if (!EdgeSurelyPasses(TopoDS::Edge(edge), face, checkedElsewhere && checkedElsewhere->Contains(edge)))
            return false;
    // Each wire's steps in the face, in the checker's order, then the face's: no two wires crossing (which a
    // face of one wire passes plainly), and its wires' orientation about the material.
    for (const TopoDS_Wire& wire : wires)
        if (!IsFreeOfSelfCrossing(wire, face, 1) || !IsPlainlyClosedAndOrientedInFace(wire, face) ||
            !IsPlainlyClosedInFace(wire, face))
            return false;
    return (wires.size() == 1 || WireCrossing(face) == BRepCheck_NoError) &&
           ClearlyBoundsMaterial(face, true, classifiers);
}

// The check's answer, false where OCCT throws: the full check then gives the verdict.
template <class Check>
bool FalseOnFailure(const Check& check)
{
    try
    {
        return check();
    }
    catch (const Standard_Failure&)
    {
        return false;
    }
}
} // namespace

bool IsSurelyValidFace(const TopoDS_Face& face, OcctOuterWireClassifiers* classifiers,
                       const OcctEdgeSet* checkedElsewhere)
{
    return FalseOnFailure([&] { return EveryStepSurelyPasses(face, classifiers, checkedElsewhere); });
}

bool IsPlainlyValidLinePlane(const TopoDS_Face& face)
{
    return FalseOnFailure([&] { return IsPlainlyValid(face); });
}
