#include "commandprocessor/AsyncObjectStore.h"

void AsyncObjectStore::Put(GeomObjectBase* object)
{
    if (object)
        m_Entries[object->GetId()] = Entry{object, 0};
}

void AsyncObjectStore::Erase(const QUuid& id)
{
    m_Entries.erase(id);
}

void AsyncObjectStore::Age(const std::set<QUuid>& named)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end();)
    {
        if (named.count(it->first))
        {
            it->second.unusedCount = 0;
            ++it;
        }
        else if (++it->second.unusedCount > c_MaxUnusedTransfers)
            it = m_Entries.erase(it);
        else
            ++it;
    }
}

AsyncObjectStore& GetAsyncObjectStore()
{
    // Never destroyed: the objects it holds must not outlive the library's own state at exit.
    static AsyncObjectStore* store = new AsyncObjectStore;
    return *store;
}
