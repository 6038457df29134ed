#pragma once

// Recognition of analytic shapes in a surface: its exact form when it keeps
// one, else its B-spline form when that lies within the tolerance of a plane,
// cylinder, cone or sphere. The tolerance argument scales the kernel's default
// (1.0: a millionth of the surface's size, at least a millionth of a unit).
// The records give the shape over the surface's natural domain: the axis starts
// where the surface's extent along it starts.

#include "platform/kernel/IwBase.h"

class IwSurface;

struct IwPlaneForm
{
    // x and y along the plane, z along the surface's normal.
    IwAxis2Placement axis;

    static bool IsNurbSurfacePlane(const IwSurface& surface, IwPlaneForm& plane, double tolerance);
};

struct IwCylinder
{
    IwAxis2Placement axis;
    double radius = 0;
    double height = 0;

    static bool IsNurbSurfaceCylinder(const IwSurface& surface, IwCylinder& cylinder, double tolerance);
};

// The radius at the axis origin, the half angle (degrees; negative when the
// cone narrows along the axis) and the height along the axis.
struct IwCone
{
    IwAxis2Placement axis;
    double radius = 0;
    double halfAngleDegrees = 0;
    double height = 0;

    static bool IsNurbSurfaceCone(const IwSurface& surface, IwCone& cone, double tolerance);
};

struct IwSphere
{
    IwAxis2Placement axis;
    double radius = 0;

    static bool IsNurbSurfaceSphere(const IwSurface& surface, IwSphere& sphere, double tolerance);
};
