#include "database/Styles.h"

#include "database/GeometryDatabase.h"
#include "database/Serialize.h"
#include "objects/ObjectServices.h"

#include <new>

namespace
{
constexpr uint32_t c_Removed = 0xFFFFFFFF;

void RemapObject(GeomObjectBase* object, const std::vector<uint32_t>& map)
{
    const uint32_t old = object->GetRawStyleIndex();
    const uint32_t index = old < map.size() && map[old] != c_Removed ? map[old] : 0;
    object->SetStyleIndex(index, false);
    object->SetPropertiesChanged();
    ObjectService::ObjectColorChanged(object);
}
} // namespace

uint32_t ObjectStyle::GetIndex() const
{
    const auto& styles = GetObjectStyleManager().GetStyles();
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i].Get() == this)
            return static_cast<uint32_t>(i);
    return c_Removed;
}

ObjectStyle* CreateObjectStyle()
{
    return new ObjectStyle();
}

void CreateObjectStyle(uint32_t color, const std::wstring& name, CRefPtr<ObjectStyle>& out)
{
    out = CreateObjectStyle();
    out->SetColorValue(color);
    out->SetNameValue(name);
}

bool AreStylesEqual(const ObjectStyle* a, const ObjectStyle* b)
{
    return a && b && a->GetName() == b->GetName() && a->GetColor() == b->GetColor();
}

uint32_t ObjectStyleManager::GetActiveStyle() const
{
    return m_ActiveStyle < m_Styles.size() ? m_ActiveStyle : 0;
}

void ObjectStyleManager::SetActiveStyle(uint32_t index)
{
    m_ActiveStyle = index < m_Styles.size() ? index : 0;
    IncrementGeometryDatabaseRevision();
}

void ObjectStyleManager::RemapStyleIndices(const std::vector<uint32_t>& map)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
    {
        std::vector<GeomObjectBase*> subObjects;
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
        {
            RemapObject(object, map);
            subObjects.clear();
            object->CollectSubObjects(subObjects);
            for (GeomObjectBase* sub : subObjects)
                RemapObject(sub, map);
        }
    }
    m_ActiveStyle = m_ActiveStyle < map.size() && map[m_ActiveStyle] != c_Removed ? map[m_ActiveStyle] : 0;
}

void ObjectStyleManager::RemoveStyle(uint32_t index)
{
    if (index >= m_Styles.size())
        return;
    std::vector<uint32_t> map(m_Styles.size());
    for (uint32_t i = 0; i < map.size(); ++i)
        map[i] = i < index ? i : i == index ? c_Removed : i - 1;
    RemapStyleIndices(map);
    m_Styles.erase(m_Styles.begin() + index);
    IncrementGeometryDatabaseRevision();
}

ObjectStyleManager& GetObjectStyleManager()
{
    static ObjectStyleManager manager;
    return manager;
}

bool SerializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, std::vector<uint8_t>& bytes)
{
    if (styles.empty())
        return false;
    try
    {
        Serializer& serializer = GetSmallPageSer();
        serializer.Init();
        for (const CRefPtr<ObjectStyle>& style : styles)
            serializer.WriteObjectStyle(style);
        serializer.GetCompressedData(bytes);
        return true;
    }
    catch (const serialize_error&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool UnserializeObjectStyles(std::vector<CRefPtr<ObjectStyle>>& styles, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return false;
    try
    {
        Unserializer& unserializer = GetSmallPageUnser();
        unserializer.Init(bytes.data(), bytes.size());
        while (!unserializer.AtEnd())
        {
            ChunkHeader header;
            unserializer.ReadChunkHeader(header);
            if (header.type != ObjectStreamChunk_ObjectStyle)
                return false;
            CRefPtr<ObjectStyle> style;
            unserializer.ReadObjectStyle(header, style);
            styles.push_back(style);
        }
        return true;
    }
    catch (const serialize_error&)
    {
        return false;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}
