/*
 * Edits a B-rep in place by handing RunOcctOperation a lambda that turns the B-rep's shape into a
 * new one and returns it with a history of what became of its parts. Elements to change are picked
 * on the given shape through the map, which leads from a shape to its kernel element; where a tool
 * works on its own copy, the copy's history carries the choice over. ReplaceContents comes last,
 * so an edit that fails before it leaves the B-rep as it was.
 */
#include "platform/kernel/IwBrepRepair.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeUpgrade_ShapeDivideClosed.hxx>
#include <ShapeUpgrade_ShapeDivideClosedEdges.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2d.hxx>

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_set>

namespace
{

// Runs the tool; the B-rep takes the result when the tool changed the face,
// edge or vertex counts.
IwStatus RunInPlace(IwBrep& brep, const IwOcctAlgorithm& algorithm)
{
    IwBrep* result = nullptr;
    const IwStatus status =
        RunOcctOperation(*brep.GetContext(), {&brep}, brep.GetTolerance(), algorithm, result);
    // Callers read IW_EMPTY_RESULT as nothing changed, so an operation that ends with that status
    // is reported as an error instead.
    if (status != IW_SUCCESS)
        return status == IW_EMPTY_RESULT ? IW_ERR_GENERAL : status;
    std::unique_ptr<IwBrep> owned(result);
    IwTArray<IwFace*> facesBefore, facesAfter;
    IwTArray<IwEdge*> edgesBefore, edgesAfter;
    IwTArray<IwVertex*> verticesBefore, verticesAfter;
    brep.GetFaces(facesBefore);
    brep.GetEdges(edgesBefore);
    brep.GetVertices(verticesBefore);
    result->GetFaces(facesAfter);
    result->GetEdges(edgesAfter);
    result->GetVertices(verticesAfter);
    // One differing count is enough: merging two faces over one edge takes a face and an edge
    // away. A change to geometry alone leaves the counts equal and is discarded here.
    if (facesBefore.GetSize() == facesAfter.GetSize() && edgesBefore.GetSize() == edgesAfter.GetSize() &&
        verticesBefore.GetSize() == verticesAfter.GetSize())
        return IW_EMPTY_RESULT;
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

using ElementSet = std::unordered_set<const IwTopology*>;

// The listed elements, or nothing when one is missing or belongs to another B-rep.
template <class T> std::optional<ElementSet> ElementsOf(const IwBrep& brep, const std::vector<T*>& elements)
{
    // Checked before any shape work, so one bad entry rejects the whole list. Repeated elements
    // collapse in the set.
    for (const T* element : elements)
        if (!element || element->GetBrep() != &brep)
            return std::nullopt;
    return ElementSet(elements.begin(), elements.end());
}

} // namespace

// Listing an edge allows its removal but does not force it: the tool drops it only where the faces
// on both sides share a surface within the two tolerances. The fitted result is taken whole or not
// at all.
IwStatus IwMergeFacesAcrossEdges(IwBrep& brep, const std::vector<IwEdge*>& edges, double tolerance,
                                 double angleDegrees)
{
    if (edges.empty())
        return IW_EMPTY_RESULT;
    const std::unordered_set<const IwTopology*> removable(edges.begin(), edges.end());
    // With a tolerance of 0.01 and a B-rep tolerance of 0.001 the limit is 0.01, so an edge that
    // needs 0.02 after fitting gives up the merge.
    const double limit = std::max(tolerance, brep.GetTolerance());
    return RunInPlace(
        brep,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)
        {
            OcctOwnCopy own = CopyForTool(shapes.front());
            ShapeUpgrade_UnifySameDomain unify(own.shape, false, true, false);
            unify.SetLinearTolerance(tolerance);
            unify.SetAngularTolerance(angleDegrees * M_PI / 180.0);
            // Every other edge stays, so that only the chosen ones can go.
            TopTools_IndexedMapOfShape all;
            // Edges are looked up on the given shape, which the map knows, while the tool works on
            // the copy; the copy's history leads from one to the other. KeepShape has to be told
            // before Build.
            TopExp::MapShapes(shapes.front(), TopAbs_EDGE, all);
            for (int i = 1; i <= all.Extent(); ++i)
            {
                if (!removable.count(map.Find(all(i))))
                    for (const TopoDS_Shape& copied : own.history->Modified(all(i)))
                        unify.KeepShape(copied);
            }
            unify.Build();
            // Faces that are only nearly coplanar leave edges off the merged plane:
            // they are fitted to it (pcurves, tolerances), and the merge stands only
            // when they stay within the tolerance.
            ShapeFix_Shape fix(unify.Shape());
            fix.Perform();
            TopoDS_Shape merged = fix.Shape();
            // This can raise edge tolerances, so it has to come before the check against the
            // limit.
            BRepLib::UpdateTolerances(merged, true);
            for (TopExp_Explorer e(merged, TopAbs_EDGE); e.More(); e.Next())
            {
                if (BRep_Tool::Tolerance(TopoDS::Edge(e.Current())) > limit)
                    return IwOcctRun{};
            }
            if (!BRepCheck_Analyzer(merged).IsValid())
                return IwOcctRun{};
            // The histories are joined in the order the steps ran, copy, merge, fit, so that an
            // original face can be followed through to the final shape.
            own.history->Merge(unify.History());
            own.history->Merge(fix.Context()->History());
            return IwOcctRun{merged, own.history};
        });
}

IwStatus IwDeleteTopologicalVertex(IwBrep& brep, IwVertex& vertex)
{
    return IwDeleteTopologicalVertices(brep, {&vertex});
}

// A vertex goes when the two edges meeting at it join into one, which lowers the vertex and edge
// counts by one each and so counts as a change in RunInPlace. A listed vertex at a real corner
// stays.
IwStatus IwDeleteTopologicalVertices(IwBrep& brep, const std::vector<IwVertex*>& vertices)
{
    if (vertices.empty())
        return IW_EMPTY_RESULT;
    const std::optional<ElementSet> removable = ElementsOf(brep, vertices);
    if (!removable)
        return IW_ERR_GENERAL;
    return RunInPlace(
        brep,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)
        {
            OcctOwnCopy own = CopyForTool(shapes.front());
            // Edge merging is on and face merging off, the reverse of the flags in
            // IwMergeFacesAcrossEdges.
            ShapeUpgrade_UnifySameDomain unify(own.shape, true, false, false);
            TopTools_IndexedMapOfShape all;
            TopExp::MapShapes(shapes.front(), TopAbs_VERTEX, all);
            for (int i = 1; i <= all.Extent(); ++i)
            {
                if (!removable->count(map.Find(all(i))))
                    for (const TopoDS_Shape& copied : own.history->Modified(all(i)))
                        unify.KeepShape(copied);
            }
            unify.Build();
            own.history->Merge(unify.History());
            return IwOcctRun{unify.Shape(), own.history};
        });
}

// No own copy is taken here: changed faces and their wires are built new, and the given shape is
// only read.
IwStatus IwDeleteEdgesIfTopological(IwBrep& brep, const std::vector<IwEdge*>& edges)
{
    if (edges.empty())
        return IW_EMPTY_RESULT;
    const std::optional<ElementSet> removable = ElementsOf(brep, edges);
    if (!removable)
        return IW_ERR_GENERAL;
    return RunInPlace(
        brep,
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)
        {
            // Only an edge inside its face can go without changing the face: each face holding one is
            // made again without it.
            BRepTools_ReShape reshape;
            BRep_Builder builder;
            for (TopExp_Explorer f(shapes.front(), TopAbs_FACE); f.More(); f.Next())
            {
                const TopoDS_Face& face = TopoDS::Face(f.Current());
                bool changed = false;
                TopoDS_Shape rebuilt = face.EmptyCopied();
                for (TopoDS_Iterator w(face.Oriented(TopAbs_FORWARD), false, false); w.More(); w.Next())
                {
                    TopoDS_Wire wire;
                    builder.MakeWire(wire);
                    bool empty = true;
                    for (TopoDS_Iterator e(w.Value(), false, false); e.More(); e.Next())
                    {
                        // An INTERNAL edge has the face's material on both sides. A listed edge
                        // that bounds the face fails this test and is kept.
                        if (e.Value().Orientation() == TopAbs_INTERNAL && removable->count(map.Find(e.Value())))
                        {
                            changed = true;
                            continue;
                        }
                        builder.Add(wire, e.Value());
                        empty = false;
                    }
                    wire.Closed(w.Value().Closed());
                    // A wire whose edges all went is left out, so the face gets no empty loop.
                    if (!empty)
                        builder.Add(rebuilt, wire);
                }
                if (changed)
                    reshape.Replace(face.Oriented(TopAbs_FORWARD), rebuilt.Oriented(TopAbs_FORWARD));
            }
            // Braces evaluate from left to right, so Apply has run before History is read.
            return IwOcctRun{reshape.Apply(shapes.front()), reshape.History()};
        });
}

namespace
{

// Runs one of OCCT's dividing tools, cutting each closed element once.
template <class Divide> IwStatus SplitClosed(IwBrep& brep)
{
    return RunInPlace(
        brep,
        [](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange&)
        {
            OcctOwnCopy own = CopyForTool(shapes.front());
            Divide divide(own.shape);
            // One cut leaves two pieces of a closed face or edge, so the counts compared in
            // RunInPlace change.
            divide.SetNbSplitPoints(1);
            IwOcctRun run;
            if (!divide.Perform())
                return run;
            own.history->Merge(divide.GetContext()->History());
            run.result = divide.Result();
            run.history = own.history;
            return run;
        });
}

} // namespace

IwStatus IwSplitClosedFaces(IwBrep& brep)
{
    return SplitClosed<ShapeUpgrade_ShapeDivideClosed>(brep);
}

IwStatus IwSplitClosedEdges(IwBrep& brep)
{
    return SplitClosed<ShapeUpgrade_ShapeDivideClosedEdges>(brep);
}

namespace
{

// The surface with u and v exchanged: point (u, v) of the result is point (v, u) of the source.
Handle(Geom_Surface) SwappedUV(const Handle(Geom_Surface) & surface)
{
    if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface))
    {
        // With the old axes X and Y, old point (3, 1) is 3X + 1Y; the new frame has Y first, and
        // (1, 3) gives 1Y + 3X, the same place.
        const gp_Ax3& frame = plane->Position();
        // x along the old y, y along the old x: the normal turns over.
        return new Geom_Plane(
            gp_Ax3(frame.Location(), frame.YDirection().Crossed(frame.XDirection()), frame.YDirection()));
    }
    Handle(Geom_BSplineSurface) nurbs = GeomConvert::SurfaceToBSplineSurface(surface);
    nurbs->ExchangeUV();
    return nurbs;
}

} // namespace

// This calls RunOcctOperation itself because exchanging u and v leaves the element counts equal,
// and RunInPlace would throw the result away as unchanged.
IwStatus IwSwapFacesUV(IwBrep& brep, const std::vector<IwFace*>& faces)
{
    if (faces.empty())
        return IW_EMPTY_RESULT;
    const std::unordered_set<const IwTopology*> chosen(faces.begin(), faces.end());
    IwBrep* result = nullptr;
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)
        {
            OcctOwnCopy own = CopyForTool(shapes.front());
            Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
            // Mirroring in the line u = v exchanges the coordinates, (3, 1) to (1, 3), matching
            // what SwappedUV does to the surface.
            const gp_Ax2d diagonal(gp_Pnt2d(0, 0), gp_Dir2d(1, 1));
            BRep_Builder builder;
            for (TopExp_Explorer f(shapes.front(), TopAbs_FACE); f.More(); f.Next())
            {
                if (!chosen.count(map.Find(f.Current())))
                    continue;
                for (const TopoDS_Shape& copied : own.history->Modified(f.Current()))
                {
                    // Read as forward, the wires come out with the orientation they have relative
                    // to the surface; the face's own orientation is dealt with at Replace.
                    const TopoDS_Face face = TopoDS::Face(copied.Oriented(TopAbs_FORWARD));
                    TopLoc_Location location;
                    // The surface comes without its location, which is handed on unchanged: the
                    // new face and the new parameter curves must name the same surface and
                    // location to be matched.
                    const Handle(Geom_Surface) swapped = SwappedUV(BRep_Tool::Surface(face, location));
                    TopoDS_Face turned;
                    builder.MakeFace(turned, swapped, location, BRep_Tool::Tolerance(face));
                    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
                    {
                        for (TopExp_Explorer e(w.Current(), TopAbs_EDGE); e.More(); e.Next())
                        {
                            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
                            double first = 0, last = 0;
                            const double tolerance = BRep_Tool::Tolerance(edge);
                            // A seam edge has two parameter curves on the face, one per
                            // orientation. Starting from the forward edge fixes which one is
                            // first, and both are set in one call.
                            if (BRep_Tool::IsClosed(edge, face))
                            {
                                TopoDS_Edge forward = TopoDS::Edge(edge.Oriented(TopAbs_FORWARD));
                                Handle(Geom2d_Curve) c1 =
                                    BRep_Tool::CurveOnSurface(forward, face, first, last);
                                Handle(Geom2d_Curve) c2 = BRep_Tool::CurveOnSurface(
                                    TopoDS::Edge(forward.Reversed()), face, first, last);
                                // The edge is updated in place, so neighbouring faces go on
                                // sharing it; without the own copy this would alter the given
                                // shape.
                                builder.UpdateEdge(forward,
                                                   Handle(Geom2d_Curve)::DownCast(c1->Mirrored(diagonal)),
                                                   Handle(Geom2d_Curve)::DownCast(c2->Mirrored(diagonal)),
                                                   swapped, location, tolerance);
                            }
                            else
                            {
                                Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(edge, face, first, last);
                                if (!c.IsNull())
                                    builder.UpdateEdge(edge,
                                                       Handle(Geom2d_Curve)::DownCast(c->Mirrored(diagonal)),
                                                       swapped, location, tolerance);
                            }
                            // The mirrored curve keeps its parameters, so the old first and last
                            // hold on the new surface too.
                            builder.Range(edge, swapped, location, first, last);
                        }
                        // Exchanging u and v mirrors the loops in the parameter plane: each
                        // wire runs the other way to keep its material on its left.
                        builder.Add(turned, w.Current().Reversed());
                    }
                    // The face keeps its side: its orientation turns with the surface's normal.
                    reshape->Replace(copied, copied.Orientation() == TopAbs_REVERSED
                                                 ? turned
                                                 : TopoDS_Shape(turned.Reversed()));
                }
            }
            IwOcctRun run;
            run.result = reshape->Apply(own.shape);
            own.history->Merge(reshape->History());
            run.history = own.history;
            return run;
        },
        result);
    if (status != IW_SUCCESS)
        return status;
    std::unique_ptr<IwBrep> owned(result);
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}
