#include "objects/CurveClassification.h"

#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwCurve.h"

#include <algorithm>
#include <cmath>

CurveSamples::CurveSamples(const IwCurve* curve) : m_curve(curve)
{
    if (!curve || curve->IsEmpty())
        return;
    m_parameters = CurveSampleParameters(curve);
    m_points.resize(m_parameters.size());
}

bool CurveSamples::Point(size_t i, BasePoint3D<double>& point)
{
    if (i >= Count())
        return false;
    if (!m_points[i])
    {
        BasePoint3D<double> p;
        if (!EvaluateCurvePoint(m_curve, m_parameters[i], p))
        {
            m_failed = true;
            return false;
        }
        m_points[i] = p;
    }
    point = *m_points[i];
    return true;
}

bool IsCurveLine(CurveSamples& samples, double tolerance)
{
    const size_t count = samples.Count();
    BasePoint3D<double> start, end;
    if (count == 0 || !samples.Point(0, start) || !samples.Point(count - 1, end))
        return false;
    const BasePoint3D<double> chord = end - start;
    const double length = chord.Length();
    if (!(length > tolerance))
        return false;
    const BasePoint3D<double> direction = chord / length;
    double previous = -tolerance;
    for (size_t i = 0; i < count; ++i)
    {
        BasePoint3D<double> p;
        if (!samples.Point(i, p))
            return false;
        const BasePoint3D<double> offset = p - start;
        const double along = offset.Dot(direction);
        if (!((offset - direction * along).Length() <= tolerance) || along < previous - tolerance)
            return false;
        previous = std::max(previous, along);
    }
    return true;
}

bool CircleCentreFrom3Points(const BasePoint3D<double>& a, const BasePoint3D<double>& b,
                             const BasePoint3D<double>& c, BasePoint3D<double>& centre)
{
    const BasePoint3D<double> u = a - c, v = b - c;
    const BasePoint3D<double> w = u.Cross(v);
    const double w2 = w.LengthSq();
    if (!(w2 > 1e-24 * u.LengthSq() * v.LengthSq()) || w2 < c_ZeroLengthSq)
        return false;
    centre = c + (v * u.LengthSq() - u * v.LengthSq()).Cross(w) / (2 * w2);
    return centre.IsFinite();
}

bool IsCurveArc(const IwCurve* curve, CurveSamples& samples, double tolerance, BaseParamPlane<double>& frame,
                double& radius)
{
    if (samples.Count() == 0)
        return false;
    const size_t n = samples.Count() - 1;
    BasePoint3D<double> a, end;
    if (!samples.Point(0, a) || !samples.Point(n, end))
        return false;
    // Three well-spread samples; a closed curve's end repeats its start, so take thirds then.
    const bool closed = a.DistanceTo(end) <= tolerance;
    BasePoint3D<double> b, c;
    if (!samples.Point(closed ? n / 3 : n / 2, b) || !samples.Point(closed ? 2 * n / 3 : n, c))
        return false;
    BasePoint3D<double> centre;
    if (!CircleCentreFrom3Points(a, b, c, centre))
        return false;
    const BasePoint3D<double> normal = (b - a).Cross(c - a).Normalized();
    const double r = a.DistanceTo(centre);
    for (size_t i = 0; i <= n; ++i)
    {
        BasePoint3D<double> p;
        if (!samples.Point(i, p) || !(std::abs(p.DistanceTo(centre) - r) <= tolerance) ||
            !(std::abs((p - centre).Dot(normal)) <= tolerance))
            return false;
    }
    const BasePoint3D<double> x = (a - centre).Normalized();
    const BasePoint3D<double> tangent = EvaluateTangent(curve, curve->GetNaturalInterval().min, false);
    BasePoint3D<double> z = x.Cross(tangent);
    if (z.LengthSq() < c_ZeroLengthSq)
        return false;
    z.Normalize();
    frame = BaseParamPlane<double>(centre, x, z.Cross(x), z);
    radius = r;
    return true;
}
