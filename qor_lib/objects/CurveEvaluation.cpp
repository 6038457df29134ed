/*
 * Evaluates curves and builds searches on top of that: tangents, closest points, periodicity and
 * bounding boxes. EvaluateCurve is the base, and for B-spline curves the tangent code can also
 * read the NURBS data to evaluate from one side of a parameter. The closest point and the accurate
 * box share one scheme: CurveSampleParameters spreads samples over the knot spans, FindRisingZeros
 * refines sign changes between them, and the caller compares the candidates together with the
 * interval ends. TransformCurve is the one function here that changes the curve it is given.
 */
#include "objects/CurveEvaluation.h"

#include "kernel/KernelConstruction.h"
#include "kernel/KernelTolerance.h"
#include "kernel/LinearizeHighDensity.h"
#include "kernel/NLibRecords.h"
#include "objects/CurveNurbs.h"
#include "objects/CurveUtilities.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

bool EvaluateCurve(const IwCurve* curve, double t, BasePoint3D<double>& point,
                   BasePoint3D<double>& derivative)
{
    if (!curve)
        return false;
    IwPoint3d p;
    IwVector3d d;
    if (curve->Evaluate(t, p, d) != IW_SUCCESS)
        return false;
    point = {p.x, p.y, p.z};
    derivative = {d.x, d.y, d.z};
    // A kernel success with infinite or NaN values counts as failure, although both outputs have
    // been written by then.
    return point.IsFinite() && derivative.IsFinite();
}

bool EvaluateCurvePoint(const IwCurve* curve, double t, BasePoint3D<double>& point)
{
    BasePoint3D<double> derivative;
    return EvaluateCurve(curve, t, point, derivative);
}

namespace
{
const IwBSplineCurve* AsBSpline(const IwCurve* curve)
{
    return curve && curve->IsKindOf(IW_TYPE_BSPLINE_CURVE) ? static_cast<const IwBSplineCurve*>(curve)
                                                           : nullptr;
}

// Whether t is an interior knot of multiplicity ≥ degree: the tangent may change there.
bool IsAtKink(const CurveNurbs& data, double t)
{
    // The curve's own range runs from knots[degree] to knots[Count()], and the loop leaves out
    // both ends. For a cubic with knots 0,0,0,0,1,1,1,2,2,2,2 it looks at indices 4 to 6 and finds
    // three knots at t = 1, which is a kink.
    const std::vector<double>& k = data.knots;
    const size_t first = static_cast<size_t>(data.degree), last = data.Count();
    const double scale = std::max(1.0, std::abs(k[last] - k[first]));
    long run = 0;
    for (size_t i = first + 1; i < last; ++i)
        if (std::abs(k[i] - t) <= 1e-12 * scale)
            ++run;
    return run >= data.degree;
}

// The direction from t towards the inside of the curve, for a tangent that vanishes.
BasePoint3D<double> ChordDirection(const IwCurve* curve, double t, bool fromBelow)
{
    const IwExtent1d interval = curve->GetNaturalInterval();
    const double h = 1e-7 * interval.GetLength();
    // Clamping keeps the second parameter on the curve. Looking outwards from an end makes it
    // equal to t, and the answer is then the zero vector.
    const double other = std::clamp(fromBelow ? t - h : t + h, interval.min, interval.max);
    BasePoint3D<double> a, b;
    if (other == t || !EvaluateCurvePoint(curve, t, a) || !EvaluateCurvePoint(curve, other, b))
        return {};
    // Both forms point towards increasing parameters, whichever side the second point was taken
    // from.
    const BasePoint3D<double> chord = fromBelow ? a - b : b - a;
    return chord.LengthSq() < c_ZeroLengthSq ? BasePoint3D<double>() : chord.Normalized();
}
} // namespace

BasePoint3D<double> PointAt(const IwBSplineCurve& curve, double t)
{
    IwPoint3d point;
    curve.EvaluatePoint(t, point);
    return {point.x, point.y, point.z};
}

// Tries three sources in turn: the kernel's derivative, the one-sided derivative from the NURBS
// data, and a short chord. The result has unit length, or is zero when none of them gives a
// direction.
BasePoint3D<double> EvaluateTangent(const IwCurve* curve, double t, bool fromBelow)
{
    BasePoint3D<double> point, tangent;
    const bool evaluated = EvaluateCurve(curve, t, point, tangent);
    CurveNurbs data;
    const IwBSplineCurve* spline = AsBSpline(curve);
    const bool haveData = spline && ReadCurveNurbs(spline, data) && data.IsConsistent();
    // At a kink the kernel's derivative may belong to the other side, so the NURBS data is
    // evaluated on the side that fromBelow asks for.
    if (haveData && (!evaluated || tangent.LengthSq() < c_ZeroLengthSq || IsAtKink(data, t)))
    {
        BasePoint3D<double> p, d;
        tangent = EvaluateCurveNurbs(data, t, fromBelow, p, d) ? d : BasePoint3D<double>();
    }
    else if (!evaluated)
    {
        return {};
    }
    if (tangent.LengthSq() < c_ZeroLengthSq)
        return curve ? ChordDirection(curve, t, fromBelow) : BasePoint3D<double>();
    return tangent.Normalized();
}

bool EvaluatePointAndTangent(const IwCurve* curve, double t, BasePoint3D<double>& point,
                             BasePoint3D<double>& tangent, bool fromBelow)
{
    point = {};
    tangent = {};
    if (!curve)
        return false;
    CurveNurbs data;
    const IwBSplineCurve* spline = AsBSpline(curve);
    if (spline && ReadCurveNurbs(spline, data) && data.Count() >= 2)
    {
        const size_t n = data.Count();
        // At the end of a clamped curve the end control point lies on the curve and the first or
        // last leg of the control polygon gives the tangent's direction. The comparison is exact,
        // so a parameter slightly off the end is evaluated normally.
        if (t == data.knots.front() || t == data.knots.back())
        {
            const bool atStart = t == data.knots.front();
            const BasePoint3D<double> a = (atStart ? data.points[0] : data.points[n - 2]).Dehomogenize();
            const BasePoint3D<double> b = (atStart ? data.points[1] : data.points[n - 1]).Dehomogenize();
            point = atStart ? a : b;
            tangent = b - a;
        }
    }
    // Still zero when t is not an end or when the two end control points coincide; then the curve
    // itself is evaluated.
    if (tangent.LengthSq() == 0 && !EvaluateCurve(curve, t, point, tangent))
        return false;
    if (tangent.LengthSq() < c_ZeroLengthSq)
    {
        // Success covers a point whose tangent stays zero, so a caller that divides by the
        // tangent's length must check it.
        EvaluateCurvePoint(curve, t, point);
        tangent = EvaluateTangent(curve, t, fromBelow);
    }
    else
    {
        tangent.Normalize();
    }
    return true;
}

// Parameters in increasing order with both interval ends included; the curve must not be null. The
// spacing follows the knot spans, so a short span gets as many samples as a long one.
std::vector<double> CurveSampleParameters(const IwCurve* curve)
{
    const IwExtent1d interval = curve->GetNaturalInterval();
    std::vector<double> breaks;
    long degree = 3;
    CurveNurbs data;
    const IwBSplineCurve* spline = AsBSpline(curve);
    if (spline && ReadCurveNurbs(spline, data) && data.IsConsistent())
    {
        degree = data.degree;
        const double a = data.knots[data.degree], b = data.knots[data.Count()];
        const double scale = std::max(1.0, std::abs(b - a));
        // Knots of the B-spline form are used only when they lie on the curve's own parameters.
        if (std::abs(a - interval.min) <= 1e-12 * scale && std::abs(b - interval.max) <= 1e-12 * scale)
            for (size_t i = data.degree; i <= data.Count(); ++i)
                if (breaks.empty() || data.knots[i] > breaks.back())
                    breaks.push_back(data.knots[i]);
    }
    if (breaks.size() < 2)
        breaks = {interval.min, interval.max};
    // The knots matched the interval only within a tolerance. Setting the ends exactly keeps
    // samples from falling just outside the curve.
    breaks.front() = interval.min;
    breaks.back() = interval.max;
    // A cubic gets 16 pieces per span, so one span gives 17 samples and three spans give 49. Other
    // curve types count as one cubic span.
    const int pieces = std::max<int>(8, static_cast<int>(4 * (degree + 1)));
    std::vector<double> samples;
    samples.reserve((breaks.size() - 1) * pieces + 1);
    for (size_t i = 0; i + 1 < breaks.size(); ++i)
        for (int j = 0; j < pieces; ++j)
            samples.push_back(breaks[i] + (breaks[i + 1] - breaks[i]) * j / pieces);
    samples.push_back(interval.max);
    return samples;
}

// Finds parameters where f goes from negative to zero or above; for a falling zero, pass the
// negated function. Two zeros between neighbouring samples cancel out and go unnoticed, and a zero
// at the very start is not reported, so callers add the interval ends themselves.
std::vector<double> FindRisingZeros(
    const IwCurve* curve,
    const std::function<double(const BasePoint3D<double>& point, const BasePoint3D<double>& derivative)>& f)
{
    std::vector<double> zeros;
    if (!curve)
        return zeros;
    auto value = [&](double t, double& v)
    {
        BasePoint3D<double> p, d;
        if (!EvaluateCurve(curve, t, p, d))
            return false;
        v = f(p, d);
        return std::isfinite(v);
    };
    const std::vector<double> samples = CurveSampleParameters(curve);
    double previousT = samples[0], previous = 0;
    bool havePrevious = value(previousT, previous);
    for (size_t i = 1; i < samples.size(); ++i)
    {
        double current = 0;
        const double t = samples[i];
        const bool haveCurrent = value(t, current);
        // A sample that is exactly zero is found once: it closes this bracket, and it cannot open
        // the next because that needs a negative value.
        if (havePrevious && haveCurrent && previous < 0 && current >= 0)
        {
            // Regula falsi with the Illinois change, kept inside the bracket.
            double a = previousT, fa = previous, b = t, fb = current;
            int side = 0;
            for (int iteration = 0; iteration < 100 && b - a > 1e-15 * std::max(1.0, std::abs(b));
                 ++iteration)
            {
                // The point where the straight line between the bracket's values crosses zero: a =
                // 0, fa = -1, b = 1, fb = 3 gives c = 0.25. Since fa < 0 <= fb, the divisor is
                // positive.
                double c = (a * fb - b * fa) / (fb - fa);
                // With fb = 0, or through rounding, c can land on an end of the bracket; the
                // midpoint keeps the bracket shrinking.
                if (!(c > a && c < b))
                    c = 0.5 * (a + b);
                double fc = 0;
                if (!value(c, fc))
                    break;
                if (fc == 0)
                {
                    a = b = c;
                    break;
                }
                if (fc < 0)
                {
                    a = c;
                    fa = fc;
                    // When the same end moves twice running, the value at the other end is halved.
                    // That pulls the next c towards the end that is stuck, which could otherwise
                    // stay put for many rounds.
                    if (side == -1)
                        fb *= 0.5;
                    side = -1;
                }
                else
                {
                    b = c;
                    fb = fc;
                    if (side == 1)
                        fa *= 0.5;
                    side = 1;
                }
            }
            zeros.push_back(std::abs(fa) < std::abs(fb) ? a : b);
        }
        previousT = t;
        previous = current;
        havePrevious = haveCurrent;
    }
    return zeros;
}

// Returns the parameter of the nearest point. (p - point) . d is half the derivative of the
// squared distance, so its rising zeros are the local minima. A null curve gives 0, which cannot
// be told from a real parameter.
double GetClosestPoint(const IwCurve* curve, const BasePoint3D<double>& point)
{
    if (!curve)
        return 0;
    const IwExtent1d interval = curve->GetNaturalInterval();
    std::vector<double> candidates =
        FindRisingZeros(curve, [&point](const BasePoint3D<double>& p, const BasePoint3D<double>& d)
                        { return (p - point).Dot(d); });
    // The nearest point may be an end of the curve, where the derivative need not vanish.
    candidates.push_back(interval.min);
    candidates.push_back(interval.max);
    std::sort(candidates.begin(), candidates.end());
    double best = interval.min;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (double t : candidates)
    {
        BasePoint3D<double> p;
        if (!EvaluateCurvePoint(curve, t, p))
            continue;
        const double distance = (p - point).LengthSq();
        // Candidates are sorted and the comparison is strict, so of equally near points the lowest
        // parameter wins.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = t;
        }
    }
    return best;
}

bool IsPointOnCurve(const IwCurve* curve, const BasePoint3D<double>& point, double* t, double tolerance)
{
    if (!curve || !point.IsFinite())
        return false;
    // Zero asks for the default, a hundredth of the curve's relative tolerance. The distance must
    // be strictly smaller, and t is written only on success.
    if (tolerance == 0)
        tolerance = GetRelativeTolerance(curve) / 100;
    const double closest = GetClosestPoint(curve, point);
    BasePoint3D<double> p;
    if (!EvaluateCurvePoint(curve, closest, p) || !(p.DistanceTo(point) < tolerance))
        return false;
    if (t)
        *t = closest;
    return true;
}

namespace
{
bool Near(const BasePoint3D<double>& a, const BasePoint3D<double>& b, double tolerance)
{
    // Compares coordinate by coordinate, so the distance itself may be up to about 1.73 times the
    // tolerance.
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance;
}

bool Near(const BasePoint4D<double>& a, const BasePoint4D<double>& b, double tolerance)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.z - b.z) <= tolerance && std::abs(a.w - b.w) <= tolerance;
}
} // namespace

namespace
{
// Whether the clamped data repeats an interior knot as often as its degree (a circle's joints between its
// arcs): unclamping moves only the end knots, so the unclamped form repeats it too, and no periodic form
// has such a knot. Tells that without the copy the full test unclamps.
bool HasInteriorKink(const CurveNurbs& data)
{
    if (!IsClamped(data))
        return false;
    const std::vector<double>& k = data.knots;
    const size_t d = static_cast<size_t>(data.degree), last = data.Count();
    long run = 1;
    // Starts by comparing the second interior knot with the first, so the clamped end knots do not
    // count. A quadratic circle with knots 0,0,0,0.25,0.25,... reaches run = 2 at i = 4.
    for (size_t i = d + 2; i < last; ++i)
    {
        run = std::abs(k[i] - k[i - 1]) <= 1e-12 ? run + 1 : 1;
        if (run >= data.degree)
            return true;
    }
    return false;
}
} // namespace

// Tests from cheap to costly: size and kinks, then the match of both ends, then the wrapped points
// and knots of an unclamped copy. The given curve is not changed.
bool IsPeriodic(const IwBSplineCurve* curve)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data) || !data.IsConsistent())
        return false;
    const long d = data.degree;
    if (d == 1 || static_cast<long>(data.Count()) - d < 3 || HasInteriorKink(data))
        return false;
    // Compares the point and first derivative for degree 2, and the second derivative as well from
    // degree 3 on. The start is evaluated from above and the end from below, so both stay on the
    // curve.
    const int k = static_cast<int>(std::min<long>(d, 3));
    BasePoint3D<double> start[3], end[3];
    if (!EvaluateCurveNurbs(data, data.knots[d], false, k - 1, start) ||
        !EvaluateCurveNurbs(data, data.knots[data.Count()], true, k - 1, end))
        return false;
    for (int i = 0; i < k; ++i)
        if (!Near(start[i], end[i], 1e-5))
            return false;
    std::unique_ptr<IwBSplineCurve> copy(NewIwBSplineCurve(curve));
    CurveNurbs unclamped;
    if (!copy || !UnclampCurve(copy.get()) || !ReadCurveNurbs(copy.get(), unclamped))
        return false;
    const size_t n = unclamped.Count();
    // In a periodic form the last d control points repeat the first d. Weights are compared too,
    // since the points are homogeneous.
    for (long i = 0; i < d; ++i)
        if (!Near(unclamped.points[i], unclamped.points[n - d + i], 1e-5))
            return false;
    // The outermost knot at each end is left out. The first 2d - 2 spans must then equal the last
    // 2d - 2, which lie n - d spans later: for a cubic with 11 points, the first four of 12 spans
    // against the last four.
    const std::vector<double> knots(unclamped.knots.begin() + 1, unclamped.knots.end() - 1);
    const size_t spans = static_cast<size_t>(2 * d - 2);
    if (knots.size() < spans + 1)
        return false;
    for (size_t i = 0; i < spans; ++i)
    {
        const double first = knots[i + 1] - knots[i];
        const double last = knots[knots.size() - spans + i] - knots[knots.size() - spans + i - 1];
        if (std::abs(first - last) > 1e-5)
            return false;
    }
    long run = 1;
    for (size_t i = 1; i < knots.size(); ++i)
    {
        run = std::abs(knots[i] - knots[i - 1]) <= 1e-12 ? run + 1 : 1;
        if (run >= d)
            return false;
    }
    return true;
}

void TransformCurve(IwBSplineCurve* curve, const BaseMatrix<double>& matrix)
{
    CurveNurbs data;
    if (!ReadCurveNurbs(curve, data))
        return;
    // A last column of 0, 0, 0, 1 leaves the weights alone. Other matrices can give the points
    // different weights, so the curve has to be written as rational.
    const bool affine =
        matrix.m[0][3] == 0 && matrix.m[1][3] == 0 && matrix.m[2][3] == 0 && matrix.m[3][3] == 1;
    if (!affine)
        data.rational = true;
    for (BasePoint4D<double>& p : data.points)
        p = matrix.Transform(p);
    WriteCurveNurbs(curve, data);
}

// Angles are in degrees. A half turn gives (0.5 + 0.01) * 17 = 8.67, rounded to 9; a quarter gives
// 4.42 and so the minimum of 4. The full circle from 0 to 360 has a fixed count.
int GetApproximateArcNumPoints(double a0, double a1)
{
    if (std::abs(a0) < 1e-12 && std::abs(a1 - 360) < 1e-12)
        return 15;
    const int count = static_cast<int>(std::rint(((a1 - a0) / 360 + 0.01) * 17));
    return count < 5 ? 4 : count;
}

// Boxes the points of a dense linearization in the frame's coordinates. The samples can miss an
// extreme by a little; CalculateAccurateTightBoundingBox solves for the extremes instead. A null
// curve gives a default box.
BoundingBox GetTightBoundingBox(const IwBSplineCurve* curve, const BaseParamPlane<double>& frame)
{
    BoundingBox box;
    if (!curve)
        return box;
    const double length = GetControlPolygonLength(curve);
    Buffer<BasePoint3D<double>> points;
    Buffer<double> params;
    LinearizeCurveHighDensity(const_cast<IwBSplineCurve*>(curve), length / 100, 0, 5, points, params);
    if (!(frame == c_WorldPlane))
        for (BasePoint3D<double>& p : points)
            p = frame.ConvertCoordinateBasis(p);
    box.Initialize(points.data(), points.size());
    return box;
}

bool CalculateAccurateTightBoundingBox(const IwBSplineCurve* curve, BoundingBox& box,
                                       const BaseParamPlane<double>& frame)
{
    box = BoundingBox();
    if (!curve || curve->IsEmpty())
        return false;
    const IwExtent1d interval = curve->GetNaturalInterval();
    std::vector<double> candidates = {interval.min, interval.max};
    // Along an axis the curve is extreme where its derivative has no part in that direction. Sign
    // +1 finds the minima and -1 turns the maxima into rising zeros; the interval ends cover
    // extremes at the curve's ends.
    for (const BasePoint3D<double>& axis : {frame.xaxis, frame.yaxis, frame.zaxis})
        for (double sign : {1.0, -1.0})
        {
            const std::vector<double> extremes =
                FindRisingZeros(curve, [&](const BasePoint3D<double>&, const BasePoint3D<double>& d)
                                { return sign * d.Dot(axis); });
            candidates.insert(candidates.end(), extremes.begin(), extremes.end());
        }
    for (double t : candidates)
    {
        BasePoint3D<double> p;
        // One candidate that cannot be evaluated fails the whole call, and the box may then hold
        // part of the points.
        if (!EvaluateCurvePoint(curve, t, p))
            return false;
        const BasePoint3D<double> local = frame.ConvertCoordinateBasis(p);
        box.Union(&local, 1);
    }
    if (box.valid)
        box.UpdateBoxPoints();
    return box.valid;
}
