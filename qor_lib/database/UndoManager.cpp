#include "database/UndoManager.h"

#include "database/DatabaseServices.h"
#include "database/GeometryDatabase.h"
#include "database/Selection.h"
#include "database/Serialize.h"
#include "database/UndoUnits.h"
#include "objects/ObjectOwners.h"
#include "runtime/Log.h"
#include "runtime/Settings.h"

#include <new>

namespace
{
const std::wstring c_Section = L"Undo";
const std::wstring c_MaxMemoryKey = L"MaxMemorySizeMB";
const std::wstring c_MinUndosKey = L"MinNumberOfUndos";

bool IsStoredInStream(const GeomObjectBase* object)
{
    return object->GetObjectDatabaseState() == ObjectDatabaseState_Removed && !GetParentBRep(object) &&
           object->GetType() != GeomObject_CurveSegment;
}
} // namespace

UndoLinks& GetUndoLinks()
{
    static UndoLinks links;
    return links;
}

UndoManager& GetUndoManager()
{
    static UndoManager manager;
    return manager;
}

UndoManager::UndoManager()
{
    unsigned long value = 0;
    if (Settings.GetValue(c_Section, c_MaxMemoryKey, value))
        MaxMemorySizeMB = value;
    if (Settings.GetValue(c_Section, c_MinUndosKey, value))
        MinNumberOfUndos = value;
}

void UndoManager::Shutdown()
{
    Settings.SetValue(c_Section, c_MaxMemoryKey, static_cast<unsigned long>(MaxMemorySizeMB));
    Settings.SetValue(c_Section, c_MinUndosKey, static_cast<unsigned long>(MinNumberOfUndos));
    ClearAll();
    ClearCommandTrackingLists();
}

void UndoManager::AddUndoUnit(IUndoUnit* unit)
{
    if (m_InCommand && !m_EndingCommand && !IsParentOpen() && GetMode() == Mode_Normal)
        OpenParent(std::wstring());
    UndoStack::AddUndoUnit(unit);
}

void UndoManager::OnCommandStart()
{
    m_CommandSpecificUndo = false;
    ClearCommandTrackingLists();
    m_Description.clear();
    m_InCommand = true;
    m_EndingCommand = false;
}

void UndoManager::AddedGeometry(GeomObjectBase* object)
{
    if (!object || !m_InCommand || m_Related.count(object))
        return;
    m_Added.insert(CRefPtr<GeomObjectBase>(object));
}

void UndoManager::AddedGeometry(const std::vector<GeomObjectBase*>& objects)
{
    for (GeomObjectBase* object : objects)
        AddedGeometry(object);
}

void UndoManager::RemovedGeometry(GeomObjectBase* object)
{
    if (!object || !m_InCommand)
        return;
    if (m_Related.count(object))
    {
        const auto indexed = m_NewObjectIndex.find(object);
        if (indexed == m_NewObjectIndex.end())
            return;
        // The record stays when no new object is left but its old objects were removed by the command:
        // only this record brings them back.
        const size_t index = indexed->second;
        m_Records[index].newObjects.erase(m_Records[index].newObjects.find(object));
        m_NewObjectIndex.erase(indexed);
        m_Related.erase(m_Related.find(object));
        ForgetSpentRecord(index);
        return;
    }
    const auto added = m_Added.find(object);
    if (added != m_Added.end())
        m_Added.erase(added);
    else
        m_Removed.insert(CRefPtr<GeomObjectBase>(object));
}

void UndoManager::RemovedGeometry(const std::vector<GeomObjectBase*>& objects)
{
    for (GeomObjectBase* object : objects)
        RemovedGeometry(object);
}

void UndoManager::RelateGeometry(const std::vector<GeomObjectBase*>& oldObjects,
                                 const std::vector<GeomObjectBase*>& newObjects)
{
    if (!m_InCommand)
        return;
    QueuedRelationshipRecord record;
    for (GeomObjectBase* object : oldObjects)
        if (object)
            record.oldObjects.insert(CRefPtr<GeomObjectBase>(object));
    for (GeomObjectBase* object : newObjects)
        if (object)
            record.newObjects.insert(CRefPtr<GeomObjectBase>(object));
    for (const ObjectSet* set : {&record.oldObjects, &record.newObjects})
        for (const CRefPtr<GeomObjectBase>& object : *set)
        {
            m_Related.insert(object);
            if (const auto added = m_Added.find(object.Get()); added != m_Added.end())
            {
                m_Added.erase(added);
                record.tookTrackedChanges = true;
            }
            if (const auto removed = m_Removed.find(object.Get()); removed != m_Removed.end())
            {
                m_Removed.erase(removed);
                record.tookTrackedChanges = true;
            }
        }
    for (const CRefPtr<GeomObjectBase>& object : record.oldObjects)
        ++m_OldObjectUses[object.Get()];
    for (const CRefPtr<GeomObjectBase>& object : record.newObjects)
        m_NewObjectIndex[object.Get()] = m_Records.size();
    m_Records.push_back(std::move(record));
}

void UndoManager::RelateGeometry(GeomObjectBase* oldObject, GeomObjectBase* newObject)
{
    RelateGeometry(std::vector<GeomObjectBase*>{oldObject}, std::vector<GeomObjectBase*>{newObject});
}

void UndoManager::ForgetSpentRecord(size_t index)
{
    QueuedRelationshipRecord& record = m_Records[index];
    if (!record.newObjects.empty() || record.tookTrackedChanges)
        return;
    for (const CRefPtr<GeomObjectBase>& object : record.oldObjects)
        if (object->GetObjectDatabaseState() != ObjectDatabaseState_InDatabase)
            return;
    // An old object no other record holds is as if never related: its own removal, should it come, is
    // then recorded like any other.
    for (const CRefPtr<GeomObjectBase>& object : record.oldObjects)
    {
        const auto uses = m_OldObjectUses.find(object.Get());
        if (--uses->second != 0)
            continue;
        m_OldObjectUses.erase(uses);
        if (const auto related = m_Related.find(object.Get());
            related != m_Related.end() && !m_NewObjectIndex.count(object.Get()))
            m_Related.erase(related);
    }
    record.oldObjects.clear();
    // Spent records at the end go at once, so that a preview updated again and again leaves none behind;
    // one between live records stays as an empty entry.
    while (!m_Records.empty() && m_Records.back().oldObjects.empty() && m_Records.back().newObjects.empty())
        m_Records.pop_back();
}

std::function<void()> UndoManager::KeepCommandTrackingLists()
{
    return [this, added = m_Added, removed = m_Removed, related = m_Related, records = m_Records,
            newObjectIndex = m_NewObjectIndex, oldObjectUses = m_OldObjectUses]
    {
        m_Added = added;
        m_Removed = removed;
        m_Related = related;
        m_Records = records;
        m_NewObjectIndex = newObjectIndex;
        m_OldObjectUses = oldObjectUses;
    };
}

void UndoManager::ClearCommandTrackingLists()
{
    m_Added.clear();
    m_Removed.clear();
    m_Related.clear();
    m_Records.clear();
    m_NewObjectIndex.clear();
    m_OldObjectUses.clear();
}

IUndoUnit* UndoManager::BuildGeometryUndoUnit(const std::wstring& description) const
{
    Serializer serializer(ObjectStream::c_PageSize);
    std::vector<GeometryUndoUnit::RelationshipRecord> records;
    records.reserve(m_Records.size());
    for (const QueuedRelationshipRecord& queued : m_Records)
    {
        GeometryUndoUnit::RelationshipRecord& record = records.emplace_back();
        for (const CRefPtr<GeomObjectBase>& object : queued.oldObjects)
            if (IsStoredInStream(object.Get()))
            {
                record.removedIds.push_back(object->GetId());
                serializer.WriteObject(object.Get(), false, false, false, nullptr);
            }
        for (const CRefPtr<GeomObjectBase>& object : queued.newObjects)
            record.addedIds.push_back(object->GetId());
    }
    serializer.FinishWriting();
    std::vector<uint8_t> stream;
    serializer.GetCompressedData(stream);
    return new GeometryUndoUnit(description, std::move(records), std::move(stream));
}

void UndoManager::RevertCommand()
{
    // The value units filed during the command hold the values from before it: run them, keeping none of
    // their inverses; then every replacement is taken back, newest first.
    if (std::unique_ptr<ParentUndoUnit> parent = DetachParent())
    {
        OpenParent(std::wstring());
        parent->RunChildren();
        DetachParent();
    }
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    for (auto record = m_Records.rbegin(); record != m_Records.rend(); ++record)
    {
        for (const CRefPtr<GeomObjectBase>& object : record->newObjects)
            database->RemoveObject(object.Get());
        for (const CRefPtr<GeomObjectBase>& object : record->oldObjects)
            if (object->GetObjectDatabaseState() == ObjectDatabaseState_Removed)
                database->AddObject(object.Get());
    }
}

void UndoManager::OnCommandEnd(const std::wstring& commandName)
{
    m_EndingCommand = true;
    m_CommandSpecificUndo = false;
    if (!m_Removed.empty() || !m_Added.empty())
    {
        QueuedRelationshipRecord record;
        record.oldObjects = std::move(m_Removed);
        record.newObjects = std::move(m_Added);
        m_Records.push_back(std::move(record));
    }
    m_Related.clear();
    m_Added.clear();
    m_Removed.clear();
    m_NewObjectIndex.clear();
    m_OldObjectUses.clear();
    std::erase_if(m_Records, [](const QueuedRelationshipRecord& record)
                  { return record.oldObjects.empty() && record.newObjects.empty(); });

    bool recorded = true;
    if (!m_Records.empty())
    {
        try
        {
            AddUndoUnit(BuildGeometryUndoUnit(m_Description.empty() ? commandName : m_Description));
        }
        catch (const std::bad_alloc&)
        {
            recorded = false;
        }
        catch (const serialize_error&)
        {
            recorded = false;
        }
    }
    if (!recorded)
    {
        // A step that cannot be undone is not kept half-recorded: the document goes back to where the
        // step began, and the user is told.
        RevertCommand();
        if (GetUndoLinks().showUndoMemoryWarning)
            GetUndoLinks().showUndoMemoryWarning();
        else
            QOR_LOG("Out of memory while recording an undo step; the step was taken back");
    }
    m_Records.clear();
    m_Description.clear();
    // Inside a running parent the geometry unit's inverse joins that parent, so that redo of the group is
    // one step as its undo was.
    if (m_ExecutingParents == 0)
        ForceCloseParent();
    m_InCommand = false;
    m_EndingCommand = false;
}

void UndoManager::Undo()
{
    const UndoLinks& links = GetUndoLinks();
    if (links.isModalDialogShown && links.isModalDialogShown())
        return;
    if (m_CommandSpecificUndo)
    {
        if (links.sendCommandUIEvent)
            links.sendCommandUIEvent(L"undo");
        return;
    }
    if (IsSelectionUndoAvailable())
    {
        DoSelectionUndo();
        return;
    }
    if (GetUndoCount() == 0)
        return;
    if (GetDatabaseServices().anyActiveFactories && GetDatabaseServices().anyActiveFactories())
    {
        if (links.cancelCommand)
            links.cancelCommand();
        return;
    }
    RunAsUndoableCommand(L"undo", &UndoManager::ExecUndoWrapper);
}

void UndoManager::Redo()
{
    const UndoLinks& links = GetUndoLinks();
    if (links.isModalDialogShown && links.isModalDialogShown())
        return;
    if (m_CommandSpecificUndo)
    {
        if (links.sendCommandUIEvent)
            links.sendCommandUIEvent(L"redo");
        return;
    }
    if (GetRedoCount() == 0)
        return;
    RunAsUndoableCommand(L"redo", &UndoManager::ExecRedoWrapper);
}

void UndoManager::ExecUndoWrapper()
{
    GetUndoManager().ExecUndo();
}

void UndoManager::ExecRedoWrapper()
{
    GetUndoManager().ExecRedo();
}

void RunAsUndoableCommand(const std::wstring& name, const std::function<void()>& body)
{
    if (GetDatabaseServices().launchCommand)
    {
        GetDatabaseServices().launchCommand(name, body);
        return;
    }
    UndoManager& manager = GetUndoManager();
    if (manager.IsInCommand())
    {
        body();
        return;
    }
    manager.OnCommandStart();
    body();
    manager.OnCommandEnd(name);
}

bool ClearUndoHistory()
{
    UndoManager& manager = GetUndoManager();
    const bool had = manager.HasHistory();
    manager.ClearAll();
    manager.ClearCommandTrackingLists();
    return had;
}
