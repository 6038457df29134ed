/*
 * Orders curves for a loft and attaches up to two loose points, one before the first curve and one
 * after the last. Curves on parallel planes are sorted by their height along the common normal; if
 * that path returns false, the curves are chained through their centroids instead. Either path
 * first fills the list with curves and then hands it to the same point placement, together with an
 * evaluator that measures distances to the two end curves. Results are indices into the caller's
 * curve and point vectors, so those vectors must keep their order while the list is in use.
 */
#include "kernel/LoftOrdering.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Planarity.h"
#include "runtime/PolylineAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Cosine of 0.1 degrees, the largest tilt at which two planes still count as parallel.
constexpr double kCosTenthDegree = 0.9999984769132877;

double Dot(const BasePoint3D<double>& a, const BasePoint3D<double>& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The result is a true distance only if the first three plane coefficients form a unit vector.
// Taking the absolute value discards the side on which the point lies.
double PlaneDistance(const double (&plane)[4], const BasePoint3D<double>& p)
{
    return std::abs(plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3]);
}

std::vector<BasePoint3D<double>> ControlPoints(const IwBSplineCurve& curve)
{
    IwTArray<IwPoint3d> points;
    curve.GetControlPoints(points);
    std::vector<BasePoint3D<double>> out;
    for (const IwPoint3d& p : points)
        out.push_back({p.x, p.y, p.z});
    return out;
}

BasePoint3D<double> StartPoint(const IwBSplineCurve& curve)
{
    IwPoint3d p;
    curve.EvaluatePoint(curve.GetNaturalInterval().min, p);
    return {p.x, p.y, p.z};
}

// Averages the control points without weights, so closely spaced control points pull the result
// towards them. Without control points the divisor is 1, giving the origin instead of a division
// by zero.
BasePoint3D<double> Centroid(const IwBSplineCurve& curve)
{
    const std::vector<BasePoint3D<double>> points = ControlPoints(curve);
    BasePoint3D<double> sum{0, 0, 0};
    for (const BasePoint3D<double>& p : points)
        sum += p;
    const double n = points.empty() ? 1.0 : static_cast<double>(points.size());
    return {sum.x / n, sum.y / n, sum.z / n};
}

// Replaces the list by the curves in the given order.
void FillWithCurves(const std::vector<std::size_t>& order, std::size_t pointCount, std::vector<LoftItem>& list)
{
    list.clear();
    list.reserve(order.size() + pointCount);
    for (std::size_t index : order)
        list.push_back({false, index});
}
}

InsertPointByPlaneDistance::InsertPointByPlaneDistance(const double (&front)[4], const double (&back)[4])
{
    std::copy(front, front + 4, m_front);
    std::copy(back, back + 4, m_back);
}

double InsertPointByPlaneDistance::GetDistToFront(const BasePoint3D<double>& p) const
{
    return PlaneDistance(m_front, p);
}

double InsertPointByPlaneDistance::GetDistToBack(const BasePoint3D<double>& p) const
{
    return PlaneDistance(m_back, p);
}

InsertPointByCentroid::InsertPointByCentroid(const BasePoint3D<double>& front, const BasePoint3D<double>& back)
    : m_front(front), m_back(back)
{
}

double InsertPointByCentroid::GetDistToFront(const BasePoint3D<double>& p) const
{
    return std::sqrt(Dot(p - m_front, p - m_front));
}

double InsertPointByCentroid::GetDistToBack(const BasePoint3D<double>& p) const
{
    return std::sqrt(Dot(p - m_back, p - m_back));
}

// A curve lies in the plane of its control points, so testing those is enough. normal is written
// only on success and comes from the first curve, which also fixes the direction in which heights
// grow.
bool AreOnParallelPlanes(const std::vector<IwBSplineCurve*>& curves, BasePoint3D<double>* normal)
{
    if (curves.empty())
        return false;
    std::vector<BasePoint3D<double>> normals;
    for (const IwBSplineCurve* curve : curves)
    {
        BasePoint3D<double> center;
        BasePoint3D<double> n;
        if (!curve || !IsPolygonPlanar(ControlPoints(*curve), center, n, 0))
            return false;
        normals.push_back(n);
    }
    // Taking the absolute value accepts opposite normals, as curves running in opposite senses may
    // give. Each normal is compared with the first alone, so two later ones may differ by up to
    // 0.2 degrees.
    for (const BasePoint3D<double>& n : normals)
        if (std::abs(Dot(n, normals.front())) < kCosTenthDegree)
            return false;
    if (normal)
        *normal = normals.front();
    return true;
}

// Distances refer to the end curves even after a point has been inserted. With front distances 5
// and 1 and back distances 2 and 8, point 1 goes to the front first, then point 0 to the back.
// Points left over are appended to unplaced in ascending order; with an empty list that is all of
// them.
void SortInsertPoints(const std::vector<BasePoint3D<double>>& points, std::vector<LoftItem>& list,
                      const InsertPointEvaluator& evaluator, std::vector<std::size_t>& unplaced)
{
    std::vector<bool> placed(points.size(), false);
    if (!list.empty() && !points.empty())
    {
        // In the first pass the nearest point goes to its nearer end; in the second
        // the nearest remaining one goes to the end not yet used.
        int usedEnd = 0; // 0 none, 1 front, 2 back
        for (int pass = 0; pass < std::min<int>(2, static_cast<int>(points.size())); ++pass)
        {
            double bestFront = std::numeric_limits<double>::infinity();
            double bestBack = bestFront;
            std::size_t frontPoint = points.size();
            std::size_t backPoint = points.size();
            for (std::size_t i = 0; i < points.size(); ++i)
            {
                if (placed[i])
                    continue;
                const double front = evaluator.GetDistToFront(points[i]);
                const double back = evaluator.GetDistToBack(points[i]);
                if (front < bestFront)
                {
                    bestFront = front;
                    frontPoint = i;
                }
                if (back < bestBack)
                {
                    bestBack = back;
                    backPoint = i;
                }
            }
            // A tie in the first pass goes to the front.
            const bool toBack = usedEnd == 0 ? bestBack < bestFront : usedEnd == 1;
            const std::size_t chosen = toBack ? backPoint : frontPoint;
            // Reached when no remaining point has a distance below infinity, for example when its
            // coordinates are NaN.
            if (chosen == points.size())
                break;
            placed[chosen] = true;
            if (toBack)
                list.push_back({true, chosen});
            else
                list.insert(list.begin(), {true, chosen});
            usedEnd = toBack ? 2 : 1;
        }
    }
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!placed[i])
            unplaced.push_back(i);
}

// A false return leaves list and unplaced untouched, so the caller can run another ordering on
// them.
bool SortPlanarCurves(const std::vector<IwBSplineCurve*>& curves, const std::vector<BasePoint3D<double>>& points,
                      std::vector<LoftItem>& list, std::vector<std::size_t>& unplaced)
{
    BasePoint3D<double> n;
    if (!AreOnParallelPlanes(curves, &n))
        return false;
    std::vector<double> height;
    // On planes perpendicular to n every point of a curve has the same height, so the start point
    // can stand for the whole curve.
    for (const IwBSplineCurve* curve : curves)
        height.push_back(Dot(n, StartPoint(*curve)));
    std::vector<std::size_t> order(curves.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Stable, so curves at equal height keep their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return height[a] < height[b]; });
    FillWithCurves(order, points.size(), list);
    // A plane through height h has the equation n·p − h = 0, hence the negated height. With end
    // curves at heights 0 and 10, a point at height 12 is 12 from the front and 2 from the back,
    // so it prefers the back.
    const double front[4] = {n.x, n.y, n.z, -height[order.front()]};
    const double back[4] = {n.x, n.y, n.z, -height[order.back()]};
    SortInsertPoints(points, list, InsertPointByPlaneDistance(front, back), unplaced);
    return true;
}

void SortByCentroid(const std::vector<IwBSplineCurve*>& curves, const std::vector<BasePoint3D<double>>& points,
                    std::vector<LoftItem>& list, std::vector<std::size_t>& unplaced)
{
    // The end centroids are read through order.front() and order.back(), which need at least one
    // curve.
    if (curves.empty())
        return;
    std::vector<BasePoint3D<double>> centroids;
    for (const IwBSplineCurve* curve : curves)
        centroids.push_back(Centroid(*curve));
    std::vector<std::size_t> order;
    SortUnorderedPointsIntoPolyline(centroids, order);
    FillWithCurves(order, points.size(), list);
    SortInsertPoints(points, list, InsertPointByCentroid(centroids[order.front()], centroids[order.back()]),
                     unplaced);
}

void SortCurvesForLofting(const std::vector<IwBSplineCurve*>& curves, const std::vector<BasePoint3D<double>>& points,
                          std::vector<LoftItem>& list, std::vector<std::size_t>& unplaced)
{
    if (!SortPlanarCurves(curves, points, list, unplaced))
        SortByCentroid(curves, points, list, unplaced);
}
