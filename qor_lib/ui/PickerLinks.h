#pragma once

// What the typed-input fields and qor.ui ask of the pickers (the point picker
// with its picked-point history, the point-stream, object and orientation
// pickers), which are built in the picking module.  It installs these entries;
// until then a null entry means what its comment says.  Main thread only.

#include "runtime/Point.h"
#include "runtime/ParamPlane.h"

class QorScriptable;
class WaitableObject;

struct PickerLinks
{
    // Whether the waiting object is a point picker.  Default: none is.
    bool (*isPointPicker)(WaitableObject* object) = nullptr;
    // The waiting point picker's typed-entry flag: while set it ignores the
    // viewports' mouse input.  Default: nothing to set.
    void (*setTypedEntry)(bool typing) = nullptr;
    // Finishes the waiting pick with the point (world coordinates).  Default: the point is dropped.
    void (*setPoint)(const BasePoint3D<double>& point) = nullptr;
    // Constrains the waiting pick: a distance from its base point, an angle in degrees.  Default: none.
    void (*setDistanceConstraint)(double distance) = nullptr;
    void (*setAngleConstraint)(double degrees) = nullptr;
    // The waiting picker's base point; false without one.  Default: none.
    bool (*getBasePoint)(BasePoint3D<double>& point) = nullptr;
    // The vector the waiting picker adds to the point picked next.  Default: dropped.
    void (*setPendingRelativeOffset)(const BasePoint3D<double>& offset) = nullptr;

    // The picked-point history: the newest point (false when empty), removing the newest point and
    // snap list, emptying it, adding a point with no snaps.  Default: no history (empty).
    bool (*getLastPickedPoint)(BasePoint3D<double>& point) = nullptr;
    void (*removeLastPickedPoint)() = nullptr;
    void (*clearPickedPoints)() = nullptr;
    void (*addPickedPoint)(const BasePoint3D<double>& point) = nullptr;

    // New pickers for scripts, counted references handed over.  Default: null (the script gets
    // "Operation failed").
    QorScriptable* (*createPointPicker)() = nullptr;
    QorScriptable* (*createPointStreamPicker)() = nullptr;
    QorScriptable* (*createObjectPicker)() = nullptr;
    QorScriptable* (*createOrientationPicker)() = nullptr;
    // The frame of the last finished orientation pick; false when there is none.  Default: none.
    bool (*getLastOrientationPickerFrame)(BaseParamPlane<double>& frame) = nullptr;
};

PickerLinks& GetPickerLinks();

// The active waitable object is a point picker with no event pending.
bool IsPointPickerWaiting();
// That picker, or null.
WaitableObject* GetWaitingPointPicker();
