#include "factories/deform/TwistSpaceDeformer.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below this the twist is no twist at all.
constexpr double c_NoTwistAngle = 0.001;
} // namespace

bool TwistSpaceDeformer::Initialize(const BasePoint3D<double>& start, const BasePoint3D<double>& end,
                                    double theta, bool limit, double easeIn, double easeOut)
{
    axisStart = start;
    axisEnd = end;
    angle = theta;
    axisDir = end - start;
    if (axisDir.LengthSq() < c_ZeroLengthSq)
        return false;
    axisLength = axisDir.Length();
    axisDir.Normalize();
    limitToAxis = limit;
    if (!limitToAxis)
        return true;

    // A quintic from (0, 0) to (1, 1), flat at both ends; the ease values move the inner points along x.
    const double a = easeIn;
    const double b = easeOut;
    const BasePoint3D<double> controls[] = {{0, 0, 0},           {0.75 * a, 0, 0},     {1.5 * a, 0, 0},
                                            {1 - 1.5 * b, 1, 0}, {1 - 0.75 * b, 1, 0}, {1, 1, 0}};
    blendCurve.Allocate(6);
    for (uint32_t i = 0; i < 6; ++i)
        blendCurve.points[i] = {controls[i].x, controls[i].y, controls[i].z, 1};
    // Where an ease value is 0 three control points gather at that end, and the table needs finer steps
    // there to follow the curve's speed.
    const uint32_t depth = (a != 0 && b != 0) ? 8 : 10;
    PrepareArcLength(blendCurve, depth, a == 0 ? 16 : depth, b == 0 ? 16 : depth, 0.01, blendArcLength.info);
    return true;
}

double TwistSpaceDeformer::BlendParam(double t) const
{
    double u = 0;
    if (!GetArcLengthParam(blendArcLength.info, t, u))
        u = 0;
    BasePoint3D<double> point;
    blendCurve.Evaluate(u, point);
    return std::clamp(point.y, 0.0, 1.0);
}

void TwistSpaceDeformer::DeformPointDer(const IwVector3d& at, IwVector3d& q, IwVector3d& dx, IwVector3d& dy,
                                        IwVector3d& dz)
{
    StartWithIdentity(at, q, dx, dy, dz);
    if (std::abs(angle) < c_NoTwistAngle)
        return;
    const BasePoint3D<double> p = ToPoint(at);
    const double s = (p - axisStart).Dot(axisDir);
    const BasePoint3D<double> r = p - (axisStart + s * axisDir);
    const double radius = r.Length();

    double f = s / axisLength;
    if (limitToAxis)
        f = f <= 0 ? 0 : (f >= 1 ? 1 : BlendParam(f));
    const double phi = f * angle;

    BasePoint3D<double> u;
    if (r.LengthSq() < c_ZeroLengthSq)
    {
        // On the axis any direction across it serves.
        u = axisDir.Cross({0, 0, 1});
        if (u.LengthSq() < c_ZeroLengthSq)
            u = BasePoint3D<double>{0, 1, 0}.Cross(axisDir);
        u.Normalize();
    }
    else
        u = r / radius;
    const BasePoint3D<double> w = axisDir.Cross(u).Normalized();
    const double c = std::cos(phi);
    const double sn = std::sin(phi);
    const BasePoint3D<double> moved = axisStart + s * axisDir + radius * (c * u + sn * w);
    q = ToIwVector(moved);

    BasePoint3D<double> du, dw, dA;
    if (!limitToAxis)
    {
        du = c * u + sn * w;
        dw = -sn * u + c * w;
        dA = axisDir + (angle / axisLength) * radius * (c * w - sn * u);
    }
    else
    {
        if (inDerivative)
            return;
        double k = axisLength < 1 ? axisLength * 1e-6 : 1e-6;
        // Near and beyond the end the step goes backwards, so that it stays on the side being measured.
        if (!(s + 2 * k < axisLength))
            k = -k;
        inDerivative = true;
        const BasePoint3D<double> qu = ToPoint(DeformPoint(ToIwVector(p + k * u)));
        const BasePoint3D<double> qw = ToPoint(DeformPoint(ToIwVector(p + k * w)));
        const BasePoint3D<double> qA = ToPoint(DeformPoint(ToIwVector(p + k * axisDir)));
        inDerivative = false;
        du = (qu - moved) / k;
        dw = (qw - moved) / k;
        dA = (qA - moved) / k;
    }
    dx = ToIwVector(u.x * du + w.x * dw + axisDir.x * dA);
    dy = ToIwVector(u.y * du + w.y * dw + axisDir.y * dA);
    dz = ToIwVector(u.z * du + w.z * dw + axisDir.z * dA);
}
