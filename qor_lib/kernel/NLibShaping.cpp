#include "kernel/NLibShaping.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "kernel/NLibRecords.h"

namespace
{
bool ShapeCurve(IwBSplineCurve* curve, const std::vector<int>& freeFlags, const std::vector<CurveConstraint>& constraints)
{
    std::vector<double> parameters;
    std::vector<long> starts, extraCounts;
    std::vector<int> orders;
    std::vector<double> changes;
    for (std::size_t i = 0; i < constraints.size(); ++i)
    {
        const CurveConstraint& constraint = constraints[i];
        if (i == 0 || constraint.parameter != constraints[i - 1].parameter)
        {
            parameters.push_back(constraint.parameter);
            starts.push_back(static_cast<long>(orders.size()));
            extraCounts.push_back(0);
        }
        else
        {
            ++extraCounts.back();
        }
        orders.push_back(constraint.order);
        changes.insert(changes.end(), {constraint.change.x, constraint.change.y, constraint.change.z});
    }
    NLibScope scope;
    NLibCurve* record = my_create_nlib_curve(curve, scope.Workspace());
    return record && N_shacca(*record, freeFlags, parameters, starts, extraCounts, orders, changes) == 0 &&
           curve->ReplaceFromRecord(*record, curve->GetDim()) == IW_SUCCESS;
}

long ControlPointCount(const IwBSplineCurve* curve)
{
    IwTArray<IwPoint3d> points;
    curve->GetControlPoints(points);
    return static_cast<long>(points.GetSize());
}
}

bool MovePointOnCurve(IwBSplineCurve* curve, double t, const BasePoint3D<double>& target,
                      const std::vector<bool>* mask)
{
    if (!curve || curve->IsEmpty())
        return false;
    const long count = ControlPointCount(curve);
    std::vector<int> freeFlags(count, 1);
    if (mask && static_cast<long>(mask->size()) == count)
    {
        for (long i = 0; i < count; ++i)
            freeFlags[i] = (*mask)[i] ? 1 : 0;
    }
    IwPoint3d current;
    if (curve->EvaluatePoint(t, current) != IW_SUCCESS)
        return false;
    const BasePoint3D<double> change{target.x - current.x, target.y - current.y, target.z - current.z};
    return ShapeCurve(curve, freeFlags, {{t, 0, change}});
}

bool ConstraintBasedShaping(IwBSplineCurve* curve, const std::vector<CurveConstraint>& constraints, bool holdEnds)
{
    if (!curve || curve->IsEmpty() || constraints.empty())
        return false;
    std::vector<int> freeFlags(ControlPointCount(curve), 1);
    if (holdEnds)
        freeFlags.front() = freeFlags.back() = 0;
    return ShapeCurve(curve, freeFlags, constraints);
}

bool ConstraintBasedShaping(IwBSplineSurface* surface, const std::vector<SurfaceConstraint>& constraints)
{
    if (!surface || constraints.empty())
        return false;
    NLibScope scope;
    NLibSurface* record = my_create_nlib_surface(surface, scope.Workspace());
    if (!record)
        return false;
    std::vector<double> u, v, changes;
    std::vector<int> orderU, orderV;
    for (const SurfaceConstraint& constraint : constraints)
    {
        u.push_back(constraint.u);
        v.push_back(constraint.v);
        orderU.push_back(constraint.orderU);
        orderV.push_back(constraint.orderV);
        changes.insert(changes.end(), {constraint.change.x, constraint.change.y, constraint.change.z});
    }
    const std::vector<int> freeU(record->countU, 1), freeV(record->countV, 1);
    return N_shasca(*record, freeU, freeV, u, v, orderU, orderV, changes) == 0 &&
           surface->SetFromGwNurbs(*record) == IW_SUCCESS;
}

void NLibExtendSurface(IwBSplineSurface* surface, int edge, double length)
{
    if (!surface || edge < 0 || edge > 3)
        return;
    NLibScope scope;
    NLibSurface* record = my_create_nlib_surface(surface, scope.Workspace());
    if (record && N_surxsr(*record, edge < 2 ? 1 : 2, edge % 2 == 0 ? 1 : 2, 6, length) == 0)
        surface->SetFromGwNurbs(*record);
}

bool NLibEvaluateExtendedSurface(const IwBSplineSurface* surface, const BasePoint2D<double>& uv,
                                 BasePoint3D<double>& point, BasePoint3D<double>& du, BasePoint3D<double>& dv,
                                 BasePoint3D<double>& duu, BasePoint3D<double>& duv, BasePoint3D<double>& dvv)
{
    if (!surface)
        return false;
    NLibScope scope;
    const NLibSurface* record = my_create_nlib_surface(surface, scope.Workspace());
    if (!record)
        return false;
    double out[18];
    // A failed evaluation is tried once more before it counts.
    if (N_sureve(*record, uv.x, uv.y, 2, 6, out) != 0 && N_sureve(*record, uv.x, uv.y, 2, 6, out) != 0)
        return false;
    BasePoint3D<double>* targets[6] = {&point, &du, &dv, &duu, &duv, &dvv};
    for (int i = 0; i < 6; ++i)
        *targets[i] = {out[3 * i], out[3 * i + 1], out[3 * i + 2]};
    return true;
}
