/*
 * Keeps one process-wide list of provider pointers, which it does not own, and asks them in
 * registration order for their boxes or points. The walks dereference the entries as they stand,
 * so a provider has to unregister before it is destroyed, and must not register or unregister from
 * inside a walk, which would invalidate the iteration.
 */
#include "views/BoundingBoxProviders.h"

#include "database/GeometryDatabase.h"
#include "runtime/BoundingBox.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr size_t c_ProviderScratch = 128;

std::vector<IBoundingBoxProvider*>& Providers()
{
    static std::vector<IBoundingBoxProvider*> s_BoundingBoxProviders;
    return s_BoundingBoxProviders;
}
} // namespace

void RegisterBoundingBoxProvider(IBoundingBoxProvider* provider)
{
    Providers().push_back(provider);
    IncrementGeometryDatabaseRevision();
}

void UnregisterBoundingBoxProvider(IBoundingBoxProvider* provider)
{
    std::vector<IBoundingBoxProvider*>& list = Providers();
    list.erase(std::remove(list.begin(), list.end(), provider), list.end());
}

void UnionBoundingBoxProvider3DBounds(BoundingBox& box)
{
    for (IBoundingBoxProvider* provider : Providers())
    {
        BoundingBox providerBox;
        if (!provider->GetBoundingBox(providerBox) || !providerBox.valid)
            continue;
        // A box that is not valid yet is replaced, so that its limits do not enter the union.
        if (box.valid)
            box.Union(providerBox);
        else
            box = providerBox;
    }
}

bool FeedBoundingBoxProviderPoints(IBoundingPointCallback* callback)
{
    // One buffer is lent to the providers in turn, so its reserved storage is reused.
    Buffer<BasePoint3D<double>> scratch;
    scratch.reserve(c_ProviderScratch);
    for (IBoundingBoxProvider* provider : Providers())
        if (!provider->GetTightBoundingPoints(callback, scratch))
            return false;
    return true;
}
