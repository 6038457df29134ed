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
#include <cmath>

namespace
{
// The position in this table is the stored mode, for reading and for writing, so the order must
// not change: "maxplanes" is mode 2.
const std::array<const wchar_t*, 5> c_StickModes = {L"default", L"max", L"maxplanes", L"min", L"none"};

bool EqualsIgnoringCase(const std::wstring& a, const wchar_t* b)
{
    return QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

// The binding rule of the function lists: (object) or (object, member name) gives the object's member
// when that is an object, else the object itself; a null object gives nothing.  A member read from an
// object may be made for the read alone (a native method), so the reference held here keeps it alive until
// the list holds its own.
CRefPtr<QorScriptable> CallableArgument(MethodArgs& args)
{
    QorScriptable* object = nullptr;
    // A null object passes the argument count check of the caller, so it is caught here and ends
    // as nothing to add.
    if (!args.GetArg(0, object) || !object)
        return nullptr;
    std::wstring name;
    QorVariant member;
    // The member is used only if it can be read and holds an object that is not null. An unknown
    // name therefore does not fail: the object itself is taken.
    if (args.GetArg(1, name) && !name.empty() && object->GetProperty(name, member) && member.IsObject() &&
        member.ToObject())
        return CRefPtr<QorScriptable>(member.ToObject());
    return CRefPtr<QorScriptable>(object);
}

// A callable argument, required, handed to the list's adder.
template <class Add> QorVariant AddCallableArgument(MethodArgs& args, Add add)
{
    // No argument at all is an error, while a null object is accepted quietly and adds nothing.
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, static_cast<QorScriptable*>(nullptr));
    // The reference lives until the adder has returned, which a member made for this one read
    // depends on.
    if (const CRefPtr<QorScriptable> function = CallableArgument(args))
        add(function.Get());
    return {};
}

// A number argument, required; false (with the error in result) when it is missing.
bool NumberArgument(MethodArgs& args, size_t index, double& number, QorVariant& result)
{
    // On success the result stays untouched, so callers can return it as the empty value.
    if (args.GetArg(index, number))
        return true;
    result = ThrowRequiredArgMissing(index, number);
    return false;
}
// A point, required, and an optional label, handed to the setter.
template <class Set> QorVariant PointAndLabelArguments(MethodArgs& args, Set set)
{
    BasePoint3D<double> point;
    // The two errors differ: no argument at all is reported as missing, and a first argument that
    // cannot be read as a point as invalid.
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, point);
    if (!args.GetArg(0, point))
        return ThrowInvalidArgument(0);
    std::wstring label;
    // The label is optional: the outcome is ignored, and without one the text stays empty.
    args.GetArg(1, label);
    set(point, label);
    return {};
}
} // namespace

// Ties the names that scripts use to the members below. Scripts depend on these strings, so
// changing one breaks them even where the C++ name stays the same.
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
    using P = PointPicker;
    // Makes a property from a pointer to a bool member. The member is a template argument, so each
    // flag gets its own getter and setter without a hand-written pair.
    const auto flag = [&table]<bool P::*Flag>(const wchar_t* name)
    { table.Property(name, &P::get_flag<Flag>, &P::put_flag<Flag>); };
    // The template argument cannot be deduced from the name passed, so the call operator is
    // written out.
    flag.operator()<&P::projectToCPlane>(L"projectToCPlane");
    flag.operator()<&P::disableStraightSnap>(L"disableStraightSnap");
    flag.operator()<&P::disableVerticalStraightSnap>(L"disableVerticalStraightSnap");
    flag.operator()<&P::disableObjectSnap>(L"disableObjectSnap");
    flag.operator()<&P::enableOnObjectSnap>(L"enableOnObjectSnap");
    flag.operator()<&P::allowMidObjectSnap>(L"allowMidObjectSnap");
    flag.operator()<&P::disableTanPerpObjectSnap>(L"disableTanPerpObjectSnap");
    flag.operator()<&P::disableSnapToBasePt>(L"disableSnapToBasePt");
    flag.operator()<&P::finishOnMouseDown>(L"finishOnMouseDown");
    flag.operator()<&P::finishOnMouseUp>(L"finishOnMouseUp");
    flag.operator()<&P::onlyUseSnapFunc>(L"onlyUseSnapFunc");
    flag.operator()<&P::disableBasePt>(L"disableBasePt");
    flag.operator()<&P::resetOnMouseLeave>(L"resetOnMouseLeave");
    // These five are registered with a getter alone: they report the state of the mouse and keys,
    // and a script cannot set them through the table.
    table.Getter(L"shiftDown", &P::get_flag<&P::finishShiftDown>);
    table.Getter(L"controlDown", &P::get_flag<&P::finishControlDown>);
    table.Getter(L"altDown", &P::get_flag<&P::finishAltDown>);
    table.Getter(L"inMouseDown", &P::get_flag<&P::inMouseDown>);
    table.Getter(L"inMouseUp", &P::get_flag<&P::inMouseUp>);
    table.Method(L"reset", &P::reset);
    table.Method(L"clearCurrentSnaps", &P::clearCurrentSnaps);
    table.Method(L"disableStraightSnapAngle", &P::disableStraightSnapAngle);
    table.Method(L"addStraightSnapAngle", &P::addStraightSnapAngle);
    table.Method(L"clearStraightSnapAngles", &P::clearStraightSnapAngles);
    table.Method(L"setPt", &P::setPt);
    table.Method(L"setX", &P::setX);
    table.Method(L"setY", &P::setY);
    table.Method(L"setZ", &P::setZ);
    table.Method(L"setDistanceConstraint", &P::setDistanceConstraint);
    table.Method(L"setAngleConstraint", &P::setAngleConstraint);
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
    // Meant to be usable from inside a snap function: the point set there is what ends the round
    // of calls in CalculateCustomSnap.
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
    // Works on a copy, so moving the origin to the picked point leaves the plane of the picker
    // where it is.
    BaseParamPlane<double> frame = cplane;
    frame.origin = pt;
    return static_cast<QorScriptable*>(CreateCoordinateFrame(frame));
}

QorVariant PointPicker::get_orientedptframe()
{
    BaseParamPlane<double> frame = cplane;
    frame.origin = pt;
    // A perspective view, or no view yet, keeps the axes of the plane.
    if (viewport && !viewport->GetView().Perspective)
    {
        constexpr double c_CosOneDegree = 0.9998476951563913;
        const View& view = viewport->GetView();
        // When both plane axes lie within one degree of the screen axes, the axes of the view are
        // taken, so that x points right and y up on the screen. The absolute value lets a reversed
        // axis pass too: a dot product of -1 is accepted and the frame is turned round. For unit
        // axes, 0.5 degrees gives 0.99996 and passes; 2 degrees gives 0.99939 and does not.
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
    // Having no base point is a normal state, so the script gets a null object and not an error.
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
    // A straight snap runs from the base point, so without one the answer is false even if the
    // list still holds entries.
    return HaveBasePoint() && !straightSnaps.empty();
}

QorVariant PointPicker::get_straightSnapDir()
{
    // Fails under exactly the condition for which hasStraightSnap is false, so a script can ask
    // that first. The check also keeps front() off an empty list.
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
    // The stored point is returned without a test; hasRelocatedBasePt tells whether it is in use.
    return static_cast<QorScriptable*>(CreatePoint(relocatedBasePt));
}

QorVariant PointPicker::get_stickToSurfacesMode()
{
    // The clamp keeps the index inside the table of five names: a stored 7 would read as "none"
    // and a negative value as "default".
    return c_StickModes[size_t(std::clamp(stickToSurfacesMode, 0, 4))];
}

void PointPicker::put_stickToSurfacesMode(QorVariant& value)
{
    const std::wstring text = value.ToString();
    // An empty text chooses the default mode, the same as writing "default".
    if (text.empty())
    {
        stickToSurfacesMode = 0;
        return;
    }
    for (size_t mode = 0; mode < c_StickModes.size(); ++mode)
    {
        // Case does not matter: "MaxPlanes" matches the entry at index 2. A name that is not in
        // the table leaves the mode as it was.
        if (EqualsIgnoringCase(text, c_StickModes[mode]))
        {
            stickToSurfacesMode = int32_t(mode);
            return;
        }
    }
}

QorVariant PointPicker::recalc(MethodArgs&)
{
    // Until a view is known there is no mouse position to repeat, so the call does nothing.
    if (Viewport* view = viewport.data())
    {
        // The mouse has not moved, so the recalculation is requested before the stored position is
        // sent through the mouse-move handler, the same way a real move takes.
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
    // The strict flag is required and is checked before the point is read: a call with the point
    // alone fails on argument 1.
    if (!args.GetArg(1, strict))
        return ThrowRequiredArgMissing(1, strict);
    // A first argument that is not a point is ignored without an error, and the restriction in
    // force stays.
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
    // The plane is read from the raw argument, a coordinate frame object. If that fails, the
    // present restriction is kept and no error is raised.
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
    // The count is checked argument by argument, so that the error names the first one left out.
    if (args.GetCount() < 2)
        return ThrowRequiredArgMissing(1, direction);
    if (!args.GetArg(2, strict))
        return ThrowRequiredArgMissing(2, strict);
    // The direction gives the line its course and not its length: point (1, 0, 0) with direction
    // (0, 0, 5) gives the line from (1, 0, 0) to (1, 0, 1). A direction shorter than 1e-12 cannot
    // be normalized, and the call is ignored.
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
    // Two points no more than 1e-12 apart define no line, so the call then changes nothing. Unlike
    // the form with a direction, this one passes the points on as given.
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
    // The cast gives null both for a null argument and for an object that is not geometry, so
    // RestrictToObject has to accept null.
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
    // The object is handed over unread. SetBasePt decides whether it can serve as a base point,
    // and its refusal becomes an argument error for the script.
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
    // Both values must be readable before either is used, so a bad point never goes in with a good
    // plane.
    if (PlaneFromCoordinateFrame(plane, args.GetArgs()[0]) && args.GetArg(1, point))
        SetRadialIntersection(plane, point);
    return {};
}

QorVariant PointPicker::addSnapPoint(MethodArgs& args)
{
    // Points add up over repeated calls, and the label may be left out.
    return PointAndLabelArguments(args, [this](const BasePoint3D<double>& point, const std::wstring& label)
                                  { AddSnapPoint(point, label); });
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
    // A point already chosen by one of the functions goes with them; otherwise it would outlast
    // the function that set it.
    ClearSnapFuncPoint();
    return {};
}

QorVariant PointPicker::setSnapFuncPoint(MethodArgs& args)
{
    // Overwrites a point set earlier, so the last call made by a snap function counts.
    return PointAndLabelArguments(args, [this](const BasePoint3D<double>& point, const std::wstring& label)
                                  { SetSnapFuncPoint(point, label); });
}

QorVariant PointPicker::clearSnapFuncPoint(MethodArgs&)
{
    ClearSnapFuncPoint();
    return {};
}

QorVariant PointPicker::bindFunc(MethodArgs& args)
{
    // As with the snap functions, an object can be given alone or with the name of a member to
    // call.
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
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, target);
    // A null target is passed over without an error; only a call with no argument is reported.
    if (args.GetArg(0, target) && target)
        bind(target);
    return {};
}
} // namespace

QorVariant PointPicker::bindResultPt(MethodArgs& args)
{
    // This and the four methods after it share the argument rule of BindTarget and differ in the
    // binding they make.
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

QorVariant PointPicker::reset(MethodArgs&)
{
    Reset();
    return {};
}

QorVariant PointPicker::clearCurrentSnaps(MethodArgs&)
{
    straightSnaps.clear();
    osnaps.clear();
    // The cached snaps go too, so that the next calculation does not start from the ones just
    // cleared.
    ClearCachedBasePointOsnaps();
    ClearCachedOsnaps();
    return {};
}

QorVariant PointPicker::disableStraightSnapAngle(MethodArgs& args)
{
    double degrees = 0;
    QorVariant result;
    // Angles are kept in degrees and pile up over repeated calls, with no test for repeats. A
    // missing number leaves the list alone and returns the error.
    if (NumberArgument(args, 0, degrees, result))
        disabledStraightSnapAngles.push_back(degrees);
    return result;
}

QorVariant PointPicker::addStraightSnapAngle(MethodArgs& args)
{
    double degrees = 0;
    QorVariant result;
    if (!NumberArgument(args, 0, degrees, result))
        return result;
    std::wstring label;
    // The label is required here, unlike that of a snap point. Nothing is added until both
    // arguments have been read.
    if (!args.GetArg(1, label))
        return ThrowRequiredArgMissing(1, label);
    // The angle is stored in degrees as given, while the angle of a found straight snap is in
    // radians.
    customStraightSnaps.push_back({degrees, label});
    return {};
}

QorVariant PointPicker::clearStraightSnapAngles(MethodArgs&)
{
    // Removes the added angles; those switched off by disableStraightSnapAngle are in a list of
    // their own and stay.
    customStraightSnaps.clear();
    return {};
}

QorVariant PointPicker::setPt(MethodArgs& args)
{
    BasePoint3D<double> point;
    // Only a call with no argument raises an error.
    if (args.GetCount() < 1)
        return ThrowRequiredArgMissing(0, point);
    // Not a point, or not finite: nothing happens.
    if (args.GetArg(0, point))
        Set(point);
    return {};
}

namespace
{
// One typed coordinate: a missing number is an error, one that is not finite is ignored.
template <void (PointPicker::*Setter)(double)> QorVariant SetCoordinate(PointPicker& picker, MethodArgs& args)
{
    double value = 0;
    QorVariant result;
    // A value that is not finite does not reach the setter, so its coordinate is not locked
    // either. A good value can end the pick inside this call, when the other two coordinates are
    // already locked.
    if (NumberArgument(args, 0, value, result) && std::isfinite(value))
        (picker.*Setter)(value);
    return result;
}
} // namespace

QorVariant PointPicker::setX(MethodArgs& args)
{
    // The setter is chosen at compile time; the three methods share the argument checks of
    // SetCoordinate.
    return SetCoordinate<&PointPicker::SetX>(*this, args);
}

QorVariant PointPicker::setY(MethodArgs& args)
{
    return SetCoordinate<&PointPicker::SetY>(*this, args);
}

QorVariant PointPicker::setZ(MethodArgs& args)
{
    return SetCoordinate<&PointPicker::SetZ>(*this, args);
}

QorVariant PointPicker::setDistanceConstraint(MethodArgs& args)
{
    double distance = 0;
    QorVariant result;
    if (!NumberArgument(args, 0, distance, result))
        return result;
    // Not a number is no distance: the constraint goes off, as for 0 or less.
    if (distance > 0 && std::isfinite(distance))
        SetDistanceConstraint(distance);
    else
    {
        // Reached for 0, -5 or infinity, for example. The distance held before stays stored but no
        // longer applies, and the request makes the next calculation run without it.
        distanceConstraintOn = false;
        recalcRequested = true;
    }
    return {};
}

QorVariant PointPicker::setAngleConstraint(MethodArgs& args)
{
    double degrees = 0;
    QorVariant result;
    if (!NumberArgument(args, 0, degrees, result))
        return result;
    // An angle that is not finite would reach the straight-snap maths: it is ignored.
    if (!std::isfinite(degrees))
        return {};
    // Zero switches the constraint off. Other finite values are passed on as they are, negative
    // ones included, so -30 arrives as -30.
    if (degrees != 0)
        SetAngleConstraint(degrees);
    else
    {
        // As with the distance, the switch goes off and a recalculation is requested; the point
        // itself is not recalculated within this call.
        angleConstraintOn = false;
        recalcRequested = true;
    }
    return {};
}
