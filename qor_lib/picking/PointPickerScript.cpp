// The point picker as scripts see it: its point, plane and base point, the restrictions, custom snaps and
// snap functions, and the bindings.

#include "picking/PointPicker.h"

#include "objects/GeomObjectBase.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "script/PickedPointOM.h"
#include "script/PointOM.h"
#include "script/Variant.h"
#include "views/Viewport.h"

#include <array>

namespace
{
const std::array<const wchar_t*, 5> c_StickModes = {L"default", L"max", L"maxplanes", L"min", L"none"};

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b)
{
    return QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

// A callable from (function) or (object, property name); null when there is none.  A member read from an
// object may be made for the read alone (a native method), so the reference held here keeps it alive until
// the list holds its own.
CRefPtr<QorScriptable> CallableArgument(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (!args.GetArg(0, object) || !object)
        return nullptr;
    std::wstring name;
    if (!args.GetArg(1, name) || name.empty())
        return CRefPtr<QorScriptable>(object);
    QorVariant member;
    if (!object->GetProperty(name, member) || !member.IsObject())
        return nullptr;
    return CRefPtr<QorScriptable>(member.ToObject());
}

// A callable argument, required, handed to the list's adder.
template <class Add> QorVariant AddCallableArgument(MethodArgs& args, Add add)
{
    const CRefPtr<QorScriptable> function = CallableArgument(args);
    if (!function)
        return ThrowRequiredArgMissing(0, function.Get());
    add(function.Get());
    return {};
}
} // namespace

QOR_SCRIPTABLE_MEMBERS(PointPicker, WaitableObject)
{
    table.Getter(L"pt", &PointPicker::get_pt);
    table.Getter(L"cplane", &PointPicker::get_cplane);
    table.Getter(L"ptframe", &PointPicker::get_ptframe);
    table.Getter(L"orientedptframe", &PointPicker::get_orientedptframe);
    table.Getter(L"param", &PointPicker::get_param);
    table.Getter(L"basept", &PointPicker::get_basept);
    table.Getter(L"hasBasePt", &PointPicker::get_hasBasePt);
    table.Getter(L"hasStraightSnap", &PointPicker::get_hasStraightSnap);
    table.Getter(L"straightSnapDir", &PointPicker::get_straightSnapDir);
    table.Getter(L"hasRelocatedBasePt", &PointPicker::get_hasRelocatedBasePt);
    table.Getter(L"relocatedBasePt", &PointPicker::get_relocatedBasePt);
    table.Property(L"stickToSurfacesMode", &PointPicker::get_stickToSurfacesMode,
                   &PointPicker::put_stickToSurfacesMode);
    table.Property(L"onlyUseSnapFunc", &PointPicker::get_onlyUseSnapFunc, &PointPicker::put_onlyUseSnapFunc);
    table.Method(L"recalc", &PointPicker::recalc);
    table.Method(L"restrictToPlaneThroughPt", &PointPicker::restrictToPlaneThroughPt);
    table.Method(L"restrictToPlane", &PointPicker::restrictToPlane);
    table.Method(L"restrictToLinePtDir", &PointPicker::restrictToLinePtDir);
    table.Method(L"restrictToLinePtPt", &PointPicker::restrictToLinePtPt);
    table.Method(L"restrictToObject", &PointPicker::restrictToObject);
    table.Method(L"clearRestriction", &PointPicker::clearRestriction);
    table.Method(L"setBasePt", &PointPicker::setBasePt);
    table.Method(L"clearBasePt", &PointPicker::clearBasePt);
    table.Method(L"setRadialIntersection", &PointPicker::setRadialIntersection);
    table.Method(L"addSnapPoint", &PointPicker::addSnapPoint);
    table.Method(L"clearSnapPoints", &PointPicker::clearSnapPoints);
    table.Method(L"addSnapFunc", &PointPicker::addSnapFunc);
    table.Method(L"addSnapPostFunc", &PointPicker::addSnapPostFunc);
    table.Method(L"clearSnapFuncs", &PointPicker::clearSnapFuncs);
    table.Method(L"setSnapFuncPoint", &PointPicker::setSnapFuncPoint);
    table.Method(L"clearSnapFuncPoint", &PointPicker::clearSnapFuncPoint);
    table.Method(L"bindFunc", &PointPicker::bindFunc);
    table.Method(L"bindFuncPostUpdate", &PointPicker::bindFuncPostUpdate);
    table.Method(L"bindResultPt", &PointPicker::bindResultPt);
    table.Method(L"bindResultCPlane", &PointPicker::bindResultCPlane);
    table.Method(L"bindResultFrame", &PointPicker::bindResultFrame);
    table.Method(L"bindResultOrientation", &PointPicker::bindResultOrientation);
    table.Method(L"bindBasePt", &PointPicker::bindBasePt);
    table.Method(L"clearBindings", &PointPicker::clearBindings);
}

QorVariant PointPicker::get_pt()
{
    return static_cast<QorScriptable*>(CreatePickedPoint());
}

QorVariant PointPicker::get_cplane()
{
    return static_cast<QorScriptable*>(CreateCoordinateFrame(cplane));
}

QorVariant PointPicker::get_ptframe()
{
    BaseParamPlane<double> frame = cplane;
    frame.origin = pt;
    return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
}

QorVariant PointPicker::get_orientedptframe()
{
    BaseParamPlane<double> frame = cplane;
    frame.origin = pt;
    if (viewport && !viewport->GetView().Perspective)
    {
        constexpr double c_CosOneDegree = 0.9998476951563913;
        const View& view = viewport->GetView();
        if (std::abs(cplane.xaxis.Dot(view.RightAxis)) > c_CosOneDegree &&
            std::abs(cplane.yaxis.Dot(view.TrueUpAxis)) > c_CosOneDegree)
            frame = {pt, view.RightAxis, view.TrueUpAxis, view.NegDirectionAxis};
    }
    return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
}

QorVariant PointPicker::get_param()
{
    return param;
}

QorVariant PointPicker::get_basept()
{
    BasePoint3D<double> base;
    std::vector<OsnapPoint> snaps;
    if (!GetBasePoint(&base, &snaps))
        return static_cast<QorScriptable*>(nullptr);
    return static_cast<QorScriptable*>(::CreatePickedPoint(base, {0, 0}, snaps, nullptr));
}

QorVariant PointPicker::get_hasBasePt()
{
    return HaveBasePoint();
}

QorVariant PointPicker::get_hasStraightSnap()
{
    return HaveBasePoint() && !straightSnaps.empty();
}

QorVariant PointPicker::get_straightSnapDir()
{
    if (!HaveBasePoint() || straightSnaps.empty())
        return ThrowOperationFailed();
    return static_cast<QorScriptable*>(CreatePoint(straightSnaps.front().dir));
}

QorVariant PointPicker::get_hasRelocatedBasePt()
{
    return HaveRelocatedBasePt();
}

QorVariant PointPicker::get_relocatedBasePt()
{
    return static_cast<QorScriptable*>(CreatePoint(relocatedBasePt));
}

QorVariant PointPicker::get_stickToSurfacesMode()
{
    return c_StickModes[size_t(std::clamp(stickToSurfacesMode, 0, 4))];
}

void PointPicker::put_stickToSurfacesMode(QorVariant& value)
{
    const std::wstring text = value.ToString();
    if (text.empty())
    {
        stickToSurfacesMode = 0;
        return;
    }
    for (size_t mode = 0; mode < c_StickModes.size(); ++mode)
    {
        if (EqualsIgnoringCase(text, c_StickModes[mode]))
        {
            stickToSurfacesMode = int32_t(mode);
            return;
        }
    }
}

QorVariant PointPicker::get_onlyUseSnapFunc()
{
    return onlyUseSnapFunc;
}

void PointPicker::put_onlyUseSnapFunc(QorVariant& value)
{
    onlyUseSnapFunc = value.ToBool();
}

QorVariant PointPicker::recalc(MethodArgs&)
{
    if (Viewport* view = viewport.data())
    {
        recalcRequested = true;
        OnViewportMouseMove(view, int(screenPt.x), int(screenPt.y), false);
    }
    return {};
}

QorVariant PointPicker::restrictToPlaneThroughPt(MethodArgs& args)
{
    BasePoint3D<double> point;
    bool strict = false;
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, point);
    if (!args.GetArg(1, strict))
        return ThrowRequiredArgMissing(1, strict);
    if (args.GetArg(0, point))
        RestrictToPlaneThroughPt(point, strict);
    return {};
}

QorVariant PointPicker::restrictToPlane(MethodArgs& args)
{
    BaseParamPlane<double> plane;
    bool strict = false;
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, plane);
    if (!args.GetArg(1, strict))
        return ThrowRequiredArgMissing(1, strict);
    if (PlaneFromCoordinateFrame(plane, args.GetArgs()[0]))
        RestrictToPlane(plane, strict);
    return {};
}

QorVariant PointPicker::restrictToLinePtDir(MethodArgs& args)
{
    BasePoint3D<double> point, direction;
    bool strict = false;
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, point);
    if (args.GetCount() < 2)
        return ThrowRequiredArgMissing(1, direction);
    if (!args.GetArg(2, strict))
        return ThrowRequiredArgMissing(2, strict);
    if (args.GetArg(0, point) && args.GetArg(1, direction) && direction.LengthSq() >= 1e-24)
        RestrictToLine({point, point + direction.Normalized()}, strict);
    return {};
}

QorVariant PointPicker::restrictToLinePtPt(MethodArgs& args)
{
    BasePoint3D<double> first, second;
    bool strict = false;
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, first);
    if (args.GetCount() < 2)
        return ThrowRequiredArgMissing(1, second);
    if (!args.GetArg(2, strict))
        return ThrowRequiredArgMissing(2, strict);
    if (args.GetArg(0, first) && args.GetArg(1, second) && first.DistanceTo(second) > 1e-12)
        RestrictToLine({first, second}, strict);
    return {};
}

QorVariant PointPicker::restrictToObject(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, object);
    args.GetArg(0, object);
    RestrictToObject(dynamic_cast<GeomObjectBase*>(object));
    return {};
}

QorVariant PointPicker::clearRestriction(MethodArgs&)
{
    ClearRestriction();
    return {};
}

QorVariant PointPicker::setBasePt(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, object);
    args.GetArg(0, object);
    if (!SetBasePt(object))
        return ThrowInvalidArgument(0);
    return {};
}

QorVariant PointPicker::clearBasePt(MethodArgs&)
{
    ClearBasePt();
    return {};
}

QorVariant PointPicker::setRadialIntersection(MethodArgs& args)
{
    BaseParamPlane<double> plane;
    BasePoint3D<double> point;
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, plane);
    if (args.GetCount() < 2)
        return ThrowRequiredArgMissing(1, point);
    if (PlaneFromCoordinateFrame(plane, args.GetArgs()[0]) && args.GetArg(1, point))
        SetRadialIntersection(plane, point);
    return {};
}

QorVariant PointPicker::addSnapPoint(MethodArgs& args)
{
    BasePoint3D<double> point;
    if (!args.GetArg(0, point))
        return ThrowRequiredArgMissing(0, point);
    std::wstring label;
    args.GetArg(1, label);
    AddSnapPoint(point, label);
    return {};
}

QorVariant PointPicker::clearSnapPoints(MethodArgs&)
{
    ClearSnapPoints();
    return {};
}

QorVariant PointPicker::addSnapFunc(MethodArgs& args)
{
    return AddCallableArgument(args, [this](QorScriptable* function) { AddSnapFunc(function); });
}

QorVariant PointPicker::addSnapPostFunc(MethodArgs& args)
{
    return AddCallableArgument(args, [this](QorScriptable* function) { AddSnapPostFunc(function); });
}

QorVariant PointPicker::clearSnapFuncs(MethodArgs&)
{
    ClearSnapFuncs();
    return {};
}

QorVariant PointPicker::setSnapFuncPoint(MethodArgs& args)
{
    BasePoint3D<double> point;
    if (!args.GetArg(0, point))
        return ThrowRequiredArgMissing(0, point);
    std::wstring label;
    args.GetArg(1, label);
    SetSnapFuncPoint(point, label);
    return {};
}

QorVariant PointPicker::clearSnapFuncPoint(MethodArgs&)
{
    ClearSnapFuncPoint();
    return {};
}

QorVariant PointPicker::bindFunc(MethodArgs& args)
{
    return AddCallableArgument(args, [this](QorScriptable* function) { BindFunc(function); });
}

QorVariant PointPicker::bindFuncPostUpdate(MethodArgs& args)
{
    return AddCallableArgument(args, [this](QorScriptable* function) { BindFuncPostUpdate(function); });
}

namespace
{
// One target argument, required.
template <class Bind> QorVariant BindTarget(MethodArgs& args, Bind bind)
{
    QorScriptable* target = nullptr;
    if (!args.GetArg(0, target) || !target)
        return ThrowRequiredArgMissing(0, target);
    bind(target);
    return {};
}
} // namespace

QorVariant PointPicker::bindResultPt(MethodArgs& args)
{
    return BindTarget(args, [this](QorScriptable* target) { BindResultPt(target); });
}

QorVariant PointPicker::bindResultCPlane(MethodArgs& args)
{
    return BindTarget(args, [this](QorScriptable* target) { BindResultCPlane(target); });
}

QorVariant PointPicker::bindResultFrame(MethodArgs& args)
{
    return BindTarget(args, [this](QorScriptable* target) { BindResultFrame(target); });
}

QorVariant PointPicker::bindResultOrientation(MethodArgs& args)
{
    return BindTarget(args, [this](QorScriptable* target) { BindResultOrientation(target); });
}

QorVariant PointPicker::bindBasePt(MethodArgs& args)
{
    return BindTarget(args, [this](QorScriptable* target) { BindBasePt(target); });
}

QorVariant PointPicker::clearBindings(MethodArgs&)
{
    ClearBindings();
    return {};
}
