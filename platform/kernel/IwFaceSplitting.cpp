#include "platform/kernel/IwFaceSplitting.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctAffineSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepOffsetAPI_NormalProjection.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomConvert.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntTools_CommonPrt.hxx>
#include <IntTools_EdgeEdge.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace
{

TopoDS_Edge EdgeOf(const IwCurve& curve)
{
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    if (geometry.curve3d.IsNull())
        return {};
    BRepBuilderAPI_MakeEdge make(geometry.curve3d, geometry.interval.min, geometry.interval.max);
    return make.IsDone() ? make.Edge() : TopoDS_Edge();
}

// The tool as far off the faces as the cut may lie: a tolerance of its own costs the splitter less than
// a fuzzy value over every shape.
TopoDS_Shape WithTolerance(const TopoDS_Edge& edge, double tolerance)
{
    BRep_Builder builder;
    if (tolerance > BRep_Tool::Tolerance(edge))
    {
        builder.UpdateEdge(edge, tolerance);
        for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next())
            builder.UpdateVertex(TopoDS::Vertex(v.Current()), tolerance);
    }
    return edge;
}

TopoDS_Face FaceShape(const IwFace& face)
{
    const std::shared_ptr<const IwOcctShape> shape = CachedOcctShape(*face.GetBrep());
    const TopoDS_Shape found = shape->map.FindShape(&face);
    return found.IsNull() ? TopoDS_Face() : TopoDS::Face(found);
}

// Every edge of the shape as a kernel curve over the edge's range.
void AppendEdgeCurves(IwContext& context, const TopoDS_Shape& shape, std::vector<IwCurve*>& curves)
{
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
    {
        double first, last;
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull() || BRep_Tool::Degenerated(edge))
            continue;
        if (IwCurve* made = MakeIwCurve(context, curve, first, last))
            curves.push_back(made);
    }
}

// Each tool edge lying on a face whose surface is an affine image of its parameters gets its parameter-plane
// curve on that face, exact and at once: the splitter would otherwise approximate it from point projections.
void GiveToolsTheirCurvesOnAffineFaces(const TopTools_ListOfShape& tools,
                                       const TopTools_ListOfShape& arguments)
{
    BRep_Builder builder;
    for (const TopoDS_Shape& argument : arguments)
        for (TopExp_Explorer f(argument, TopAbs_FACE); f.More(); f.Next())
        {
            const TopoDS_Face& face = TopoDS::Face(f.Current());
            const std::optional<OcctAffineSurface> affine = OcctAffineSurface::Of(BRep_Tool::Surface(face));
            if (!affine)
                continue;
            for (const TopoDS_Shape& tool : tools)
            {
                if (tool.ShapeType() != TopAbs_EDGE)
                    continue;
                const TopoDS_Edge& edge = TopoDS::Edge(tool);
                double first, last;
                const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
                if (curve.IsNull())
                    continue;
                const double tolerance = BRep_Tool::Tolerance(edge);
                if (const Handle(Geom2d_Curve) onFace = affine->CurveOnSurface(curve, first, last, tolerance))
                    builder.UpdateEdge(edge, onFace, face, tolerance);
            }
        }
}

// The count of faces, or of edges, of the B-rep.
template <class T> std::size_t Count(const IwBrep& brep)
{
    IwTArray<T*> elements;
    if constexpr (std::is_same_v<T, IwFace>)
        brep.GetFaces(elements);
    else
        brep.GetEdges(elements);
    return elements.GetSize();
}

// The B-rep split by the tool shapes (general fuse, so that split elements keep their history), taking
// the result in place when the count of its elements of kind T grew.
template <class T>
IwStatus SplitInPlace(IwBrep& brep, const TopTools_ListOfShape& tools)
{
    if (tools.IsEmpty())
        return IW_EMPTY_RESULT;
    const std::size_t before = Count<T>(brep);
    IwBrep* result = nullptr;
    const IwStatus status = RunOcctOperation(
        *brep.GetContext(), {&brep}, brep.GetTolerance(),
        [&](const std::vector<TopoDS_Shape>& shapes, const IwShapeMap&, const Message_ProgressRange& progress)
        {
            // The faces are split, not the volumes they bound: a solid split by a face would gain the
            // face's pieces inside it. The split faces are gathered into shells and solids again.
            BRepAlgoAPI_Splitter splitter;
            TopTools_ListOfShape arguments;
            for (TopExp_Explorer f(shapes.front(), TopAbs_FACE); f.More(); f.Next())
                arguments.Append(f.Current());
            if (arguments.IsEmpty())
                arguments.Append(shapes.front());
            GiveToolsTheirCurvesOnAffineFaces(tools, arguments);
            splitter.SetArguments(arguments);
            splitter.SetTools(tools);
            splitter.SetNonDestructive(true);
            splitter.Build(progress);
            if (!splitter.IsDone() || splitter.HasErrors())
                return IwOcctRun{};
            std::vector<TopoDS_Face> faces;
            for (TopExp_Explorer f(splitter.Shape(), TopAbs_FACE); f.More(); f.Next())
                faces.push_back(TopoDS::Face(f.Current()));
            return IwOcctRun{faces.empty() ? splitter.Shape() : OcctShellsOfFaces(faces), splitter.History()};
        },
        result);
    if (status != IW_SUCCESS)
        return status;
    std::unique_ptr<IwBrep> owned(result);
    if (Count<T>(*result) == before)
        return IW_EMPTY_RESULT;
    brep.ReplaceContents(*result);
    return IW_SUCCESS;
}

} // namespace

IwStatus IwSplitFacesAlongCurves(IwBrep& brep, const std::vector<const IwCurve*>& curves, double tolerance,
                                 const std::vector<const IwFace*>& cuttingFaces)
{
    TopTools_ListOfShape tools;
    for (const IwCurve* curve : curves)
        if (curve)
            if (const TopoDS_Edge edge = EdgeOf(*curve); !edge.IsNull())
                tools.Append(WithTolerance(edge, tolerance));
    for (const IwFace* face : cuttingFaces)
        if (const TopoDS_Face shape = FaceShape(*face); !shape.IsNull())
            tools.Append(shape);
    return SplitInPlace<IwFace>(brep, tools);
}

IwStatus IwSplitEdgesAtPoints(IwBrep& brep, const std::vector<IwPoint3d>& points, double tolerance)
{
    TopTools_ListOfShape tools;
    for (const IwPoint3d& point : points)
    {
        const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(ToOcct(point)).Vertex();
        BRep_Builder().UpdateVertex(vertex, tolerance);
        tools.Append(vertex);
    }
    return SplitInPlace<IwEdge>(brep, tools);
}

IwCurve* IwCreateIsoParametricCurve(IwContext& context, const IwSurface& surface, int direction, double value)
{
    const IwSurfaceGeometry& geometry = OcctGeometry(surface);
    if (geometry.surface.IsNull())
        return nullptr;
    const IwExtent1d across = direction == 0 ? geometry.domain.v : geometry.domain.u;
    const IwExtent1d along = direction == 0 ? geometry.domain.u : geometry.domain.v;
    if (value < across.min || value > across.max)
        return nullptr;
    try
    {
        const Handle(Geom_Curve) iso = direction == 0 ? geometry.surface->VIso(value) : geometry.surface->UIso(value);
        return iso.IsNull() ? nullptr : MakeIwCurve(context, iso, along.min, along.max);
    }
    catch (const Standard_Failure&)
    {
        return nullptr;
    }
}

IwStatus IwIntersectFaces(IwContext& context, const IwFace& face, const IwFace& other, double tolerance,
                          std::vector<IwCurve*>& curves)
{
    try
    {
        const TopoDS_Face a = FaceShape(face), b = FaceShape(other);
        if (a.IsNull() || b.IsNull())
            return IW_ERR_GENERAL;
        BRepAlgoAPI_Section section(a, b, false);
        section.SetFuzzyValue(tolerance);
        section.Approximation(true);
        section.Build();
        if (!section.IsDone() || section.HasErrors())
            return IW_ERR_GENERAL;
        AppendEdgeCurves(context, section.Shape(), curves);
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

IwStatus IwIntersectCurveFaces(const IwCurve& curve, const IwBrep& brep, const std::vector<const IwFace*>& faces,
                               double tolerance, std::vector<double>& parameters)
{
    const IwCurveGeometry& geometry = OcctGeometry(curve);
    if (geometry.curve3d.IsNull())
        return IW_ERR_GENERAL;
    try
    {
        std::vector<const IwFace*> all = faces;
        if (all.empty())
        {
            IwTArray<IwFace*> listed;
            brep.GetFaces(listed);
            for (std::size_t i = 0; i < listed.GetSize(); ++i)
                all.push_back(listed[i]);
        }
        const Handle(Geom_Curve) bounded =
            new Geom_TrimmedCurve(geometry.curve3d, geometry.interval.min, geometry.interval.max);
        for (const IwFace* face : all)
        {
            const TopoDS_Face shape = FaceShape(*face);
            if (shape.IsNull())
                continue;
            GeomAPI_IntCS intersect(bounded, BRep_Tool::Surface(shape));
            if (!intersect.IsDone())
                continue;
            for (int i = 1; i <= intersect.NbPoints(); ++i)
            {
                double u, v, w;
                intersect.Parameters(i, u, v, w);
                const TopAbs_State state = BRepClass_FaceClassifier(shape, gp_Pnt2d(u, v), tolerance).State();
                if (state == TopAbs_IN || state == TopAbs_ON)
                    parameters.push_back(w);
            }
        }
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}

namespace
{

// The curve projected onto each face on its own, so that every projected curve is known by its face; a
// face the projection fails on gives nothing.
IwStatus ProjectFaceByFace(IwContext& context, const IwCurve& curve, const std::vector<IwFace*>& faces,
                           std::vector<IwCurve*>& curves, std::vector<IwFace*>& onFaces,
                           const std::function<TopoDS_Shape(const TopoDS_Edge&, const TopoDS_Face&)>& project)
{
    const TopoDS_Edge edge = EdgeOf(curve);
    if (edge.IsNull())
        return IW_ERR_GENERAL;
    for (IwFace* face : faces)
    {
        try
        {
            const TopoDS_Face shape = FaceShape(*face);
            if (shape.IsNull())
                continue;
            const TopoDS_Shape projected = project(edge, shape);
            if (projected.IsNull())
                continue;
            AppendEdgeCurves(context, projected, curves);
            onFaces.resize(curves.size(), face);
        }
        catch (const Standard_Failure&)
        {
        }
    }
    return IW_SUCCESS;
}

} // namespace

namespace
{
// Below this cosine between the direction and a plane's normal the projection runs too nearly along the
// plane to be taken as a map onto it.
constexpr double c_MinPlaneCrossing = 1e-3;

// The curve over [first, last] moved along the direction onto the plane through the axis's location normal
// to it, `crossing` being the cosine between the two. A parallel projection maps a line to a line, and a
// curve lying parallel to the plane to itself moved: these keep their exact kind (the splitter handles a
// line far faster than its B-spline form). Other curves take their B-spline form, the control points moved
// and the weights kept. `first` and `last` become the projection's range; null for a line running along the
// direction.
Handle(Geom_Curve) ProjectedOntoPlane(const Handle(Geom_Curve)& curve, double& first, double& last,
                                      const gp_Ax1& normal, const gp_Dir& direction, double crossing)
{
    const gp_Vec up(normal.Direction()), along(direction);
    const auto height = [&](const gp_Pnt& point) { return gp_Vec(normal.Location(), point).Dot(up); };
    const auto onPlane = [&](const gp_Pnt& point) { return point.Translated(along * (-height(point) / crossing)); };
    if (const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(curve))
    {
        const gp_Vec tangent(line->Lin().Direction());
        const gp_Vec projected = tangent - along * (tangent.Dot(up) / crossing);
        const double scale = projected.Magnitude();
        if (scale < Precision::Confusion())
            return {};
        first *= scale;
        last *= scale;
        return new Geom_Line(onPlane(line->Lin().Location()), gp_Dir(projected));
    }
    Handle(Geom_BSplineCurve) spline = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(curve, first, last));
    const double base = height(spline->Pole(1));
    bool level = true;
    for (int i = 2; level && i <= spline->NbPoles(); ++i)
        level = std::abs(height(spline->Pole(i)) - base) <= Precision::Confusion();
    if (level)
        return Handle(Geom_Curve)::DownCast(curve->Translated(along * (-base / crossing)));
    for (int i = 1; i <= spline->NbPoles(); ++i)
        spline->SetPole(i, onPlane(spline->Pole(i)));
    first = spline->FirstParameter();
    last = spline->LastParameter();
    return Handle(Geom_Curve)(spline);
}

// Where the edge meets the face's boundary, as parameters of the edge, appended; false where it runs along
// the boundary or a meeting cannot be found.
bool CrossingsWithBoundary(const TopoDS_Edge& edge, const TopoDS_Face& face, std::vector<double>& parameters)
{
    Bnd_Box box;
    BRepBndLib::Add(edge, box);
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
    {
        const TopoDS_Edge& boundary = TopoDS::Edge(e.Current());
        Bnd_Box around;
        BRepBndLib::Add(boundary, around);
        if (box.IsOut(around))
            continue;
        IntTools_EdgeEdge meeting(edge, boundary);
        meeting.Perform();
        if (!meeting.IsDone())
            return false;
        for (const IntTools_CommonPrt& part : meeting.CommonParts())
        {
            if (part.Type() != TopAbs_VERTEX)
                return false;
            parameters.push_back(part.VertexParameter1());
        }
    }
    return true;
}

TopoDS_Compound Compound(const std::vector<TopoDS_Edge>& edges)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Edge& edge : edges)
        builder.Add(compound, edge);
    return compound;
}

// The edge projected along the direction onto a planar face: onto the face's plane (ProjectedOntoPlane),
// cut where it crosses the face's boundary and kept where it runs inside, each stretch between two
// crossings being inside or outside as its middle is (told in the parameter plane on an affine surface,
// else by projecting the middle). A compound of the kept pieces, empty when none is inside. Null where
// the face is not planar, the direction runs along it, the projection runs along the boundary or, on a
// surface that is not affine, crosses it: the general projection then cuts it.
TopoDS_Shape ProjectOntoPlanarFace(const TopoDS_Edge& edge, const TopoDS_Face& face, const gp_Dir& direction)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    const GeomLib_IsPlanarSurface planar(surface, Precision::Confusion());
    if (!planar.IsPlanar())
        return {};
    const gp_Ax1 normal = planar.Plan().Axis();
    const double crossing = direction.Dot(normal.Direction());
    if (std::abs(crossing) < c_MinPlaneCrossing)
        return {};
    double first, last;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return {};
    const Handle(Geom_Curve) projected = ProjectedOntoPlane(curve, first, last, normal, direction, crossing);
    if (projected.IsNull())
        return {};
    BRepBuilderAPI_MakeEdge make(projected, first, last);
    std::vector<double> cuts{first, last};
    if (!make.IsDone() || !CrossingsWithBoundary(make.Edge(), face, cuts))
        return {};
    std::sort(cuts.begin(), cuts.end());
    const double tolerance = std::max(BRep_Tool::Tolerance(face), Precision::Confusion());
    const std::optional<OcctAffineSurface> affine = OcctAffineSurface::Of(surface);
    // Projecting a point beyond the surface's own extent finds its border: there a stretch outside the face
    // cannot be told from one on its boundary, so only a projection that meets the boundary at its ends is
    // made here.
    const gp_Pnt start = projected->Value(first), end = projected->Value(last);
    if (!affine)
        for (const double cut : cuts)
            if (const gp_Pnt at = projected->Value(cut);
                at.Distance(start) > 10 * tolerance && at.Distance(end) > 10 * tolerance)
                return {};
    const auto stateAt = [&](const gp_Pnt& point)
    {
        return (affine ? BRepClass_FaceClassifier(face, affine->Parameters(point), tolerance)
                       : BRepClass_FaceClassifier(face, point, tolerance))
            .State();
    };
    std::vector<TopoDS_Edge> kept;
    double from = first, keptFrom = first;
    bool inside = false;
    const auto close = [&](double to)
    {
        if (inside)
            kept.push_back(to == last && keptFrom == first
                               ? make.Edge()
                               : BRepBuilderAPI_MakeEdge(projected, keptFrom, to).Edge());
        inside = false;
    };
    for (const double cut : cuts)
    {
        // A stretch within a few tolerances of a point (crossings at a corner or a touch, a crossing next to
        // an end) is taken into the next; a closed curve's ends bound the whole curve.
        const double middle = 0.5 * (from + cut);
        const gp_Pnt at = projected->Value(from);
        if (at.Distance(projected->Value(cut)) <= 10 * tolerance &&
            at.Distance(projected->Value(middle)) <= 10 * tolerance)
            continue;
        switch (stateAt(projected->Value(middle)))
        {
        case TopAbs_IN:
            if (!inside)
                keptFrom = from;
            inside = true;
            break;
        case TopAbs_OUT:
            close(from);
            break;
        default:
            return {};
        }
        from = cut;
    }
    close(last);
    return Compound(kept);
}
} // namespace

IwStatus IwProjectCurveParallel(IwContext& context, const IwCurve& curve, const IwVector3d& direction,
                                const std::vector<IwFace*>& faces, double, std::vector<IwCurve*>& curves,
                                std::vector<IwFace*>& onFaces)
{
    // The projection works at the faces' own tolerances; onto a plane it is made directly, where the
    // general projection would intersect the curve's sweep with the face.
    const gp_Dir along(direction.x, direction.y, direction.z);
    return ProjectFaceByFace(context, curve, faces, curves, onFaces,
                             [&](const TopoDS_Edge& edge, const TopoDS_Face& face)
                             {
                                 if (TopoDS_Shape onPlane = ProjectOntoPlanarFace(edge, face, along); !onPlane.IsNull())
                                     return onPlane;
                                 BRepProj_Projection projection(edge, face, along);
                                 return projection.IsDone() ? projection.Shape() : TopoDS_Shape();
                             });
}

IwStatus IwProjectCurveNormal(IwContext& context, const IwCurve& curve, const std::vector<IwFace*>& faces,
                              double tolerance, std::vector<IwCurve*>& curves, std::vector<IwFace*>& onFaces)
{
    return ProjectFaceByFace(context, curve, faces, curves, onFaces,
                             [&](const TopoDS_Edge& edge, const TopoDS_Face& face)
                             {
                                 BRepOffsetAPI_NormalProjection projection(face);
                                 projection.Add(edge);
                                 projection.SetParams(tolerance, tolerance, GeomAbs_C2, 14, 16);
                                 projection.Build();
                                 return projection.IsDone() ? projection.Projection() : TopoDS_Shape();
                             });
}
