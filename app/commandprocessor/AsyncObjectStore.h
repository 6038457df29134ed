#pragma once

// The input objects the command processor received from its window, kept alive between calculations so
// that the window sends each object once.  An object leaves when the window reports it changed, when a
// newer copy arrives, or when ten transfers in a row did not need it.  Objects in the store are live
// objects of the processor, found by id like any other (GeomObjectFromId), never in a database.

#include "objects/GeomObjectBase.h"
#include "script/RefCounted.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <set>

class AsyncObjectStore
{
public:
    // Transfers in a row that did not need an object before it is dropped.
    static constexpr uint64_t c_MaxUnusedTransfers = 9;

    // Keeps the object under its id with an unused count of 0, replacing an older entry.
    void Put(GeomObjectBase* object);
    void Erase(const QUuid& id);
    // One more transfer: entries the calculation names start counting again, the others count one more
    // and leave once the count exceeds c_MaxUnusedTransfers.
    void Age(const std::set<QUuid>& named);

    bool Contains(const QUuid& id) const { return m_Entries.count(id) != 0; }
    size_t Size() const { return m_Entries.size(); }

private:
    struct Entry
    {
        CRefPtr<GeomObjectBase> object;
        uint64_t unusedCount = 0;
    };
    std::map<QUuid, Entry> m_Entries;
};

// The processor's one store; it lives as long as the process.
AsyncObjectStore& GetAsyncObjectStore();
