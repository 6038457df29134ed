#include "objects/SurfaceOfRevolution.h"

#include "objects/CurveEvaluation.h"
#include "runtime/Units.h"

#include "kernel/KernelContext.h"
#include "kernel/NLibRecords.h"
#include "kernel/NLibRevolution.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwBSplineSurface.h"
#include "platform/kernel/IwSurfOfRevolution.h"

#include <cmath>
#include <memory>

IwBSplineSurface* ApproximateSurfOfRevolution(const IwSurface* revolution)
{
    IwContext* context = GetIwContext();
    if (!revolution || !context)
        return nullptr;
    IwBSplineCurve* rawProfile = nullptr;
    IwPoint3d axisPoint;
    IwVector3d axisDirection;
    double start = 0, end = 0;
    if (IwSurfOfRevolution::GetCanonical(*context, *revolution, GetTolerance(), rawProfile, axisPoint,
                                         axisDirection, start, end) != IW_SUCCESS)
        return nullptr;
    const std::unique_ptr<IwBSplineCurve> profile(rawProfile);
    if (std::abs(start) > 1e-12 || std::abs(end - 360) > 1e-12)
        return nullptr;
    std::unique_ptr<IwBSplineSurface> surface(NLibApproximateRevSrf(
        profile.get(), {axisPoint.x, axisPoint.y, axisPoint.z},
        {axisDirection.x, axisDirection.y, axisDirection.z}, 360, GetApproximateArcNumPoints(0, 360)));
    // Periodic about the axis, so that dragging points near the seam keeps the surface smooth there.
    if (!surface || !UnclampSurface(surface.get(), 0) || !MakePeriodic(surface.get(), 0) ||
        !ClampSurface(surface.get()))
        return nullptr;
    return surface.release();
}
