/*
 * Copies a surface, turning a B-spline that is really a flat rectangle with evenly running
 * parameters into a plane over the same domain. Recognition is tried first, and whatever it turns
 * down falls back to the surface's own Copy, so a null from PlaneOfRectangle is not an error.
 */
#include "platform/kernel/IwSurfaceAnalytics.h"

#include "platform/kernel/IwBSplineSurface.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
// The plane of a bilinear rectangle with its parameters: origin + u·size.x·x + v·size.y·y over the domain.
IwPlane* PlaneOfRectangle(IwContext& context, const IwBSplineSurface& surface)
{
    long countU = 0, countV = 0;
    surface.GetControlPointCounts(countU, countV);
    if (surface.GetDegreeU() != 1 || surface.GetDegreeV() != 1 || countU != 2 || countV != 2)
        return nullptr;
    std::array<double, 4> knotsU{}, knotsV{};
    std::vector<double> homogeneous(16);
    surface.CopyHomogeneousData(knotsU.data(), knotsV.data(), homogeneous.data());
    std::array<IwPoint3d, 4> p; // (u0, v0), (u1, v0), (u0, v1), (u1, v1)
    for (size_t k = 0; k < 4; ++k)
    {
        const double* h = &homogeneous[4 * k];
        if (std::abs(h[3] - homogeneous[3]) > 1e-12 * std::abs(homogeneous[3]) || h[3] == 0)
            return nullptr; // rational: the parameters do not run evenly
        p[k] = {h[0] / h[3], h[1] / h[3], h[2] / h[3]};
    }
    const IwVector3d alongU = p[1] - p[0], alongV = p[2] - p[0];
    const double lengthU = alongU.Length(), lengthV = alongV.Length();
    const double scale = std::max(lengthU, lengthV);
    // Tolerances are relative to the sides, so the tests work alike at large and small sizes. The
    // fourth corner must close a parallelogram and the sides must meet at a right angle; <= also
    // turns down corners that all coincide, where scale is 0.
    if (lengthU <= 1e-12 * scale || lengthV <= 1e-12 * scale ||
        (p[3] - p[1] - alongV).Length() > 1e-12 * scale ||
        std::abs(alongU.Dot(alongV)) > 1e-12 * lengthU * lengthV)
        return nullptr;
    const IwExtent2d domain = surface.GetNaturalUVDomain();
    // Size is length per parameter unit: a side 10 long over u from 5 to 10 gives 2, and the
    // origin then lies 5 * 2 = 10 before the first corner, where u would be 0.
    const IwPoint2d size{lengthU / domain.u.GetLength(), lengthV / domain.v.GetLength()};
    const IwVector3d x = alongU * (1 / lengthU), y = alongV * (1 / lengthV);
    const IwPoint3d origin = p[0] - x * (domain.u.min * size.x) - y * (domain.v.min * size.y);
    IwPlane* plane = nullptr;
    if (IwPlane::CreatePlane(context, IwAxis2Placement(origin, x, y), size, domain, plane) != IW_SUCCESS)
        return nullptr;
    return plane;
}
} // namespace

IwStatus IwCopyAndAddAnalytics(IwContext& context, const IwSurface& surface, IwSurface*& copy)
{
    copy = nullptr;
    if (surface.IsEmpty())
        return IW_ERR_GENERAL;
    if (!surface.IsAnalytic() && surface.IsKindOf(IW_TYPE_BSPLINE_SURFACE))
        copy = PlaneOfRectangle(context, static_cast<const IwBSplineSurface&>(surface));
    if (!copy)
        copy = surface.Copy(context);
    return copy ? IW_SUCCESS : IW_ERR_GENERAL;
}
