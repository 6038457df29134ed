// The orientation picker as scripts see it: the waits and events are those of its inner point picker.

#include "picking/OrientationPicker.h"

#include "picking/PointPicker.h"
#include "script/CoordinateFrameOM.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

// Binds the script names to handlers that are mostly thin adapters: each unpacks its MethodArgs,
// forwards to a native method, a field or the inner picker, and returns the answer as a
// QorVariant. The event, cancelReason, cancel and allowNestedCancel members go through
// m_InnerPicker and report a failed operation when there is none; the others do not test for it.
// Methods with nothing to report return an empty variant.
QOR_SCRIPTABLE_MEMBERS(OrientationPicker, QorScriptableBase)
{
    table.Method(L"waitForEvent", &OrientationPicker::waitForEvent);
    table.Getter(L"event", &OrientationPicker::get_event);
    table.Getter(L"cancelReason", &OrientationPicker::get_cancelReason);
    table.Method(L"cancel", &OrientationPicker::cancel);
    table.Method(L"allowNestedCancel", &OrientationPicker::allowNestedCancel);
    table.Method(L"setDefaultFrame", &OrientationPicker::setDefaultFrame);
    table.Property(L"noDefaultFrame", &OrientationPicker::get_noDefaultFrame, &OrientationPicker::put_noDefaultFrame);
    table.Getter(L"frame", &OrientationPicker::get_frame);
    table.Method(L"initEditAxisStage", &OrientationPicker::initEditAxisStage);
    table.Method(L"bindResultFrame", &OrientationPicker::bindResultFrame);
    table.Method(L"clearBindings", &OrientationPicker::clearBindings);
    table.Method(L"reset", &OrientationPicker::reset);
    table.Getter(L"shiftDown", &OrientationPicker::get_shiftDown);
    table.Getter(L"controlDown", &OrientationPicker::get_controlDown);
    table.Getter(L"altDown", &OrientationPicker::get_altDown);
}

QorVariant OrientationPicker::waitForEvent(MethodArgs&)
{
    return WaitForEvent();
}

QorVariant OrientationPicker::get_event()
{
    return m_InnerPicker ? m_InnerPicker->get_event() : ThrowOperationFailed();
}

QorVariant OrientationPicker::get_cancelReason()
{
    return m_InnerPicker ? m_InnerPicker->get_cancelReason() : ThrowOperationFailed();
}

QorVariant OrientationPicker::cancel(MethodArgs&)
{
    // Tested first because the call below dereferences the inner picker; a script that cancels
    // without one gets an error, not a silent success.
    if (!m_InnerPicker)
        return ThrowOperationFailed();
    m_InnerPicker->Cancel(CancelReason_ScriptCall);
    return {};
}

QorVariant OrientationPicker::allowNestedCancel(MethodArgs& args)
{
    if (!m_InnerPicker)
        return ThrowOperationFailed();
    // The argument is optional: GetArg's result is ignored and allow starts as true, so a call
    // without arguments turns nested cancelling on.
    bool allow = true;
    args.GetArg(0, allow);
    m_InnerPicker->SetAllowNestedCancel(allow);
    return {};
}

QorVariant OrientationPicker::setDefaultFrame(MethodArgs& args)
{
    BaseParamPlane<double> frame;
    // Here the argument is required, and the handler returns before SetDefaultFrame, so a bad call
    // leaves the default frame as it was.
    if (!args.GetArg(0, frame))
        return ThrowRequiredArgMissing(0, frame);
    SetDefaultFrame(frame);
    return {};
}

QorVariant OrientationPicker::get_noDefaultFrame()
{
    return m_NoDefaultFrame;
}

void OrientationPicker::put_noDefaultFrame(QorVariant& value)
{
    m_NoDefaultFrame = value.ToBool();
}

QorVariant OrientationPicker::get_frame()
{
    // Each read calls CreateCoordinateFrame again with the current m_Frame, so a script should not
    // count on two reads giving the same object.
    return static_cast<QorScriptable*>(CreateCoordinateFrame(m_Frame));
}

QorVariant OrientationPicker::initEditAxisStage(MethodArgs&)
{
    InitEditAxisStage();
    return {};
}

QorVariant OrientationPicker::bindResultFrame(MethodArgs& args)
{
    QorScriptable* target = nullptr;
    // A null object is refused just like a missing argument, so BindResultFrame is never handed
    // null from here.
    if (!args.GetArg(0, target) || !target)
        return ThrowRequiredArgMissing(0, target);
    BindResultFrame(target);
    return {};
}

QorVariant OrientationPicker::clearBindings(MethodArgs&)
{
    // Drops only the bound result frames; the other picker state stays, unlike reset, which goes
    // through Reset().
    m_FrameTargets.clear();
    return {};
}

QorVariant OrientationPicker::reset(MethodArgs&)
{
    Reset();
    return {};
}

QorVariant OrientationPicker::get_shiftDown()
{
    return m_ShiftDown;
}

QorVariant OrientationPicker::get_controlDown()
{
    return m_ControlDown;
}

QorVariant OrientationPicker::get_altDown()
{
    return m_AltDown;
}
