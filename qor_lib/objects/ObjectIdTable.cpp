#include "objects/ObjectIdTable.h"

#include "objects/ObjectIdHash.h"

namespace
{
constexpr std::size_t c_MinimumCapacity = 64;
} // namespace

std::size_t ObjectIdTable::HomeOf(const QUuid& id) const
{
    return ObjectIdHash()(id) & (m_slots.size() - 1);
}

std::size_t ObjectIdTable::SlotOf(const QUuid& id) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = HomeOf(id);
    while (m_slots[i].object && m_slots[i].id != id)
        i = (i + 1) & mask;
    return i;
}

bool ObjectIdTable::Insert(const QUuid& id, GeomObjectBase* object)
{
    // At most half full, so that searches stay short.
    if (2 * (m_count + 1) > m_slots.size())
        Rehash(m_slots.empty() ? c_MinimumCapacity : 2 * m_slots.size());
    Slot& slot = m_slots[SlotOf(id)];
    if (slot.object)
        return false;
    slot.id = id;
    slot.object = object;
    ++m_count;
    return true;
}

GeomObjectBase* ObjectIdTable::Find(const QUuid& id) const
{
    return m_slots.empty() ? nullptr : m_slots[SlotOf(id)].object;
}

void ObjectIdTable::Remove(const QUuid& id, const GeomObjectBase* object)
{
    if (m_slots.empty())
        return;
    std::size_t hole = SlotOf(id);
    if (m_slots[hole].object != object || !object)
        return;
    // Every later entry of the run that its search would no longer reach past the hole moves into it.
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t next = (hole + 1) & mask; m_slots[next].object; next = (next + 1) & mask)
    {
        const std::size_t home = HomeOf(m_slots[next].id);
        // Whether home lies cyclically in (hole, next]: then the entry stays where it is.
        const bool stays = hole < next ? hole < home && home <= next : hole < home || home <= next;
        if (stays)
            continue;
        m_slots[hole] = m_slots[next];
        hole = next;
    }
    m_slots[hole].object = nullptr;
    --m_count;
    // A table emptied after a large document gives its memory back.
    if (m_slots.size() > c_MinimumCapacity && 8 * m_count < m_slots.size())
        Rehash(m_slots.size() / 2);
}

void ObjectIdTable::Rehash(std::size_t capacity)
{
    std::vector<Slot> old(capacity);
    old.swap(m_slots);
    for (const Slot& slot : old)
        if (slot.object)
            m_slots[SlotOf(slot.id)] = slot;
}
