#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwFileTrims.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctCreaseBands.h"
#include "platform/kernel/occt/OcctCreaseBandsApart.h"
#include "platform/kernel/occt/OcctCollapsedSides.h"
#include "platform/kernel/occt/OcctCutEnds.h"
#include "platform/kernel/occt/OcctFaceByFaceCheck.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctHistoryThrough.h"
#include "platform/kernel/occt/OcctLeanCopy.h"
#include "platform/kernel/occt/OcctLeanReShape.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctOwnCopy.h"
#include "platform/kernel/occt/OcctSameParameter.h"

#include <BRep_Builder.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_GCurve.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Line.hxx>
#include <Geom_SweptSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

namespace
{
GeomAbs_Shape Criterion(long continuity)
{
    return continuity <= 1 ? GeomAbs_C0 : continuity == 2 ? GeomAbs_C1 : GeomAbs_C2;
}

// How many derivatives the criterion keeps continuous.
int Order(long continuity)
{
    return Criterion(continuity) == GeomAbs_C0 ? 0 : Criterion(continuity) == GeomAbs_C1 ? 1 : 2;
}

Handle(Geom_Surface) ExactSurface(const IwFace& face)
{
    const IwSurface* surface = face.GetSurface();
    if (!surface || surface->IsEmpty())
        return {};
    Handle(Geom_Surface) exact = OcctGeometry(*surface).surface;
    while (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(exact))
        exact = trimmed->BasisSurface();
    return exact;
}

// Planes, cylinders, cones, spheres and tori are smooth everywhere: nothing to split.
bool MaySplit(const IwFace& face)
{
    const Handle(Geom_Surface) exact = ExactSurface(face);
    return !exact.IsNull() && !exact->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
}

// Whether a knot in one direction of a B-spline leaves less than the order of continuity asked for (a
// periodic direction's first knot lies inside the surface too).
bool HasKnotBelow(const TColStd_Array1OfInteger& multiplicities, int degree, bool periodic, int order)
{
    const int first = multiplicities.Lower() + (periodic ? 0 : 1);
    const int last = multiplicities.Upper() - 1;
    for (int i = first; i <= last; ++i)
        if (degree - multiplicities(i) < order)
            return true;
    return false;
}

// Whether OCCT could find a place on the face's surface below the continuity: a B-spline surface only
// at such a knot, a surface swept along or turned about an axis only at such a knot of its B-spline profile
// (lines, circles and the other elementary profiles are smooth); other surfaces that are not smooth everywhere
// are left to OCCT.
bool MayFallBelow(const IwFace& face, long continuity)
{
    if (!MaySplit(face))
        return false;
    const Handle(Geom_Surface) exact = ExactSurface(face);
    const int order = Order(continuity);
    if (const auto swept = Handle(Geom_SweptSurface)::DownCast(exact))
    {
        Handle(Geom_Curve) profile = swept->BasisCurve();
        while (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(profile))
            profile = trimmed->BasisCurve();
        if (profile->IsKind(STANDARD_TYPE(Geom_Conic)) || profile->IsKind(STANDARD_TYPE(Geom_Line)))
            return false;
        const auto bspline = Handle(Geom_BSplineCurve)::DownCast(profile);
        return bspline.IsNull() ||
               HasKnotBelow(bspline->Multiplicities(), bspline->Degree(), bspline->IsPeriodic(), order);
    }
    const auto bspline = Handle(Geom_BSplineSurface)::DownCast(exact);
    if (bspline.IsNull())
        return true;
    return HasKnotBelow(bspline->UMultiplicities(), bspline->UDegree(), bspline->IsUPeriodic(), order) ||
           HasKnotBelow(bspline->VMultiplicities(), bspline->VDegree(), bspline->IsVPeriodic(), order);
}

// Whether a curve, in space or in a parameter plane (through its adaptor, which looks through trims), has no
// place below the order of continuity that OCCT's division could divide it at: lines, conics and Bézier curves
// have none, a B-spline only at such a knot.
template <typename Adaptor>
bool IsSmooth(const Adaptor& curve, int order)
{
    switch (curve.GetType())
    {
    case GeomAbs_Line:
    case GeomAbs_Circle:
    case GeomAbs_Ellipse:
    case GeomAbs_Hyperbola:
    case GeomAbs_Parabola:
    case GeomAbs_BezierCurve: return true;
    case GeomAbs_BSplineCurve:
    {
        const auto bspline = curve.BSpline();
        return !HasKnotBelow(bspline->Multiplicities(), bspline->Degree(), bspline->IsPeriodic(), order);
    }
    default: return false;
    }
}

// Whether OCCT's division would leave the face as it is: a face whose surface has no place below the
// continuity (MayFallBelow) is divided only along its edges, at places where their curves, in space or in the
// face's parameter plane, fall below it. Such a face that its edges give no place either goes through the whole
// division for nothing; what other faces divide of its edges reaches it all the same when the division's
// context is applied to the B-rep.
bool DividesNothing(const IwFace& face, const TopoDS_Face& shape, long continuity)
{
    if (MayFallBelow(face, continuity))
        return false;
    const int order = Order(continuity);
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        double first = 0, last = 0;
        if (const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            !curve.IsNull() && !IsSmooth(GeomAdaptor_Curve(curve), order))
            return false;
        // A seam has a curve on each side of the face's parameter plane.
        for (const TopoDS_Shape& use : {e.Current(), e.Current().Reversed()})
        {
            const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(TopoDS::Edge(use), shape, first, last);
            if (curve.IsNull() || !IsSmooth(Geom2dAdaptor_Curve(curve), order))
                return false;
        }
    }
    return true;
}

// OCCT's pieces of a divided edge keep the whole edge's curve in each neighbouring face's parameter
// plane, over their own stretch of it. The checker's face classification and the same-parameter
// measures sample a curve by its whole control polygon, so every piece of an edge divided into many
// costs as much as the edge: a neighbour whose one edge was divided 58 times took 19 ms to check,
// 5 ms with each piece on its own span. The pieces take a copy of their span of the curve, in the
// same parameters; seams (two curves on one face) and periodic curves are left as they are.
void CutCurvesToTheirSpans(const TopoDS_Shape& shape)
{
    BRep_Builder builder;
    for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next())
    {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
        {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (BRep_Tool::IsClosed(edge, face))
                continue;
            double first = 0, last = 0;
            const auto curve = Handle(Geom2d_BSplineCurve)::DownCast(BRep_Tool::CurveOnSurface(edge, face, first, last));
            if (curve.IsNull() || curve->IsPeriodic() || !(first < last) ||
                (first <= curve->FirstParameter() && last >= curve->LastParameter()))
                continue;
            const auto span = Handle(Geom2d_BSplineCurve)::DownCast(curve->Copy());
            span->Segment(first, last);
            builder.UpdateEdge(edge, span, face, BRep_Tool::Tolerance(edge));
            builder.Range(edge, face, first, last);
        }
    }
}

// What same-parameter measures of an edge: its tolerance, flags and every representation's curves, surface,
// location and range. The geometry is held, so that none of it is freed and another made in its place while
// the state is kept.
struct EdgeState
{
    double tolerance = 0;
    bool sameParameter = false, sameRange = false;
    struct Representation
    {
        Handle(Standard_Transient) curve3d, pcurve, pcurve2, surface;
        TopLoc_Location location;
        double first, last;
        bool operator==(const Representation& o) const
        {
            return curve3d == o.curve3d && pcurve == o.pcurve && pcurve2 == o.pcurve2 && surface == o.surface &&
                   location.IsEqual(o.location) && first == o.first && last == o.last;
        }
    };
    std::vector<Representation> representations;

    // Whether every representation of `other` is one of these, at the same tolerance and flags.
    bool Holds(const EdgeState& other) const
    {
        return tolerance == other.tolerance && sameParameter == other.sameParameter &&
               sameRange == other.sameRange &&
               std::all_of(other.representations.begin(), other.representations.end(), [&](const Representation& r) {
                   return std::find(representations.begin(), representations.end(), r) != representations.end();
               });
    }
};

EdgeState StateOf(const TopoDS_Edge& edge)
{
    EdgeState state{BRep_Tool::Tolerance(edge), BRep_Tool::SameParameter(edge), BRep_Tool::SameRange(edge), {}};
    for (const Handle(BRep_CurveRepresentation)& r : Handle(BRep_TEdge)::DownCast(edge.TShape())->Curves())
    {
        EdgeState::Representation rep{{}, {}, {}, {}, r->Location(), 0, 0};
        if (r->IsCurve3D())
            rep.curve3d = r->Curve3D();
        if (r->IsCurveOnSurface())
        {
            rep.pcurve = r->PCurve();
            rep.surface = r->Surface();
        }
        if (r->IsCurveOnClosedSurface())
            rep.pcurve2 = r->PCurve2();
        if (const auto curve = Handle(BRep_GCurve)::DownCast(r))
            curve->Range(rep.first, rep.last);
        state.representations.push_back(rep);
    }
    return state;
}

// The edges of a shape before the division, to tell the edges after it that are made only of what one of
// them was made of: the division copies most edges of the faces it splits, each piece of a face taking the
// same curves over the same range where the face's boundary is not cut (82 of the teapot's 453 edges after
// it, besides 49 it left as they were).
class EdgesBefore
{
public:
    explicit EdgesBefore(const TopoDS_Shape& shape)
    {
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(shape, TopAbs_EDGE, edges);
        for (int i = 1; i <= edges.Extent(); ++i)
        {
            m_States.push_back(StateOf(TopoDS::Edge(edges(i))));
            for (const EdgeState::Representation& r : m_States.back().representations)
                if (!r.curve3d.IsNull())
                    m_ByCurve.emplace(r.curve3d.get(), m_States.size() - 1);
        }
    }

    bool MadeOfOne(const TopoDS_Edge& edge) const
    {
        const EdgeState state = StateOf(edge);
        if (!state.sameParameter || !state.sameRange)
            return false;
        for (const EdgeState::Representation& r : state.representations)
            if (!r.curve3d.IsNull())
            {
                const auto [from, to] = m_ByCurve.equal_range(r.curve3d.get());
                return std::any_of(from, to, [&](const auto& at) { return m_States[at.second].Holds(state); });
            }
        return false;
    }

private:
    std::vector<EdgeState> m_States;
    std::unordered_multimap<const void*, std::size_t> m_ByCurve;
};

// The edges the division made or changed, made same-parameter as every converted edge is. An edge made only
// of what an edge before it was made of stays as the conversion made that edge: measured again, it is kept
// as it is (measuring all edges took 54 of the teapot's 490 M of division).
bool MakeDividedEdgesSameParameter(const TopoDS_Shape& shape, const EdgesBefore& before, double tolerance)
{
    TopTools_IndexedMapOfShape all;
    TopExp::MapShapes(shape, TopAbs_EDGE, all);
    std::vector<TopoDS_Edge> divided;
    BRep_Builder builder;
    for (int i = 1; i <= all.Extent(); ++i)
    {
        const TopoDS_Edge& edge = TopoDS::Edge(all(i));
        // A degenerate edge has no curve in space to agree with.
        if (BRep_Tool::Degenerated(edge))
            builder.SameParameter(edge, true);
        else if (!before.MadeOfOne(edge))
            divided.push_back(edge);
    }
    return MakeEdgesSameParameter(divided, tolerance, IwTrimsAsFileStored());
}

// OCCT ends a cut across a face at a vertex on the face's boundary edge, which may lie off the cut's surface
// within its own tolerance, and does not always widen the vertex enough (v5_teapot's largest B-rep: cuts
// ending 0.00165 from a vertex of 0.00148), which the checker refuses. Each vertex farther from the end of one
// of its edges' curves in space than the checker allows there (the wider of the vertex and the edge) is
// widened to the farthest such miss; false, with nothing widened, when a miss is wider than `tolerance` (the
// B-rep's): the split is then no result, and is neither converted back nor checked.
bool WidenVerticesToTheirEdgesEnds(const TopoDS_Shape& shape, double tolerance)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    std::vector<std::pair<TopoDS_Vertex, double>> widened;
    for (int i = 1; i <= edges.Extent(); ++i)
    {
        const TopoDS_Edge edge = TopoDS::Edge(edges(i).Oriented(TopAbs_FORWARD));
        if (BRep_Tool::Degenerated(edge))
            continue;
        double first = 0, last = 0;
        TopLoc_Location location;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, location, first, last);
        if (curve.IsNull())
            continue;
        for (TopoDS_Iterator it(edge); it.More(); it.Next())
        {
            const TopoDS_Vertex& vertex = TopoDS::Vertex(it.Value());
            const TopAbs_Orientation end = vertex.Orientation();
            if (end != TopAbs_FORWARD && end != TopAbs_REVERSED)
                continue;
            const gp_Pnt at = curve->Value(end == TopAbs_FORWARD ? first : last).Transformed(location.Transformation());
            // Compared as the checker compares, squared.
            const double allowed = std::max(BRep_Tool::Tolerance(vertex), BRep_Tool::Tolerance(edge));
            const double miss = BRep_Tool::Pnt(vertex).SquareDistance(at);
            if (miss <= allowed * allowed)
                continue;
            // Just over the miss, so that the checker's squared comparison takes it after rounding.
            const double wider = std::sqrt(miss) * (1 + 1e-9);
            if (wider > tolerance)
                return false;
            widened.emplace_back(vertex, wider);
        }
    }
    BRep_Builder builder;
    for (const auto& [vertex, wider] : widened)
        if (wider > BRep_Tool::Tolerance(vertex))
            builder.UpdateVertex(vertex, wider);
    return true;
}

// Whether OCCT's division would split one of the faces (converted in `map`) itself. Each face that may fall
// below the continuity is asked, those of fewest edges first: asking samples every curve of the face's
// boundary, and one face that splits is enough.
bool SomeFaceSplits(const IwTArray<IwFace*>& faces, const IwShapeMap& map, long continuity)
{
    std::vector<std::pair<int, TopoDS_Face>> asked;
    for (const IwFace* face : faces)
    {
        if (!MayFallBelow(*face, continuity))
            continue;
        const TopoDS_Shape shape = map.FindShape(face);
        if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
            return true;
        int edges = 0;
        for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
            ++edges;
        asked.emplace_back(edges, TopoDS::Face(shape));
    }
    std::stable_sort(asked.begin(), asked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return std::any_of(asked.begin(), asked.end(),
                       [&](const auto& a) { return SplitsAtCreases(a.second, Criterion(continuity)); });
}

std::size_t CountFaces(const IwBrep& brep)
{
    IwTArray<IwFace*> faces;
    brep.GetFaces(faces);
    return faces.GetSize();
}
} // namespace

IwStatus IwBrep::SubdivideFacesAtDiscontinuities(const IwTArray<IwFace*>& faces, long continuity)
{
    bool any = false;
    for (const IwFace* face : faces)
    {
        if (face->GetBrep() != this)
            return IW_ERR_GENERAL;
        any |= MayFallBelow(*face, continuity);
    }
    // OCCT divides faces only where their surfaces fall below the continuity; without such a place
    // the B-rep is not converted at all. Otherwise every face that is not smooth everywhere goes to
    // OCCT, which also divides their edges where those fall below it, but for faces it would leave as they are.
    if (!any)
        return IW_EMPTY_RESULT;
    IwBrep* result = nullptr;
    bool nothingToSplit = false;
    // The checker's verdict on the divided shape, which the split B-rep keeps as its own: reached while the shape
    // is made into the split B-rep, and set whenever the operation succeeds.
    bool passed = false;
    const IwStatus status = RunOcctOperation(
        *GetContext(), {this}, GetTolerance(),
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap& map, const Message_ProgressRange&)
        {
            // Only a face split makes a result: where OCCT's surface tool finds no split value inside any face's
            // bounds (the creases lie outside the trimmed part of the surface, or the surface runs smoothly
            // across its repeated knots), the division could only divide edges, and the B-rep would stay as it
            // was after all of it (v3_Camera: 11 of its 19 B-reps given to the division).
            if (!SomeFaceSplits(faces, map, continuity))
            {
                nothingToSplit = true;
                return IwOcctRun{};
            }
            std::optional<OcctOwnCopy> lean = LeanCopyForTool(shapes.front());
            OcctOwnCopy own = lean ? std::move(*lean) : CopyForTool(shapes.front());
            const EdgesBefore before(own.shape);
            // Only the listed faces that the division could change are divided; the context carries their split
            // edges into the neighbouring faces when it is applied to the whole shape.
            BRep_Builder builder;
            TopoDS_Compound chosen;
            builder.MakeCompound(chosen);
            for (const IwFace* face : faces)
                if (MaySplit(*face))
                    for (const TopoDS_Shape& copied : own.history->Modified(map.FindShape(face)))
                        if (!DividesNothing(*face, TopoDS::Face(copied), continuity))
                            builder.Add(chosen, copied);
            Handle(ShapeBuild_ReShape) context = new OcctLeanReShape;
            // Faces creased many times are divided into bands first, then the bands as the other faces: each
            // band apart from the others on the kernel's threads, else all one after another in one context.
            const bool banded = DivideIntoBands(chosen, Order(continuity), context);
            std::vector<Handle(ShapeBuild_ReShape)> contexts{context};
            OcctDivision division;
            const OcctDividedApart apart =
                banded ? DivideBandsApart(chosen, context, Criterion(continuity)) : OcctDividedApart{};
            if (!apart.contexts.empty())
            {
                division = apart;
                contexts.insert(contexts.end(), apart.contexts.begin(), apart.contexts.end());
            }
            else if (banded)
            {
                TopoDS_Compound toDivide;
                builder.MakeCompound(toDivide);
                for (TopExp_Explorer f(context->Apply(chosen), TopAbs_FACE); f.More(); f.Next())
                    builder.Add(toDivide, f.Current());
                division = DivideAtCreases(toDivide, Criterion(continuity), context);
            }
            else
            {
                division = DivideAtCreases(chosen, Criterion(continuity), context);
            }
            IwOcctRun run;
            if (!division.divided && (!banded || division.failed))
            {
                nothingToSplit = !banded && !division.failed;
                return run;
            }
            // The history only of the B-rep's own shapes is carried through the contexts: only theirs is asked.
            run.result = own.shape;
            OcctHistoryThrough history(shapes.front(), *own.history);
            for (const Handle(ShapeBuild_ReShape)& applied : contexts)
            {
                run.result = applied->Apply(run.result);
                history.Through(*applied);
            }
            Handle(ShapeBuild_ReShape) ends = new OcctLeanReShape;
            if (EndCutsAtNearbyVertices(shapes.front(), *history.History(), run.result, ends))
            {
                run.result = ends->Apply(run.result);
                history.Through(*ends);
            }
            TopTools_IndexedMapOfShape unchanged;
            TopExp::MapShapes(own.shape, TopAbs_FACE, unchanged);
            Handle(ShapeBuild_ReShape) jumps = new OcctLeanReShape;
            if (CloseJumpsAlongCollapsedSides(run.result, unchanged, GetTolerance(), jumps))
            {
                run.result = jumps->Apply(run.result);
                history.Through(*jumps);
            }
            run.history = history.History();
            // The edges OCCT divided are left off same-parameter; made so as every converted edge is, the
            // divided shape stands for the split B-rep, which is checked with it instead of converted back.
            CutCurvesToTheirSpans(run.result);
            if (!MakeDividedEdgesSameParameter(run.result, before, GetTolerance()) ||
                !WidenVerticesToTheirEdgesEnds(run.result, GetTolerance()))
                return IwOcctRun{};
            run.standsForResult = true;
            // A division seldom gives faces the checker refuses: they are checked as expected to pass, costliest
            // first.
            run.beside = [shape = run.result, measured = KeptTraceMeasures(), &passed] {
                std::string problem;
                try
                {
                    passed = PassesFaceByFace(shape, problem, true, measured);
                }
                catch (const Standard_Failure&)
                {
                    passed = false;
                }
            };
            // The contexts hold every piece the division made on the way (on v5_teapot's largest B-rep 1 to 2.4 ms
            // to free at 4 threads), let go of while the check runs.
            run.madeOnTheWay.assign(contexts.begin(), contexts.end());
            run.madeOnTheWay.insert(run.madeOnTheWay.end(), {ends, jumps});
            return run;
        },
        result);
    if (nothingToSplit)
        return IW_EMPTY_RESULT;
    if (status != IW_SUCCESS)
        return status == IW_EMPTY_RESULT ? IW_ERR_GENERAL : status;
    std::unique_ptr<IwBrep> owned(result);
    if (CountFaces(*result) == CountFaces(*this))
        return IW_EMPTY_RESULT;
    // Split faces whose trims no longer run with their edges, or that OCCT's checker refuses, are no
    // result: the B-rep stays as it was. The check is the split B-rep's (CheckTopology), on the shape it keeps.
    if (result->CheckLinks() != IW_SUCCESS || !passed)
        return IW_ERR_GENERAL;
    ReplaceContents(*result);
    return IW_SUCCESS;
}
