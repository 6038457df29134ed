#pragma once

// Live objects under their ids, for the id lookups of GeomObjectBase.  One flat array with linear probing: adding,
// finding and removing an id touch one or two cache lines and allocate only when the array grows or shrinks,
// where a node map allocates a node an id and follows a pointer to it (a transform of many objects makes and
// drops tens of thousands of ids).  Ids are random, so their hash spreads them evenly; a removal moves the
// entries after it back, so no tombstones gather.  Not synchronised: its user holds a lock.

#include <QUuid>

#include <cstddef>
#include <vector>

class GeomObjectBase;

class ObjectIdTable
{
public:
    // False, and the table unchanged, when the id is in it already.
    bool Insert(const QUuid& id, GeomObjectBase* object);
    GeomObjectBase* Find(const QUuid& id) const;
    // Removes the id when it is the object's.
    void Remove(const QUuid& id, const GeomObjectBase* object);

    std::size_t GetCount() const { return m_count; }

private:
    struct Slot
    {
        QUuid id;
        GeomObjectBase* object = nullptr; // null: an empty slot
    };

    std::size_t HomeOf(const QUuid& id) const;
    // The slot holding the id, or the empty slot where the search for it ended.
    std::size_t SlotOf(const QUuid& id) const;
    void Rehash(std::size_t capacity);

    std::vector<Slot> m_slots; // a power of two long, or empty
    std::size_t m_count = 0;
};
