/*
 * Cuts a curve into separate new curves, or rebuilds it as one curve with an extra segment break.
 * SplitCurve cleans a private copy of the parameters with SanitizeSplitParams, turns a closed
 * curve so that its seam lies at a cut, and trims one fragment from each interval between
 * neighbouring cuts. SplitCurveSegment instead trims a head and a tail and joins copies of their
 * kernel curves.
 */
#include "objects/CurveSplit.h"

#include "kernel/KernelConstruction.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveOrientation.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// The curve's segments copied into a new curve that carries its properties.
Curve* CopyOfCurve(const Curve* curve)
{
    std::vector<IwBSplineCurve*> copies;
    for (size_t i = 0; i < curve->GetSegmentCount(); ++i)
        copies.push_back(CopyIwBSplineCurve(curve->GetSegment(i)->GetCurve()));
    Curve::CreateOptions options;
    options.propertiesSource = const_cast<Curve*>(curve);
    return Curve::Create(copies, options);
}
} // namespace

// The list is edited before the verdict is known, so after false it may already be snapped, sorted
// or merged. A caller that still needs its own values passes a copy, as SplitCurve does.
bool SanitizeSplitParams(const Curve* curve, std::vector<double>& params)
{
    if (params.empty() || !curve)
        return false;
    const IwBSplineCurve* joined = curve->GetJoinedSpline();
    if (!joined)
        return false;
    const IwExtent1d interval = joined->GetNaturalInterval();
    const double a = interval.min, b = interval.max;
    // The tolerance scales with the domain: over [0, 10] it is 1e-7. It also serves below as the
    // smallest parameter gap that is kept.
    const double snap = (b - a) * 1e-8;
    for (double& p : params)
        p = SnapToKnots(joined, p, snap);
    std::sort(params.begin(), params.end());
    if (!(params.front() >= a) || !(params.back() <= b))
        return false;
    if (params.size() >= 2)
    {
        const double r = 5 * GetRelativeTolerance(curve);
        for (size_t i = 0; i + 1 < params.size(); ++i)
        {
            const double p = params[i], q = params[i + 1];
            if (std::abs(q - p) < snap)
            {
                // Writing the earlier value over the later one makes exact duplicates, which
                // std::unique removes after the loop. The next pass then compares with the kept
                // value: with a snap of 1e-7, 3, 3.00000005 and 3.00000008 all become 3.
                params[i + 1] = p;
                continue;
            }
            const BasePoint3D<double> pp = curve->EvaluatePoint(p), pq = curve->EvaluatePoint(q);
            // The midpoint is tested as well, because a loop can bring the points at p and q close
            // together while the stretch between them is long.
            const BasePoint3D<double> pm = curve->EvaluatePoint((p + q) / 2);
            if (pp.DistanceTo(pq) < r && pm.DistanceTo(pp) < r && pm.DistanceTo(pq) < r)
                params[i + 1] = p;
        }
    }
    params.erase(std::unique(params.begin(), params.end()), params.end());
    // One cut opens a closed curve but leaves it in one piece, so it is no split.
    if (curve->IsClosed() && params.size() == 1)
        return false;
    if (params.size() == 2 && params[0] == a && params[1] == b)
        return false;
    if (params.size() == 1 && (params[0] == a || params[0] == b))
        return false;
    return true;
}

void SplitCurve(const Curve* curve, const std::vector<double>& params, std::vector<CRefPtr<Curve>>& fragments)
{
    std::vector<double> cuts = params;
    if (cuts.empty() || !SanitizeSplitParams(curve, cuts))
        return;
    IwExtent1d interval = curve->GetJoinedSpline()->GetNaturalInterval();
    const Curve* work = curve;
    CRefPtr<Curve> moved;
    // A cut already at either end of the interval coincides with the seam, so no fragment crosses
    // it and the curve can be used as it is.
    if (curve->IsClosed() && cuts.front() != interval.min && cuts.back() != interval.max)
    {
        moved = ChangeClosedCurveSeam(curve, cuts.front(), true);
        if (!moved || !moved->GetJoinedSpline())
            return;
        if (curve->IsCircle(nullptr, nullptr))
        {
            // A turned circle has parameters of its own: carry each further cut over by its point.
            for (size_t i = 1; i < cuts.size(); ++i)
                cuts[i] = GetClosestPoint(moved->GetJoinedSpline(), curve->EvaluatePoint(cuts[i]));
        }
        interval = moved->GetJoinedSpline()->GetNaturalInterval();
        // Rounding may leave a cut just outside the moved curve's interval, and
        // SanitizeSplitParams would then reject the whole list.
        for (double& p : cuts)
            p = std::clamp(p, interval.min, interval.max);
        if (!SanitizeSplitParams(moved.Get(), cuts))
            return;
        cuts.erase(cuts.begin());
        work = moved.Get();
    }
    // A cut at the start would only produce an empty first piece.
    if (!cuts.empty() && cuts.front() == interval.min)
        cuts.erase(cuts.begin());
    if (cuts.empty())
        return;
    if (cuts.back() != interval.max)
        cuts.push_back(interval.max);
    // With the interval [0, 10] and cuts 3 and 7, the list is now 3, 7, 10 and the pieces are [0,
    // 3], [3, 7] and [7, 10].
    double previous = interval.min;
    for (double p : cuts)
    {
        const IwExtent1d piece = previous <= p ? IwExtent1d{previous, p} : IwExtent1d{p, previous};
        if (Curve* fragment = CreateTrimmedCurve(work, piece))
            fragments.emplace_back(fragment);
        previous = p;
    }
}

Curve* SplitCurveSegment(const Curve* curve, double t)
{
    if (!curve)
        return nullptr;
    const IwExtent1d domain = curve->GetDomain();
    // Parameters beyond the ends also land here, so with the domain [0, 1] both 0 and 2 give a
    // plain copy.
    if (t < domain.min + 1e-12 || t > domain.max - 1e-12)
        return CopyOfCurve(curve);
    CRefPtr<Curve> head(CreateTrimmedCurve(curve, {domain.min, t}));
    CRefPtr<Curve> tail(CreateTrimmedCurve(curve, {t, domain.max}));
    if (!head || !tail)
        return nullptr;
    // The kernel curves are copied because head and tail give up their references when this
    // function returns.
    std::vector<IwBSplineCurve*> copies;
    for (const Curve* part : {head.Get(), tail.Get()})
        for (size_t i = 0; i < part->GetSegmentCount(); ++i)
            copies.push_back(CopyIwBSplineCurve(part->GetSegment(i)->GetCurve()));
    Curve::CreateOptions options;
    options.propertiesSource = const_cast<Curve*>(curve);
    return Curve::Create(copies, options);
}
