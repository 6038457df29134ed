#pragma once

// A map that holds at most a fixed number of entries: inserting into a full map first drops the entry used
// least recently.  The snap calculators cache every kernel solve in one, keyed by the objects solved, so
// that moving the mouse over the same objects costs look-ups only, while a pick that sweeps the cursor over
// thousands of object pairs cannot grow the picker without bound.  An entry that exists means its key has
// been computed, even when its value is empty.  Main thread only.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>

template <typename Key, typename Value> class SnapSolutionCache
{
public:
    static constexpr size_t c_DefaultCapacity = 4096;

    explicit SnapSolutionCache(size_t capacity = c_DefaultCapacity) : m_Capacity(capacity ? capacity : 1) {}

    // The value of the key, marked as used now; null when it has no entry.
    Value* Find(const Key& key)
    {
        const auto it = m_Entries.find(key);
        if (it == m_Entries.end())
            return nullptr;
        it->second.lastUse = ++m_Clock;
        return &it->second.value;
    }

    // The key's entry, made empty when missing.  The reference stays valid until the entry is erased or
    // pushed out by a later insertion.
    Value& FindOrInsert(const Key& key, bool* inserted = nullptr)
    {
        if (Value* value = Find(key))
        {
            if (inserted)
                *inserted = false;
            return *value;
        }
        if (m_Entries.size() >= m_Capacity)
            EvictLeastRecentlyUsed();
        if (inserted)
            *inserted = true;
        Entry& entry = m_Entries.try_emplace(key).first->second;
        entry.lastUse = ++m_Clock;
        return entry.value;
    }

    // Erases every entry whose key the predicate accepts.
    template <typename Predicate> void EraseIf(Predicate predicate)
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
            it = predicate(it->first) ? m_Entries.erase(it) : std::next(it);
    }

    void Clear() { m_Entries.clear(); }
    size_t Size() const { return m_Entries.size(); }
    size_t Capacity() const { return m_Capacity; }

private:
    struct Entry
    {
        Value value{};
        uint64_t lastUse = 0;
    };

    void EvictLeastRecentlyUsed()
    {
        auto oldest = m_Entries.begin();
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse)
                oldest = it;
        if (oldest != m_Entries.end())
            m_Entries.erase(oldest);
    }

    std::map<Key, Entry> m_Entries;
    size_t m_Capacity;
    uint64_t m_Clock = 0;
};
