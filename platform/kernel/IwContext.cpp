/*
 * Keeps a table of kernel objects in which each object stores its own slot number, so removal
 * needs no search. Removal leaves a null hole, and Compact closes the holes and renumbers the
 * slots before the table is read or handed over. The context also owns one cached object, deleted
 * when replaced or when the context ends.
 */
#include "platform/kernel/IwContext.h"

#include "platform/kernel/IwObject.h"
#include "platform/kernel/occt/OcctCurveEvaluation.h"
#include "platform/kernel/occt/OcctSurfaceEvaluation.h"

#include <algorithm>
#include <cassert>

IwContext::IwContext(IwMemPool*, std::size_t trackingCapacity, std::size_t, std::size_t, std::size_t)
    : m_owner(std::this_thread::get_id())
{
    m_tracked.reserve(trackingCapacity);
}

IwContext::~IwContext()
{
    FreeCachedObject();
    // Objects outlive their context: they forget it so that deleting them later
    // does not reach back into freed memory.
    for (IwObject* object : m_tracked)
    {
        // Removed objects leave null entries until the next Compact.
        if (object)
            object->DetachFromContext();
    }
}

bool IwContext::IsOwnedByCurrentThread() const
{
    return m_owner == std::this_thread::get_id();
}

void IwContext::EnableIwObjectTracking(bool on)
{
    assert(IsOwnedByCurrentThread());
    m_tracking = on;
}

void IwContext::GetTrackedIwObjects(std::size_t& count, IwObject**& objects)
{
    assert(IsOwnedByCurrentThread());
    Compact();
    count = m_tracked.size();
    objects = m_tracked.data();
}

void IwContext::ReleaseTrackedIwObjects(std::vector<IwObject*>& objects)
{
    assert(IsOwnedByCurrentThread());
    Compact();
    for (IwObject* object : m_tracked)
        object->SetTrackIndex(-1);
    // The swap puts the caller's former list into m_tracked, so the clear drops those pointers
    // without deleting their objects.
    objects.swap(m_tracked);
    m_tracked.clear();
}

void IwContext::AddTrackedIwObject(IwObject* object)
{
    assert(IsOwnedByCurrentThread());
    object->SetTrackIndex(static_cast<long>(m_tracked.size()));
    m_tracked.push_back(object);
}

void IwContext::RemoveTrackedIwObject(IwObject* object)
{
    const long index = object->GetTrackIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= m_tracked.size() || m_tracked[index] != object)
        return;
    // Nulling the slot keeps the other indices valid. With four entries the third removal
    // compacts, since 3 * 2 > 4.
    m_tracked[index] = nullptr;
    object->SetTrackIndex(-1);
    // Holes are squeezed out once they make up half the table, so a long-lived
    // tracking thread that makes and frees many objects stays bounded.
    if (++m_trackedHoles * 2 > m_tracked.size())
        Compact();
}

void IwContext::Compact()
{
    if (m_trackedHoles == 0)
        return;
    // std::remove keeps the order of the survivors, so creation order holds.
    m_tracked.erase(std::remove(m_tracked.begin(), m_tracked.end(), nullptr), m_tracked.end());
    for (std::size_t i = 0; i < m_tracked.size(); ++i)
        m_tracked[i]->SetTrackIndex(static_cast<long>(i));
    m_trackedHoles = 0;
}

void IwContext::SetCachedObject(IwObject* object)
{
    // Without this test, caching the same object again would delete it and keep a dangling
    // pointer.
    if (object == m_cached)
        return;
    FreeCachedObject();
    m_cached = object;
}

void IwContext::FreeCachedObject()
{
    delete m_cached;
    m_cached = nullptr;
}

void IwReleaseThreadMemory()
{
    ReleaseThreadCurveForms();
    ReleaseThreadSurfaceForms();
}
