#include "database/VisibilityCommands.h"

#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionServices.h"
#include "database/SubObjectIterator.h"
#include "database/VisibleObjectCaches.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"

#include <boost/algorithm/string/predicate.hpp>

#include <map>

namespace
{
bool s_InShowOrUnlockSubset = false;
std::map<QUuid, bool> s_PreIsolateStateHidden;
std::map<QUuid, bool> s_PreIsolateStateLocked;

uint16_t StateBit(bool lock)
{
    return lock ? ObjectFlags::Locked : ObjectFlags::Hidden;
}

void SetState(GeomObjectBase* object, bool lock, bool on)
{
    if (lock)
        object->SetLocked(on);
    else
        object->SetHidden(on);
}

std::vector<CRefPtr<GeomObjectBase>> AllItems()
{
    std::vector<CRefPtr<GeomObjectBase>> items;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
        items.emplace_back(object);
    return items;
}

std::vector<CRefPtr<GeomObjectBase>> TopLevelObjects()
{
    const auto& objects = GetGeometryDatabase()->GetObjects();
    return {objects.begin(), objects.end()};
}

// A B-rep selected as a whole, or with both an edge and a face selected, keeps only the whole selection.
void ClearMixedBRepSelections()
{
    for (GeomObjectBase* object : GetGeometryDatabase()->GetBReps())
    {
        auto* brep = dynamic_cast<BRep*>(object);
        if (!brep || !(brep->IsSelected() || (brep->HasEdgeSelection() && brep->HasFaceSelection())))
            continue;
        for (const CRefPtr<Face>& face : brep->GetFaces())
            face->SetFlagBits(ObjectFlags::Selected, false);
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            edge->SetFlagBits(ObjectFlags::Selected, false);
    }
}

void Finish(bool changed)
{
    if (changed)
    {
        IncrementGeometryDatabaseRevision();
        SelectionService::InvalidateViewports();
        ObjectService::ClearWaitingPointPickerSnaps();
    }
    SetSelectionUndoRevision();
}

// During a subset pick any of the commands ends the pick as "done".
bool EndSubsetPick()
{
    if (!s_InShowOrUnlockSubset)
        return false;
    if (GetVisibilityServices().sendDoneToActivePick)
        GetVisibilityServices().sendDoneToActivePick();
    return true;
}

void SetBits(GeomObjectBase* object, uint16_t bits, bool on)
{
    object->SetFlagBits(bits, on);
    HandleObjectChanged(object);
}

// Only the hidden (or locked) objects and parts are shown, and pickable.
void ShowTemporarySubset(bool unlock)
{
    const uint16_t bit = StateBit(unlock);
    constexpr uint16_t both = ObjectFlags::Hidden | ObjectFlags::Locked;
    for (const CRefPtr<GeomObjectBase>& object : TopLevelObjects())
    {
        std::vector<GeomObjectBase*> subs;
        object->CollectSubObjects(subs);
        if (object->HasFlag(bit))
        {
            SetBits(object, both, false);
            for (GeomObjectBase* sub : subs)
                SetBits(sub, both, false);
            if (object->GetType() == GeomObject_BRep)
                ObjectService::EnsureBRepMeshes(object);
            continue;
        }
        bool anySub = false;
        for (GeomObjectBase* sub : subs)
            anySub = anySub || sub->HasFlag(bit);
        if (!anySub)
        {
            SetBits(object, ObjectFlags::Hidden, true);
            continue;
        }
        for (GeomObjectBase* sub : subs)
        {
            if (sub->GetType() == GeomObject_CurveSegment)
                continue;
            if (!unlock)
            {
                sub->SetFlagBits(ObjectFlags::Locked, false);
                SetBits(sub, ObjectFlags::Hidden, !sub->IsHidden());
            }
            else if (sub->IsLocked())
                SetBits(sub, both, false);
            else
                SetBits(sub, ObjectFlags::Hidden, true);
        }
        if (object->GetType() == GeomObject_BRep)
            ObjectService::EnsureBRepMeshes(object);
    }
}

struct SubsetScope
{
    SubsetScope()
    {
        s_InShowOrUnlockSubset = true;
        GetGeometryDatabase()->SetPostponeNotices(true);
    }
    ~SubsetScope()
    {
        s_InShowOrUnlockSubset = false;
        if (GeometryDatabase* database = GetGeometryDatabase())
            database->SetPostponeNotices(false);
    }
};
} // namespace

VisibilityServices& GetVisibilityServices()
{
    static VisibilityServices services;
    return services;
}

bool InShowOrUnlockSubset()
{
    return s_InShowOrUnlockSubset;
}

bool EndSubsetPickForCommand(const std::wstring& commandName)
{
    static const wchar_t* const c_Commands[] = {L"Hide", L"Lock", L"Isolate", L"ShowSubset", L"UnlockSubset"};
    for (const wchar_t* command : c_Commands)
        if (boost::algorithm::iequals(commandName, command))
            return EndSubsetPick();
    return false;
}

void DoHideShow(bool lock)
{
    if (EndSubsetPick() || !GetGeometryDatabase())
        return;
    SaveSelectionUndo();
    bool changed = false;
    bool anySelected = false;
    for (const CRefPtr<GeomObjectBase>& item : AllItems())
        if (item->IsSelected())
        {
            anySelected = true;
            changed = changed || !item->HasFlag(StateBit(lock));
            SetState(item, lock, true);
        }
    if (!anySelected)
    {
        for (const CRefPtr<GeomObjectBase>& item : AllItems())
        {
            if (!item->HasFlag(StateBit(lock)))
                continue;
            SetState(item, lock, false);
            changed = true;
            if (!lock || !item->IsHidden())
                item->SetSelected(true);
        }
        ClearMixedBRepSelections();
    }
    Finish(changed);
}

void DoIsolate(bool lock)
{
    if (EndSubsetPick() || !GetGeometryDatabase())
        return;
    SaveSelectionUndo();
    std::map<QUuid, bool>& states = lock ? s_PreIsolateStateLocked : s_PreIsolateStateHidden;
    const uint16_t bit = StateBit(lock);
    if (!states.empty())
    {
        bool found = false;
        bool changed = false;
        for (const CRefPtr<GeomObjectBase>& item : AllItems())
        {
            auto state = states.find(item->GetId());
            if (state == states.end())
                continue;
            found = true;
            if (item->HasFlag(bit) != state->second)
            {
                SetState(item, lock, state->second);
                changed = true;
            }
        }
        states.clear();
        if (found)
        {
            Finish(changed);
            return;
        }
    }
    bool anySelected = false;
    for (const CRefPtr<GeomObjectBase>& item : AllItems())
    {
        states[item->GetId()] = item->HasFlag(bit);
        if (!ChainHasFlag(item, ObjectFlags::Hidden) &&
            (item->IsSelected() || (item->IsShowingPoints() && HasSelectedEditPoint(item))))
            anySelected = true;
    }
    if (!anySelected)
    {
        states.clear();
        return;
    }
    bool changed = false;
    for (const CRefPtr<GeomObjectBase>& object : TopLevelObjects())
    {
        if (object->IsSelected() || (object->IsShowingPoints() && HasSelectedEditPoint(object)) ||
            object->HasFlag(bit))
            continue;
        auto* brep = dynamic_cast<BRep*>(object.Get());
        if (!brep || !brep->HasSubObjectSelection())
        {
            SetState(object, lock, true);
            changed = true;
            continue;
        }
        // Only the selected parts of the B-rep stay.
        for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
            if (!edge->IsSelected() && !edge->HasFlag(bit))
            {
                SetState(edge, lock, true);
                changed = true;
            }
        for (const CRefPtr<Face>& face : brep->GetFaces())
            if (!face->IsSelected() && !face->HasFlag(bit))
            {
                SetState(face, lock, true);
                changed = true;
            }
    }
    Finish(changed);
}

void DoShowSubset(bool unlock)
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (EndSubsetPick() || !database)
        return;
    SaveSelectionUndo();
    SubsetScope scope;
    const uint16_t bit = StateBit(unlock);
    std::vector<CRefPtr<GeomObjectBase>> hidden, visible, locked, unlocked;
    bool any = false;
    for (const CRefPtr<GeomObjectBase>& item : AllItems())
    {
        (item->IsHidden() ? hidden : visible).push_back(item);
        (item->IsLocked() ? locked : unlocked).push_back(item);
        any = any || item->HasFlag(bit);
    }
    if (!any)
        return;

    ShowTemporarySubset(unlock);
    IncrementGeometryDatabaseRevision();
    SelectionService::InvalidateViewports();
    SelectionChange();

    std::vector<CRefPtr<GeomObjectBase>> picked;
    const auto run = GetVisibilityServices().runSubsetPick;
    SubsetPick_Type result = SubsetPick_Cancelled;
    if (run)
    {
        const SelectionUndoSnapshotHold hold;
        result = run(unlock ? L"qor://ui/UnlockSubset.htm" : L"qor://ui/ShowSubset.htm", picked);
    }

    for (const CRefPtr<GeomObjectBase>& item : hidden)
    {
        item->SetFlagBits(ObjectFlags::Selected, false);
        SetBits(item, ObjectFlags::Hidden, true);
    }
    for (const CRefPtr<GeomObjectBase>& item : visible)
        SetBits(item, ObjectFlags::Hidden | ObjectFlags::Selected, false);
    for (const CRefPtr<GeomObjectBase>& item : locked)
    {
        item->SetFlagBits(ObjectFlags::Selected, false);
        item->SetFlagBits(ObjectFlags::Locked, true);
    }
    for (const CRefPtr<GeomObjectBase>& item : unlocked)
        item->SetFlagBits(ObjectFlags::Locked | ObjectFlags::Selected, false);

    if (result != SubsetPick_Cancelled)
    {
        auto reveal = [unlock, bit](GeomObjectBase* object)
        {
            if (unlock)
                object->SetFlagBits(bit, false);
            else
                SetBits(object, bit, false);
        };
        if (picked.empty())
        {
            for (const CRefPtr<GeomObjectBase>& item : AllItems())
                if (item->HasFlag(bit))
                {
                    reveal(item);
                    item->SetSelected(true);
                }
        }
        for (const CRefPtr<GeomObjectBase>& object : picked)
        {
            reveal(object);
            object->SetSelected(true);
            std::vector<GeomObjectBase*> subs;
            object->CollectSubObjects(subs);
            for (GeomObjectBase* sub : subs)
                sub->SetFlagBits(bit, false);
            if (GeomObjectBase* top = GetTopLevelParent(object); top && top->IsHidden())
                SetBits(top, ObjectFlags::Hidden, false);
        }
    }
    for (GeomObjectBase* object : database->GetBReps())
        if (!object->IsHidden())
            ObjectService::EnsureBRepMeshes(object);
    ClearMixedBRepSelections();
    IncrementGeometryDatabaseRevision();
    SelectionService::InvalidateViewports();
    ObjectService::ClearWaitingPointPickerSnaps();
    SelectionChange();
    SetSelectionUndoRevision();
}

bool ShowPoints()
{
    if (!GetGeometryDatabase())
        return false;
    const std::vector<CRefPtr<GeomObjectBase>> objects = TopLevelObjects();
    std::vector<GeomObjectBase*> touched;
    auto setPoints = [&touched](GeomObjectBase* object, bool on)
    {
        object->SetFlagBits(ObjectFlags::ShowPoints, on);
        HandleObjectChanged(object);
        touched.push_back(object);
    };
    for (const CRefPtr<GeomObjectBase>& object : objects)
        if (object->IsSelected() && !object->IsShowingPoints() && object->HasEditPoints())
            setPoints(object, true);
    if (touched.empty())
        for (const CRefPtr<GeomObjectBase>& object : objects)
            if (object->IsSelected() && object->IsShowingPoints())
                setPoints(object, false);
    if (touched.empty())
        for (const CRefPtr<GeomObjectBase>& object : objects)
            if (object->IsShowingPoints())
                setPoints(object, false);
    for (GeomObjectBase* object : touched)
        if (HasSelectedEditPoint(object))
        {
            SelectionChange();
            break;
        }
    if (touched.empty())
        return false;
    IncrementGeometryDatabaseRevision();
    SelectionService::InvalidateViewports();
    return true;
}
