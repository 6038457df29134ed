#include "database/SubObjectIterator.h"

#include "database/GeometryDatabase.h"

namespace
{
const std::list<CRefPtr<GeomObjectBase>>& DocumentObjects()
{
    static const std::list<CRefPtr<GeomObjectBase>> s_None;
    const GeometryDatabase* database = GetGeometryDatabase();
    return database ? database->GetObjects() : s_None;
}
} // namespace

SubObjectIterator::SubObjectIterator(bool atEnd)
{
    const auto& objects = DocumentObjects();
    m_Position = atEnd ? objects.end() : objects.begin();
    m_End = objects.end();
}

SubObjectIterator& SubObjectIterator::operator++()
{
    if (m_Position == m_End)
        return *this;
    GeomObjectBase* top = m_Position->Get();
    GeomObjectBase* next = m_Sub ? top->GetNextSubObject(m_Sub.Get()) : top->GetFirstSubObject();
    m_Sub = next;
    if (!next)
        ++m_Position;
    return *this;
}

GeomObjectBase* SubObjectIterator::operator*() const
{
    return m_Sub ? m_Sub.Get() : m_Position->Get();
}

bool SubObjectIterator::operator==(const SubObjectIterator& other) const
{
    return m_Position == other.m_Position && m_Sub.Get() == other.m_Sub.Get();
}
