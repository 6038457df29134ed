/*
 * Keeps the ordered object list, the id map and the kind lists in step as objects come and go, and
 * tells the rest of the program that the model changed. AddObject and RemoveObject update those
 * containers together, call the hooks in DatabaseServices and raise the revision.
 * IncrementRevision then signals the throttler, whose callback refreshes the panels and the
 * window's modified state if the revision has moved since the last notice. Hooks are optional, so
 * each is tested before it is called.
 */
#include "database/GeometryDatabase.h"

#include "database/DatabaseServices.h"
#include "database/VisibleObjectCaches.h"
#include "kernel/KernelContext.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "runtime/ClipboardFormats.h"
#include "runtime/Startup.h"

namespace
{
bool AnySelectedEditPoint(const GeomObjectBase* object)
{
    for (const EditPoint& point : object->GetEditPoints())
        if (point.flags & EditPoint::Selected)
            return true;
    return false;
}

void InvalidateCacheOf(const GeomObjectBase* object)
{
    if (IsStaticObject(object))
        GetStaticObjectCache().Invalidate();
    else
        GetDynamicObjectCache().Invalidate();
}
} // namespace

// Never destroyed: objects and documents still alive at exit call through it.
DatabaseServices& GetDatabaseServices()
{
    static DatabaseServices* services = new DatabaseServices;
    return *services;
}

GeometryDatabase::GeometryDatabase()
    : UpdateThrottler([this] { OnThrottledGeometryDatabaseChange(); }, c_NoticePeriodMilliseconds)
{
    // Counts up for the life of the process, so a new database does not repeat the number of a
    // destroyed one, even at the same address.
    static uint64_t s_Serials = 0;
    m_Serial = ++s_Serials;
    LoadSettings();
    InitMainThreadIwContext();
}

GeometryDatabase::~GeometryDatabase()
{
    // Runs while the containers still exist, since RemoveObject edits them and calls the hooks.
    DestroyAllGeometry();
    ShutdownClipboard();
}

// Null means the kind has no list of its own; such an object is still kept in the main list and
// the id map.
std::list<GeomObjectBase*>* GeometryDatabase::KindList(GeomObject_Type type)
{
    switch (type)
    {
    case GeomObject_Curve:
        return &m_Curves;
    case GeomObject_BRep:
        return &m_BReps;
    case GeomObject_ConstructionLine:
        return &m_ConstructionLines;
    case GeomObject_PointObject:
        return &m_PointObjects;
    case GeomObject_MeshObject:
        return &m_MeshObjects;
    case GeomObject_Annotation:
        return &m_Annotations;
    default:
        return nullptr;
    }
}

void GeometryDatabase::AddObject(GeomObjectBase* object)
{
    if (!object || GetParentBRep(object) || object->GetType() == GeomObject_CurveSegment)
        return;
    // Both tests must hold: an object marked as in a database but whose id is unknown here is
    // still added.
    if (object->GetObjectDatabaseState() == ObjectDatabaseState_InDatabase && m_IdMap.count(object->GetId()))
        return;

    // The object carries its own list positions so that RemoveObject can erase it without a
    // search. This works because std::list iterators stay valid while other elements come and go.
    GeomObjectBase::StoreLinks& links = object->GetStoreLinks();
    links.objectsPosition = m_Objects.insert(m_Objects.end(), CRefPtr<GeomObjectBase>(object));
    m_IdMap[object->GetId()] = object;

    bool selectionChange =
        object->IsSelected() || (object->IsShowingPoints() && AnySelectedEditPoint(object));
    const uint32_t activeStyle = ObjectService::GetActiveStyle();
    if (object->GetRawStyleIndex() == c_NoStyle)
        object->SetStyleIndex(activeStyle, false);
    // Sub-objects get an id entry but no reference or list position of their own; they are reached
    // through their owner.
    for (GeomObjectBase* sub = object->GetFirstSubObject(); sub; sub = object->GetNextSubObject(sub))
    {
        m_IdMap[sub->GetId()] = sub;
        selectionChange = selectionChange || sub->IsSelected();
        if (sub->GetRawStyleIndex() == c_NoStyle)
            sub->SetStyleIndex(activeStyle, false);
    }

    if (std::list<GeomObjectBase*>* kindList = KindList(object->GetType()))
    {
        links.kindPosition = kindList->insert(kindList->end(), object);
        links.inKindList = true;
    }
    // Set before the hook, so the hook already sees the object as part of the database.
    object->SetObjectDatabaseState(ObjectDatabaseState_InDatabase);
    if (GetDatabaseServices().addedGeometry)
        GetDatabaseServices().addedGeometry(object);
    IncrementRevision();
    if (selectionChange)
        ObjectService::SelectionChange();
    // Has to follow IncrementRevision: an object added at revision 7 is stamped 8 or later, not
    // with the revision from before it joined.
    object->SetAddedRevision(m_Revision);
    if (!object->IsHidden())
        GetDynamicObjectCache().Invalidate();
}

void GeometryDatabase::RemoveObject(GeomObjectBase* object)
{
    if (!object)
        return;
    // Erasing the list entry may drop the last reference, while the removal hook below still needs
    // the object.
    const CRefPtr<GeomObjectBase> keepAlive(object);
    // The state test makes a second removal of the same object do nothing.
    if (GetParentBRep(object) || object->GetType() == GeomObject_CurveSegment ||
        object->GetObjectDatabaseState() != ObjectDatabaseState_InDatabase)
        return;

    GeomObjectBase::StoreLinks& links = object->GetStoreLinks();
    if (links.inKindList)
    {
        KindList(object->GetType())->erase(links.kindPosition);
        links.inKindList = false;
    }
    m_IdMap.erase(object->GetId());

    bool selectionChange = object->IsSelected() || (object->IsShowingPoints() && object->HasEditPoints() &&
                                                    AnySelectedEditPoint(object));
    for (GeomObjectBase* sub = object->GetFirstSubObject(); sub; sub = object->GetNextSubObject(sub))
    {
        selectionChange = selectionChange || sub->IsSelected();
        m_IdMap.erase(sub->GetId());
    }
    if (!object->IsHidden())
        InvalidateCacheOf(object);
    object->SetObjectDatabaseState(ObjectDatabaseState_Removed);
    m_Objects.erase(links.objectsPosition);
    if (!g_ShuttingDown && GetDatabaseServices().removedGeometry)
        GetDatabaseServices().removedGeometry(object);
    IncrementRevision();
    if (selectionChange)
        ObjectService::SelectionChange();
}

// The pointer returned carries no reference, so a caller that keeps it must hold one itself.
GeomObjectBase* GeometryDatabase::FindObject(const QUuid& id) const
{
    if (id.isNull())
        return nullptr;
    auto it = m_IdMap.find(id);
    return it == m_IdMap.end() ? nullptr : it->second;
}

void GeometryDatabase::DestroyAllGeometry()
{
    for (auto it = m_Objects.begin(); it != m_Objects.end();)
    {
        GeomObjectBase* object = it->Get();
        // Steps on before the removal, which erases the list node the iterator stood on.
        ++it;
        RemoveObject(object);
    }
    const DatabaseServices& services = GetDatabaseServices();
    if (services.clearONRoundTripData)
        services.clearONRoundTripData();
    // Proxy objects are not in the object list, so clearing them has to raise the revision here.
    if (services.clearTransformProxyObjects && services.clearTransformProxyObjects())
    {
        IncrementRevision();
        GetDynamicObjectCache().Invalidate();
    }
}

bool GeometryDatabase::IsEmpty() const
{
    const DatabaseServices& services = GetDatabaseServices();
    // Background images count as content, so a document holding just an image is not empty.
    return m_Objects.empty() && !(services.anyBackgroundImages && services.anyBackgroundImages());
}

void GeometryDatabase::IncrementRevision()
{
    ++m_Revision;
    // During shutdown the number still rises but no notice is requested.
    if (!g_ShuttingDown)
        OnChange();
}

void GeometryDatabase::GetSelectedObjects(std::vector<GeomObjectBase*>& out) const
{
    auto effectivelySelected = [](const GeomObjectBase* object)
    {
        return object->IsSelected() && !object->HasFlag(ObjectFlags::SelectionLock) &&
               !ChainHasFlag(object, ObjectFlags::Hidden | ObjectFlags::Locked);
    };
    for (const CRefPtr<GeomObjectBase>& object : m_Objects)
    {
        if (effectivelySelected(object))
            out.push_back(object);
        // Sub-objects are tested on their own, so a selected object and its selected sub-object
        // both appear, owner first. Results are appended to what the vector already holds.
        for (GeomObjectBase* sub = object->GetFirstSubObject(); sub; sub = object->GetNextSubObject(sub))
            if (effectivelySelected(sub))
                out.push_back(sub);
    }
}

void GeometryDatabase::UpdateCurrentFileChanged()
{
    // An unnamed document does not count as changed here, although IsDirty can be true for it.
    const bool changed = !m_CurrentFileName.empty() && m_SavedRevision < m_Revision;
    if (GetDatabaseServices().setWindowModified)
        GetDatabaseServices().setWindowModified(changed);
    if (changed == m_FileChanged)
        return;
    // Stored before the announcement, so listeners that ask get the new value.
    m_FileChanged = changed;
    GetPropertyChangeEventSource().NotifyChanged(L"currentFileChanged");
}

void GeometryDatabase::Shutdown()
{
    DestroyAllGeometry();
    if (GetDatabaseServices().shutdownUndo)
        GetDatabaseServices().shutdownUndo();
}

bool GeometryDatabase::ShouldPostponeThrottledUpdate()
{
    if (m_PostponeNotices)
        return true;
    // Active factories hold the notice back unless the idle object picker is running. A missing
    // factory hook lets it through.
    const DatabaseServices& services = GetDatabaseServices();
    if (!services.anyActiveFactories || !services.anyActiveFactories())
        return false;
    return !(services.isIdleObjectPickerActive && services.isIdleObjectPickerActive());
}

void GeometryDatabase::OnThrottledGeometryDatabaseChange()
{
    // A change of the saved revision alone does not get past this test; the modified state then
    // needs a direct UpdateCurrentFileChanged call.
    if (m_NoticedRevision == m_Revision)
        return;
    // Recorded before the panels run: if one raises the revision from 12 to 13, the next notice
    // still sees a difference.
    m_NoticedRevision = m_Revision;
    const DatabaseServices& services = GetDatabaseServices();
    if (services.updateSceneBrowser)
        services.updateSceneBrowser();
    if (services.updateSelectionFilter)
        services.updateSelectionFilter();
    UpdateCurrentFileChanged();
}

void IncrementGeometryDatabaseRevision()
{
    if (GeometryDatabase* database = GetGeometryDatabase())
        database->IncrementRevision();
}

void SetStaticObjectRevision()
{
    if (GeometryDatabase* database = GetGeometryDatabase();
        database && GetStaticObjectRevision() != database->GetRevision())
    {
        // Objects pass from the dynamic to the static side, so both caches are rebuilt. With the
        // static revision already current, neither is touched.
        GetStaticObjectCache().Invalidate();
        SetStaticObjectRevisionValue(database->GetRevision());
        GetDynamicObjectCache().Invalidate();
    }
    // Runs even when there is no database or nothing changed.
    if (GetDatabaseServices().resetCommandsThatAddedObjects)
        GetDatabaseServices().resetCommandsThatAddedObjects();
}
