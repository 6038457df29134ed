#include "script/CoordinateFrameOM.h"

#include "script/MethodArgs.h"
#include "script/PointOM.h"
#include "script/Variant.h"

namespace
{

void DeriveZAxis(BaseParamPlane<double>& frame)
{
    frame.zaxis = frame.xaxis.Cross(frame.yaxis);
}

} // namespace

QOR_SCRIPTABLE_MEMBERS(QorCoordinateFrame, QorScriptableBase)
{
    using F = QorCoordinateFrame;
    table.Property(L"origin", &F::get_origin, &F::put_origin);
    table.Property(L"xaxis", &F::get_xaxis, &F::put_xaxis);
    table.Property(L"yaxis", &F::get_yaxis, &F::put_yaxis);
    table.Getter(L"zaxis", &F::get_zaxis);
    table.Method(L"set", &F::set);
    table.Method(L"distancex", &F::distancex);
    table.Method(L"distancey", &F::distancey);
    table.Method(L"distancez", &F::distancez);
    table.Method(L"evaluate", &F::evaluate);
    table.Method(L"top", &F::top);
    table.Method(L"front", &F::front);
    table.Method(L"right", &F::right);
    table.Method(L"projectx", &F::projectx);
    table.Method(L"projecty", &F::projecty);
    table.Method(L"projectz", &F::projectz);
}

const BaseParamPlane<double>& QorCoordinateFrame::GetFrame()
{
    DeriveZAxis(m_Frame);
    return m_Frame;
}

QorVariant QorCoordinateFrame::PointRef(BasePoint3D<double>& target)
{
    return CreatePointRef(&target, this);
}

QorVariant QorCoordinateFrame::get_origin()
{
    return PointRef(m_Frame.origin);
}

void QorCoordinateFrame::put_origin(QorVariant& value)
{
    PointFromInterface(m_Frame.origin, value);
}

QorVariant QorCoordinateFrame::get_xaxis()
{
    return PointRef(m_Frame.xaxis);
}

void QorCoordinateFrame::put_xaxis(QorVariant& value)
{
    PointFromInterface(m_Frame.xaxis, value);
}

QorVariant QorCoordinateFrame::get_yaxis()
{
    return PointRef(m_Frame.yaxis);
}

void QorCoordinateFrame::put_yaxis(QorVariant& value)
{
    PointFromInterface(m_Frame.yaxis, value);
}

QorVariant QorCoordinateFrame::get_zaxis()
{
    DeriveZAxis(m_Frame);
    return PointRef(m_Frame.zaxis);
}

QorVariant QorCoordinateFrame::set(MethodArgs& args)
{
    double* const targets[9] = {&m_Frame.origin.x, &m_Frame.origin.y, &m_Frame.origin.z,
                                &m_Frame.xaxis.x,  &m_Frame.xaxis.y,  &m_Frame.xaxis.z,
                                &m_Frame.yaxis.x,  &m_Frame.yaxis.y,  &m_Frame.yaxis.z};
    for (size_t i = 0; i < 9; ++i)
    {
        double value = 0;
        if (!args.GetArg(i, value))
            return ThrowRequiredArgMissing(i, value);
        *targets[i] = value;
    }
    DeriveZAxis(m_Frame);
    return QorVariant();
}

QorVariant QorCoordinateFrame::DistanceAlong(const BasePoint3D<double>& axis, MethodArgs& args)
{
    BasePoint3D<double> point;
    if (!GetPointArg(args, 0, point))
        return ThrowInvalidArgument(0);
    return (point - m_Frame.origin).Dot(axis);
}

QorVariant QorCoordinateFrame::ProjectAlong(const BasePoint3D<double>& axis, MethodArgs& args)
{
    BasePoint3D<double> point;
    if (!GetPointArg(args, 0, point))
        return ThrowInvalidArgument(0);
    const double distance = (point - m_Frame.origin).Dot(axis);
    return CreatePoint(point - axis * distance);
}

QorVariant QorCoordinateFrame::distancex(MethodArgs& args)
{
    return DistanceAlong(m_Frame.xaxis, args);
}

QorVariant QorCoordinateFrame::distancey(MethodArgs& args)
{
    return DistanceAlong(m_Frame.yaxis, args);
}

QorVariant QorCoordinateFrame::distancez(MethodArgs& args)
{
    return DistanceAlong(GetFrame().zaxis, args);
}

QorVariant QorCoordinateFrame::projectx(MethodArgs& args)
{
    return ProjectAlong(m_Frame.xaxis, args);
}

QorVariant QorCoordinateFrame::projecty(MethodArgs& args)
{
    return ProjectAlong(m_Frame.yaxis, args);
}

QorVariant QorCoordinateFrame::projectz(MethodArgs& args)
{
    return ProjectAlong(GetFrame().zaxis, args);
}

QorVariant QorCoordinateFrame::evaluate(MethodArgs& args)
{
    double x = 0;
    double y = 0;
    double z = 0;
    if (!args.GetArg(0, x))
        return ThrowRequiredArgMissing(0, x);
    if (!args.GetArg(1, y))
        return ThrowRequiredArgMissing(1, y);
    args.GetArg(2, z);
    return CreatePoint(GetFrame().Evaluate(x, y, z));
}

QorVariant QorCoordinateFrame::top(MethodArgs&)
{
    return CreateCoordinateFrame(GetFrame());
}

QorVariant QorCoordinateFrame::front(MethodArgs&)
{
    const BaseParamPlane<double>& f = GetFrame();
    return CreateCoordinateFrame({f.origin, f.xaxis, f.zaxis, -f.yaxis});
}

QorVariant QorCoordinateFrame::right(MethodArgs&)
{
    const BaseParamPlane<double>& f = GetFrame();
    return CreateCoordinateFrame({f.origin, f.yaxis, f.zaxis, f.xaxis});
}

QorCoordinateFrame* CreateCoordinateFrame(const BaseParamPlane<double>& frame)
{
    return new QorCoordinateFrame(frame);
}

bool PlaneFromCoordinateFrame(BaseParamPlane<double>& frame, QorScriptable* object)
{
    if (!object)
        return false;
    if (QorCoordinateFrame* native = CastToQorCoordinateFrame(object))
    {
        frame = native->GetFrame();
        return true;
    }
    QorVariant origin;
    QorVariant xaxis;
    QorVariant yaxis;
    if (!object->GetProperty(L"origin", origin) || !object->GetProperty(L"xaxis", xaxis) ||
        !object->GetProperty(L"yaxis", yaxis))
        return false;
    BaseParamPlane<double> read;
    if (!PointFromInterface(read.origin, origin) || !PointFromInterface(read.xaxis, xaxis) ||
        !PointFromInterface(read.yaxis, yaxis))
        return false;
    DeriveZAxis(read);
    frame = read;
    return true;
}

bool PlaneFromCoordinateFrame(BaseParamPlane<double>& frame, const QorVariant& value)
{
    return PlaneFromCoordinateFrame(frame, value.ToObject());
}

QorCoordinateFrame* CastToQorCoordinateFrame(QorScriptable* object)
{
    return dynamic_cast<QorCoordinateFrame*>(object);
}

bool IsCoordinateFrame(QorScriptable* object)
{
    return CastToQorCoordinateFrame(object) != nullptr;
}

bool SetCoordinateFrame(QorScriptable* object, const BaseParamPlane<double>& frame)
{
    QorCoordinateFrame* native = CastToQorCoordinateFrame(object);
    if (!native)
        return false;
    native->SetFrame(frame);
    return true;
}
