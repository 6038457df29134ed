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

const EdgePolyline* EdgeLinearizationCache::Finest(double first, double last, double maxAngle)
{
    std::lock_guard lock(mutex);
    const std::pair<Key, EdgePolyline>* finest = nullptr;
    for (const auto& entry : entries)
    {
        const Key& key = entry.first;
        if (key[3] == c_Display || key[0] != first || key[1] != last || !(key[2] <= maxAngle) ||
            entry.second.params.size() < 2)
        {
            continue;
        }
        // A smaller angle, then a larger length divisor, gives the finer polyline.
        if (finest == nullptr || key[2] < finest->first[2] ||
            (key[2] == finest->first[2] && key[3] > finest->first[3]))
        {
            finest = &entry;
        }
    }
    return finest != nullptr ? &finest->second : nullptr;
}
