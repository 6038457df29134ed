#include "tessellation/EdgeLinearization.h"

#include "kernel/KernelConstruction.h"
#include "objects/ArcLength.h"

#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t c_MaxPartAttempts = 80;
constexpr uint32_t c_MaxFragmentDepth = 15;

// A copy of the curve over [a, b] in the calling thread's context.
std::unique_ptr<IwBSplineCurve> TrimmedCopy(const IwBSplineCurve* curve, double a, double b)
{
    std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(curve));
    if (copy && copy->Trim({a, b}) != IW_SUCCESS)
    {
        copy.reset();
    }
    return copy;
}

bool UnitTangent(const IwBSplineCurve* curve, double t, BasePoint3D<double>& point, BasePoint3D<double>& tangent)
{
    IwPoint3d p;
    IwVector3d d;
    if (curve->Evaluate(t, p, d) != IW_SUCCESS)
    {
        return false;
    }
    point = {p.x, p.y, p.z};
    tangent = {d.x, d.y, d.z};
    const double lengthSq = tangent.LengthSq();
    if (lengthSq < c_ZeroLengthSq)
    {
        return false;
    }
    tangent = tangent / std::sqrt(lengthSq);
    return true;
}

// Sum of the angles between successive legs of the control polygon, and its length.
void ControlPolygonTurning(const IwBSplineCurve* curve, double& turning, double& length)
{
    IwTArray<IwPoint3d> cps;
    curve->GetControlPoints(cps);
    turning = 0;
    length = 0;
    bool havePrevious = false;
    BasePoint3D<double> previous;
    for (size_t i = 1; i < cps.GetSize(); ++i)
    {
        const BasePoint3D<double> leg{cps[i].x - cps[i - 1].x, cps[i].y - cps[i - 1].y, cps[i].z - cps[i - 1].z};
        const double lengthSq = leg.LengthSq();
        length += std::sqrt(lengthSq);
        if (lengthSq < c_ZeroLengthSq)
        {
            // No direction: the angle across it is not counted.
            havePrevious = false;
            continue;
        }
        const BasePoint3D<double> direction = leg / std::sqrt(lengthSq);
        if (havePrevious)
        {
            turning += std::acos(std::clamp(previous.Dot(direction), -1.0, 1.0));
        }
        previous = direction;
        havePrevious = true;
    }
}
} // namespace

void LinearizeEdgeIncremental(IwBSplineCurve* curve, Buffer<BasePoint3D<double>>& points, Buffer<double>& params,
                              double angle, double avoidSmallerThan, double roughAngle)
{
    points.clear();
    params.clear();
    const double a = 0.95 * angle;
    const double cosA = std::cos(a);
    const double cosRough = std::cos(std::max(a, 0.95 * roughAngle));

    ArcLengthTable table;
    PrepareArcLength(curve, table.info);
    std::vector<double> cuts;
    for (uint32_t k = 1; k <= c_MaxPartAttempts; ++k)
    {
        std::vector<double> attempt;
        if (!GetArcLengthParams(table.info, k, attempt))
        {
            break;
        }
        cuts = std::move(attempt);
        const double limit =
            avoidSmallerThan > 0 && avoidSmallerThan > table.info.totalLength / k ? cosRough : cosA;
        uint32_t flat = 0;
        bool degenerate = false;
        for (uint32_t part = 0; part < k && !degenerate; ++part)
        {
            const double t0 = cuts[part];
            const double t1 = cuts[part + 1];
            BasePoint3D<double> p0, pm, p1, d0, dm, d1;
            if (!UnitTangent(curve, t0, p0, d0) || !UnitTangent(curve, (t0 + t1) / 2, pm, dm) ||
                !UnitTangent(curve, t1, p1, d1) ||
                ((pm - p0).LengthSq() < c_ZeroLengthSq && (p1 - pm).LengthSq() < c_ZeroLengthSq))
            {
                degenerate = true;
                break;
            }
            if (d0.Dot(dm) > limit && dm.Dot(d1) > limit && d0.Dot(d1) > limit)
            {
                ++flat;
            }
        }
        if (degenerate || flat == k || (flat >= 6 && 2 * flat > k))
        {
            break;
        }
    }
    if (cuts.size() < 2)
    {
        const IwExtent1d interval = curve->GetNaturalInterval();
        cuts = {interval.min, interval.max};
    }
    params.push_back(cuts[0]);
    for (size_t part = 0; part + 1 < cuts.size(); ++part)
    {
        std::unique_ptr<IwBSplineCurve> copy = TrimmedCopy(curve, cuts[part], cuts[part + 1]);
        if (copy)
        {
            RecursiveLinearizeEdgeFragment(copy.get(), params, 0, a, avoidSmallerThan, roughAngle);
        }
        else
        {
            params.push_back(cuts[part + 1]);
        }
    }
    points.reserve(params.size());
    for (uint64_t i = 0; i < params.size(); ++i)
    {
        IwPoint3d p;
        curve->EvaluatePoint(params[i], p);
        points.push_back({p.x, p.y, p.z});
    }
}

void RecursiveLinearizeEdgeFragment(IwBSplineCurve* fragment, Buffer<double>& params, uint32_t depth, double angle,
                                    double avoidSmallerThan, double roughAngle)
{
    const IwExtent1d interval = fragment->GetNaturalInterval();
    double turning = 0;
    double length = 0;
    ControlPolygonTurning(fragment, turning, length);
    if (depth <= c_MaxFragmentDepth && std::isfinite(turning))
    {
        const double limit =
            angle < roughAngle && avoidSmallerThan > 0 && length < avoidSmallerThan ? roughAngle : angle;
        if (turning >= limit)
        {
            const double middle = (interval.min + interval.max) / 2;
            std::unique_ptr<IwBSplineCurve> first = TrimmedCopy(fragment, interval.min, middle);
            std::unique_ptr<IwBSplineCurve> second = TrimmedCopy(fragment, middle, interval.max);
            if (first && second)
            {
                RecursiveLinearizeEdgeFragment(first.get(), params, depth + 1, angle, avoidSmallerThan, roughAngle);
                RecursiveLinearizeEdgeFragment(second.get(), params, depth + 1, angle, avoidSmallerThan,
                                               roughAngle);
                return;
            }
        }
    }
    params.push_back(interval.max);
}

void MergeEdgeParams(const double* a, uint64_t countA, const double* b, uint64_t countB, double first,
                     std::vector<double>& scratch, Buffer<double>& out)
{
    scratch.resize(countA + countB);
    // The lists come from linearisations and are sorted already: merging them
    // in linear time gives what sorting their concatenation would.
    if (std::is_sorted(a, a + countA) && std::is_sorted(b, b + countB))
    {
        std::merge(a, a + countA, b, b + countB, scratch.begin());
    }
    else
    {
        std::copy_n(b, countB, std::copy_n(a, countA, scratch.begin()));
        std::sort(scratch.begin(), scratch.end());
    }
    out.clear();
    out.push_back(first);
    for (size_t i = 1; i < scratch.size(); ++i)
    {
        if (scratch[i] > out[out.size() - 1] + 1e-12)
        {
            out.push_back(scratch[i]);
        }
    }
}
