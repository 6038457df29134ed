// The object picker as scripts see it: the type filter's "allow…" methods, the counts, the switches and the
// picked objects.

#include "picking/ObjectPicker.h"

#include "database/ObjectList.h"
#include "script/MethodArgs.h"
#include "script/Variant.h"

// The names scripts use. The counts and the two switches at the end can be read and written, the
// objects can just be read, and the rest are calls.
QOR_SCRIPTABLE_MEMBERS(ObjectPicker, WaitableObject)
{
    table.Method(L"done", &ObjectPicker::done);
    table.Getter(L"objects", &ObjectPicker::get_objects);
    // The kinds add up over several calls: allowCurves and then allowFaces leave the flags at 0x2
    // | 0x10 = 0x12.
    table.Method(L"allowCurves", &ObjectPicker::allow<ObjectFilter::Curves>);
    table.Method(L"allowStandaloneCurves", &ObjectPicker::allow<ObjectFilter::StandaloneCurves>);
    table.Method(L"allowEdgeCurves", &ObjectPicker::allow<ObjectFilter::EdgeCurves>);
    table.Method(L"allowFaces", &ObjectPicker::allow<ObjectFilter::Faces>);
    table.Method(L"allowBReps", &ObjectPicker::allow<ObjectFilter::BReps>);
    table.Method(L"allowPointObjects", &ObjectPicker::allow<ObjectFilter::PointObjects>);
    table.Method(L"allowTopLevelObjects", &ObjectPicker::allow<ObjectFilter::TopLevelObjects>);
    table.Method(L"allowAnnotations", &ObjectPicker::allow<ObjectFilter::Annotations>);
    table.Method(L"allowEditPoints", &ObjectPicker::allowEditPointsMethod);
    table.Method(L"resetAllow", &ObjectPicker::resetAllow);
    table.Method(L"disableWindowing", &ObjectPicker::disableWindowing);
    table.Property(L"min", &ObjectPicker::get_min, &ObjectPicker::put_min);
    table.Property(L"max", &ObjectPicker::get_max, &ObjectPicker::put_max);
    table.Property(L"finishOnPick", &ObjectPicker::get_finishOnPick, &ObjectPicker::put_finishOnPick);
    table.Property(L"autoFaceDrillDown", &ObjectPicker::get_autoFaceDrillDown, &ObjectPicker::put_autoFaceDrillDown);
}

QorVariant ObjectPicker::done(MethodArgs&)
{
    // Passing false also counts objects selected since the command started. When the count falls
    // outside min and max the picked objects are emptied and the script gets false.
    return GetSelection(false);
}

QorVariant ObjectPicker::get_objects()
{
    // Built from the picked objects as GetSelection last left them; the selection is not read
    // again here.
    return QorVariant(static_cast<QorScriptable*>(CreateObjectList(pickedObjects)));
}

QorVariant ObjectPicker::allowEditPointsMethod(MethodArgs&)
{
    // Stays on once set: resetAllow resets the type filter and leaves this switch alone.
    allowEditPoints = true;
    return {};
}

QorVariant ObjectPicker::resetAllow(MethodArgs&)
{
    filter.Reset();
    return {};
}

QorVariant ObjectPicker::disableWindowing(MethodArgs&)
{
    // Also one of the conditions of IsSingleFacePick, so a script that wants a click to pick a
    // single face has to call it.
    windowingDisabled = true;
    return {};
}

// The counts keep what the script gave, read back as it was written.
QorVariant ObjectPicker::get_min()
{
    return static_cast<int32_t>(minCount);
}

void ObjectPicker::put_min(QorVariant& value)
{
    // Equal non-zero min and max ask for an exact count: the wait then starts by clearing the
    // selection, and a click that reaches the count finishes it.
    minCount = static_cast<uint32_t>(value.ToInt32());
}

QorVariant ObjectPicker::get_max()
{
    return static_cast<int32_t>(maxCount);
}

void ObjectPicker::put_max(QorVariant& value)
{
    maxCount = static_cast<uint32_t>(value.ToInt32());
}

QorVariant ObjectPicker::get_finishOnPick()
{
    return finishOnPick;
}

void ObjectPicker::put_finishOnPick(QorVariant& value)
{
    // When set, a click that selection handled finishes the wait as soon as GetSelection takes
    // anything within the counts.
    finishOnPick = value.ToBool();
}

QorVariant ObjectPicker::get_autoFaceDrillDown()
{
    return autoFaceDrillDown;
}

void ObjectPicker::put_autoFaceDrillDown(QorVariant& value)
{
    // Has an effect just while min and max are both 1 and windowing is disabled, as
    // IsSingleFacePick tests them together.
    autoFaceDrillDown = value.ToBool();
}
