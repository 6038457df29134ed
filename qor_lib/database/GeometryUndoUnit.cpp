#include "database/GeometryDatabase.h"
#include "database/Serialize.h"
#include "database/UndoManager.h"
#include "database/UndoUnits.h"
#include "objects/ObjectIdHash.h"
#include "runtime/Log.h"

#include <list>
#include <new>
#include <unordered_map>

uint64_t GeometryUndoUnit::GetDataSize() const
{
    uint64_t size = m_Description.capacity() * sizeof(wchar_t) + m_Stream.size() + 72;
    for (const RelationshipRecord& record : m_Records)
        size += 4 * (record.removedIds.size() + record.addedIds.size());
    return size;
}

void GeometryUndoUnit::Exec()
{
    UndoManager& manager = GetUndoManager();
    manager.OnCommandStart();

    // Objects read before a failure stay in use; what could not be read is reported below.
    bool complete = true;
    std::list<CRefPtr<GeomObjectBase>> objects;
    if (!m_Stream.empty())
    {
        try
        {
            Unserializer unserializer(m_Stream.data(), m_Stream.size(), ObjectStream::c_PageSize);
            unserializer.ReadObjects(objects, false, nullptr, nullptr);
        }
        catch (const serialize_error&)
        {
            complete = false;
        }
        catch (const std::bad_alloc&)
        {
            complete = false;
        }
    }
    std::unordered_map<QUuid, GeomObjectBase*, ObjectIdHash> read;
    for (const CRefPtr<GeomObjectBase>& object : objects)
        read[object->GetId()] = object.Get();

    manager.SetDescription(m_Description);
    if (GeometryDatabase* database = GetGeometryDatabase())
        for (const RelationshipRecord& record : m_Records)
        {
            std::vector<GeomObjectBase*> removed;
            std::vector<GeomObjectBase*> added;
            for (const QUuid& id : record.addedIds)
                if (GeomObjectBase* object = database->FindObject(id);
                    object && object->GetObjectDatabaseState() == ObjectDatabaseState_InDatabase &&
                    !object->GetOwner())
                {
                    database->RemoveObject(object);
                    removed.push_back(object);
                }
            for (const QUuid& id : record.removedIds)
            {
                const auto found = read.find(id);
                if (found == read.end())
                {
                    complete = false;
                    continue;
                }
                database->AddObject(found->second);
                added.push_back(found->second);
            }
            manager.RelateGeometry(removed, added);
        }
    manager.OnCommandEnd(std::wstring());

    if (!complete)
    {
        if (GetUndoLinks().showUndoIncomplete)
            GetUndoLinks().showUndoIncomplete();
        else
            QOR_LOG("Undo record damaged: some objects could not be restored");
    }
}
