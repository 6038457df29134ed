#include "database/SelectionCommands.h"

#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/SelectionServices.h"
#include "database/SubObjectIterator.h"
#include "objects/ObjectOwners.h"

namespace
{
// Runs a selection change between a snapshot and its undo revision.
template <typename Change> void WithSelectionUndo(Change change)
{
    if (!GetGeometryDatabase())
        return;
    SaveSelectionUndo();
    change();
    SetSelectionUndoRevision();
}

bool Selectable(const GeomObjectBase* object)
{
    return !ChainHasFlag(object, ObjectFlags::Hidden | ObjectFlags::Locked);
}

void DeselectParts(GeomObjectBase* object)
{
    std::vector<GeomObjectBase*> parts;
    object->CollectSubObjects(parts);
    for (GeomObjectBase* part : parts)
        part->SetSelected(false);
}
} // namespace

void SelectAll()
{
    WithSelectionUndo(
        []
        {
            for (const CRefPtr<GeomObjectBase>& object : GetGeometryDatabase()->GetObjects())
                if (Selectable(object))
                {
                    DeselectParts(object);
                    object->SetSelected(true);
                }
        });
}

void DeselectAll()
{
    WithSelectionUndo([] { ClearSelection(false, false); });
}

void InvertSelection()
{
    WithSelectionUndo(
        []
        {
            for (const CRefPtr<GeomObjectBase>& object : GetGeometryDatabase()->GetObjects())
                if (Selectable(object))
                {
                    DeselectParts(object);
                    object->SetSelected(!object->IsSelected());
                }
        });
}

bool SelectNamed(const std::wstring& name)
{
    if (name.empty())
        return false;
    WithSelectionUndo(
        [&name]
        {
            for (GeomObjectBase* object : AllObjectsAndSubObjects())
                if (object->GetName() == name && Selectable(object))
                    object->SetSelected(true);
        });
    return true;
}

std::vector<GeomObjectBase*> GetLastCreated()
{
    std::vector<GeomObjectBase*> created;
    const auto revisions = GetSelectionServices().lastCommandRevisions;
    uint64_t begin = 0, end = 0;
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database || !revisions || !revisions(begin, end))
        return created;
    for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        if (object->GetAddedRevision() > begin && object->GetAddedRevision() <= end)
            created.push_back(object.Get());
    return created;
}

void SelectLastCreated()
{
    WithSelectionUndo(
        []
        {
            for (GeomObjectBase* object : GetLastCreated())
                object->SetSelected(true);
        });
}
