// Installs what the database asks of the object picker: whether one waits idle (the throttled change notice
// then goes out during factories), the face drill-down and the type filter of click selection, and the
// interactive pick of the show-subset and unlock-subset commands.

#include "commands/CommandUILink.h"
#include "commands/WaitableObjectManager.h"
#include "database/DatabaseServices.h"
#include "database/SelectionPickServices.h"
#include "database/VisibilityCommands.h"
#include "picking/ObjectPicker.h"

namespace
{
ObjectPicker* ActiveObjectPicker()
{
    return AsObjectPicker(GetWaitableObjectManager().GetActiveWaitableObject());
}

// The picker waits under the command's page: a cancel ends the pick, "finished" takes the picked objects,
// the page's "done" takes the current selection, and other events are ignored.
SubsetPick_Type RunSubsetPick(const wchar_t* page, std::vector<CRefPtr<GeomObjectBase>>& picked)
{
    const CRefPtr<ObjectPicker> picker(CreateObjectPicker());
    PushUI(page);
    GetWaitableObjectManager().ClearWaitableObjectEvents();
    SubsetPick_Type result = SubsetPick_Cancelled;
    while (picker->WaitForEvent())
    {
        if (picker->GetEventState() == WaitableEvent_Finished)
        {
            result = SubsetPick_Finished;
            break;
        }
        if (picker->IsUIEvent(L"done"))
        {
            picker->GetSelection(false);
            result = SubsetPick_Done;
            break;
        }
        // A refused wait would be refused again at once.
        if (picker->GetEventState() == WaitableEvent_Delayed)
            break;
    }
    PopUI();
    if (result != SubsetPick_Cancelled)
        picked = picker->pickedObjects;
    return result;
}

const bool s_Installed = []
{
    GetDatabaseServices().isIdleObjectPickerActive = []
    {
        const ObjectPicker* picker = ActiveObjectPicker();
        return picker && picker->GetEventState() == WaitableEvent_None;
    };
    GetSelectionPickServices().isSingleFacePickerWaiting = []
    {
        const ObjectPicker* picker = ActiveObjectPicker();
        return picker && picker->IsSingleFacePick();
    };
    GetSelectionPickServices().waitingPickerAccepts = [](const GeomObjectBase* object)
    {
        const ObjectPicker* picker = ActiveObjectPicker();
        return !picker || picker->GetEventState() != WaitableEvent_None || picker->filter.PassesFilter(object);
    };
    VisibilityServices& visibility = GetVisibilityServices();
    visibility.runSubsetPick = &RunSubsetPick;
    visibility.sendDoneToActivePick = [] { GetWaitableObjectManager().WaitableObjectUIEvent(L"done"); };
    return true;
}();
} // namespace
