#include "script/VectorMathOM.h"

#include "script/BoundingBoxOM.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"
#include "script/Variant.h"

#include <cmath>

namespace
{

// Two degrees: axes closer than this give no frame.
constexpr double c_CosTwoDegrees = 0.9993908270190958;

// The same operation on two 3D points, or on two 2D points when either is not 3D.
template <class Operation> QorVariant WithTwoPoints(MethodArgs& args, Operation operation)
{
    QorScriptable* a = nullptr;
    QorScriptable* b = nullptr;
    if (!args.GetArg(0, a))
        return ThrowRequiredArgMissing(0, a);
    if (!args.GetArg(1, b))
        return ThrowRequiredArgMissing(1, b);
    BasePoint3D<double> a3;
    BasePoint3D<double> b3;
    if (PointFromInterface(a3, a) && PointFromInterface(b3, b))
        return operation(a3, b3);
    BasePoint2D<double> a2;
    BasePoint2D<double> b2;
    if (PointFromInterface(a2, a) && PointFromInterface(b2, b))
        return operation(a2, b2);
    return ThrowOperationFailed();
}

QorVariant MakePoint(const BasePoint3D<double>& point)
{
    return CreatePoint(point);
}

QorVariant MakePoint(const BasePoint2D<double>& point)
{
    return CreatePoint2D(point);
}

// An axis given as argument `index`, made unit length; an argument that is no point keeps the
// default.  False for an axis of zero length.
bool ReadAxis(MethodArgs& args, size_t index, BasePoint3D<double>& axis)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(index, object))
        return true;
    PointFromInterface(axis, object);
    if (axis.LengthSq() < c_ZeroLengthSq)
        return false;
    axis.Normalize();
    return true;
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(VectorMathObjectModel, QorScriptableBase)
{
    using V = VectorMathObjectModel;
    table.Method(L"pointsAreEqual", &V::pointsAreEqual);
    table.Method(L"pointsWithinTolerance", &V::pointsWithinTolerance);
    table.Method(L"distance", &V::distance);
    table.Method(L"average", &V::average);
    table.Method(L"add", &V::add);
    table.Method(L"makeVector", &V::makeVector);
    table.Method(L"createPoint", &V::createPoint);
    table.Method(L"createFrame", &V::createFrame);
    table.Method(L"createTopFrame", &V::createTopFrame);
    table.Method(L"createFrontFrame", &V::createFrontFrame);
    table.Method(L"createRightFrame", &V::createRightFrame);
    table.Method(L"createBoundingBox", &V::createBoundingBox);
}

QorVariant VectorMathObjectModel::pointsAreEqual(MethodArgs& args)
{
    return WithTwoPoints(args, [](const auto& a, const auto& b) { return QorVariant(a == b); });
}

QorVariant VectorMathObjectModel::pointsWithinTolerance(MethodArgs& args)
{
    return WithTwoPoints(args, [](const auto& a, const auto& b)
                         { return QorVariant((b - a).LengthSq() < c_ZeroLengthSq); });
}

QorVariant VectorMathObjectModel::distance(MethodArgs& args)
{
    return WithTwoPoints(args, [](const auto& a, const auto& b)
                         { return QorVariant(std::sqrt((b - a).LengthSq())); });
}

QorVariant VectorMathObjectModel::average(MethodArgs& args)
{
    return WithTwoPoints(args, [](const auto& a, const auto& b) { return MakePoint((a + b) * 0.5); });
}

QorVariant VectorMathObjectModel::add(MethodArgs& args)
{
    return WithTwoPoints(args, [](const auto& a, const auto& b) { return MakePoint(a + b); });
}

QorVariant VectorMathObjectModel::makeVector(MethodArgs& args)
{
    return WithTwoPoints(args, [](const auto& a, const auto& b) { return MakePoint(b - a); });
}

QorVariant VectorMathObjectModel::createPoint(MethodArgs& args)
{
    BasePoint3D<double> point;
    args.GetArg(0, point.x);
    args.GetArg(1, point.y);
    args.GetArg(2, point.z);
    return CreatePoint(point);
}

QorVariant VectorMathObjectModel::createFrame(MethodArgs& args)
{
    BaseParamPlane<double> frame;
    QorScriptable* origin = nullptr;
    if (args.GetArg(0, origin))
        PointFromInterface(frame.origin, origin);
    if (!ReadAxis(args, 1, frame.xaxis))
        return ThrowInvalidArgument(1);
    if (!ReadAxis(args, 2, frame.yaxis))
        return ThrowInvalidArgument(2);
    if (std::abs(frame.xaxis.Dot(frame.yaxis)) > c_CosTwoDegrees)
        return ThrowInvalidArgument();
    frame.zaxis = frame.xaxis.Cross(frame.yaxis);
    frame.Normalize();
    return CreateCoordinateFrame(frame);
}

QorVariant VectorMathObjectModel::createTopFrame(MethodArgs&)
{
    return CreateCoordinateFrame(c_TopPlane);
}

QorVariant VectorMathObjectModel::createFrontFrame(MethodArgs&)
{
    return CreateCoordinateFrame(c_FrontPlane);
}

QorVariant VectorMathObjectModel::createRightFrame(MethodArgs&)
{
    return CreateCoordinateFrame(c_RightPlane);
}

QorVariant VectorMathObjectModel::createBoundingBox(MethodArgs&)
{
    return CreateBoundingBox(BoundingBox());
}
