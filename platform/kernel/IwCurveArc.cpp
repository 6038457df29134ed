#include "platform/kernel/IwBSplineCurve.h"

#include <cmath>
#include <vector>

namespace
{
// The centre of the circle through a, b and c; false for (nearly) collinear points.
bool Circumcentre(const IwPoint3d& a, const IwPoint3d& b, const IwPoint3d& c, IwPoint3d& centre,
                  IwVector3d& normal)
{
    const IwVector3d ab = b - a;
    const IwVector3d ac = c - a;
    normal = ab.Cross(ac);
    const double nn = normal.Dot(normal);
    if (nn <= 1e-24 * ab.Dot(ab) * ac.Dot(ac) || nn == 0)
    {
        return false;
    }
    const IwVector3d offset = (normal.Cross(ab) * ac.Dot(ac) + ac.Cross(normal) * ab.Dot(ab)) * (0.5 / nn);
    centre = a + offset;
    normal = normal * (1 / std::sqrt(nn));
    return true;
}
} // namespace

bool IwBSplineCurve::IsArc(long samples, double tolerance, double& radius) const
{
    if (IsEmpty() || samples < 3)
    {
        return false;
    }
    const IwExtent1d interval = GetNaturalInterval();
    std::vector<IwPoint3d> points(static_cast<size_t>(samples));
    for (long i = 0; i < samples; ++i)
    {
        const double t = interval.min + interval.GetLength() * double(i) / double(samples - 1);
        if (EvaluatePoint(t, points[size_t(i)]) != IW_SUCCESS)
        {
            return false;
        }
    }
    IwPoint3d centre;
    IwVector3d normal;
    if (!Circumcentre(points[0], points[size_t(samples / 3)], points[size_t(2 * samples / 3)], centre,
                      normal))
    {
        return false;
    }
    radius = points[0].DistanceBetween(centre);
    for (const IwPoint3d& p : points)
    {
        if (std::abs(p.DistanceBetween(centre) - radius) > tolerance ||
            std::abs((p - centre).Dot(normal)) > tolerance)
        {
            return false;
        }
    }
    return true;
}
