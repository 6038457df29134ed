#include "objects/SurfaceRecognition.h"

#include "kernel/KernelConstruction.h"

#include "platform/kernel/IwAnalyticSurfaces.h"
#include "platform/kernel/IwBSplineSurface.h"

#include <cmath>

namespace
{
// The kernel's own tolerance for recognition.
constexpr double c_DefaultTolerance = 1.0;

bool IsBSplineKind(const IwSurface* surface)
{
    return surface && surface->IsKindOf(IW_TYPE_BSPLINE_SURFACE);
}
} // namespace

bool IsAnalyticPlane(const IwSurface* surface, BaseParamPlane<double>& frame)
{
    if (!IsBSplineKind(surface))
        return false;
    IwAxis2Placement axis;
    if (surface->IsKindOf(IW_TYPE_PLANE))
        static_cast<const IwPlane*>(surface)->GetCanonical(axis);
    else
    {
        IwPlaneForm plane;
        if (!IwPlaneForm::IsNurbSurfacePlane(*surface, plane, c_DefaultTolerance))
            return false;
        axis = plane.axis;
    }
    frame = ConvertIwAxis2Placement(axis);
    return true;
}

bool IsCylinder(const IwSurface* surface, BaseParamPlane<double>* frame, double* radius, double* height)
{
    IwCylinder cylinder;
    if (!IsBSplineKind(surface) || !IwCylinder::IsNurbSurfaceCylinder(*surface, cylinder, c_DefaultTolerance))
        return false;
    if (frame)
        *frame = ConvertIwAxis2Placement(cylinder.axis);
    if (radius)
        *radius = cylinder.radius;
    if (height)
        *height = cylinder.height;
    return true;
}

bool IsCone(const IwSurface* surface, BaseParamPlane<double>* frame, double* radius, double* height)
{
    IwCone cone;
    if (!IsBSplineKind(surface) || !IwCone::IsNurbSurfaceCone(*surface, cone, c_DefaultTolerance))
        return false;
    const double r0 = cone.radius, h = cone.height;
    const double r1 = h * std::tan(cone.halfAngleDegrees * M_PI / 180) + r0;
    const bool apexAtBase = std::fabs(r0) < 1e-12, apexAtTop = std::fabs(r1) < 1e-12;
    if (apexAtBase == apexAtTop || h < 1e-12)
        return false;
    BaseParamPlane<double> placed = ConvertIwAxis2Placement(cone.axis);
    if (apexAtBase)
    {
        placed.origin = placed.origin + placed.zaxis * h;
        placed.zaxis = -placed.zaxis;
        placed.xaxis = -placed.xaxis;
    }
    if (frame)
        *frame = placed;
    if (radius)
        *radius = std::max(std::fabs(r0), std::fabs(r1));
    if (height)
        *height = h;
    return true;
}

bool IsSphere(const IwSurface* surface, BaseParamPlane<double>* frame, double* radius)
{
    IwSphere sphere;
    if (!IsBSplineKind(surface) || !IwSphere::IsNurbSurfaceSphere(*surface, sphere, c_DefaultTolerance))
        return false;
    if (frame)
        *frame = ConvertIwAxis2Placement(sphere.axis);
    if (radius)
        *radius = sphere.radius;
    return true;
}
