#include "platform/kernel/IwFaceSplitting.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctGeometry.h"
#include "platform/kernel/occt/OcctOperation.h"
#include "platform/kernel/occt/OcctShells.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepOffsetAPI_NormalProjection.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_IntCS.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>

#include <functional>
#include <memory>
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

IwStatus IwProjectCurveParallel(IwContext& context, const IwCurve& curve, const IwVector3d& direction,
                                const std::vector<IwFace*>& faces, double, std::vector<IwCurve*>& curves,
                                std::vector<IwFace*>& onFaces)
{
    // The projection works at the faces' own tolerances.
    return ProjectFaceByFace(context, curve, faces, curves, onFaces,
                             [&](const TopoDS_Edge& edge, const TopoDS_Face& face)
                             {
                                 BRepProj_Projection projection(edge, face,
                                                                gp_Dir(direction.x, direction.y, direction.z));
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
