/*
 * Turns script call arguments into C++ values and kernel curve results into script values. The
 * argument readers either fill their out value or leave a ready error, so a caller returns that
 * error at the first failure, before it evaluates anything. A null curve does not end every call
 * alike: Length answers 0, Curvature a default point and Derivatives an operation-failed error.
 */
#include "objects/CurveScriptValues.h"

#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwCurveDerivatives.h"
#include "platform/kernel/IwCurveLength.h"
#include "runtime/Units.h"
#include "script/CoordinateFrameOM.h"
#include "script/List.h"
#include "script/MethodArgs.h"
#include "script/PointOM.h"

namespace CurveScriptValues
{
namespace
{
// Exclusive bound on the order: 5 is the highest accepted, and it uses values[0] to values[5], the
// whole array in Derivatives.
constexpr int c_DerivativeLimit = 6;

BasePoint3D<double> Vector(const IwPoint3d& v)
{
    return {v.x, v.y, v.z};
}
} // namespace

bool HasNumberArg(MethodArgs& args, size_t index)
{
    if (index >= args.GetCount())
        return false;
    const QorVariant::Kind kind = args.GetArgs()[index].GetKind();
    return kind == QorVariant::KindDouble || kind == QorVariant::KindInt32;
}

QorVariant Point(const BasePoint3D<double>& point)
{
    return QorVariant(static_cast<QorScriptable*>(CreatePoint(point)));
}

QorVariant Frame(const BaseParamPlane<double>& frame)
{
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
}

bool ParameterArg(MethodArgs& args, double& t, QorVariant& error)
{
    // The kind is tested before the conversion, so an argument that is present but not a number
    // also gives the missing-argument error.
    if (!HasNumberArg(args, 0))
    {
        error = ThrowRequiredArgMissing(0, 0.0);
        return false;
    }
    args.GetArg(0, t);
    return true;
}

bool PointArg(MethodArgs& args, BasePoint3D<double>& point, QorVariant& error)
{
    if (args.GetArg(0, point))
        return true;
    error = ThrowRequiredArgMissing(0, point);
    return false;
}

bool FrameArg(MethodArgs& args, BaseParamPlane<double>& frame, QorVariant& error)
{
    if (args.GetArg(0, frame))
        return true;
    error = ThrowRequiredArgMissing(0, frame);
    return false;
}

bool FromBelowArg(MethodArgs& args, size_t index)
{
    bool fromBelow = true;
    args.GetArg(index, fromBelow);
    return fromBelow;
}

QorVariant Length(const IwCurve* curve)
{
    double length = 0;
    if (!curve ||
        IwCurveLength(*curve, curve->GetNaturalInterval(), GetTolerance() / 10000, length) != IW_SUCCESS)
        length = 0;
    return QorVariant(length);
}

QorVariant Curvature(const IwCurve* curve, MethodArgs& args)
{
    double t = 0;
    QorVariant error;
    if (!ParameterArg(args, t, error))
        return error;
    IwPoint3d values[3];
    BasePoint3D<double> curvature;
    if (curve && IwEvaluateDerivatives(*curve, t, 2, FromBelowArg(args, 1), values) == IW_SUCCESS)
    {
        // κ = (d1 × d2) × d1 / |d1|⁴: towards the centre of curvature, of length 1 / radius.
        const BasePoint3D<double> d1 = Vector(values[1]), d2 = Vector(values[2]);
        const double speedSq = d1.LengthSq();
        // Near zero speed the division would blow up, so the default point stands. For a circle of
        // radius 2 with d1 = (2,0,0) and d2 = (0,2,0), the products give (0,8,0), and dividing by
        // 16 gives (0,0.5,0).
        if (speedSq * speedSq > c_ZeroLengthSq)
            curvature = d1.Cross(d2).Cross(d1) * (1 / (speedSq * speedSq));
    }
    return Point(curvature);
}

QorVariant Derivatives(const IwCurve* curve, MethodArgs& args)
{
    double t = 0;
    QorVariant error;
    if (!ParameterArg(args, t, error))
        return error;
    int order = 0;
    if (!args.GetArg(1, order))
        return ThrowRequiredArgMissing(1, order);
    if (order < 0 || order >= c_DerivativeLimit)
        return ThrowInvalidArgument(1);
    IwPoint3d values[c_DerivativeLimit];
    if (!curve || IwEvaluateDerivatives(*curve, t, order, FromBelowArg(args, 2), values) != IW_SUCCESS)
        return ThrowOperationFailed();
    QorList* list = CreateList();
    // Item 0 is the position and item k the k-th derivative, so order 2 gives three items.
    for (int k = 0; k <= order; ++k)
        list->Items().push_back(Point(Vector(values[k])));
    return QorVariant(static_cast<QorScriptable*>(list));
}
} // namespace CurveScriptValues
