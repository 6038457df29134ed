#include "kernel/Conics.h"

#include "platform/kernel/IwBSplineCurve.h"
#include "kernel/KernelContext.h"

#include <cmath>

namespace
{
using Point3 = BasePoint3D<double>;

// Weights this close to the parabola's 1 (after normalisation) make a parabola.
constexpr double c_ParabolaWeightTolerance = 1e-12;

// The middle weight of a quadratic span in standard form, whose end weights are 1.
bool NormalisedWeight(const RationalBezier& span, double& weight)
{
    const double product = span.points[0].w * span.points[2].w;
    if (span.order != 3 || !(product > 0))
    {
        return false;
    }
    weight = span.points[1].w / std::sqrt(product) * (span.points[0].w < 0 ? -1 : 1);
    return true;
}

bool IsCollinear(const Point3& p0, const Point3& p1, const Point3& p2)
{
    const Point3 u = p1 - p0, v = p2 - p1;
    return u.Cross(v).LengthSq() <= c_ZeroLengthSq * (1 + u.LengthSq() * v.LengthSq());
}

struct EllipseGeometry
{
    Point3 center;
    Point3 axis1;
    Point3 axis2;
};

// The centre and the two semi-axes of an elliptic span, the longer first. In the
// span's affine frame the arc is a circle arc of weight cos(θ/2): its centre lies
// on the line from the chord's middle through the apex, and the start point and the
// start tangent give two conjugate semi-diameters.
bool GetEllipseGeometry(const RationalBezier& span, EllipseGeometry& geometry)
{
    ConicType type;
    double w = 0;
    if (!GetConicType(span, type) || type != c_ConicEllipse || !NormalisedWeight(span, w))
    {
        return false;
    }
    const Point3 p0 = span.points[0].Dehomogenize();
    const Point3 p1 = span.points[1].Dehomogenize();
    const Point3 p2 = span.points[2].Dehomogenize();
    const Point3 middle = (p0 + p2) * 0.5;
    const double w2 = w * w;
    geometry.center = middle + (p1 - middle) * (w2 / (w2 - 1));
    const Point3 a = p0 - geometry.center;
    const Point3 b = (p1 - p0) * (w / std::sqrt(1 - w2));
    const double t = 0.5 * std::atan2(2 * a.Dot(b), a.LengthSq() - b.LengthSq());
    geometry.axis1 = a * std::cos(t) + b * std::sin(t);
    geometry.axis2 = b * std::cos(t) - a * std::sin(t);
    return true;
}

bool Matches(double value, double first, double second, double tolerance)
{
    return std::abs(value - first) <= tolerance || std::abs(value - second) <= tolerance;
}
} // namespace

bool GetConicType(const RationalBezier& span, ConicType& type)
{
    double w = 0;
    if (!NormalisedWeight(span, w))
    {
        return false;
    }
    if (IsCollinear(span.points[0].Dehomogenize(), span.points[1].Dehomogenize(),
                    span.points[2].Dehomogenize()))
    {
        type = c_ConicDegenerate;
    }
    else if (std::abs(std::abs(w) - 1) <= c_ParabolaWeightTolerance)
    {
        type = c_ConicParabola;
    }
    else
    {
        type = std::abs(w) < 1 ? c_ConicEllipse : c_ConicHyperbola;
    }
    return true;
}

bool IsEllipse(const RationalBezier* spans, uint64_t count, double tolerance, BaseParamPlane<double>& frame,
               double& radius1, double& radius2)
{
    if (count == 0 || spans[0].order != 3)
    {
        return false;
    }
    EllipseGeometry first;
    if (!GetEllipseGeometry(spans[0], first))
    {
        return false;
    }
    const double r1 = first.axis1.Length(), r2 = first.axis2.Length();
    for (uint64_t i = 1; i < count; ++i)
    {
        EllipseGeometry other;
        if (!GetEllipseGeometry(spans[i], other) || other.center.DistanceTo(first.center) > tolerance ||
            !Matches(other.axis1.Length(), r1, r2, tolerance) ||
            !Matches(other.axis2.Length(), r2, r1, tolerance))
        {
            return false;
        }
    }
    frame.origin = first.center;
    frame.xaxis = first.axis1.Normalized();
    frame.yaxis = first.axis2.Normalized();
    frame.zaxis = frame.xaxis.Cross(frame.yaxis);
    radius1 = r1;
    radius2 = r2;

    const Point3 p0 = spans[0].points[0].Dehomogenize();
    const Point3 p1 = spans[0].points[1].Dehomogenize();
    const Point3 direction = (p1 - p0).Normalized();
    const Point3 radial = (p0 - first.center).Normalized();
    if (radial.Cross(direction).Normalized().Dot(frame.zaxis) < 0)
    {
        frame.yaxis = -frame.yaxis;
        frame.zaxis = -frame.zaxis;
    }
    return true;
}

bool NLibGetConicWeight(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                        const BasePoint3D<double>& apex, const BasePoint3D<double>& shoulder, double& weight)
{
    // The shoulder in barycentric coordinates (a, b, c) of the triangle start, apex,
    // end: a conic point at t has a = (1 − t)²/D, b = 2t(1 − t)w/D and c = t²/D,
    // so w = b / (2·√(a·c)).
    const Point3 u = start - apex, v = end - apex, s = shoulder - apex;
    const double uu = u.Dot(u), uv = u.Dot(v), vv = v.Dot(v);
    const double determinant = uu * vv - uv * uv;
    if (!(determinant > 1e-12 * uu * vv))
    {
        return false;
    }
    const double a = (s.Dot(u) * vv - s.Dot(v) * uv) / determinant;
    const double c = (s.Dot(v) * uu - s.Dot(u) * uv) / determinant;
    if (!(a > 0 && c > 0))
    {
        return false;
    }
    const double w = (1 - a - c) / (2 * std::sqrt(a * c));
    if (!(std::abs(w) <= c_MaxConicWeight))
    {
        return false;
    }
    weight = w;
    return true;
}

IwBSplineCurve* NLibCreateConic(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                                const BasePoint3D<double>& apex, const BasePoint3D<double>& shoulder)
{
    double weight = 0;
    if (!NLibGetConicWeight(start, end, apex, shoulder, weight) || !(weight > 0))
    {
        return nullptr;
    }
    const IwTArray<double> knots{0, 0, 0, 1, 1, 1};
    const IwTArray<IwPoint3d> points{
        {start.x, start.y, start.z}, {apex.x, apex.y, apex.z}, {end.x, end.y, end.z}};
    const IwTArray<double> weights{1, weight, 1};
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromData(*GetIwContext(), 3, 2, knots, points, weights, curve);
    return curve;
}
