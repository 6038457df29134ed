#include "picking/ObjectPicker.h"

#include "commands/CommandManager.h"
#include "database/ClickSelection.h"
#include "database/Selection.h"
#include "database/SelectionServices.h"
#include "database/SubObjectIterator.h"
#include "objects/ObjectOwners.h"
#include "views/Viewport.h"

#include <algorithm>

ObjectPicker* CreateObjectPicker()
{
    return new ObjectPicker;
}

ObjectPicker* AsObjectPicker(QorScriptable* object)
{
    return dynamic_cast<ObjectPicker*>(object);
}

bool ObjectPicker::TakesThroughEditPoints(const GeomObjectBase* object) const
{
    if (!allowEditPoints || !object->IsShowingPoints() || !object->HasEditPoints())
        return false;
    const std::vector<EditPoint>& points = object->GetEditPoints();
    return std::any_of(points.begin(), points.end(),
                       [](const EditPoint& point) { return (point.flags & EditPoint::Selected) != 0; });
}

bool ObjectPicker::TakesUnselected(const GeomObjectBase* object) const
{
    // A selected one-face surface counts as its face when the filter wants faces but not the surface.
    if (object->GetType() != GeomObject_Face)
        return false;
    const GeomObjectBase* brep = GetParentBRep(object);
    return brep && IsSingleFaceBRep(brep) && brep->IsSelected() && !filter.PassesFilter(brep);
}

bool ObjectPicker::GetSelection(bool enteringWait)
{
    pickedObjects.clear();
    const CommandManager* commands = GetCommandManager();
    const bool commandRunning = enteringWait && commands && commands->GetRunningCommand();
    constexpr uint16_t unavailable = ObjectFlags::Hidden | ObjectFlags::Locked;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
    {
        if (ChainHasFlag(object, unavailable) || object->HasFlag(ObjectFlags::SelectionLock))
            continue;
        // Edit points keep no selection order: the order an object taken through them carries is that of
        // its own last selection, which says nothing of when its points were selected.
        const bool throughPoints = !object->IsSelected() && TakesThroughEditPoints(object);
        // Selected during this command: it counts only once the user says so (a click or "done").
        if (commandRunning && !throughPoints && object->GetSelectionOrder() >= commands->GetSelectionCounterAtStart())
            continue;
        if (!filter.PassesFilter(object))
            continue;
        if (object->IsSelected() || throughPoints || TakesUnselected(object))
            pickedObjects.emplace_back(object);
    }
    const size_t count = pickedObjects.size();
    if ((minCount != 0 && count < minCount) || (maxCount != 0 && count > maxCount))
        pickedObjects.clear();
    return !pickedObjects.empty();
}

bool ObjectPicker::IsSingleFacePick() const
{
    return GetEventState() == WaitableEvent_None &&
           (filter.GetFlags() == ObjectFilter::Faces || autoFaceDrillDown) && minCount == 1 && maxCount == 1 &&
           windowingDisabled;
}

void ObjectPicker::OnEnterWait()
{
    if (GetSelection(true))
    {
        SetFinished();
        return;
    }
    // An exact count starts from nothing selected, so that the clicks alone make it up.
    if (ExactCountWanted() && ClearSelection(false, false))
        SelectionService::InvalidateViewports();
}

void ObjectPicker::OnExitWait()
{
    if (ClearSelectionTransition())
        SelectionService::InvalidateViewports();
}

void ObjectPicker::OnViewportMouseLeave(Viewport*)
{
    if (ClearSelectionTransition())
        SelectionService::InvalidateViewports();
}

void ObjectPicker::OnViewportMouseMove(Viewport* viewport, int x, int y, bool fromTouch)
{
    SelectionMove(viewport, x, y, fromTouch);
}

void ObjectPicker::OnViewportLButtonDown(Viewport* viewport, int x, int y, bool fromTouch)
{
    SelectionClick(viewport, x, y, fromTouch);
}

void ObjectPicker::SelectionMove(SelectionViewport* viewport, int x, int y, bool fromTouch)
{
    SelectionMouseMove(viewport, x, y, false, !windowingDisabled, fromTouch);
}

void ObjectPicker::SelectionClick(SelectionViewport* viewport, int x, int y, bool fromTouch)
{
    // The click waits for its release in a loop of its own, where a script may drop the picker.
    const CRefPtr<ObjectPicker> self(this);
    const bool handled = SelectionLButtonDown(viewport, x, y, false, !windowingDisabled, fromTouch);
    if (GetEventState() != WaitableEvent_None)
        return;
    if ((handled && finishOnPick && GetSelection(false)) || (ExactCountWanted() && GetSelection(false)))
        SetFinished();
}
