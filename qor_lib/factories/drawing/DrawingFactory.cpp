/*
 * Input readers and result checks that keep non-finite numbers out of the drawing factories at
 * both ends, with two plane helpers between them. The readers fill a local first, so the caller's
 * variable keeps its value when they return false. Both AppendCurve overloads end in the one for
 * curve objects, which does the final check.
 */
#include "factories/drawing/DrawingFactory.h"

#include "kernel/KernelResults.h"
#include "objects/Curve.h"
#include "platform/kernel/IwBSplineCurve.h"

#include <cmath>

bool GetFinitePointInput(const GeometryFactoryBase& factory, size_t index, BasePoint3D<double>& point)
{
    BasePoint3D<double> read;
    if (!factory.GetPointInput(index, read) || !IsFinitePoint(read))
        return false;
    point = read;
    return true;
}

bool GetFiniteDoubleInput(const GeometryFactoryBase& factory, size_t index, double& value)
{
    double read = 0;
    if (!factory.GetDoubleInput(index, read) || !std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool GetFiniteFrameInput(const GeometryFactoryBase& factory, size_t index, BaseParamPlane<double>& frame)
{
    BaseParamPlane<double> read;
    if (!factory.GetCoordinateFrameInput(index, read) || !IsFinitePoint(read.origin) || !IsFinitePoint(read.xaxis) ||
        !IsFinitePoint(read.yaxis) || !IsFinitePoint(read.zaxis))
        return false;
    frame = read;
    return true;
}

BasePoint3D<double> IntoPlane(const BaseParamPlane<double>& frame, const BasePoint3D<double>& point)
{
    // Subtracts the signed distance along z, which needs a unit z axis. In the world XY plane (3,
    // 4, 5) becomes (3, 4, 0).
    return point - frame.zaxis * (point - frame.origin).Dot(frame.zaxis);
}

bool FrameFromThreePoints(const BasePoint3D<double>& a, const BasePoint3D<double>& b, const BasePoint3D<double>& c,
                          BaseParamPlane<double>& frame)
{
    const BasePoint3D<double> d = b - a, e = c - a;
    if (d.LengthSq() < 1e-24 || e.LengthSq() < 1e-24)
        return false;
    const BasePoint3D<double> x = d.Normalized();
    // Both factors are unit vectors, so the length is the sine of the angle at a, and the limit
    // below does not depend on the distances.
    BasePoint3D<double> n = x.Cross(e.Normalized());
    if (n.LengthSq() < 1e-24)
        return false;
    n.Normalize();
    // This order turns y towards c. With a at the origin and b on +x, c = (1, 3, 0) gives y = (0,
    // 1, 0) and c = (1, -3, 0) gives (0, -1, 0).
    BasePoint3D<double> y = n.Cross(x);
    if (y.LengthSq() < 1e-24)
        return false;
    y.Normalize();
    frame = {a, x, y, x.Cross(y)};
    return true;
}

bool AppendCurve(Curve* curve, GeometryFactoryBase::ObjectVector& created)
{
    // Takes a reference before any return, so that a refused curve is released when this one goes
    // out of scope.
    const CRefPtr<Curve> held(curve);
    if (!curve || curve->GetSegmentCount() == 0)
        return false;
    for (const BasePoint3D<double>& point : curve->GetControlPoints())
        if (!IsFinitePoint(point))
            return false;
    created.emplace_back(curve);
    return true;
}

bool AppendCurve(IwBSplineCurve* curve, GeometryFactoryBase::ObjectVector& created)
{
    curve = KeepFiniteCurve(curve);
    return curve && AppendCurve(CreateCurve(curve), created);
}
