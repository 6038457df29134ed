#include "platform/kernel/IwTopologySolver.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/occt/OcctConvert.h"
#include "platform/kernel/occt/OcctGeometry.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepTools.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>

namespace
{

// The shape to solve on, with the map back to the kernel's elements.
struct SolvedShape
{
    std::shared_ptr<const IwOcctShape> cached;
    TopoDS_Shape shape;
};

bool ToSolvedShape(const IwShape& shape, SolvedShape& out)
{
    if (!shape.brep || shape.brep->CheckLinks() != IW_SUCCESS)
        return false;
    out.cached = CachedOcctShape(*shape.brep);
    if (out.cached->shape.IsNull())
        return false;
    if (shape.faces.IsEmpty())
    {
        out.shape = out.cached->shape;
        return true;
    }
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const IwFace* face : shape.faces)
    {
        const TopoDS_Shape occt = out.cached->map.FindShape(face);
        if (occt.IsNull())
            return false;
        builder.Add(compound, occt);
    }
    out.shape = compound;
    return true;
}

int Rank(const IwSolution& solution)
{
    const long type = solution.element->GetType();
    return type == IW_TYPE_VERTEX ? 0 : type == IW_TYPE_EDGE ? 1 : 2;
}

// Vertices first, then edges, then faces; each element once.
IwStatus Finish(std::vector<IwSolution>& solutions)
{
    std::stable_sort(solutions.begin(), solutions.end(),
                     [](const IwSolution& a, const IwSolution& b) { return Rank(a) < Rank(b); });
    const auto last =
        std::unique(solutions.begin(), solutions.end(),
                    [](const IwSolution& a, const IwSolution& b) { return a.element == b.element; });
    solutions.erase(last, solutions.end());
    return solutions.empty() ? IW_ERR_GENERAL : IW_SUCCESS;
}

// The kernel class and parameters of one side of a distance solution.
void Support(const BRepExtrema_DistShapeShape& dist, int i, bool second, const IwShapeMap* map,
             IwTopology*& element, long& type, std::vector<double>& params)
{
    const BRepExtrema_SupportType kind = second ? dist.SupportTypeShape2(i) : dist.SupportTypeShape1(i);
    const TopoDS_Shape support = second ? dist.SupportOnShape2(i) : dist.SupportOnShape1(i);
    element = map ? map->Find(support) : nullptr;
    if (kind == BRepExtrema_IsOnEdge)
    {
        double t = 0;
        second ? dist.ParOnEdgeS2(i, t) : dist.ParOnEdgeS1(i, t);
        params.push_back(t);
        type = IW_TYPE_EDGE;
    }
    else if (kind == BRepExtrema_IsInFace)
    {
        double u = 0, v = 0;
        second ? dist.ParOnFaceS2(i, u, v) : dist.ParOnFaceS1(i, u, v);
        params.push_back(u);
        params.push_back(v);
        type = IW_TYPE_FACE;
    }
    else
        type = IW_TYPE_VERTEX;
}

IwStatus Distances(const TopoDS_Shape& query, const IwShapeMap* queryMap, const SolvedShape& target,
                   double tolerance, double maxDistance, std::vector<IwSolution>& solutions)
{
    BRepExtrema_DistShapeShape dist(query, target.shape);
    dist.SetDeflection(std::max(tolerance, 1e-12));
    // Only the least distance is wanted; the maxima cost as much again.
    dist.SetFlag(Extrema_ExtFlag_MIN);
    if (!dist.Perform() || !dist.IsDone() || dist.Value() > maxDistance)
        return IW_ERR_GENERAL;
    for (int i = 1; i <= dist.NbSolution(); ++i)
    {
        IwSolution solution;
        solution.distance = dist.Value();
        IwTopology* queryElement = nullptr;
        long queryKind = 0;
        if (queryMap)
            Support(dist, i, false, queryMap, queryElement, queryKind, solution.params);
        solution.queryType = queryMap ? queryKind : 0;
        long kind = 0;
        Support(dist, i, true, &target.cached->map, solution.element, kind, solution.params);
        if (solution.element)
            solutions.push_back(std::move(solution));
    }
    return Finish(solutions);
}

// The plane of a shape that is one planar face.
bool SinglePlane(const TopoDS_Shape& shape, gp_Pln& plane)
{
    TopExp_Explorer faces(shape, TopAbs_FACE);
    if (!faces.More())
        return false;
    const TopoDS_Face face = TopoDS::Face(faces.Current());
    faces.Next();
    if (faces.More())
        return false;
    GeomLib_IsPlanarSurface planar(BRep_Tool::Surface(face), 1e-9);
    if (!planar.IsPlanar())
        return false;
    plane = planar.Plan();
    return true;
}

// A planar face on an exact plane (a scaled plane is a bilinear B-spline, on
// which OCCT's distances are slow); the face itself otherwise.
TopoDS_Shape OnExactPlane(const TopoDS_Shape& shape)
{
    gp_Pln plane;
    if (!SinglePlane(shape, plane))
        return shape;
    TopExp_Explorer faces(shape, TopAbs_FACE);
    const TopoDS_Face face = TopoDS::Face(faces.Current());
    BRepBuilderAPI_MakeFace exact(plane, BRepTools::OuterWire(face));
    return exact.IsDone() ? exact.Shape() : shape;
}

// OCCT's face-to-face distance is slow for faces parallel to a planar query
// face, and no nearer point lies inside them than on their edges: such faces
// are left to their edges. The shape itself when there are none.
TopoDS_Shape WithoutParallelFaces(const TopoDS_Shape& query, const TopoDS_Shape& target)
{
    gp_Pln plane;
    if (!SinglePlane(query, plane))
        return target;
    BRep_Builder builder;
    TopoDS_Compound kept;
    builder.MakeCompound(kept);
    bool dropped = false;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(target, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i)
    {
        GeomLib_IsPlanarSurface planar(BRep_Tool::Surface(TopoDS::Face(faces(i))), 1e-9);
        if (planar.IsPlanar() && planar.Plan().Axis().IsParallel(plane.Axis(), 1e-12))
            dropped = true;
        else
            builder.Add(kept, faces(i));
    }
    if (!dropped)
        return target;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(target, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i)
        builder.Add(kept, edges(i));
    return kept;
}

// A ray long enough to cross the whole shape from the point.
double RayLength(const TopoDS_Shape& shape, const gp_Pnt& origin, double maxDistance)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    if (box.IsVoid())
        return 0;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const gp_Pnt low(x0, y0, z0), high(x1, y1, z1);
    const double reach = origin.Distance(gp_Pnt((low.XYZ() + high.XYZ()) / 2)) + low.Distance(high);
    return std::min(reach * 2 + 1, maxDistance);
}

} // namespace

IwStatus IwTopologySolver::ShapePointSolve(const IwShape& shape, const IwPoint3d& point, long operation, long,
                                           const IwVector3d* guide, std::vector<IwSolution>& solutions,
                                           double tolerance, double maxDistance)
{
    solutions.clear();
    SolvedShape target;
    try
    {
        if (!ToSolvedShape(shape, target))
            return IW_ERR_GENERAL;
        const gp_Pnt origin = ToOcct(point);
        if (operation == IW_SO_MINIMIZE)
            return Distances(BRepBuilderAPI_MakeVertex(origin).Vertex(), nullptr, target, tolerance,
                             maxDistance, solutions);
        if (!guide || guide->Length() < 1e-12)
            return IW_ERR_GENERAL;
        const gp_Dir direction(guide->x, guide->y, guide->z);
        const double length = RayLength(target.shape, origin, maxDistance);
        if (length <= 0)
            return IW_ERR_GENERAL;
        if (operation == IW_SO_RAY_MINIMIZE)
        {
            const TopoDS_Shape ray =
                BRepBuilderAPI_MakeEdge(origin, origin.Translated(gp_Vec(direction) * length)).Edge();
            return Distances(ray, nullptr, target, tolerance, maxDistance, solutions);
        }
        if (operation != IW_SO_RAY_INTERSECT)
            return IW_ERR_GENERAL;
        IntCurvesFace_ShapeIntersector intersector;
        intersector.Load(target.shape, std::max(tolerance, 1e-12));
        intersector.PerformNearest(gp_Lin(origin, direction), 0, length);
        if (!intersector.IsDone())
            return IW_ERR_GENERAL;
        for (int i = 1; i <= intersector.NbPnt(); ++i)
        {
            IwSolution solution;
            solution.element = target.cached->map.Find(intersector.Face(i));
            solution.params = {intersector.UParameter(i), intersector.VParameter(i)};
            solution.distance = intersector.WParameter(i);
            if (solution.element)
                solutions.push_back(std::move(solution));
        }
        return solutions.empty() ? IW_ERR_GENERAL : IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        solutions.clear();
        return IW_ERR_GENERAL;
    }
}

IwStatus IwTopologySolver::BrepPointSolve(const IwBrep& brep, const IwPoint3d& point, long operation,
                                          long requestedType, const IwVector3d* guide,
                                          std::vector<IwSolution>& solutions, double tolerance,
                                          double maxDistance)
{
    IwShape shape;
    shape.brep = &brep;
    return ShapePointSolve(shape, point, operation, requestedType, guide, solutions, tolerance, maxDistance);
}

IwStatus IwTopologySolver::ShapeShapeSolve(const IwShape& query, const IwShape& shape, long operation,
                                           std::vector<IwSolution>& solutions, double tolerance,
                                           double maxDistance)
{
    solutions.clear();
    if (operation != IW_SO_MINIMIZE)
        return IW_ERR_GENERAL;
    try
    {
        SolvedShape from, target;
        if (!ToSolvedShape(query, from) || !ToSolvedShape(shape, target))
            return IW_ERR_GENERAL;
        target.shape = WithoutParallelFaces(from.shape, target.shape);
        from.shape = OnExactPlane(from.shape);
        return Distances(from.shape, &from.cached->map, target, tolerance, maxDistance, solutions);
    }
    catch (const Standard_Failure&)
    {
        solutions.clear();
        return IW_ERR_GENERAL;
    }
}

IwStatus IwTopologySolver::SurfacePointSolve(const IwSurface& surface, const IwExtent2d& domain,
                                             const IwPoint3d& point, long operation, double tolerance,
                                             IwPoint2d& uv)
{
    if (operation != IW_SO_MINIMIZE || surface.IsEmpty() || !(domain.u.GetLength() > 0) ||
        !(domain.v.GetLength() > 0))
        return IW_ERR_GENERAL;
    try
    {
        // The analysis clamps to the bounds, so points beyond a side land on it.
        Handle(Geom_Surface) bounded = new Geom_RectangularTrimmedSurface(
            OcctGeometry(surface).surface, domain.u.min, domain.u.max, domain.v.min, domain.v.max);
        Handle(ShapeAnalysis_Surface) analysis = new ShapeAnalysis_Surface(bounded);
        const gp_Pnt2d found = analysis->ValueOfUV(ToOcct(point), std::max(tolerance, 1e-12));
        uv = {std::clamp(found.X(), domain.u.min, domain.u.max),
              std::clamp(found.Y(), domain.v.min, domain.v.max)};
        return IW_SUCCESS;
    }
    catch (const Standard_Failure&)
    {
        return IW_ERR_GENERAL;
    }
}
