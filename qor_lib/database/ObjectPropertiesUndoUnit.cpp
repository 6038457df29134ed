#include "database/UndoManager.h"
#include "database/UndoUnits.h"

uint64_t ObjectPropertiesUndoUnit::GetDataSize() const
{
    uint64_t size = 16;
    for (const auto& [name, value] : m_Properties)
        size += 4 * name.length();
    return size;
}

void ObjectPropertiesUndoUnit::Exec()
{
    GeomObjectBase* object = GeomObjectFromId(m_Id);
    if (!object)
        return;
    std::vector<std::wstring> names;
    for (const auto& [name, value] : m_Properties)
        names.push_back(name);
    AddObjectPropertiesUndoUnit(object, names);
    for (const auto& [name, value] : m_Properties)
        if (!name.empty())
        {
            QorVariant copy = value;
            object->PutProperty(name, copy);
        }
}

void AddObjectPropertiesUndoUnit(GeomObjectBase* object, const std::vector<std::wstring>& names)
{
    if (!object)
        return;
    ObjectPropertiesUndoUnit::Properties pairs;
    for (const std::wstring& name : names)
    {
        QorVariant value;
        if (!name.empty() && object->GetProperty(name, value))
            pairs.emplace_back(name, value);
    }
    AddObjectPropertiesUndoUnit(object, pairs);
}

void AddObjectPropertiesUndoUnit(GeomObjectBase* object, ObjectPropertiesUndoUnit::Properties& pairs)
{
    if (object)
        GetUndoManager().AddUndoUnit(new ObjectPropertiesUndoUnit(object->GetId(), std::move(pairs)));
}

void AddObjectPropertyUndoUnit(GeomObjectBase* object, const std::wstring& name, const QorVariant& oldValue)
{
    if (!object || name.empty())
        return;
    ObjectPropertiesUndoUnit::Properties pairs{{name, oldValue}};
    AddObjectPropertiesUndoUnit(object, pairs);
}

void AddObjectPropertyUndoUnit(GeomObjectBase* object, const std::wstring& name)
{
    if (object && !name.empty())
        AddObjectPropertiesUndoUnit(object, std::vector<std::wstring>{name});
}
