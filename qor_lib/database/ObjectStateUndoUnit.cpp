#include "database/GeometryDatabase.h"
#include "database/ObjectStateBlobs.h"
#include "database/Selection.h"
#include "database/SubObjectIterator.h"
#include "database/UndoManager.h"
#include "database/UndoUnits.h"

uint64_t ObjectStateUndoUnit::GetDataSize() const
{
    uint64_t size = m_Records.capacity() * sizeof(ObjectStateRecord);
    for (const ObjectStateRecord& record : m_Records)
        size += record.state.capacity();
    return size;
}

void ObjectStateUndoUnit::Exec()
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (m_Records.empty() || !database)
        return;
    std::vector<GeomObjectBase*> objects;
    std::vector<const ObjectStateRecord*> records;
    for (const ObjectStateRecord& record : m_Records)
        if (GeomObjectBase* object = database->FindObject(record.id))
        {
            objects.push_back(object);
            records.push_back(&record);
        }
    AddObjectStateUndoUnit(objects);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        UnserializeVersionedObjectState(objects[i], records[i]->state, true);
        objects[i]->SetPropertiesChanged();
    }
    database->IncrementRevision();
    SelectionChange();
}

void AddObjectStateUndoUnit(const std::vector<GeomObjectBase*>& objects)
{
    if (objects.empty())
        return;
    std::vector<ObjectStateUndoUnit::ObjectStateRecord> records;
    records.reserve(objects.size());
    for (GeomObjectBase* object : objects)
    {
        if (!object)
            continue;
        ObjectStateUndoUnit::ObjectStateRecord& record = records.emplace_back();
        record.id = object->GetId();
        if (!SerializeVersionedObjectState(object, record.state, true, nullptr))
            record.state.clear();
    }
    GetUndoManager().AddUndoUnit(new ObjectStateUndoUnit(std::move(records)));
}

void AddSelectedObjectsStateUndoUnit()
{
    std::vector<GeomObjectBase*> objects;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
        if (object->IsSelected())
            objects.push_back(object);
    AddObjectStateUndoUnit(objects);
}

void AddAllObjectsStateUndoUnit()
{
    std::vector<GeomObjectBase*> objects;
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
        if (object->GetType() != GeomObject_CurveSegment)
            objects.push_back(object);
    AddObjectStateUndoUnit(objects);
}
