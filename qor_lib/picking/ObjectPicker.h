#pragma once

// The object picker: the object a command script waits on for objects.  While it waits, the viewports'
// clicks and moves go to the ordinary selection handling; the picker watches the selection it leaves and
// finishes when a click brings it to the wanted count (or any pick, with finish on pick), or when the
// script asks with "done".  Objects selected before the command started are taken on entering the wait.
// Main thread only.

#include "commands/WaitableObject.h"
#include "objects/GeomObjectBase.h"
#include "picking/ObjectFilter.h"

#include <vector>

class SelectionViewport;

class ObjectPicker : public WaitableObject
{
    QOR_SCRIPTABLE_CLASS(ObjectPicker)
public:
    ObjectPicker() = default;

    // Refills the picked objects from the selection (on entering the wait, only what was selected before
    // the running command started counts); true when any object was taken within the counts.
    bool GetSelection(bool enteringWait);
    // A click on a face of a B-rep picks the face: the picker still waits for exactly one face (faces only,
    // or automatic drill-down) with windowing off.
    bool IsSingleFacePick() const;

    void OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch) override;
    void OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch) override;
    // What the viewport handlers do, on anything selection can click in.
    void SelectionClick(SelectionViewport* viewport, int x, int y, bool fromTouch);
    void SelectionMove(SelectionViewport* viewport, int x, int y, bool fromTouch);
    void OnViewportMouseLeave(Viewport* viewport) override;
    void OnEnterWait() override;
    void OnExitWait() override;

    std::vector<CRefPtr<GeomObjectBase>> pickedObjects;
    ObjectFilter filter;
    bool allowEditPoints = false;
    bool windowingDisabled = false;
    // 0: no limit.
    uint32_t minCount = 0;
    uint32_t maxCount = 0;
    bool finishOnPick = false;
    bool autoFaceDrillDown = false;

    QorVariant done(MethodArgs& args);
    QorVariant get_objects();
    // The "allow…" methods of the kinds.
    template <ObjectFilter::Flags kind> QorVariant allow(MethodArgs&)
    {
        filter.Allow(kind);
        return {};
    }
    QorVariant allowEditPointsMethod(MethodArgs& args);
    QorVariant resetAllow(MethodArgs& args);
    QorVariant disableWindowing(MethodArgs& args);
    QorVariant get_min();
    void put_min(QorVariant& value);
    QorVariant get_max();
    void put_max(QorVariant& value);
    QorVariant get_finishOnPick();
    void put_finishOnPick(QorVariant& value);
    QorVariant get_autoFaceDrillDown();
    void put_autoFaceDrillDown(QorVariant& value);

private:
    bool ExactCountWanted() const { return minCount != 0 && minCount == maxCount; }
    // Whether the object, when edit points are allowed, counts through its shown and selected edit points.
    bool TakesThroughEditPoints(const GeomObjectBase* object) const;
    // Whether the object, not taken as selected itself, counts as the one face of a selected single-face
    // B-rep.
    bool TakesUnselected(const GeomObjectBase* object) const;
};

// A new picker with no reference held yet: the caller takes the first one.
ObjectPicker* CreateObjectPicker();
// The object as an object picker, or null.
ObjectPicker* AsObjectPicker(QorScriptable* object);
