#include "objects/SurfaceSides.h"

#include "kernel/KernelConstruction.h"
#include "kernel/NLibRecords.h"
#include "kernel/SurfaceUtilities.h"

#include "platform/kernel/IwBSplineSurface.h"

#include <algorithm>
#include <cmath>
#include <memory>

void GetControlPoints(const IwSurface* surface, std::vector<BasePoint3D<double>>& points, bool growOnly,
                      long* countU, long* countV)
{
    std::vector<BasePoint4D<double>> homogeneous;
    long nu = 0, nv = 0;
    GetControlPoints(surface, homogeneous, &nu, &nv);
    if (countU)
        *countU = nu;
    if (countV)
        *countV = nv;
    if (nu == 0 || nv == 0)
        return;
    const std::size_t needed = homogeneous.size();
    if (!growOnly)
        points.resize(needed);
    else if (points.size() < needed)
        points.resize(std::max<std::size_t>(2 * needed, 500));
    for (std::size_t i = 0; i < needed; ++i)
        points[i] = homogeneous[i].Dehomogenize();
}

namespace
{
bool Near(const BasePoint4D<double>& a, const BasePoint4D<double>& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance && std::fabs(a.w - b.w) <= tolerance;
}

bool Near(const IwVector3d& a, const IwVector3d& b, double tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Point k of the net's line j across the direction (k along it).
const BasePoint4D<double>& NetPoint(const std::vector<BasePoint4D<double>>& net, long nu, int direction,
                                    long j, long k)
{
    return direction == 0 ? net[j * nu + k] : net[k * nu + j];
}
} // namespace

bool IsClosed(const IwBSplineSurface* surface, int direction)
{
    std::vector<BasePoint4D<double>> net;
    long nu = 0, nv = 0;
    GetControlPoints(surface, net, &nu, &nv);
    if (nu == 0 || nv == 0 || (direction != 0 && direction != 1))
        return false;
    const long along = direction == 0 ? nu : nv, across = direction == 0 ? nv : nu;
    for (long j = 0; j < across; ++j)
        if (!Near(NetPoint(net, nu, direction, j, 0), NetPoint(net, nu, direction, j, along - 1), 1e-12))
            return false;
    return true;
}

bool IsPeriodic(const IwBSplineSurface* surface, int direction)
{
    constexpr double tolerance = 1e-5;
    if (!surface || (direction != 0 && direction != 1))
        return false;
    const long degree = direction == 0 ? surface->GetDegreeU() : surface->GetDegreeV();
    long nu = 0, nv = 0;
    surface->GetControlPointCounts(nu, nv);
    if (degree == 1 || (direction == 0 ? nu : nv) - degree < 3)
        return false;

    // Point, first and second derivatives along the direction agree at both ends.
    const IwExtent2d domain = surface->GetNaturalUVDomain();
    const IwExtent1d& along = direction == 0 ? domain.u : domain.v;
    const IwExtent1d& across = direction == 0 ? domain.v : domain.u;
    for (int k = 1; k <= 5; ++k)
    {
        const double t = across.min + across.GetLength() * k / 6;
        IwPoint3d p[2];
        IwVector3d d[2][5];
        for (int end = 0; end < 2; ++end)
        {
            const double s = end == 0 ? along.min : along.max;
            const IwPoint2d uv = direction == 0 ? IwPoint2d{s, t} : IwPoint2d{t, s};
            if (surface->EvaluateDerivatives(uv, p[end], d[end]) != IW_SUCCESS)
                return false;
        }
        const int first = direction == 0 ? 0 : 1, second = direction == 0 ? 2 : 4;
        if (!Near(p[0], p[1], tolerance) || !Near(d[0][first], d[1][first], tolerance) ||
            !Near(d[0][second], d[1][second], tolerance))
            return false;
    }

    // The unclamped net's first `degree` lines repeat as its last, and so do the knot spans.
    std::unique_ptr<IwBSplineSurface> open(NewIwBSplineSurface(surface));
    if (!open || !UnclampSurface(open.get(), direction))
        return false;
    std::vector<BasePoint4D<double>> net;
    GetControlPoints(open.get(), net, &nu, &nv);
    const long count = direction == 0 ? nu : nv, lines = direction == 0 ? nv : nu;
    for (long j = 0; j < lines; ++j)
        for (long k = 0; k < degree; ++k)
            if (!Near(NetPoint(net, nu, direction, j, k), NetPoint(net, nu, direction, j, count - degree + k),
                      tolerance))
                return false;
    std::vector<double> knots;
    GetKnots(open.get(), direction, knots);
    const long spans = 2 * degree - 2;
    const long last = static_cast<long>(knots.size()) - 1;
    if (last < spans + 1)
        return false;
    for (long i = 0; i < spans; ++i)
    {
        const double head = knots[i + 1] - knots[i];
        const double tail = knots[last - spans + i + 1] - knots[last - spans + i];
        if (std::fabs(head - tail) > tolerance)
            return false;
    }
    return true;
}

bool IsOnSingularEdge(const IwPoint2d& uv, const IwExtent2d& extent, const bool singular[4])
{
    bool sides[4] = {false, false, false, false};
    if (!IsOnEdge(uv, extent, sides))
        return false;
    for (int side = 0; side < 4; ++side)
        if (sides[side] && singular[side])
            return true;
    return false;
}
