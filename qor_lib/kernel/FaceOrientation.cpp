#include "kernel/FaceOrientation.h"

#include "kernel/BrepSewing.h"
#include "kernel/SurfaceUtilities.h"

#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwCurve.h"

#include <cmath>
#include <unordered_set>

namespace
{

// Empty space: the outside or a cavity.
bool IsVoidSide(const IwFaceuse* use)
{
    const IwRegion* region = use && use->GetShell() ? use->GetShell()->GetRegion() : nullptr;
    return !region || region->IsInfiniteRegion() || region->IsVoidRegion();
}

} // namespace

void CalculateReversedFlags(const IwBrep* brep, std::map<IwFace*, bool>& reversed)
{
    if (!brep)
        return;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    std::unordered_set<const IwFaceuse*> consistent;
    for (IwFace* face : faces)
    {
        IwFaceuse* up = face->GetFaceuse(IW_OT_SAME);
        IwFaceuse* down = face->GetFaceuse(IW_OT_OPPOSITE);
        const bool upVoid = IsVoidSide(up), downVoid = IsVoidSide(down);
        if (upVoid != downVoid)
        {
            reversed[face] = downVoid;
            continue;
        }
        if (!consistent.count(up) && !consistent.count(down) && up && up->GetShell())
        {
            IwTArray<IwFaceuse*> shellUses;
            up->GetShell()->GetFaceuses(shellUses);
            std::vector<IwFaceuse*> reached;
            CollectAdjacentFaceuses(shellUses.IsEmpty() ? up : shellUses[0], reached);
            consistent.insert(reached.begin(), reached.end());
        }
        reversed[face] = !consistent.count(up);
    }
}

bool IsNaturallyTrimmed(const IwFace* face, IwExtent2d& extent)
{
    if (!face || !face->GetSurface())
        return false;
    IwTArray<IwLoop*> loops;
    face->GetLoops(loops);
    if (loops.GetSize() != 1 || !loops[0]->GetLoopuse(IW_OT_SAME))
        return false;
    IwTArray<IwEdgeuse*> edgeuses;
    loops[0]->GetLoopuse(IW_OT_SAME)->GetEdgeuses(edgeuses);
    if (edgeuses.GetSize() > 4)
        return false;
    const IwExtent2d domain = face->GetSurface()->GetNaturalUVDomain();
    std::vector<double> us, vs;
    bool first = true;
    for (IwEdgeuse* edgeuse : edgeuses)
    {
        Isoparm_Type kind;
        IwCurve* curve = edgeuse->GetParameterSpaceCurve();
        IwPoint3d start;
        IwExtent3d box;
        if (!IsIsoparm(edgeuse, &kind, nullptr) ||
            curve->EvaluatePoint(curve->GetNaturalInterval().min, start) != IW_SUCCESS ||
            curve->CalcBoundingBox(box) != IW_SUCCESS)
            return false;
        const bool constantU = kind == Isoparm_ConstantU;
        const double value = constantU ? start.x : start.y;
        const double separation = (constantU ? domain.u.GetLength() : domain.v.GetLength()) * 1e-4;
        std::vector<double>& seen = constantU ? us : vs;
        for (double other : seen)
        {
            if (std::fabs(other - value) < separation)
                return false;
        }
        seen.push_back(value);
        if (seen.size() > 2)
            return false;
        if (first)
            extent = {{box.min.x, box.max.x}, {box.min.y, box.max.y}};
        extent.u = {std::min(extent.u.min, box.min.x), std::max(extent.u.max, box.max.x)};
        extent.v = {std::min(extent.v.min, box.min.y), std::max(extent.v.max, box.max.y)};
        first = false;
    }
    return !first;
}

bool IsSingular(const IwBSplineSurface* surface, const std::vector<BasePoint3D<double>>* points, int side,
                double tolerance)
{
    if (!surface || side < 0 || side > 3)
        return false;
    std::vector<BasePoint4D<double>> homogeneous;
    long nu = 0, nv = 0;
    GetControlPoints(surface, homogeneous, &nu, &nv);
    std::vector<BasePoint3D<double>> own;
    if (!points)
    {
        for (const BasePoint4D<double>& p : homogeneous)
            own.push_back(p.Dehomogenize());
        points = &own;
    }
    return IsSingular(*points, nu, nv, side, tolerance);
}

bool IsSingular(const std::vector<BasePoint3D<double>>& points, long nu, long nv, int side, double tolerance)
{
    if (side < 0 || side > 3 || nu < 1 || nv < 1 || points.size() < static_cast<std::size_t>(nu * nv))
        return false;
    const bool alongV = side < 2; // a u side runs along v
    const long count = alongV ? nv : nu;
    const auto at = [&](long k) -> const BasePoint3D<double>&
    {
        switch (side)
        {
        case 0:
            return points[k * nu];
        case 1:
            return points[k * nu + nu - 1];
        case 2:
            return points[k];
        default:
            return points[(nv - 1) * nu + k];
        }
    };
    const BasePoint3D<double>& first = at(0);
    for (long k = 1; k < count; ++k)
    {
        const BasePoint3D<double> d = at(k) - first;
        if (d.Dot(d) > tolerance * tolerance)
            return false;
    }
    return true;
}
