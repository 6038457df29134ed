#include "tessellation/EdgeLinearizationCache.h"

const EdgePolyline& EdgeLinearizationCache::Get(const Key& key, const std::function<void(EdgePolyline&)>& make)
{
    // Held while making, so that a face asking at the same time waits for the
    // polyline instead of making it again.
    std::lock_guard lock(mutex);
    for (const auto& [k, polyline] : entries)
    {
        if (k == key)
        {
            return polyline;
        }
    }
    EdgePolyline& made = entries.emplace_back(key, EdgePolyline{}).second;
    try
    {
        make(made);
    }
    catch (...)
    {
        entries.pop_back();
        throw;
    }
    return made;
}
