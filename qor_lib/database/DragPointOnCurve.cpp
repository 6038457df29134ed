#include "database/DragPointOnCurve.h"

#include "kernel/KernelConstruction.h"
#include "objects/Curve.h"
#include "objects/ObjectServices.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "script/RefCounted.h"

#include <vector>

namespace
{
// An editable copy of the curve: its segments copied, its properties kept.
Curve* EditableCopy(Curve* curve)
{
    std::vector<IwBSplineCurve*> copies;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
        copies.push_back(CopyIwBSplineCurve(curve->GetSegment(i)->GetCurve()));
    return CreateCurve(copies, curve);
}
} // namespace

DragPointOnCurveServices& GetDragPointOnCurveServices()
{
    static DragPointOnCurveServices services;
    return services;
}

bool DragPointOnCurve(int x, int y, Curve* curve)
{
    const DragPointOnCurveServices& services = GetDragPointOnCurveServices();
    BasePoint3D<double> origin, direction;
    if (!curve || !services.pickRay || !services.runFactory || !services.pickRay(x, y, origin, direction))
        return false;
    CRefPtr<Curve> editable(EditableCopy(curve));
    if (!editable || !editable->GetJoinedSpline())
        return false;
    DragPointOnCurveRequest request;
    BasePoint3D<double> point;
    if (!FindClosestPointToScreenRay(editable->GetJoinedSpline(), origin, direction, request.parameter, point))
        return false;
    request.segment = editable->FindSegment(request.parameter);
    if (!request.segment)
        return false;
    request.curve = curve;
    request.editable = editable.Get();
    curve->CopySelectionTo(request.selection);
    request.planePoint = request.segment->EvaluatePoint(request.parameter);

    curve->SetHitTest(false);
    ObjectService::InvalidateHitTestMap();
    const bool committed = services.runFactory(request);
    curve->SetHitTest(true);
    ObjectService::InvalidateHitTestMap();
    if (!committed)
        curve->CopySelectionFrom(request.selection);
    return committed;
}
