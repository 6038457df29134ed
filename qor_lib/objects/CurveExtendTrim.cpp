#include "objects/CurveExtendTrim.h"

#include "objects/Curve.h"
#include "objects/CurveConstructors.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveIntersections.h"
#include "objects/CurvePairSolver.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Units.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using P3 = BasePoint3D<double>;

// One circular arc that is not a whole circle, with its circle.
bool IsSingleArc(const Curve* curve, BaseParamPlane<double>* frame = nullptr, double* radius = nullptr)
{
    IwTArray<IwBSplineCurve*> segments;
    curve->GetSegments(segments);
    return segments.GetSize() == 1 && !curve->IsClosed() && curve->IsArc(frame, radius, nullptr);
}

// A copy of the curve with its properties.
Curve* CopyOfCurve(const Curve* curve)
{
    return CreateTrimmedCurve(curve, curve->GetDomain());
}

BoundingBox BoxOf(const GeomObjectBase* object)
{
    BoundingBox box;
    if (!object || !object->GetBoundingBox(box))
        return BoundingBox();
    return box;
}

double Diagonal(const BoundingBox& box)
{
    return box.valid ? (box.max - box.min).Length() : 0;
}

// The closed curve itself, an arc's whole circle, or the curve with straight extensions of the length.
Curve* ExtendedCurve(const Curve* curve, double length)
{
    if (curve->IsClosed())
        return CopyOfCurve(curve);
    BaseParamPlane<double> frame;
    double radius = 0;
    if (IsSingleArc(curve, &frame, &radius))
        return CreateCircleCurve(frame, radius, curve);
    return CreateLinearExtensionCurve(curve, true, true, length);
}

P3 PointAt(const Curve* curve, double t)
{
    return curve->EvaluatePoint(t);
}
} // namespace

void ExtendIntersectCurveCurve(const Curve* a, const Curve* b, CRefPtr<Curve>& extendedA, CRefPtr<Curve>& extendedB,
                               bool& found, double& paramA, double& paramB)
{
    found = false;
    if (!a || !b)
        return;
    P3 clickA, clickB;
    const bool clicked = a->GetClickSelectionPoint(&clickA, nullptr) && b->GetClickSelectionPoint(&clickB, nullptr);
    BoundingBox box = BoxOf(a);
    const BoundingBox boxB = BoxOf(b);
    if (boxB.valid)
        box.valid ? box.Union(boxB) : void(box = boxB);
    const double length = 100 * Diagonal(box);
    extendedA = CRefPtr<Curve>(ExtendedCurve(a, length));
    extendedB = CRefPtr<Curve>(ExtendedCurve(b, length));
    if (!extendedA || !extendedB)
        return;
    const IwBSplineCurve *splineA = extendedA->GetJoinedSpline(), *splineB = extendedB->GetJoinedSpline();
    double best = std::numeric_limits<double>::max();
    for (const CurvePairSolution& s : SolveCurveIntersections(splineA, splineB, GetTolerance() / 100))
    {
        if (s.kind != 2)
            continue;
        const double sum = clicked ? (PointAt(extendedA.Get(), s.a0) - clickA).Length() +
                                         (PointAt(extendedB.Get(), s.b0) - clickB).Length()
                                   : 0;
        if (found && sum >= best)
            continue;
        found = true;
        best = sum;
        paramA = s.a0;
        paramB = s.b0;
        if (!clicked)
            break;
    }
}

bool TrimExtendedCurve(const Curve* curve, const Curve* extended, double t, CRefPtr<Curve>& result)
{
    if (!curve || !extended)
        return false;
    const P3 p = PointAt(extended, t), start = curve->GetStartPoint(), end = curve->GetEndPoint();
    const double r = GetRelativeTolerance(curve);
    if ((p - start).Length() <= r || (p - end).Length() <= r)
    {
        result = CRefPtr<Curve>(CopyOfCurve(curve));
        return bool(result);
    }
    double clickParam = 0;
    const bool clicked = curve->GetClickSelectionPoint(nullptr, &clickParam);
    const IwExtent1d domain = curve->GetDomain();
    const Curve* source = extended;
    if (IsSingleArc(curve))
    {
        double onArc = 0;
        if (IsPointOnCurve(curve->GetJoinedSpline(), p, &onArc))
        {
            source = curve;
            t = onArc;
        }
        else
        {
            // Grow the arc along its circle from the end that stays, round through the other.
            bool fromEnd;
            if (clicked)
                fromEnd = clickParam < (domain.min + domain.max) / 2;
            else
                fromEnd = (p - end).LengthSq() > (p - start).LengthSq();
            CRefPtr<Curve> grown(fromEnd ? CreateArc3PtCurve(end, start, p, curve) : CreateArc3PtCurve(start, end, p, curve));
            if (grown)
            {
                result = grown;
                return true;
            }
            source = curve;
            t = GetClosestPoint(curve->GetJoinedSpline(), p);
        }
    }
    IwExtent1d kept;
    if (t < domain.min + 1e-12)
        kept = {t, domain.max};
    else if (t > domain.max - 1e-12)
        kept = {domain.min, t};
    else if (clicked)
        kept = t > clickParam ? IwExtent1d{domain.min, t} : IwExtent1d{t, domain.max};
    else
        kept = t - domain.min > domain.max - t ? IwExtent1d{domain.min, t} : IwExtent1d{t, domain.max};
    if (kept.min > kept.max)
        std::swap(kept.min, kept.max);
    result = CRefPtr<Curve>(CreateTrimmedCurve(source, kept));
    return bool(result);
}

bool ExtendTrimCurveCurve(const Curve* a, const Curve* b, CRefPtr<Curve>& newA, CRefPtr<Curve>& newB)
{
    if (!a || !b || a->IsClosed() || b->IsClosed())
        return false;
    CRefPtr<Curve> extendedA, extendedB;
    bool found = false;
    double ta = 0, tb = 0;
    ExtendIntersectCurveCurve(a, b, extendedA, extendedB, found, ta, tb);
    if (!found || !extendedA || !extendedB)
        return false;
    CRefPtr<Curve> resultA, resultB;
    if (!TrimExtendedCurve(a, extendedA.Get(), ta, resultA) || !TrimExtendedCurve(b, extendedB.Get(), tb, resultB))
        return false;
    newA = resultA;
    newB = resultB;
    return true;
}

bool ExtendTrimCurveToBoundaries(const Curve* curve, const std::vector<const GeomObjectBase*>& boundaries,
                                 CRefPtr<Curve>& result)
{
    if (!curve || curve->IsClosed())
        return false;
    const bool arc = IsSingleArc(curve);
    BoundingBox box = BoxOf(curve);
    for (const GeomObjectBase* boundary : boundaries)
    {
        const BoundingBox other = BoxOf(boundary);
        if (other.valid)
            box.valid ? box.Union(other) : void(box = other);
    }
    CRefPtr<Curve> extended(ExtendedCurve(curve, 2 * Diagonal(box)));
    if (!extended)
        return false;
    const P3 start = curve->GetStartPoint(), end = curve->GetEndPoint();
    IwTArray<double> kernelKnots;
    extended->GetJoinedSpline()->GetKnots(kernelKnots);
    std::vector<double> candidates;
    for (const GeomObjectBase* boundary : boundaries)
    {
        std::vector<double> params;
        IntersectCurveObject(extended.Get(), boundary, false, c_WorldPlane, params);
        for (double t : params)
        {
            for (size_t k = 0; k < kernelKnots.GetSize(); ++k)
                if (std::abs(kernelKnots[k] - t) <= 1e-12)
                    t = kernelKnots[k];
            const P3 p = PointAt(extended.Get(), t);
            if ((p - start).LengthSq() < c_ZeroLengthSq || (p - end).LengthSq() < c_ZeroLengthSq)
                continue;
            if (candidates.empty() || candidates.back() != t)
                candidates.push_back(t);
        }
    }
    if (candidates.empty())
        return false;
    const IwExtent1d domain = curve->GetDomain();
    double clickParam = 0;
    const bool clicked = curve->GetClickSelectionPoint(nullptr, &clickParam);
    const bool nearStart = clicked && clickParam < (domain.min + domain.max) / 2;
    const auto nearestTo = [&](const P3& target) {
        double best = std::numeric_limits<double>::max(), chosen = candidates.front();
        for (double t : candidates)
        {
            const double d = (PointAt(extended.Get(), t) - target).LengthSq();
            if (d < best)
            {
                best = d;
                chosen = t;
            }
        }
        return chosen;
    };
    double chosen;
    if (clicked && !arc)
    {
        std::sort(candidates.begin(), candidates.end());
        if (nearStart)
        {
            const auto below = std::find_if(candidates.rbegin(), candidates.rend(), [&](double t) { return t < domain.min; });
            chosen = below != candidates.rend() ? *below : candidates.front();
        }
        else
        {
            const auto above = std::find_if(candidates.begin(), candidates.end(), [&](double t) { return t > domain.max; });
            chosen = above != candidates.end() ? *above : candidates.back();
        }
    }
    else if (clicked)
        chosen = nearestTo(nearStart ? start : end);
    else
        chosen = nearestTo(curve->EvaluatePoint((domain.min + domain.max) / 2));
    return TrimExtendedCurve(curve, extended.Get(), chosen, result);
}
