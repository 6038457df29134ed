/*
 * Turns the pair solver's results into flat parameter lists, and finds plane crossings by sampling
 * and bisection. Document curves are taken apart into segments, and each segment pair goes to the
 * kernel-curve overload, which settles the tolerance, solves and harvests. Where apparent
 * crossings are wanted and no real one lies inside a segment, the pairs are run again on copies
 * flattened along the frame's z axis. Self-intersection and the plane test work on the joined
 * spline instead of on segments.
 */
#include "objects/CurveIntersections.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "objects/Curve.h"
#include "objects/CurveEvaluation.h"
#include "objects/CurveUtilities.h"
#include "objects/GeomObjectBase.h"
#include "platform/kernel/IwBSplineCurve.h"
#include "runtime/Planarity.h"
#include "runtime/Units.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace
{
using P3 = BasePoint3D<double>;

double SignedDistance(const BasePlane<double>& plane, const P3& p)
{
    // The result is the distance times the length of (a, b, c): with the plane (0, 0, 2, 0) a
    // point at height 3 gives 6.
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}
} // namespace

// A parallel projection is affine, so moving the control points moves the whole curve.
std::unique_ptr<IwBSplineCurve> ProjectAlongZ(const IwBSplineCurve* curve,
                                              const BaseParamPlane<double>& frame)
{
    std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(curve));
    if (!copy)
        return nullptr;
    std::vector<P3> points;
    GetControlPoints(copy.get(), points);
    // Takes out the part of the offset along z, which needs a unit z axis: with the origin at 0
    // and z axis (0, 0, 1), the point (3, 4, 5) goes to (3, 4, 0).
    for (P3& p : points)
        p -= frame.zaxis * (p - frame.origin).Dot(frame.zaxis);
    if (!SetControlPoints(copy.get(), points))
        return nullptr;
    return copy;
}

double GetCurveIntersectionTolerance(const BoundingBox& a, const BoundingBox& b, bool enlarge)
{
    // An invalid box must not lower the minimum, hence the largest double. Tolerances of 0.001 and
    // 0.01 give 0.001, or 0.00201 enlarged.
    double t = a.valid ? GetRelativeTolerance(a) : std::numeric_limits<double>::max();
    if (b.valid)
        t = std::min(t, GetRelativeTolerance(b));
    if (!a.valid && !b.valid)
        t = GetTolerance();
    return enlarge ? t * 2.01 : t;
}

double GetCurveIntersectionTolerance(const GeomObjectBase* a, const GeomObjectBase* b)
{
    BoundingBox boxA, boxB;
    if (a && !a->GetBoundingBox(boxA))
        boxA = BoundingBox();
    if (b && !b->GetBoundingBox(boxB))
        boxB = BoundingBox();
    return GetCurveIntersectionTolerance(boxA, boxB, true);
}

// Both lists grow by the same amount, so entries match by index if the lists started at equal
// length. An overlap adds two entries and a point one, with nothing to tell them apart afterwards;
// other kinds are skipped.
void HarvestCurveSolutions(const std::vector<CurvePairSolution>& solutions, std::vector<double>& listA,
                           std::vector<double>* listB)
{
    for (const CurvePairSolution& solution : solutions)
    {
        if (solution.kind == 3)
        {
            listA.push_back(solution.a0);
            listA.push_back(solution.a1);
            if (listB)
            {
                listB->push_back(solution.b0);
                listB->push_back(solution.b1);
            }
        }
        else if (solution.kind == 2)
        {
            listA.push_back(solution.a0);
            if (listB)
                listB->push_back(solution.b0);
        }
    }
}

void IntersectCurveCurve(const IwCurve* a, const IwCurve* b, std::vector<double>& paramsA,
                         std::vector<double>* paramsB, double tolerance)
{
    if (!a || !b || a == b)
        return;
    if (tolerance == 0)
        tolerance = GetCurveIntersectionTolerance(GetBoundingBox(a), GetBoundingBox(b), false);
    HarvestCurveSolutions(SolveCurveIntersections(a, b, tolerance), paramsA, paramsB);
}

void IntersectCurveCurve(const Curve* a, const Curve* b, bool apparent, const BaseParamPlane<double>& frame,
                         std::vector<double>& paramsA)
{
    if (!a || !b || a == b)
        return;
    IwTArray<IwBSplineCurve*> segmentsA, segmentsB;
    a->GetSegments(segmentsA);
    b->GetSegments(segmentsB);
    bool interiorHit = false;
    for (size_t i = 0; i < segmentsA.GetSize(); ++i)
    {
        const IwExtent1d range = segmentsA[i]->GetNaturalInterval();
        // A hit within this margin of a segment end does not count as interior: on an interval of
        // 0 to 10 the margin is 1e-6, so 5 counts and 10 does not.
        const double eps = range.GetLength() * 1e-7;
        for (size_t j = 0; j < segmentsB.GetSize(); ++j)
        {
            // Only the hits added by this pair may be tested against this segment's range; earlier
            // entries belong to other pairs or to the caller.
            const size_t before = paramsA.size();
            IntersectCurveCurve(segmentsA[i], segmentsB[j], paramsA, nullptr, 0);
            if (apparent && !interiorHit)
                interiorHit = std::any_of(paramsA.begin() + static_cast<std::ptrdiff_t>(before), paramsA.end(),
                                          [&](double t) { return t - range.min > eps && range.max - t > eps; });
        }
    }
    if (!apparent || interiorHit)
        return;
    const BasePlane<double> plane(frame.origin, frame.zaxis);
    // With both curves in the frame's plane the projection moves nothing, and a second pass would
    // repeat the hits already found.
    if (ArePointsOnPlane(plane, a->GetControlPoints()) && ArePointsOnPlane(plane, b->GetControlPoints()))
        return;
    for (size_t i = 0; i < segmentsA.GetSize(); ++i)
        for (size_t j = 0; j < segmentsB.GetSize(); ++j)
            IntersectCurveCurveProjected(segmentsA[i], segmentsB[j], frame, paramsA);
}

void IntersectCurveCurveProjected(const IwBSplineCurve* a, const IwBSplineCurve* b,
                                  const BaseParamPlane<double>& frame, std::vector<double>& paramsA)
{
    // The identity test has to come before the copies, which are distinct objects even for the
    // same curve.
    if (!a || !b || a == b)
        return;
    const std::unique_ptr<IwBSplineCurve> pa = ProjectAlongZ(a, frame), pb = ProjectAlongZ(b, frame);
    if (!pa || !pb)
        return;
    // Flattening changes control points and not knots, so a parameter on the copy is the same
    // parameter on a. The tolerance of 0 is then derived from the flattened boxes.
    IntersectCurveCurve(pa.get(), pb.get(), paramsA, nullptr, 0);
}

void SelfIntersectCurve(const Curve* curve, std::vector<double>& params)
{
    const IwBSplineCurve* spline = curve ? curve->GetJoinedSpline() : nullptr;
    if (!spline)
        return;
    const double tolerance = GetRelativeTolerance(curve) / 10;
    std::vector<double> found;
    for (const CurvePairSolution& s : SolveCurveSelfIntersections(spline, tolerance))
    {
        found.push_back(s.a0);
        found.push_back(s.b0);
    }
    if (!curve->IsClosed())
    {
        params.insert(params.end(), found.begin(), found.end());
        return;
    }
    const IwExtent1d range = spline->GetNaturalInterval();
    const P3 start = curve->GetStartPoint(), end = curve->GetEndPoint();
    for (double t : found)
    {
        P3 p;
        // A closed curve meets itself at its seam. A parameter at either end is dropped, and so is
        // one elsewhere whose point falls on the start or end point.
        const bool nearEnd = t - range.min <= range.GetLength() * 1e-12 || range.max - t <= range.GetLength() * 1e-12;
        const bool onSeam = EvaluateCurvePoint(spline, t, p) &&
                            ((p - start).Length() <= tolerance || (p - end).Length() <= tolerance);
        if (!nearEnd && !onSeam)
            params.push_back(t);
    }
}

void IntersectCurveObject(const Curve* curve, const GeomObjectBase* object, bool apparent,
                          const BaseParamPlane<double>& frame, std::vector<double>& params)
{
    if (object && object->GetType() == GeomObject_Curve)
        IntersectCurveCurve(curve, static_cast<const Curve*>(object), apparent, frame, params);
}

void IntersectCurvePlane(const IwCurve* curve, const BasePlane<double>& plane, std::vector<double>& params)
{
    if (!curve)
        return;
    const double tolerance = GetRelativeTolerance(curve) / 10;
    const std::vector<double> samples = CurveSampleParameters(curve);
    std::vector<double> values;
    for (double t : samples)
    {
        P3 p;
        values.push_back(EvaluateCurvePoint(curve, t, p) ? SignedDistance(plane, p) : 0);
    }
    if (samples.empty())
        return;
    const double length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    // The values carry the length of the normal, so the tolerance is scaled by it instead of
    // dividing each value. A zero normal describes no plane.
    if (length == 0)
        return;
    // A curve lying in the plane overlaps it from end to end.
    if (std::all_of(values.begin(), values.end(), [&](double v) { return std::abs(v) <= tolerance * length; }))
    {
        params.push_back(samples.front());
        params.push_back(samples.back());
        return;
    }
    const auto value = [&](double t) {
        P3 p;
        EvaluateCurvePoint(curve, t, p);
        return SignedDistance(plane, p);
    };
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (values[i] == 0 && (i == 0 || values[i - 1] != 0))
            params.push_back(samples[i]);
        // A sign change between two non-zero samples brackets a crossing. Pairs touching a zero
        // are skipped because the zero sample is recorded as itself: 3, 0, -2 gives one parameter,
        // while 3, -2 is bisected.
        if (i + 1 == samples.size() || values[i] == 0 || values[i + 1] == 0 || (values[i] > 0) == (values[i + 1] > 0))
            continue;
        // Bisection keeps the bracket; 100 halvings reach the spacing of doubles.
        double lo = samples[i], hi = samples[i + 1];
        // The midpoint replaces the end whose sign it shares: with -1 at lo and 2 at hi, a
        // midpoint value of -0.3 moves lo.
        const bool rising = values[i] < 0;
        for (int k = 0; k < 100 && hi - lo > 0; ++k)
        {
            const double mid = (lo + hi) / 2;
            if (mid <= lo || mid >= hi)
                break;
            ((value(mid) < 0) == rising ? lo : hi) = mid;
        }
        params.push_back((lo + hi) / 2);
    }
}

void IntersectCurvePlane(const Curve* curve, const BasePlane<double>& plane, std::vector<double>& params)
{
    if (curve)
        IntersectCurvePlane(curve->GetJoinedSpline(), plane, params);
}
