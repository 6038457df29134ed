#include "kernel/CurveClustering.h"

#include "kernel/CurveDistance.h"
#include "kernel/KernelTolerance.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "platform/kernel/IwTArray.h"
#include "runtime/Planarity.h"
#include "runtime/Units.h"

#include <array>
#include <deque>

namespace
{
BasePoint3D<double> ToPoint(const IwPoint3d& p)
{
    return {p.x, p.y, p.z};
}

IwPoint3d PointAt(const IwCurve& curve, double t)
{
    IwPoint3d p;
    curve.EvaluatePoint(t, p);
    return p;
}

IwVector3d UnitTangentAt(const IwCurve& curve, double t)
{
    IwPoint3d p;
    IwVector3d derivative;
    curve.Evaluate(t, p, derivative);
    return derivative.Length() > 0 ? derivative.Unitized() : derivative;
}

double SquaredDistance(const IwPoint3d& a, const IwPoint3d& b)
{
    const IwVector3d d = a - b;
    return d.Dot(d);
}

// A member being placed: the spline, its walking direction and its end points.
struct Candidate
{
    uint64_t index;
    IwPoint3d start, end;
};

// A chain being grown from the front and the back.
struct Chain
{
    std::deque<ClusterIndexEntry> members;
    IwPoint3d start, end;
};

// Tries the four ways the candidate can touch the chain at tolerance g, in
// their fixed order; on success the candidate is placed and the chain's ends move.
bool TryAttach(Chain& chain, const Candidate& c, double g, IwBSplineCurve* const* splines)
{
    const double g2 = g * g;
    const ClusterIndexEntry first = chain.members.front();
    const ClusterIndexEntry last = chain.members.back();
    const IwBSplineCurve* curve = splines[c.index];
    if (SquaredDistance(c.start, chain.start) < g2 &&
        !IsOverlapping(curve, true, splines[first.index], first.reversed))
    {
        chain.members.push_front({c.index, true});
        chain.start = c.end;
        return true;
    }
    if (SquaredDistance(c.end, chain.start) < g2 &&
        !IsOverlapping(curve, false, splines[first.index], first.reversed))
    {
        chain.members.push_front({c.index, false});
        chain.start = c.start;
        return true;
    }
    if (SquaredDistance(c.start, chain.end) < g2 &&
        !IsOverlapping(splines[last.index], last.reversed, curve, false))
    {
        chain.members.push_back({c.index, false});
        chain.end = c.end;
        return true;
    }
    if (SquaredDistance(c.end, chain.end) < g2 &&
        !IsOverlapping(splines[last.index], last.reversed, curve, true))
    {
        chain.members.push_back({c.index, true});
        chain.end = c.start;
        return true;
    }
    return false;
}
}

bool IsOverlapping(const IwBSplineCurve* a, bool reverseA, const IwBSplineCurve* b, bool reverseB)
{
    if (!a || !b || a->IsEmpty() || b->IsEmpty())
        return false;
    const IwExtent1d ia = a->GetNaturalInterval();
    const IwExtent1d ib = b->GetNaturalInterval();
    const IwVector3d dirA = reverseA ? UnitTangentAt(*a, ia.min) * -1.0 : UnitTangentAt(*a, ia.max);
    const IwVector3d dirB = reverseB ? UnitTangentAt(*b, ib.max) * -1.0 : UnitTangentAt(*b, ib.min);
    // Curves that do not turn back by more than about 179.2 degrees cannot overlap.
    if (dirA.Dot(dirB) > -0.9999)
        return false;

    const double tol = GetTolerance();
    // Parameters in each curve's own terms; walking reversed only swaps which end is which.
    const double aJoint = reverseA ? ia.min : ia.max;
    const double aFar = reverseA ? ia.max : ia.min;
    const double bJoint = reverseB ? ib.max : ib.min;
    const double bFar = reverseB ? ib.min : ib.max;

    double t = 0;
    double d = 0;
    IwExtent1d stretchA = ia;
    IwExtent1d stretchB = ib;
    if (ClosestPointOnCurve(*a, PointAt(*b, bFar), ia, t, d) && d < tol)
    {
        // b ends on a: compare the part of a from there to the joint with all of b.
        stretchA = aJoint > t ? IwExtent1d{t, aJoint} : IwExtent1d{aJoint, t};
    }
    else
    {
        if (!ClosestPointOnCurve(*b, PointAt(*a, aFar), ib, t, d) || !(d < tol))
            return false;
        // a ends on b: compare all of a with the part of b from the joint to there.
        stretchB = bJoint < t ? IwExtent1d{bJoint, t} : IwExtent1d{t, bJoint};
    }
    double largest = 0;
    return CurveMaxDistanceBetween(*a, stretchA, *b, stretchB, 10, largest) && largest < tol;
}

void GetControlPoints(const CurveIndexCluster& cluster, IwBSplineCurve* const* splines,
                      std::vector<BasePoint3D<double>>& out)
{
    bool first = true;
    for (const ClusterIndexEntry& entry : cluster.entries)
    {
        IwTArray<IwPoint3d> points;
        splines[entry.index]->GetControlPoints(points);
        if (points.IsEmpty())
            continue;
        if (first)
        {
            out.push_back(ToPoint(entry.reversed ? points.GetLast() : points[0]));
            first = false;
        }
        if (entry.reversed)
            for (std::size_t i = points.GetSize() - 1; i-- > 0;)
                out.push_back(ToPoint(points[i]));
        else
            for (std::size_t i = 1; i < points.GetSize(); ++i)
                out.push_back(ToPoint(points[i]));
    }
}

void CalculateIsPlanar(CurveIndexCluster& cluster, IwBSplineCurve* const* splines)
{
    std::vector<BasePoint3D<double>> polygon;
    GetControlPoints(cluster, splines, polygon);
    BasePoint3D<double> center;
    BasePoint3D<double> normal;
    cluster.planar = IsPolygonPlanar(polygon, center, normal, 0);
    cluster.planePoint = center;
    cluster.planeNormal = normal;
}

void CalculateIndexedClusters(IwBSplineCurve* const* splines, std::size_t count, std::list<CurveIndexCluster>& out)
{
    std::vector<IwBSplineCurve*> present;
    std::list<Candidate> pending;
    for (std::size_t i = 0; i < count; ++i)
    {
        IwBSplineCurve* spline = splines[i];
        if (!spline || spline->IsEmpty())
            continue;
        present.push_back(spline);
        if (spline->IsClosed())
        {
            CurveIndexCluster cluster;
            cluster.entries.push_back({i, false});
            cluster.closed = true;
            CalculateIsPlanar(cluster, splines);
            out.push_back(std::move(cluster));
            continue;
        }
        const IwExtent1d interval = spline->GetNaturalInterval();
        pending.push_back({i, PointAt(*spline, interval.min), PointAt(*spline, interval.max)});
    }
    if (pending.empty())
        return;

    const double modelTol = GetTolerance();
    const double relTol = GetRelativeTolerance(present, false);
    const std::array<double, 5> joinTolerances{1e-12, 0.5 * std::min(modelTol, relTol), relTol, 2 * relTol,
                                               5 * relTol};
    while (!pending.empty())
    {
        Chain chain;
        chain.members.push_back({pending.front().index, false});
        chain.start = pending.front().start;
        chain.end = pending.front().end;
        pending.pop_front();
        bool closed = false;
        bool attached = true;
        while (!closed && attached)
        {
            attached = false;
            for (double g : joinTolerances)
            {
                for (auto it = pending.begin(); it != pending.end(); ++it)
                {
                    if (!TryAttach(chain, *it, g, splines))
                        continue;
                    pending.erase(it);
                    attached = true;
                    closed = SquaredDistance(chain.end, chain.start) < g * g;
                    break;
                }
                if (attached)
                    break;
            }
        }
        CurveIndexCluster cluster;
        cluster.entries.assign(chain.members.begin(), chain.members.end());
        CalculateIsPlanar(cluster, splines);
        const double closeTol = 5 * relTol;
        cluster.closed = closed || SquaredDistance(chain.end, chain.start) < closeTol * closeTol;
        out.push_back(std::move(cluster));
    }
}
