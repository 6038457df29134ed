/*
 * Tells whether a vertex sits at the ends of an edge's 3D curves that its orientation in the edge
 * names. The edge's children are searched first to settle which ends those are, then each 3D curve
 * is evaluated there and compared with the vertex's stored point. Points given on curves or
 * surfaces are not looked at, so HasNoPointsGiven has to hold for the vertex beforehand.
 */
#include "platform/kernel/occt/OcctVertexOnEdge.h"

#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_TVertex.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>

namespace
{
bool IsOriented(TopAbs_Orientation orientation)
{
    return orientation == TopAbs_FORWARD || orientation == TopAbs_REVERSED;
}
} // namespace

bool HasNoPointsGiven(const TopoDS_Vertex& vertex)
{
    return static_cast<const BRep_TVertex*>(vertex.TShape().get())->Points().IsEmpty();
}

bool VertexLiesOnEdgeEnds(const TopoDS_Vertex& vertex, const TopoDS_Edge& edge)
{
    // The vertex as the edge holds it, preferring an oriented use, and whether it starts and ends the edge.
    bool found = false, both = false;
    TopAbs_Orientation orientation = TopAbs_EXTERNAL;
    // Taken forward, the edge gives its FORWARD vertex at the first parameter, however the wire
    // runs it.
    for (TopoDS_Iterator v(edge.Oriented(TopAbs_FORWARD)); v.More(); v.Next())
    {
        if (!v.Value().IsSame(vertex))
            continue;
        const TopAbs_Orientation met = v.Value().Orientation();
        if (!found)
        {
            found = true;
            orientation = met;
            continue;
        }
        // A closed edge holds the same vertex FORWARD and REVERSED, so both its ends are compared.
        if ((orientation == TopAbs_FORWARD && met == TopAbs_REVERSED) ||
            (orientation == TopAbs_REVERSED && met == TopAbs_FORWARD))
            both = true;
        if (!IsOriented(orientation) && IsOriented(met))
            orientation = met;
    }
    if (!found)
        return false;
    // The check compares in the vertex's own frame, the curves brought there.
    const gp_Pnt& point = static_cast<const BRep_TVertex*>(vertex.TShape().get())->Pnt();
    double tolerance = std::max(BRep_Tool::Tolerance(vertex), BRep_Tool::Tolerance(edge));
    tolerance *= tolerance;
    // An internal or external vertex names no end to compare.
    if (!IsOriented(orientation))
        return true;
    for (const Handle(BRep_CurveRepresentation) & representation :
         static_cast<const BRep_TEdge*>(edge.TShape().get())->Curves())
    {
        // The trims are compared only at points given on them.
        if (!representation->IsCurve3D() || representation->Curve3D().IsNull())
            continue;
        const Handle(Geom_Curve)& curve = representation->Curve3D();
        const auto* ends = static_cast<const BRep_GCurve*>(representation.get());
        // Curve to edge to world, then back through the inverse of the vertex's location, since
        // Pnt() leaves that out.
        const TopLoc_Location place =
            (edge.Location() * representation->Location()).Predivided(vertex.Location());
        for (const bool first : {true, false})
        {
            if (!(both || orientation == (first ? TopAbs_FORWARD : TopAbs_REVERSED)))
                continue;
            gp_Pnt end = curve->Value(first ? ends->First() : ends->Last());
            end.Transform(place.Transformation());
            if (point.SquareDistance(end) > tolerance)
                return false;
        }
    }
    // Also reached when the edge has no 3D curve.
    return true;
}
