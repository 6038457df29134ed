#pragma once

#include "platform/kernel/IwBase.h"

class IwBSplineCurve;
class IwContext;
class IwSurface;

// Surfaces made by turning a profile curve about an axis. The kernel keeps no
// class of its own for them: every surface whose exact form turns a curve about
// an axis (revolved surfaces, cylinders, cones, spheres and tori) answers here.
// Their u parameter is the angle in radians about the axis, v runs along the profile.
class IwSurfOfRevolution
{
public:
    static bool IsSurfOfRevolution(const IwSurface& surface);

    // The profile at the start of the surface's u interval over its v interval
    // (a new curve the caller owns), a point on the axis and its direction, and
    // the surface's u interval as start and end angles in degrees. A rational
    // profile comes as a non-rational cubic approximation within the tolerance.
    // An error for any other surface or when no approximation meets the tolerance.
    static IwStatus GetCanonical(IwContext& context, const IwSurface& surface, double tolerance,
                                 IwBSplineCurve*& profile, IwPoint3d& axisPoint, IwVector3d& axisDirection,
                                 double& startAngle, double& endAngle);
};
