/*
 * Builds the matrices for two commands that carry a selection onto a target, one described by a
 * pair of frames and the other by a pair of lines. Each GetTransform reads its inputs, returns
 * false when they are missing or a line has no length, and otherwise fills the inherited transform
 * together with normalTransform. Input numbers are positions in the class's c_Inputs table, so the
 * table and the numbers must change together.
 */
#include "factories/editing/OrientFactories.h"

#include "factories/editing/RotateFactories.h"
#include "factories/editing/ScaleFactories.h"
#include "picking/PointPicker.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "views/ActiveViewport.h"
#include "views/Viewport.h"

#include <QString>

#include <algorithm>
#include <cmath>

OrientScaling_Type OrientScalingFromName(const std::wstring& name)
{
    const QString text = QString::fromStdWString(name);
    if (text.compare(QStringLiteral("stretch"), Qt::CaseInsensitive) == 0)
        return OrientScaling_Stretch;
    if (text.compare(QStringLiteral("none"), Qt::CaseInsensitive) == 0)
        return OrientScaling_None;
    return OrientScaling_Uniform;
}

bool OrientFactory::GetMakeCopies()
{
    return MakeCopiesInput(3);
}

bool OrientFactory::GetTransform()
{
    BaseParamPlane<double> base;
    BaseParamPlane<double> target;
    if (!GetCoordinateFrameInput(1, base) || !GetCoordinateFrameInput(2, target))
        return false;
    transform.FrameToFrame(base, target);
    // The transpose of a rotation is its inverse, which holds here as long as both frames have
    // perpendicular axes of unit length.
    normalTransform = Transposed(transform);
    return true;
}

QorVariant OrientFactory::getViewFrame(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    const PointPicker* picker = args.GetArg(0, object) ? AsPointPicker(object) : nullptr;
    if (!picker)
        return ThrowInvalidArgument(0);
    const Viewport* viewport = picker->GetViewport();
    if (!viewport)
        viewport = GetActiveViewport();
    if (!viewport)
        return ThrowOperationFailed();
    // A viewport that is not 3D answers with its construction plane unchanged; a 3D one has the
    // origin and all three axes replaced below.
    BaseParamPlane<double> frame = viewport->GetCPlane();
    if (viewport->GetType() == Viewport_3D)
    {
        // Square to the user's line of sight, about the point the view turns around.
        const View& view = viewport->GetView();
        frame.origin = viewport->GetRotationPivot();
        frame.xaxis = view.RightAxis;
        frame.yaxis = view.TrueUpAxis;
        frame.zaxis = view.RightAxis.Cross(view.TrueUpAxis);
    }
    return QorVariant(static_cast<QorScriptable*>(CreateCoordinateFrame(frame)));
}

QOR_SCRIPTABLE_MEMBERS(OrientFactory, MoveRotateScaleFactoryBase)
{
    table.Method(L"commitAndPrepOther", &OrientFactory::commitAndPrepOther);
    table.Method(L"getViewFrame", &OrientFactory::getViewFrame);
}

bool OrientLineToLineFactory::GetMakeCopies()
{
    return MakeCopiesInput(5);
}

bool OrientLineToLineFactory::GetTransform()
{
    BasePoint3D<double> b0, b1, t0, t1;
    if (!GetPointInput(1, b0) || !GetPointInput(2, b1) || !GetPointInput(3, t0) || !GetPointInput(4, t1))
        return false;
    std::wstring scalingName;
    GetStringInput(6, scalingName);
    const OrientScaling_Type scaling = OrientScalingFromName(scalingName);

    const BasePoint3D<double> db = b1 - b0;
    const BasePoint3D<double> dt = t1 - t0;
    // Both lengths are divided by below, so a line without length has to end the calculation here.
    if (db.LengthSq() < c_ZeroLengthSq || dt.LengthSq() < c_ZeroLengthSq)
        return false;
    const double baseLength = db.Length();
    const double targetLength = dt.Length();
    const BasePoint3D<double> u = db * (1 / baseLength);
    const BasePoint3D<double> v = dt * (1 / targetLength);

    BasePoint3D<double> axis = u.Cross(v);
    // The cross product fades to nothing as the lines become parallel, and the absolute value
    // catches opposite directions too, where the half turn needs some axis across the line.
    if (axis.LengthSq() < c_ZeroLengthSq || std::abs(u.Dot(v)) > c_CosOneDegree)
    {
        // Nearly parallel lines: keep turning about the last axis when it still stands across both lines.
        BasePoint3D<double> last;
        if (GetPointInput(7, last) && last.LengthSq() >= c_ZeroLengthSq && std::abs(u.Dot(last)) < c_SinOneDegree &&
            std::abs(v.Dot(last)) < c_SinOneDegree)
            axis = last;
        else
        {
            // For u = (1, 0, 0) this gives (0, -1, 0). For u = (0, 0, 1) it gives zero, and the
            // second form then yields (1, 0, 0).
            axis = {u.y, -u.x, 0};
            if (axis.Length() < 1e-12)
                axis = {u.z, 0, -u.x};
            axis.Normalize();
        }
    }
    // Rounding can carry the dot product slightly past 1 or -1, where acos returns NaN.
    const double angle = std::acos(std::clamp(u.Dot(v), -1.0, 1.0));
    const double s = targetLength / baseLength;

    BaseMatrix<double> scale;
    BaseMatrix<double> unscale;
    if (scaling == OrientScaling_Uniform)
    {
        scale.Scaling(t0, s, s, s);
        unscale.Scaling(t0, 1 / s, 1 / s, 1 / s);
    }
    else if (scaling == OrientScaling_Stretch)
    {
        // The plane stands at t0 with v as its normal, so only the third factor, the one along the
        // target line, differs from 1. Lines of length 2 and 6 give s = 3.
        const BaseParamPlane<double> along(t0, v);
        scale.Scaling(along, 1, 1, s);
        unscale.Scaling(along, 1, 1, 1 / s);
    }
    transform = Multiplied(Multiplied(Translation(t0 - b0), RotationAbout(t0, axis, angle)), scale);
    // The inverse of transform, made from the inverse of each step in reverse order; a change to
    // one product needs the matching change in the other.
    normalTransform = Multiplied(Multiplied(unscale, RotationAbout(t0, axis, -angle)), Translation(b0 - t0));
    // Keeps the axis for the next calculation, which reads it back when the lines are nearly
    // parallel.
    if (!IsNonInteractiveCalculation())
        SetPointInput(7, axis);
    return true;
}

QOR_SCRIPTABLE_MEMBERS(OrientLineToLineFactory, MoveRotateScaleFactoryBase)
{
    table.Method(L"commitAndPrepOther", &OrientLineToLineFactory::commitAndPrepOther);
}
