#include "objects/CurveClassification.h"

#include "objects/CurveEvaluation.h"
#include "platform/kernel/IwCurve.h"

#include <cmath>

std::vector<BasePoint3D<double>> CurveSamplePoints(const IwCurve* curve)
{
    std::vector<BasePoint3D<double>> points;
    if (!curve || curve->IsEmpty())
        return points;
    for (double t : CurveSampleParameters(curve))
    {
        BasePoint3D<double> p;
        if (!EvaluateCurvePoint(curve, t, p))
            return {};
        points.push_back(p);
    }
    if (points.size() < 3)
        points.clear();
    return points;
}

bool IsCurveLine(const std::vector<BasePoint3D<double>>& points, double tolerance)
{
    if (points.empty())
        return false;
    const BasePoint3D<double> start = points.front();
    const BasePoint3D<double> chord = points.back() - start;
    const double length = chord.Length();
    if (!(length > tolerance))
        return false;
    const BasePoint3D<double> direction = chord / length;
    double previous = -tolerance;
    for (const BasePoint3D<double>& p : points)
    {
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

bool IsCurveArc(const IwCurve* curve, const std::vector<BasePoint3D<double>>& points, double tolerance,
                BaseParamPlane<double>& frame, double& radius)
{
    if (points.empty())
        return false;
    const size_t n = points.size() - 1;
    // Three well-spread samples; a closed curve's end repeats its start, so take thirds then.
    const bool closed = points.front().DistanceTo(points.back()) <= tolerance;
    const BasePoint3D<double>& a = points.front();
    const BasePoint3D<double>& b = points[closed ? n / 3 : n / 2];
    const BasePoint3D<double>& c = points[closed ? 2 * n / 3 : n];
    BasePoint3D<double> centre;
    if (!CircleCentreFrom3Points(a, b, c, centre))
        return false;
    const BasePoint3D<double> normal = (b - a).Cross(c - a).Normalized();
    const double r = a.DistanceTo(centre);
    for (const BasePoint3D<double>& p : points)
        if (!(std::abs(p.DistanceTo(centre) - r) <= tolerance) ||
            !(std::abs((p - centre).Dot(normal)) <= tolerance))
            return false;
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
