#include "kernel/CurveClusterSplines.h"

#include "kernel/KernelContext.h"
#include "kernel/KernelTolerance.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwCurveJoin.h"
#include "runtime/Units.h"

#include <algorithm>

namespace
{
// A B-spline's data in the kernel's full-knot form, edited before a new curve is made.
struct SplineData
{
    long dimension = 3;
    long degree = 1;
    IwTArray<double> knots;
    IwTArray<IwPoint3d> points;
    IwTArray<double> weights;

    explicit SplineData(const IwBSplineCurve& spline) : dimension(spline.GetDim()), degree(spline.GetDegree())
    {
        spline.GetKnots(knots);
        spline.GetControlPoints(points);
        if (spline.IsRational())
            spline.GetWeights(weights);
    }

    // The same curve walked the other way over the same interval.
    void Reverse()
    {
        const double sum = knots[0] + knots.GetLast();
        std::vector<double> k(knots.begin(), knots.end());
        std::reverse(k.begin(), k.end());
        for (std::size_t i = 0; i < k.size(); ++i)
            knots[i] = sum - k[i];
        std::reverse(points.begin(), points.end());
        std::reverse(weights.begin(), weights.end());
    }

    // Shifts the interval to start at `start`, keeping its length.
    void StartAt(double start)
    {
        const double shift = start - knots[0];
        for (double& k : knots)
            k += shift;
    }

    IwBSplineCurve* Make() const
    {
        IwBSplineCurve* curve = nullptr;
        if (IwBSplineCurve::CreateFromData(*GetIwContext(), dimension, degree, knots, points, weights, curve) !=
            IW_SUCCESS)
            return nullptr;
        return curve;
    }
};

bool IsCollapsed(const IwBSplineCurve& spline)
{
    IwTArray<IwPoint3d> points;
    spline.GetControlPoints(points);
    return std::all_of(points.begin(), points.end(),
                       [&](const IwPoint3d& p) { return p.DistanceBetween(points[0]) <= 1e-12; });
}

// Moves a's end and b's start to the point halfway between them. The end
// control points of clamped splines are their end points.
void TrueUpEnds(SplineData& a, SplineData& b)
{
    const IwPoint3d middle = (a.points.GetLast() + b.points[0]) * 0.5;
    a.points.GetLast() = middle;
    b.points[0] = middle;
}

void DeleteAll(std::vector<IwBSplineCurve*>& curves)
{
    for (IwBSplineCurve* curve : curves)
        delete curve;
    curves.clear();
}

IwBSplineCurve* Join(const std::vector<IwBSplineCurve*>& pieces, double tolerance)
{
    if (pieces.empty())
        return nullptr;
    IwTArray<IwBSplineCurve*> array;
    for (IwBSplineCurve* piece : pieces)
        array.Add(piece);
    IwBSplineCurve* joined = nullptr;
    return IwJoinCurves(*GetIwContext(), array, tolerance, joined) == IW_SUCCESS ? joined : nullptr;
}
}

void GetOrderedSplines(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                       std::vector<IwBSplineCurve*>& ordered, std::vector<bool>& reversed)
{
    for (const ClusterIndexEntry& entry : cluster.entries)
    {
        IwBSplineCurve* spline = splines[entry.index];
        if (!spline || spline->IsEmpty() || IsCollapsed(*spline))
            continue;
        ordered.push_back(spline);
        reversed.push_back(entry.reversed);
    }
}

void CopyAllSplines(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                    std::vector<IwBSplineCurve*>& out)
{
    std::vector<IwBSplineCurve*> ordered;
    std::vector<bool> reversed;
    GetOrderedSplines(cluster, splines, ordered, reversed);
    std::vector<SplineData> data;
    data.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
    {
        data.emplace_back(*ordered[i]);
        if (reversed[i])
            data.back().Reverse();
    }
    for (std::size_t i = 0; i + 1 < data.size(); ++i)
        TrueUpEnds(data[i], data[i + 1]);
    if (cluster.closed && data.size() > 1)
        TrueUpEnds(data.back(), data.front());
    for (std::size_t i = 1; i < data.size(); ++i)
        data[i].StartAt(data[i - 1].knots.GetLast());
    for (const SplineData& d : data)
        if (IwBSplineCurve* copy = d.Make())
            out.push_back(copy);
}

IwBSplineCurve* CreateJoinedSpline(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines)
{
    std::vector<IwBSplineCurve*> copies;
    CopyAllSplines(cluster, splines, copies);
    IwBSplineCurve* joined = Join(copies, GetTolerance());
    DeleteAll(copies);
    return joined;
}

IwBSplineCurve* ProjectCurveTo2D(const IwBSplineCurve& spline, const BaseParamPlane<double>& frame)
{
    if (spline.IsEmpty())
        return nullptr;
    SplineData data(spline);
    for (IwPoint3d& p : data.points)
    {
        const BasePoint3D<double> d{p.x - frame.origin.x, p.y - frame.origin.y, p.z - frame.origin.z};
        p = {d.x * frame.xaxis.x + d.y * frame.xaxis.y + d.z * frame.xaxis.z,
             d.x * frame.yaxis.x + d.y * frame.yaxis.y + d.z * frame.yaxis.z, 0};
    }
    data.dimension = 2;
    return data.Make();
}

IwBSplineCurve* BuildSingle2dNurb(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                                  const BaseParamPlane<double>& frame)
{
    std::vector<IwBSplineCurve*> ordered;
    std::vector<bool> reversed;
    GetOrderedSplines(cluster, splines, ordered, reversed);
    std::vector<IwBSplineCurve*> flat;
    for (std::size_t i = 0; i < ordered.size(); ++i)
    {
        IwBSplineCurve* piece = ProjectCurveTo2D(*ordered[i], frame);
        if (piece && reversed[i])
        {
            SplineData projected(*piece);
            projected.Reverse();
            delete piece;
            piece = projected.Make();
        }
        if (!piece)
        {
            DeleteAll(flat);
            return nullptr;
        }
        flat.push_back(piece);
    }
    // The chain's joints are as far apart as clustering allowed.
    IwBSplineCurve* joined = Join(flat, 5 * GetRelativeTolerance(ordered, false));
    DeleteAll(flat);
    return joined;
}
