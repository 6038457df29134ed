#pragma once

// The script values that curves and segments compute alike: a curve answers on its joined spline and its
// own classification, a segment on its kernel curve.  Each function takes the object (Curve or
// CurveSegment, which share these operations by name), its kernel curve (null when it has none) and the
// call's arguments, and answers the script value or the bridge's error value.

#include "platform/kernel/IwBase.h"
#include "runtime/ParamPlane.h"
#include "script/Variant.h"

class IwCurve;
class MethodArgs;

namespace CurveScriptValues
{
QorVariant Point(const BasePoint3D<double>& point);
QorVariant Frame(const BaseParamPlane<double>& frame);

// Whether the argument at the index is there and is a number.
bool HasNumberArg(MethodArgs& args, size_t index);
// The parameter in argument 0; false, with the missing-argument error in error, when it is not a number.
bool ParameterArg(MethodArgs& args, double& t, QorVariant& error);
// The point in argument 0; false, with the missing-argument error in error, when there is none.
bool PointArg(MethodArgs& args, BasePoint3D<double>& point, QorVariant& error);
// The frame in argument 0; false, with the missing-argument error in error, when there is none.
bool FrameArg(MethodArgs& args, BaseParamPlane<double>& frame, QorVariant& error);
// The optional side argument at the index (default true: the limit from below).
bool FromBelowArg(MethodArgs& args, size_t index);

QorVariant Length(const IwCurve* curve);
QorVariant Curvature(const IwCurve* curve, MethodArgs& args);
QorVariant Derivatives(const IwCurve* curve, MethodArgs& args);

template <class C> QorVariant DomainMin(const C& c)
{
    return QorVariant(c.GetDomain().min);
}
template <class C> QorVariant DomainMax(const C& c)
{
    return QorVariant(c.GetDomain().max);
}

template <class C> QorVariant EvaluatePoint(const C& c, MethodArgs& args)
{
    double t = 0;
    QorVariant error;
    return ParameterArg(args, t, error) ? Point(c.EvaluatePoint(t)) : error;
}

template <class C> QorVariant EvaluateTangent(const C& c, MethodArgs& args)
{
    double t = 0;
    QorVariant error;
    return ParameterArg(args, t, error) ? Point(c.EvaluateTangent(t, FromBelowArg(args, 1))) : error;
}

template <class C> QorVariant DropPoint(const C& c, MethodArgs& args)
{
    BasePoint3D<double> point;
    QorVariant error;
    return PointArg(args, point, error) ? QorVariant(c.GetClosestPoint(point)) : error;
}

template <class C> QorVariant PlanarFrame(const C& c)
{
    BasePoint3D<double> origin, normal;
    if (!c.IsPlanar(origin, normal))
        return Frame(BaseParamPlane<double>({0, 0, 0}, {0, 0, 1}));
    return Frame(BaseParamPlane<double>(origin, normal));
}

template <class C> QorVariant IsOnPlane(const C& c, MethodArgs& args)
{
    BaseParamPlane<double> frame;
    QorVariant error;
    return FrameArg(args, frame, error) ? QorVariant(c.IsOnPlane(frame.GetPlane())) : error;
}

template <class C> QorVariant IsOnParallelPlane(const C& c, MethodArgs& args)
{
    BaseParamPlane<double> frame;
    QorVariant error;
    return FrameArg(args, frame, error) ? QorVariant(c.IsOnParallelPlane(frame.GetPlane())) : error;
}

// The circle's frame, else the arc's, else the ellipse's, else the world frame.
template <class C> QorVariant ConicFrame(const C& c)
{
    BaseParamPlane<double> frame = c_WorldPlane;
    if (!c.IsCircle(&frame, nullptr) && !c.IsArc(&frame, nullptr, nullptr))
        c.IsEllipse(&frame, nullptr, nullptr);
    return Frame(frame);
}

template <class C> QorVariant ConicRadius(const C& c)
{
    double radius = 0, second = 0, sweep = 0;
    if (!c.IsCircle(nullptr, &radius) && !c.IsArc(nullptr, &radius, &sweep) &&
        !c.IsEllipse(nullptr, &radius, &second))
        radius = 0;
    return QorVariant(radius);
}

template <class C> QorVariant ConicRadiusY(const C& c)
{
    double first = 0, second = 0;
    return QorVariant(c.IsEllipse(nullptr, &first, &second) ? second : 0.0);
}

template <class C> QorVariant ConicEndAngleRadians(const C& c)
{
    double radius = 0, sweep = 0;
    return QorVariant(c.IsArc(nullptr, &radius, &sweep) ? sweep : 0.0);
}
} // namespace CurveScriptValues
