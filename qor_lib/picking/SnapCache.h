#pragma once

// The bounded caches of the point picker's snaps: the expensive results of the snap calculators (their
// records and keys are in picking/SnapSolutionRecords.h) and the faces' closest points, kept across mouse
// moves until an edit, a view setting or a new base point makes them stale.  Each cache holds at most a
// fixed number of entries and lets the least recently used one go first, so a long pick over a dense model
// does not grow without bound.  An entry that exists means its key has been computed, even when its value
// is empty.  Keys hold counted references, so cached objects stay alive until their entries go.  Main
// thread only.

#include "objects/GeomObjectBase.h"
#include "runtime/Point.h"

#include <cstddef>
#include <list>
#include <map>
#include <tuple>
#include <utility>

template <typename Key, typename Value> class SnapCache
{
public:
    static constexpr size_t c_DefaultCapacity = 4096;

    explicit SnapCache(size_t capacity = c_DefaultCapacity) : m_Capacity(capacity ? capacity : 1) {}

    // The entry, now the most recently used; null when missing.
    Value* Find(const Key& key)
    {
        const auto found = m_Index.find(key);
        if (found == m_Index.end())
            return nullptr;
        m_Entries.splice(m_Entries.begin(), m_Entries, found->second);
        return &found->second->second;
    }
    // The entry, made empty when missing (the oldest entry goes when the cache is full).  The reference
    // stays valid until the entry is erased or pushed out by a later insertion.
    Value& FindOrInsert(const Key& key, bool* inserted = nullptr)
    {
        Value* value = Find(key);
        if (inserted)
            *inserted = !value;
        if (value)
            return *value;
        if (m_Entries.size() >= m_Capacity)
        {
            m_Index.erase(m_Entries.back().first);
            m_Entries.pop_back();
        }
        m_Entries.emplace_front(key, Value());
        m_Index.emplace(key, m_Entries.begin());
        return m_Entries.front().second;
    }
    Value& Get(const Key& key) { return FindOrInsert(key); }
    // Erases every entry whose key the predicate accepts.
    template <typename Predicate> void EraseIf(Predicate predicate)
    {
        for (auto it = m_Entries.begin(); it != m_Entries.end();)
        {
            if (predicate(it->first))
            {
                m_Index.erase(it->first);
                it = m_Entries.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }
    void Clear()
    {
        m_Index.clear();
        m_Entries.clear();
    }
    size_t Size() const { return m_Entries.size(); }
    size_t Capacity() const { return m_Capacity; }
    // Most recently used first; the walk does not change the order.
    template <typename F> void ForEach(F&& f)
    {
        for (auto& [key, value] : m_Entries)
            f(key, value);
    }

private:
    using Entries = std::list<std::pair<Key, Value>>;
    size_t m_Capacity;
    Entries m_Entries;
    std::map<Key, typename Entries::iterator> m_Index;
};

// A face and a point: the key of the face closest-point cache.
struct FacePointKey
{
    CRefPtr<GeomObjectBase> face;
    BasePoint3D<double> point;

    bool operator<(const FacePointKey& k) const
    {
        return std::tuple(face.Get(), point.x, point.y, point.z) < std::tuple(k.face.Get(), k.point.x, k.point.y, k.point.z);
    }
};

// The closest point of a face to a point, or that there is none.
struct FaceClosestPoint
{
    bool found = false;
    BasePoint3D<double> closest;
    BasePoint2D<double> uv;
};

// The picker's cache besides its solved snaps (PickerSnapSolutions): the faces' closest points to snap
// points, emptied with everything.
struct ObjectSnapCaches
{
    SnapCache<FacePointKey, FaceClosestPoint> faceClosestPoints;
};
