// Selection snapshots of document objects: copies for selection undo and for objects that replace others.

#include "objects/GeomObjectBase.h"
#include "objects/ObjectServices.h"

void SavedSelection::DeselectPostPicked()
{
    const uint32_t commandStart = ObjectService::CommandStartSelectionCounter();
    if (own.selectionOrder >= commandStart)
        own.selected = false;
    for (SelectionInfo& info : subObjects)
        if (info.selectionOrder >= commandStart)
            info.selected = false;
}

void GeomObjectBase::SetPickData(int32_t pickKind, const BasePoint3D<double>& rayOrigin,
                                 const BasePoint3D<double>& rayDirection)
{
    m_PickKind = pickKind;
    m_PickRayOrigin = rayOrigin;
    m_PickRayDirection = rayDirection;
}

void GeomObjectBase::CopySelectionTo(SavedSelection& saved) const
{
    saved.own = {IsSelected(), m_PickKind, m_PickRayOrigin, m_PickRayDirection, m_SelectionOrder};
    saved.subObjects.clear();
    for (GeomObjectBase* sub = GetFirstSubObject(); sub; sub = GetNextSubObject(sub))
        saved.subObjects.push_back({sub->IsSelected(), sub->m_PickKind, sub->m_PickRayOrigin,
                                    sub->m_PickRayDirection, sub->m_SelectionOrder});
    saved.editPoints.clear();
    if (IsShowingPoints())
    {
        for (const EditPoint& point : GetEditPoints())
            saved.editPoints.push_back((point.flags & EditPoint::Selected) != 0);
    }
}

void GeomObjectBase::CopySelectionInfoFrom(const SelectionInfo& info)
{
    if (info.selected != IsSelected())
    {
        SetFlagBits(ObjectFlags::Selected, info.selected);
        ObjectService::SelectionChange();
    }
    m_PickKind = info.pickKind;
    m_PickRayOrigin = info.pickRayOrigin;
    m_PickRayDirection = info.pickRayDirection;
    m_SelectionOrder = info.selectionOrder;
}

void GeomObjectBase::CopySelectionFrom(const SavedSelection& saved)
{
    CopySelectionInfoFrom(saved.own);
    if (!saved.subObjects.empty())
    {
        std::vector<GeomObjectBase*> subObjects;
        CollectSubObjects(subObjects);
        if (subObjects.size() == saved.subObjects.size())
            for (size_t i = 0; i < subObjects.size(); ++i)
                subObjects[i]->CopySelectionInfoFrom(saved.subObjects[i]);
    }
    if (saved.editPoints.empty() || !HasEditPoints())
    {
        SetFlagBits(ObjectFlags::ShowPoints, false);
        return;
    }
    SetFlagBits(ObjectFlags::ShowPoints, true);
    std::vector<EditPoint>* points = GetSelectableEditPoints();
    if (!points || saved.editPoints.size() != points->size())
        return;
    for (size_t i = 0; i < points->size(); ++i)
    {
        EditPoint& point = (*points)[i];
        if (((point.flags & EditPoint::Selected) != 0) == saved.editPoints[i])
            continue;
        point.flags ^= EditPoint::Selected;
        ObjectService::SelectionChange();
    }
}

void GeomObjectBase::CopySelectionFrom(const GeomObjectBase* other)
{
    if (!other)
        return;
    SavedSelection saved;
    other->CopySelectionTo(saved);
    CopySelectionFrom(saved);
}

void GeomObjectBase::SaveSelectionUndo()
{
    if (!m_SavedSelection)
        m_SavedSelection = std::make_unique<SavedSelection>();
    CopySelectionTo(*m_SavedSelection);
    auto remember = [](GeomObjectBase* object)
    {
        object->SetFlagBits(ObjectFlags::HiddenAtSelectionSave, object->IsHidden());
        object->SetFlagBits(ObjectFlags::LockedAtSelectionSave, object->IsLocked());
    };
    remember(this);
    for (GeomObjectBase* sub = GetFirstSubObject(); sub; sub = GetNextSubObject(sub))
        remember(sub);
}

bool GeomObjectBase::RestoreHiddenAndLocked()
{
    bool changed = false;
    const bool savedHidden = HasFlag(ObjectFlags::HiddenAtSelectionSave);
    if (IsHidden() != savedHidden && !(IsSelected() && savedHidden))
    {
        SetFlagBits(ObjectFlags::Hidden, savedHidden);
        ObjectService::ObjectHiddenChanged(this);
        changed = true;
    }
    const bool savedLocked = HasFlag(ObjectFlags::LockedAtSelectionSave);
    if (IsLocked() != savedLocked && !(IsSelected() && savedLocked))
    {
        SetFlagBits(ObjectFlags::Locked, savedLocked);
        ObjectService::ObjectLockedChanged(this);
        changed = true;
    }
    return changed;
}

bool GeomObjectBase::RestoreSelectionUndo()
{
    if (m_SavedSelection)
        CopySelectionFrom(*m_SavedSelection);
    bool changed = RestoreHiddenAndLocked();
    for (GeomObjectBase* sub = GetFirstSubObject(); sub; sub = GetNextSubObject(sub))
        changed = sub->RestoreHiddenAndLocked() || changed;
    return changed;
}
