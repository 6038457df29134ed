#include "platform/kernel/occt/OcctCutEnds.h"
#include "platform/kernel/occt/OcctKnotTolerance.h"

#include <BRep_Tool.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace
{
// The farthest that the edge's curve in space comes from `point`, or nothing for an edge without one. A
// B-spline's stretch lies within its poles' hull, so its poles bound it; other curves are sampled.
std::optional<double> FarthestFrom(const TopoDS_Edge& edge, const gp_Pnt& point)
{
    TopLoc_Location location;
    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
    if (curve.IsNull() || !(first < last))
        return std::nullopt;
    const gp_Pnt at = point.Transformed(location.Transformation().Inverted());
    while (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
        curve = trimmed->BasisCurve();
    double farthest = 0;
    if (const auto bspline = Handle(Geom_BSplineCurve)::DownCast(curve); !bspline.IsNull() && !bspline->IsPeriodic())
    {
        const auto span = Handle(Geom_BSplineCurve)::DownCast(bspline->Copy());
        span->Segment(std::max(first, span->FirstParameter()), std::min(last, span->LastParameter()),
                      KnotTolerance(span->Knots()));
        for (int i = 1; i <= span->NbPoles(); ++i)
            farthest = std::max(farthest, span->Pole(i).Distance(at));
        return farthest;
    }
    const int samples = 64;
    for (int i = 0; i <= samples; ++i)
        farthest = std::max(farthest, curve->Value(first + (last - first) * i / samples).Distance(at));
    return farthest;
}

// What the division made of a shape: itself where it neither modified nor removed it.
TopTools_ListOfShape Images(const BRepTools_History& division, const TopoDS_Shape& shape)
{
    TopTools_ListOfShape images = division.Modified(shape);
    if (images.IsEmpty() && !division.IsRemoved(shape))
        images.Append(shape);
    return images;
}
} // namespace

bool EndCutsAtNearbyVertices(const TopoDS_Shape& original, const BRepTools_History& division,
                             const TopoDS_Shape& divided, const Handle(ShapeBuild_ReShape)& context)
{
    TopTools_IndexedMapOfShape present;
    TopExp::MapShapes(divided, TopAbs_EDGE, present);
    TopTools_IndexedMapOfShape edges, vertices, kept;
    TopExp::MapShapes(original, TopAbs_EDGE, edges);
    TopExp::MapShapes(original, TopAbs_VERTEX, vertices);
    // The original vertices as divided: a vertex made inside an edge is none of them.
    for (int i = 1; i <= vertices.Extent(); ++i)
        for (const TopoDS_Shape& image : Images(division, vertices(i)))
            kept.Add(image);
    // Each vertex made inside an edge, with the piece to remove and the vertex to take its place.
    NCollection_IndexedDataMap<TopoDS_Shape, std::pair<TopoDS_Shape, TopoDS_Shape>, TopTools_ShapeMapHasher> snapped;
    std::vector<double> nearest;
    for (int i = 1; i <= edges.Extent(); ++i)
    {
        const TopTools_ListOfShape& pieces = division.Modified(edges(i));
        if (pieces.Extent() < 2)
            continue;
        TopTools_IndexedMapOfShape ends;
        for (TopoDS_Iterator it(edges(i)); it.More(); it.Next())
            for (const TopoDS_Shape& image : Images(division, it.Value()))
                ends.Add(image);
        for (const TopoDS_Shape& p : pieces)
        {
            const TopoDS_Edge piece = TopoDS::Edge(p);
            if (!present.Contains(piece) || BRep_Tool::Degenerated(piece))
                continue;
            TopoDS_Vertex first, last;
            TopExp::Vertices(piece, first, last);
            if (first.IsNull() || last.IsNull() || ends.Contains(first) == ends.Contains(last))
                continue;
            const TopoDS_Vertex& made = ends.Contains(first) ? last : first;
            if (kept.Contains(made))
                continue;
            const TopoDS_Vertex& end = ends.Contains(first) ? first : last;
            // The whole edge within the end vertex's tolerance, so that the piece's stretch of every face's
            // boundary stays within it (a piece alone within it is not enough: v4_SolidHandle's trims could
            // then no longer be made to run with their edges).
            // The piece is measured only where the whole edge is within it.
            const std::optional<double> whole = FarthestFrom(TopoDS::Edge(edges(i)), BRep_Tool::Pnt(end));
            if (!whole || *whole > BRep_Tool::Tolerance(end))
                continue;
            const std::optional<double> farthest = FarthestFrom(piece, BRep_Tool::Pnt(end));
            if (!farthest)
                continue;
            const int at = snapped.FindIndex(made);
            if (at == 0)
            {
                snapped.Add(made, {piece, end});
                nearest.push_back(*farthest);
            }
            else if (*farthest < nearest[static_cast<std::size_t>(at - 1)])
            {
                snapped(at) = {piece, end};
                nearest[static_cast<std::size_t>(at - 1)] = *farthest;
            }
        }
    }
    for (int i = 1; i <= snapped.Extent(); ++i)
    {
        const auto& [piece, end] = snapped(i);
        context->Remove(piece);
        context->Replace(snapped.FindKey(i).Oriented(TopAbs_FORWARD), end.Oriented(TopAbs_FORWARD));
    }
    return snapped.Extent() > 0;
}

