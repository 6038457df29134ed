#pragma once

// What the system's deformers share: the kernel's deformer interface, conversions between the kernel's
// vectors and the system's points, and the identity answer every deformer starts from, so that an early
// return leaves the point where it is.

#include "platform/kernel/IwSpaceDeformer.h"
#include "runtime/Point.h"

inline BasePoint3D<double> ToPoint(const IwVector3d& v)
{
    return {v.x, v.y, v.z};
}

inline IwVector3d ToIwVector(const BasePoint3D<double>& p)
{
    return {p.x, p.y, p.z};
}

inline void StartWithIdentity(const IwVector3d& p, IwVector3d& q, IwVector3d& dx, IwVector3d& dy,
                              IwVector3d& dz)
{
    q = p;
    dx = {1, 0, 0};
    dy = {0, 1, 0};
    dz = {0, 0, 1};
}
