/*
 * Both point solves hand a vector condition to one shared root finder, which walks the curve's
 * sample parameters and bisects a step when the vector at its end points against the one at its
 * start. The common-tangent solve works differently: it starts from the caller's s and t and runs
 * a damped Newton iteration on two sine residuals, so what it finds depends on that start. Nothing
 * is kept between calls.
 */
#include "picking/CurvePointSolves.h"

#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwCurve.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
using P3 = BasePoint3D<double>;
// The condition at a parameter, as a vector that passes through zero (or turns round) at a solution.
using Condition = std::function<bool(double t, P3& value)>;

// A false from the condition marks a parameter as unusable, and no step that touches it is
// searched. Example with one component: values 3 and -1 at samples 0 and 1 of a straight-line
// condition have a negative dot product, and the halving closes in on 0.75.
std::vector<double> FindConditionRoots(const IwCurve* curve, const Condition& condition)
{
    std::vector<double> roots;
    if (!curve)
        return roots;
    const std::vector<double> samples = CurveSampleParameters(curve);
    std::vector<P3> values(samples.size());
    std::vector<bool> valid(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        valid[i] = condition(samples[i], values[i]);
    const auto add = [&roots](double t)
    {
        // Samples are visited in order, so comparing with the last root is enough to drop an exact
        // repeat.
        if (roots.empty() || roots.back() != t)
            roots.push_back(t);
    };
    for (size_t i = 0; i < samples.size(); ++i)
    {
        if (!valid[i])
            continue;
        // A sample that hits zero exactly is itself the root. The test below passes over steps
        // that start or end on such a sample, so the same root is not bisected as well.
        if (values[i].LengthSq() == 0)
        {
            add(samples[i]);
            continue;
        }
        if (i + 1 == samples.size() || !valid[i + 1] || values[i + 1].LengthSq() == 0 ||
            values[i].Dot(values[i + 1]) >= 0)
            continue;
        // The condition turned round inside the step: bisect its component along the value at the start,
        // which keeps the bracket; 100 halvings reach the spacing of doubles.
        const P3 along = values[i];
        double lo = samples[i], hi = samples[i + 1];
        for (int k = 0; k < 100; ++k)
        {
            const double mid = (lo + hi) / 2;
            // No double is left between lo and hi, so further halving would change nothing.
            if (mid <= lo || mid >= hi)
                break;
            P3 value;
            if (!condition(mid, value))
                break;
            (value.Dot(along) > 0 ? lo : hi) = mid;
        }
        add((lo + hi) / 2);
    }
    return roots;
}

// Sines of the angles between each curve's tangent and the line joining them, about the normal.
bool CommonTangentResidual(const IwCurve* a, const IwCurve* b, const P3& normal, double s, double t,
                           double& f1, double& f2)
{
    P3 pa, da, pb, db;
    if (!EvaluateCurve(a, s, pa, da) || !EvaluateCurve(b, t, pb, db))
        return false;
    const P3 d = pb - pa;
    const double ld = d.Length(), la = da.Length(), lb = db.Length();
    // A zero length has no direction to measure an angle from: the two points coincide, or a curve
    // stands still at its parameter. Dividing by the lengths keeps the residuals independent of
    // the curves' size and parameter speed.
    if (ld < 1e-12 || la < 1e-12 || lb < 1e-12)
        return false;
    f1 = da.Cross(d).Dot(normal) / (la * ld);
    f2 = db.Cross(d).Dot(normal) / (lb * ld);
    return std::isfinite(f1) && std::isfinite(f2);
}
} // namespace

std::vector<double> SolveTangentsFromPoint(const IwCurve* curve, const BasePoint3D<double>& point)
{
    return FindConditionRoots(curve,
                              [&](double t, P3& value)
                              {
                                  P3 p, d;
                                  if (!EvaluateCurve(curve, t, p, d))
                                      return false;
                                  // With the curve and the point in one plane, this product stays
                                  // along the plane's normal and flips over where the tangent
                                  // swings past the point.
                                  value = (p - point).Cross(d);
                                  return true;
                              });
}

std::vector<double> SolvePerpendicularsFromPoint(const IwCurve* curve, const BasePoint3D<double>& point)
{
    return FindConditionRoots(curve,
                              [&](double t, P3& value)
                              {
                                  P3 p, d;
                                  if (!EvaluateCurve(curve, t, p, d))
                                      return false;
                                  // The scalar sits in the x component, so the root finder's dot
                                  // product becomes a plain test of signs.
                                  value = {(p - point).Dot(d), 0, 0};
                                  return true;
                              });
}

bool SolveCommonTangent(const IwCurve* a, const IwCurve* b, const BasePoint3D<double>& normal, double& s,
                        double& t)
{
    if (!a || !b)
        return false;
    const IwExtent1d ra = a->GetNaturalInterval(), rb = b->GetNaturalInterval();
    // The difference steps scale with each interval; the tiny floor keeps them from being zero.
    const double hs = 1e-7 * std::max(ra.GetLength(), 1e-300), ht = 1e-7 * std::max(rb.GetLength(), 1e-300);
    // The work is done on copies, so s and t keep the caller's values whenever the solve fails.
    double u = std::clamp(s, ra.min, ra.max), v = std::clamp(t, rb.min, rb.max);
    for (int iteration = 0; iteration < 60; ++iteration)
    {
        double f1, f2;
        if (!CommonTangentResidual(a, b, normal, u, v, f1, f2))
            return false;
        if (std::abs(f1) < 1e-13 && std::abs(f2) < 1e-13)
        {
            s = u;
            t = v;
            return true;
        }
        // The Jacobian by one-sided differences, stepped inwards at the ends of the intervals.
        const double du = u + hs <= ra.max ? hs : -hs, dv = v + ht <= rb.max ? ht : -ht;
        double g1, g2, k1, k2;
        if (!CommonTangentResidual(a, b, normal, u + du, v, g1, g2) ||
            !CommonTangentResidual(a, b, normal, u, v + dv, k1, k2))
            return false;
        const double j11 = (g1 - f1) / du, j21 = (g2 - f2) / du, j12 = (k1 - f1) / dv, j22 = (k2 - f2) / dv;
        const double det = j11 * j22 - j12 * j21;
        if (det == 0 || !std::isfinite(det))
            return false;
        // Cramer's rule for the step that would bring both linearised residuals to zero.
        double stepU = (-f1 * j22 + f2 * j12) / det, stepV = (-f2 * j11 + f1 * j21) / det;
        // Damped: a step never crosses more than a quarter of an interval.
        const double limitU = 0.25 * ra.GetLength(), limitV = 0.25 * rb.GetLength();
        // One factor shortens both steps, which keeps their direction. With an interval of length
        // 4 and stepU 2, limitU is 1 and the scale 0.5, so stepV is halved too.
        const double scale = std::min(
            {1.0, limitU / std::max(std::abs(stepU), 1e-300), limitV / std::max(std::abs(stepV), 1e-300)});
        stepU *= scale;
        stepV *= scale;
        const double nu = std::clamp(u + stepU, ra.min, ra.max), nv = std::clamp(v + stepV, rb.min, rb.max);
        // Clamping or rounding has left both parameters where they were, so another round would
        // only repeat this one.
        if (nu == u && nv == v)
            return false;
        u = nu;
        v = nv;
    }
    return false;
}
