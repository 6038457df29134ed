#pragma once

// Closest points of many points in turn on one untrimmed surface over a domain, as
// IwTopologySolver::SurfacePointSolve finds them, with the search set up once for all of them.  The
// surface must not change while the projector lives.

#include "platform/kernel/IwBase.h"

#include <memory>

class IwSurface;

class IwSurfaceProjector
{
public:
    IwSurfaceProjector(const IwSurface& surface, const IwExtent2d& domain, double tolerance);
    ~IwSurfaceProjector();
    IwSurfaceProjector(const IwSurfaceProjector&) = delete;
    IwSurfaceProjector& operator=(const IwSurfaceProjector&) = delete;

    // The parameters of the closest point, clamped to the domain (points beyond a side land on it).
    IwStatus Project(const IwPoint3d& point, IwPoint2d& uv);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
