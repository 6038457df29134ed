#include "commands/FactoryTracking.h"

#include "commands/GeometryFactory.h"
#include "database/DatabaseServices.h"

#include <algorithm>
#include <set>

namespace
{
// Declared first so that it outlives the active list, whose factories leave it when they are destroyed.
std::set<GeometryFactoryBase*> s_TrackedFactories;
ActiveFactoryList s_ActiveFactories;
bool s_DoTrackFactories = false;

// The database postpones its change notice while factories preview, and has them recompute when a
// document rule of their results changes.
const bool s_Installed = []
{
    GetDatabaseServices().anyActiveFactories = &AnyActiveFactories;
    GetDatabaseServices().updateActiveFactories = &UpdateActiveFactories;
    return true;
}();
} // namespace

void TrackNewFactory(GeometryFactoryBase* factory)
{
    if (s_DoTrackFactories)
        s_TrackedFactories.insert(factory);
}

void ForgetFactory(GeometryFactoryBase* factory)
{
    s_TrackedFactories.erase(factory);
}

void AddFactoryToActiveList(GeometryFactoryBase* factory)
{
    if (factory &&
        std::find(s_ActiveFactories.begin(), s_ActiveFactories.end(), factory) == s_ActiveFactories.end())
        s_ActiveFactories.emplace_back(factory);
}

void RemoveFactoryFromActiveList(GeometryFactoryBase* factory)
{
    s_ActiveFactories.remove_if([factory](const CRefPtr<GeometryFactoryBase>& entry)
                                { return entry == factory; });
}

ActiveFactoryList& GetActiveFactories()
{
    return s_ActiveFactories;
}

bool AnyActiveFactories()
{
    return !s_ActiveFactories.empty();
}

void UpdateActiveFactories()
{
    // An update may start or end other factories (a notify, a nested wait): walk a copy.
    const std::vector<CRefPtr<GeometryFactoryBase>> factories(s_ActiveFactories.begin(),
                                                              s_ActiveFactories.end());
    for (const CRefPtr<GeometryFactoryBase>& factory : factories)
        factory->Update();
}

void FlushActiveFactories()
{
    while (!s_ActiveFactories.empty())
    {
        const CRefPtr<GeometryFactoryBase> factory = s_ActiveFactories.front();
        factory->Cancel();
        // A factory that was not active any more leaves the list all the same.
        RemoveFactoryFromActiveList(factory);
    }
}

void GeometryFactoryOnCommandStart()
{
    s_DoTrackFactories = true;
}

void GeometryFactoryOnCommandEnd()
{
    FlushActiveFactories();
    // Dropping references may free other factories, which leave the set in their destructors.
    while (!s_TrackedFactories.empty())
    {
        GeometryFactoryBase* factory = *s_TrackedFactories.begin();
        s_TrackedFactories.erase(s_TrackedFactories.begin());
        factory->ClearObjectRefs();
    }
    s_DoTrackFactories = false;
}
