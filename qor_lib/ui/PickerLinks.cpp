/*
 * Keeps the one shared table of picker entries and finds through it the active point picker that
 * is still waiting for its event.
 */
#include "ui/PickerLinks.h"

#include "commands/WaitableObject.h"
#include "commands/WaitableObjectManager.h"

PickerLinks& GetPickerLinks()
{
    static PickerLinks links;
    return links;
}

WaitableObject* GetWaitingPointPicker()
{
    WaitableObject* active = GetWaitableObjectManager().GetActiveWaitableObject();
    const auto isPointPicker = GetPickerLinks().isPointPicker;
    // The entry stays null until installed, so it is tested before the call.
    if (!active || !isPointPicker || !isPointPicker(active) || active->GetEventState() != WaitableEvent_None)
        return nullptr;
    return active;
}

bool IsPointPickerWaiting()
{
    return GetWaitingPointPicker() != nullptr;
}
