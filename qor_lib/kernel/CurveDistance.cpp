#include "kernel/CurveDistance.h"

#include "platform/kernel/IwCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Enough samples that the nearest one lies in the basin of the true nearest point
// for the curves users draw; Newton steps then converge within a few iterations.
constexpr int kSamples = 64;
constexpr int kNewtonSteps = 20;
}

bool ClosestPointOnCurve(const IwCurve& curve, const IwPoint3d& point, const IwExtent1d& interval, double& parameter,
                         double& distance)
{
    if (curve.IsEmpty() || !(interval.max >= interval.min))
        return false;
    double bestT = interval.min;
    double bestD = INFINITY;
    for (int i = 0; i <= kSamples; ++i)
    {
        const double t = interval.min + (interval.max - interval.min) * i / kSamples;
        IwPoint3d p;
        if (curve.EvaluatePoint(t, p) != IW_SUCCESS)
            return false;
        const double d = p.DistanceBetween(point);
        if (d < bestD)
        {
            bestD = d;
            bestT = t;
        }
    }
    for (int step = 0; step < kNewtonSteps; ++step)
    {
        IwPoint3d p;
        IwVector3d derivative;
        if (curve.Evaluate(bestT, p, derivative) != IW_SUCCESS)
            break;
        const double speed = derivative.Dot(derivative);
        if (speed <= 0)
            break;
        const double t = std::clamp(bestT - (p - point).Dot(derivative) / speed, interval.min, interval.max);
        IwPoint3d q;
        curve.EvaluatePoint(t, q);
        const double d = q.DistanceBetween(point);
        if (d >= bestD)
            break;
        const bool converged = std::abs(t - bestT) <= 1e-14 * std::max(1.0, std::abs(t));
        bestD = d;
        bestT = t;
        if (converged)
            break;
    }
    parameter = bestT;
    distance = bestD;
    return true;
}

bool CurveMaxDistanceBetween(const IwCurve& a, const IwExtent1d& intervalA, const IwCurve& b,
                             const IwExtent1d& intervalB, long count, double& distance)
{
    if (a.IsEmpty() || b.IsEmpty() || count < 1)
        return false;
    double largest = 0;
    for (long i = 0; i <= count; ++i)
    {
        IwPoint3d p;
        if (a.EvaluatePoint(intervalA.min + (intervalA.max - intervalA.min) * i / count, p) != IW_SUCCESS)
            return false;
        double t = 0;
        double d = 0;
        if (!ClosestPointOnCurve(b, p, intervalB, t, d))
            return false;
        largest = std::max(largest, d);
    }
    distance = largest;
    return true;
}
