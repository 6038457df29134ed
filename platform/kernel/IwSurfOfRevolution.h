#pragma once

#include "platform/kernel/IwBase.h"

class IwBSplineCurve;
class IwContext;
class IwCurve;
class IwSurface;

// Surfaces made by turning a profile curve about an axis. The kernel keeps no
// class of its own for them: every surface whose exact form turns a curve about
// an axis (revolved surfaces, cylinders, cones, spheres and tori) answers here.
// Their u parameter is the angle in radians about the axis, v runs along the profile.
class IwSurfOfRevolution
{
public:
    static bool IsSurfOfRevolution(const IwSurface& surface);

    // A new surface turning the profile about the axis through axisPoint along axisDirection, right-handed:
    // u runs over `angles` in radians (any start; increasing and at most one turn long), v over the
    // profile's natural interval, and the point at (u, v) is the profile's point at v turned by u. The
    // surface keeps its own copy of the profile's shape. An error for a profile in a parameter plane, an
    // axis direction shorter than 1e-12, or another angle interval.
    static IwStatus CreateCanonical(IwContext& context, const IwCurve& profile, const IwPoint3d& axisPoint,
                                    const IwVector3d& axisDirection, const IwExtent1d& angles,
                                    IwSurface*& surface);

    // The profile at angle 0 in its exact form (a new curve the caller owns), its parameter the surface's v
    // over the surface's v interval, a point on the axis and the direction about which u turns it
    // right-handed, and the surface's u interval in radians: what CreateCanonical makes the surface from.
    // An error for any other surface.
    static IwStatus GetProfile(IwContext& context, const IwSurface& surface, IwCurve*& profile,
                               IwPoint3d& axisPoint, IwVector3d& axisDirection, IwExtent1d& angles);

    // The profile at the start of the surface's u interval over its v interval
    // (a new curve the caller owns), a point on the axis and its direction, and
    // the surface's u interval as start and end angles in degrees. A rational
    // profile comes as a non-rational cubic approximation within the tolerance.
    // An error for any other surface or when no approximation meets the tolerance.
    static IwStatus GetCanonical(IwContext& context, const IwSurface& surface, double tolerance,
                                 IwBSplineCurve*& profile, IwPoint3d& axisPoint, IwVector3d& axisDirection,
                                 double& startAngle, double& endAngle);
};
