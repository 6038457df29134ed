#include "database/Selection.h"

#include "database/GeometryDatabase.h"
#include "database/SelectionFilters.h"
#include "database/SelectionServices.h"
#include "database/SubObjectIterator.h"
#include "database/UpdateThrottler.h"
#include "objects/BRep.h"
#include "objects/Curve.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "runtime/Startup.h"

#include <memory>
#include <utility>

namespace
{
uint64_t s_SelectionRevision = 0;
uint64_t s_ThrottleSelectionRevision = 0;
// A plain pointer, never destroyed with the statics: a document database that
// outlives ShutdownSelection (a static one, ended at exit) still reports the
// deselection of the objects it destroys, after this file's statics are gone.
UpdateThrottler* s_pSelectionUpdater = nullptr;
uint32_t s_SelectionCounter = 0;
uint64_t s_SelectionUndoGeometryRevision = 0;
int s_SelectionUndoHolds = 0;

uint64_t DatabaseRevision()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    return database ? database->GetRevision() : 0;
}

bool IsBRepOrPart(const GeomObjectBase* object)
{
    return object->GetType() == GeomObject_BRep || GetParentBRep(object);
}

// Clears the given bit of every edit point; true when any was set.
bool ClearEditPointBits(GeomObjectBase* object, uint8_t bit)
{
    std::vector<EditPoint>* points = object->GetEditPointsForSelection();
    bool cleared = false;
    if (points)
        for (EditPoint& point : *points)
            if (point.flags & bit)
            {
                point.flags &= uint8_t(~bit);
                cleared = true;
            }
    return cleared;
}

// Clears bit 2 and bit 1 with colour notices; true when either was set.
bool ClearHighlights(GeomObjectBase* object)
{
    bool changed = false;
    for (uint16_t bit : {ObjectFlags::SelectionTransition, ObjectFlags::EdgeHighlight})
        if (object->HasFlag(bit))
        {
            object->SetFlagBits(bit, false);
            ObjectService::ObjectColorChanged(object);
            changed = true;
        }
    return changed;
}

const bool s_Installed = []
{
    ObjectServices& services = GetObjectServices();
    services.selectionChange = &SelectionChange;
    services.incrementSelectionCounter = &IncrementSelectionCounter;
    return true;
}();
} // namespace

void SelectionChange()
{
    if (g_AttachedToCommandProcessor || g_ShuttingDown)
        return;
    ++s_SelectionRevision;
    GetSelectionUpdater().OnChange();
    ObjectService::InvalidateHitTestMap();
}

uint64_t GetSelectionRevision()
{
    return s_SelectionRevision;
}

void OnThrottledSelectionChange()
{
    if (s_SelectionRevision == s_ThrottleSelectionRevision)
        return;
    s_ThrottleSelectionRevision = s_SelectionRevision;
    const SelectionServices& services = GetSelectionServices();
    if (services.updatePropertiesPanel)
        services.updatePropertiesPanel(false);
    if (services.updateSceneBrowser)
        services.updateSceneBrowser();
}

UpdateThrottler& GetSelectionUpdater()
{
    if (!s_pSelectionUpdater)
        s_pSelectionUpdater = new UpdateThrottler(&OnThrottledSelectionChange, c_SelectionNoticePeriodMilliseconds);
    return *s_pSelectionUpdater;
}

void ShutdownSelection()
{
    delete std::exchange(s_pSelectionUpdater, nullptr);
}

uint32_t IncrementSelectionCounter()
{
    return s_SelectionCounter++;
}

uint32_t GetSelectionCounter()
{
    return s_SelectionCounter;
}

void SaveSelectionUndo()
{
    if (s_SelectionUndoHolds > 0)
        return;
    s_SelectionUndoGeometryRevision = 0;
    if (GeometryDatabase* database = GetGeometryDatabase())
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
            object->SaveSelectionUndo();
}

SelectionUndoSnapshotHold::SelectionUndoSnapshotHold()
{
    ++s_SelectionUndoHolds;
}

SelectionUndoSnapshotHold::~SelectionUndoSnapshotHold()
{
    --s_SelectionUndoHolds;
}

void SetSelectionUndoRevision()
{
    s_SelectionUndoGeometryRevision = DatabaseRevision();
}

void SetSelectionUndoRevision(uint64_t revision)
{
    s_SelectionUndoGeometryRevision = revision;
}

bool IsSelectionUndoAvailable()
{
    return s_SelectionUndoGeometryRevision != 0 && s_SelectionUndoGeometryRevision == DatabaseRevision();
}

void ClearSelectionUndo()
{
    s_SelectionUndoGeometryRevision = 0;
}

bool DoSelectionUndo()
{
    if (!IsSelectionUndoAvailable())
        return false;
    bool visibilityChanged = false;
    for (const CRefPtr<GeomObjectBase>& object : GetGeometryDatabase()->GetObjects())
        visibilityChanged = object->RestoreSelectionUndo() || visibilityChanged;
    if (visibilityChanged)
        IncrementGeometryDatabaseRevision();
    s_SelectionUndoGeometryRevision = 0;
    ObjectService::InvalidateHitTestMap();
    SelectionService::InvalidateStaticFaceColors();
    SelectionService::InvalidateViewports();
    return true;
}

bool InSelectionMode()
{
    const SelectionServices& services = GetSelectionServices();
    return !(services.isCommandRunningOrPending && services.isCommandRunningOrPending());
}

bool DoDeselection()
{
    return SelectionService::IsCtrlDown() && !SelectionService::IsShiftDown() && !SelectionService::IsAltDown();
}

bool ClearSelection(bool onlyFiltered, bool keepEditPoints)
{
    const bool filtered = onlyFiltered && AnySelectionFilter();
    bool changed = false;
    bool deselected = false;
    bool brepDeselected = false;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
    {
        changed = ClearHighlights(object) || changed;
        const bool clearPoints = object->IsShowingPoints() && !keepEditPoints;
        if (clearPoints)
            changed = ClearEditPointBits(object, EditPoint::SelectionTransition) || changed;
        if ((filtered && !PassesSelectionFilter(object)) || object->HasFlag(ObjectFlags::SelectionLock))
            continue;
        if (object->IsSelected())
        {
            object->SetFlagBits(ObjectFlags::Selected, false);
            object->SetPickKind(0);
            ObjectService::ObjectColorChanged(object);
            changed = deselected = true;
            brepDeselected = brepDeselected || IsBRepOrPart(object);
        }
        if (clearPoints && ClearEditPointBits(object, EditPoint::Selected))
            changed = deselected = true;
    }
    if (brepDeselected)
        ObjectService::InvalidateHitTestMap();
    if (deselected)
        SelectionChange();
    return changed;
}

bool ClearSelectionTransition()
{
    bool cleared = false;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
    {
        if (object->HasFlag(ObjectFlags::SelectionTransition))
        {
            object->SetFlagBits(ObjectFlags::SelectionTransition, false);
            ObjectService::ObjectColorChanged(object);
            cleared = true;
        }
        if (object->IsShowingPoints())
            cleared = ClearEditPointBits(object, EditPoint::SelectionTransition) || cleared;
    }
    return cleared;
}

bool ClearEdgeHighlight()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return false;
    bool cleared = false;
    for (GeomObjectBase* object : database->GetBReps())
        if (const auto* brep = dynamic_cast<const BRep*>(object))
            for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
                if (edge->HasFlag(ObjectFlags::EdgeHighlight))
                {
                    edge->SetFlagBits(ObjectFlags::EdgeHighlight, false);
                    cleared = true;
                }
    return cleared;
}

bool ClearSelectionLock()
{
    bool cleared = false;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
        if (object->HasFlag(ObjectFlags::SelectionLock))
        {
            object->SetSelectionLock(false);
            cleared = true;
        }
    return cleared;
}

bool IsSelected(const SelectionItem& item)
{
    if (!item.object)
        return false;
    if (!item.isEditPoint)
        return item.object->IsSelected();
    const std::vector<EditPoint>& points = item.object->GetEditPoints();
    return item.editPointIndex < points.size() && (points[item.editPointIndex].flags & EditPoint::Selected);
}

void SetSelected(const SelectionItem& item, bool selected, bool quiet)
{
    if (!item.object || IsSelected(item) == selected)
        return;
    if (item.isEditPoint)
    {
        std::vector<EditPoint>* points = item.object->GetEditPointsForSelection();
        if (!points || item.editPointIndex >= points->size())
            return;
        (*points)[item.editPointIndex].flags ^= EditPoint::Selected;
    }
    else
    {
        item.object->SetFlagBits(ObjectFlags::Selected, selected);
        ObjectService::ObjectColorChanged(item.object.Get());
    }
    if (!quiet)
        SelectionChange();
}

void SetSelectionTransition(const SelectionItem& item, bool on)
{
    if (!item.object)
        return;
    if (!item.isEditPoint)
    {
        item.object->SetFlagBits(ObjectFlags::SelectionTransition, on);
        return;
    }
    std::vector<EditPoint>* points = item.object->GetEditPointsForSelection();
    if (points && item.editPointIndex < points->size())
    {
        EditPoint& point = (*points)[item.editPointIndex];
        point.flags = on ? uint8_t(point.flags | EditPoint::SelectionTransition)
                         : uint8_t(point.flags & ~EditPoint::SelectionTransition);
    }
}

bool HasSelectionTransition(const SelectionItem& item)
{
    if (!item.object)
        return false;
    if (!item.isEditPoint)
        return item.object->HasFlag(ObjectFlags::SelectionTransition);
    const std::vector<EditPoint>& points = item.object->GetEditPoints();
    return item.editPointIndex < points.size() &&
           (points[item.editPointIndex].flags & EditPoint::SelectionTransition);
}

void ToggleSelectionClick(const SelectionItem& item, const BasePoint3D<double>& rayOrigin,
                          const BasePoint3D<double>& rayDirection)
{
    if (!item.object)
        return;
    const bool selected = !IsSelected(item);
    SetSelected(item, selected, true);
    GeomObjectBase* object = item.object.Get();
    if (item.isEditPoint)
    {
        if (selected)
            object->SetSelectionOrder(s_SelectionCounter++);
        return;
    }
    if (selected)
    {
        object->SetPickData(1, rayOrigin, rayDirection);
        object->SetSelectionOrder(s_SelectionCounter++);
    }
    if (object->GetType() != GeomObject_BRep)
    {
        auto* brep = dynamic_cast<BRep*>(GetParentBRep(object));
        if (!brep)
            return;
        if (selected && brep->IsSelected())
        {
            // A part's selection replaces the whole B-rep's.
            brep->SetFlagBits(ObjectFlags::Selected, false);
            brep->SetPickKind(0);
        }
        else if (selected || brep->HasSubObjectSelection())
            return;
    }
    ObjectService::InvalidateHitTestMap();
}

bool HasSelectedEditPoint(const GeomObjectBase* object)
{
    for (const EditPoint& point : object->GetEditPoints())
        if (point.flags & EditPoint::Selected)
            return true;
    return false;
}
