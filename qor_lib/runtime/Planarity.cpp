/*
 * Fits planes to polygons and tests whether points and planes coincide within tolerance.
 * NewellPlaneFit sums over the closed loop and falls back on NormalFromEdges when that sum
 * vanishes; IsPolygonPlanar then checks the points against the fitted plane through
 * ArePointsOnPlane. AreCoplanar rescales both planes with UnitPlane, while the point tests take
 * the plane as given, so their offsets are distances only for a unit normal.
 */
#include "runtime/Planarity.h"

#include "runtime/ParamPlane.h"
#include "runtime/Units.h"

#include <cmath>

namespace
{

// Since 0 selects the default, it cannot ask for an exact test.
double PointOnPlaneTolerance(double tol)
{
    return tol == 0 ? 0.5 * GetTolerance() : tol;
}

// The normal of a polygon without enclosed area, from the first edge that is not
// parallel to the first non-degenerate edge.
bool NormalFromEdges(const BasePoint3D<double>* points, uint64_t count, BasePoint3D<double>& n)
{
    bool haveFirst = false;
    BasePoint3D<double> first;
    for (uint64_t i = 0; i < count; ++i)
    {
        const BasePoint3D<double> edge = points[i] - points[i == 0 ? count - 1 : i - 1];
        if (edge.LengthSq() < c_ZeroLengthSq)
        {
            continue;
        }
        if (!haveFirst)
        {
            first = edge;
            haveFirst = true;
            continue;
        }
        n = first.Cross(edge);
        if (n.LengthSq() >= c_ZeroLengthSq)
        {
            return true;
        }
    }
    return false;
}

// Dividing d along with the normal keeps the plane in place: (0, 0, 2, -6) becomes (0, 0, 1, -3),
// both z = 3. A zero normal comes back unchanged and fails the angle test in AreCoplanar.
BasePlane<double> UnitPlane(const BasePlane<double>& plane)
{
    const double length = plane.Normal().Length();
    if (length > 0)
    {
        return {plane.a / length, plane.b / length, plane.c / length, plane.d / length};
    }
    return plane;
}

} // namespace

bool NewellPlaneFit(const BasePoint3D<double>* points, uint64_t count, BasePoint3D<double>& center,
                    BasePoint3D<double>& normal)
{
    center = normal = c_Origin;
    if (count < 2)
    {
        return false;
    }
    BasePoint3D<double> n;
    BasePoint3D<double> sum;
    for (uint64_t i = 0; i < count; ++i)
    {
        const BasePoint3D<double>& prev = points[i == 0 ? count - 1 : i - 1];
        const BasePoint3D<double>& cur = points[i];
        n.x += (prev.y - cur.y) * (prev.z + cur.z);
        n.y += (prev.z - cur.z) * (prev.x + cur.x);
        // For the square (0,0), (1,0), (1,1), (0,1) only the edge into the last point adds to n.z:
        // (1 - 0) * (1 + 1) = 2, twice the area, positive for a counter-clockwise loop.
        n.z += (prev.x - cur.x) * (prev.y + cur.y);
        sum += cur;
    }
    // A figure eight with equal lobes cancels to zero here yet gets a normal from its edges;
    // collinear points fail both ways.
    if (n.LengthSq() < c_ZeroLengthSq && !NormalFromEdges(points, count, n))
    {
        return false;
    }
    normal = n.Normalized();
    center = sum / double(count);
    return true;
}

bool IsPolygonPlanar(const std::vector<BasePoint3D<double>>& points, BasePoint3D<double>& center,
                     BasePoint3D<double>& normal, double tol)
{
    // With too few points center and normal keep their old values, whereas a failed fit zeroes
    // them.
    return points.size() > 2 && NewellPlaneFit(points.data(), points.size(), center, normal) &&
           ArePointsOnPlane(BasePlane<double>(center, normal), points, tol);
}

bool IsPolygonPlanar(const std::vector<BasePoint3D<double>>& points, double tol)
{
    BasePoint3D<double> center;
    BasePoint3D<double> normal;
    return IsPolygonPlanar(points, center, normal, tol);
}

bool ArePointsOnPlane(const BasePlane<double>& plane, const BasePoint3D<double>* points, uint64_t count,
                      double tol)
{
    if (count == 0)
    {
        return false;
    }
    tol = PointOnPlaneTolerance(tol);
    for (uint64_t i = 0; i < count; ++i)
    {
        // The negated comparison makes a NaN offset fail.
        if (!(std::abs(plane.Value(points[i])) <= tol))
        {
            return false;
        }
    }
    return true;
}

bool ArePointsOnPlane(const BasePlane<double>& plane, const std::vector<BasePoint3D<double>>& points,
                      double tol)
{
    return ArePointsOnPlane(plane, points.data(), points.size(), tol);
}

bool IsPointOnPlane(const BasePlane<double>& plane, const BasePoint3D<double>& point)
{
    return ArePointsOnPlane(plane, &point, 1, 0);
}

bool ArePointsOnParallelPlane(const BasePlane<double>& plane, std::span<const BasePoint3D<double>> points)
{
    if (points.empty())
    {
        return false;
    }
    // plane.d cancels in the differences below, so the plane's own position does not matter.
    const double first = plane.Value(points[0]);
    for (const BasePoint3D<double>& p : points.subspan(1))
    {
        if (!(std::abs(plane.Value(p) - first) <= GetTolerance()))
        {
            return false;
        }
    }
    return true;
}

bool AreCoplanar(const BasePlane<double>& plane1, const BasePlane<double>& plane2)
{
    const BasePlane<double> p = UnitPlane(plane1);
    const BasePlane<double> q = UnitPlane(plane2);
    // The absolute value lets opposed normals match.
    if (!(std::abs(p.Normal().Dot(q.Normal())) > c_CosOneDegree))
    {
        return false;
    }
    // (0, 0, 1, -3) gives the point (0, 0, 3); the flipped plane (0, 0, -1, 3) evaluates to 0
    // there, so the two coincide.
    const BasePoint3D<double> nearestOrigin = p.Normal() * -p.d;
    return std::abs(q.Value(nearestOrigin)) <= 0.5 * GetTolerance();
}

bool AreCoplanar(const BasePoint3D<double>& origin1, const BasePoint3D<double>& normal1,
                 const BasePoint3D<double>& origin2, const BasePoint3D<double>& normal2)
{
    return AreCoplanar(BasePlane<double>(origin1, normal1), BasePlane<double>(origin2, normal2));
}
