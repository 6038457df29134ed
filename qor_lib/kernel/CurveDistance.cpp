#include "kernel/CurveDistance.h"

#include "platform/kernel/IwCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Enough samples that the nearest one lies next to the true nearest point for
// the curves users draw.
constexpr int kSamples = 64;
constexpr int kNewtonSteps = 20;
constexpr int kGoldenSteps = 60;
}

bool ClosestPointOnCurve(const IwCurve& curve, const IwPoint3d& point, const IwExtent1d& interval, double& parameter,
                         double& distance)
{
    if (curve.IsEmpty() || !(interval.max >= interval.min))
        return false;
    const auto distanceAt = [&](double t) {
        IwPoint3d p;
        curve.EvaluatePoint(t, p);
        return p.DistanceBetween(point);
    };
    int bestSample = 0;
    double bestD = INFINITY;
    const double spacing = (interval.max - interval.min) / kSamples;
    for (int i = 0; i <= kSamples; ++i)
    {
        IwPoint3d p;
        if (curve.EvaluatePoint(interval.min + spacing * i, p) != IW_SUCCESS)
            return false;
        const double d = p.DistanceBetween(point);
        if (d < bestD)
        {
            bestD = d;
            bestSample = i;
        }
    }
    // Golden-section search between the neighbouring samples finds the nearest
    // point even across a corner, where Newton steps stall.
    double lo = interval.min + spacing * std::max(0, bestSample - 1);
    double hi = interval.min + spacing * std::min(kSamples, bestSample + 1);
    constexpr double kGolden = 0.6180339887498949;
    double x1 = hi - kGolden * (hi - lo);
    double x2 = lo + kGolden * (hi - lo);
    double d1 = distanceAt(x1);
    double d2 = distanceAt(x2);
    for (int i = 0; i < kGoldenSteps; ++i)
    {
        if (d1 < d2)
        {
            hi = x2;
            x2 = x1;
            d2 = d1;
            x1 = hi - kGolden * (hi - lo);
            d1 = distanceAt(x1);
        }
        else
        {
            lo = x1;
            x1 = x2;
            d1 = d2;
            x2 = lo + kGolden * (hi - lo);
            d2 = distanceAt(x2);
        }
    }
    double bestT = interval.min + spacing * bestSample;
    for (const auto& [t, d] : {std::pair{x1, d1}, {x2, d2}})
        if (d < bestD)
        {
            bestD = d;
            bestT = t;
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
