#include "objects/FaceClosestPoint.h"

#include "objects/BRepBoxes.h"
#include "runtime/BoundingBox.h"
#include "runtime/Line.h"
#include "runtime/Units.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwSurface.h"
#include "platform/kernel/IwTopologySolver.h"

#include <limits>
#include <vector>

namespace
{
constexpr double c_SolverTolerance = 0.001;
constexpr double c_MaxDistance = 1e20;

IwShape ShapeOf(const IwFace* face)
{
    IwShape shape;
    shape.brep = face->GetBrep();
    shape.faces.Add(const_cast<IwFace*>(face));
    return shape;
}

// How many parameters the query element of a solution has.
std::size_t QueryParameterCount(long type)
{
    switch (type)
    {
    case IW_TYPE_CURVE:
    case IW_TYPE_EDGE:
        return 1;
    case IW_TYPE_SURFACE:
    case IW_TYPE_FACE:
        return 2;
    default:
        return 0;
    }
}
} // namespace

bool GetIwTopologySolverPoint(const IwSolution& solution, BasePoint3D<double>& point, IwPoint2d* uv,
                              bool* onFace, IwTopology** element)
{
    if (!solution.element)
        return false;
    const std::size_t first = solution.params.size() >= 2 ? QueryParameterCount(solution.queryType) : 0;
    const double* params = solution.params.data() + first;
    const std::size_t count = solution.params.size() - std::min(first, solution.params.size());
    IwPoint3d p;
    switch (solution.element->GetType())
    {
    case IW_TYPE_FACE:
    {
        const IwSurface* surface = static_cast<const IwFace*>(solution.element)->GetSurface();
        const IwPoint2d at{count >= 2 ? params[0] : 0, count >= 2 ? params[1] : 0};
        if (count < 2 || !surface || surface->EvaluatePoint(at, p) != IW_SUCCESS)
            return false;
        if (uv)
            *uv = at;
        if (onFace)
            *onFace = true;
        break;
    }
    case IW_TYPE_EDGE:
    {
        const IwCurve* curve = static_cast<const IwEdge*>(solution.element)->GetCurve();
        if (count < 1 || !curve || curve->EvaluatePoint(params[0], p) != IW_SUCCESS)
            return false;
        break;
    }
    case IW_TYPE_VERTEX:
        p = static_cast<const IwVertex*>(solution.element)->GetPoint();
        break;
    default:
        return false;
    }
    point = ToBasePoint(p);
    if (element)
        *element = solution.element;
    return true;
}

bool GetClosestPoint(const IwSurface* surface, const BasePoint3D<double>& point, IwPoint2d* uv,
                     BasePoint3D<double>* closest)
{
    IwPoint2d found;
    if (!surface ||
        IwTopologySolver::SurfacePointSolve(*surface, surface->GetNaturalUVDomain(), ToIwPoint(point),
                                            IW_SO_MINIMIZE, 1e-5, found) != IW_SUCCESS)
        return false;
    if (closest)
    {
        IwPoint3d p;
        if (surface->EvaluatePoint(found, p) != IW_SUCCESS)
            return false;
        *closest = ToBasePoint(p);
    }
    if (uv)
        *uv = found;
    return true;
}

bool GetClosestPoint(const IwFace* face, const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                     IwPoint2d* uv, IwTopology** element)
{
    if (!face || !face->GetSurface())
        return false;
    std::vector<IwSolution> solutions;
    if (IwTopologySolver::ShapePointSolve(ShapeOf(face), ToIwPoint(point), IW_SO_MINIMIZE, 2, nullptr,
                                          solutions, c_SolverTolerance, c_MaxDistance) != IW_SUCCESS ||
        solutions.empty())
        return false;
    bool found = false, foundOnFace = false;
    IwTopology* best = nullptr;
    const auto rank = [](const IwTopology* e) {
        return !e ? 3 : e->GetType() == IW_TYPE_VERTEX ? 0 : e->GetType() == IW_TYPE_EDGE ? 1 : 2;
    };
    for (const IwSolution& solution : solutions)
    {
        BasePoint3D<double> p;
        IwPoint2d at;
        bool onFace = false;
        IwTopology* kind = nullptr;
        if (!GetIwTopologySolverPoint(solution, p, &at, &onFace, &kind))
            continue;
        // A vertex is exact; an edge's or the face's point counts only when nothing was found yet.
        if (kind->GetType() == IW_TYPE_VERTEX || !found)
            closest = p;
        if (onFace && !foundOnFace)
        {
            if (uv)
                *uv = at;
            foundOnFace = true;
        }
        if (rank(kind) < rank(best))
            best = kind;
        found = true;
    }
    if (!found)
        return false;
    if (element)
        *element = best;
    if (uv && !foundOnFace && !GetClosestPoint(face->GetSurface(), closest, uv, nullptr))
        return false;
    return true;
}

bool GetClosestPoint(const IwBrep* brep, const BasePoint3D<double>& point, BasePoint3D<double>& closest,
                     IwPoint2d* uv, bool* onFace, IwTopology** element)
{
    std::vector<IwSolution> solutions;
    if (!brep ||
        IwTopologySolver::BrepPointSolve(*brep, ToIwPoint(point), IW_SO_MINIMIZE, 0, nullptr, solutions,
                                         c_SolverTolerance, c_MaxDistance) != IW_SUCCESS ||
        solutions.empty())
        return false;
    return GetIwTopologySolverPoint(solutions.front(), closest, uv, onFace, element);
}

bool SolveRay(const IwFace* face, const BasePoint3D<double>& origin, const BasePoint3D<double>& direction,
              bool fallback, BasePoint3D<double>& point, IwPoint2d* uv)
{
    if (!face || !face->GetSurface())
        return false;
    BoundingBox box;
    const double tolerance = GetFaceBoundingBox(face, box) ? GetRelativeTolerance(box) : c_SolverTolerance;
    const IwShape shape = ShapeOf(face);
    const IwVector3d guide = ToIwPoint(direction);
    std::vector<IwSolution> solutions;
    IwTopologySolver::ShapePointSolve(shape, ToIwPoint(origin), IW_SO_RAY_INTERSECT, 2, &guide, solutions,
                                      tolerance, c_MaxDistance);
    if (solutions.empty() && fallback)
        IwTopologySolver::ShapePointSolve(shape, ToIwPoint(origin), IW_SO_RAY_MINIMIZE, 2, &guide, solutions,
                                          tolerance, c_MaxDistance);
    const BaseLine3D<double> line{origin, origin + direction};
    double bestDistance = std::numeric_limits<double>::infinity();
    bool found = false, bestOnFace = false;
    IwPoint2d bestUV;
    for (const IwSolution& solution : solutions)
    {
        BasePoint3D<double> p;
        IwPoint2d at;
        bool onFace = false;
        if (!GetIwTopologySolverPoint(solution, p, &at, &onFace, nullptr))
            continue;
        const double distance = line.DistanceSq(p);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            point = p;
            bestUV = at;
            bestOnFace = onFace;
            found = true;
        }
    }
    if (!found)
        return false;
    if (!uv)
        return true;
    if (bestOnFace)
    {
        *uv = bestUV;
        return true;
    }
    return GetClosestPoint(face->GetSurface(), point, uv, nullptr);
}
