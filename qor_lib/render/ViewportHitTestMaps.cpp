#include "render/ViewportHitTestMaps.h"

#include "commands/CommandLink.h"
#include "database/SceneQueries.h"
#include "database/SelectionPickServices.h"
#include "objects/ObjectServices.h"
#include "render/FramePassLinks.h"
#include "render/HitTestMap.h"
#include "render/RendererSetup.h"
#include "views/ViewportOperations.h"
#include "views/Viewport.h"
#include "views/ViewportRenderLink.h"

#include <QObject>

#include <algorithm>

#include <map>
#include <memory>
#include <vector>

namespace
{
std::map<const Viewport*, std::unique_ptr<HitTestMap>>& Maps()
{
    // Never destroyed: viewports may outlive the library's statics at exit, and they erase their entry.
    static auto* maps = new std::map<const Viewport*, std::unique_ptr<HitTestMap>>;
    return *maps;
}

bool FindSelectionObjects(Viewport& viewport, int x, int y, int radius, std::vector<HitTestObjectEntry>& entries)
{
    entries.clear();
    if (!IsBGFXInitialized())
        return false;
    HitTestMap& map = GetViewportHitTestMap(viewport);
    // A map that cannot be made finds nothing, as a pick with no object under it.
    if (map.Create(&viewport, HitTestUse_Selection))
        map.FindObjects(x, y, unsigned(std::max(radius, 0)), entries);
    return true;
}

void CollectVisibleObjects(std::set<GeomObjectBase*>& objects)
{
    if (!IsBGFXInitialized())
        return;
    std::vector<Viewport*> viewports;
    GetDisplayedViewports(viewports);
    for (Viewport* viewport : viewports)
    {
        HitTestMap& map = GetViewportHitTestMap(*viewport);
        if (map.Create(viewport, HitTestUse_Selection))
            map.EnumerateVisibleObjects(objects);
    }
}

const bool s_Installed = []
{
    GetObjectServices().invalidateHitTestMap = &InvalidateHitTestMaps;
    GetCommandLink().preserveCachedGeometryCalculations = &PreserveHitTestMaps;
    GetSceneServices().preserveHitTestMap = &PreserveHitTestMaps;
    GetSelectionPickServices().collectVisibleObjects = &CollectVisibleObjects;
    GetViewportRenderLink().findHitTestObjects = &FindSelectionObjects;
    GetFramePassLinks().updateSnapHitTestMap = [](Viewport& viewport)
    { GetViewportHitTestMap(viewport).Create(&viewport, HitTestUse_Snapping); };
    SetRendererReleaseStep(RendererReleaseStep::HitTestResources,
                           []
                           {
                               ReleaseHitTestMaps();
                               ClearHitTestResources();
                           });
    return true;
}();
} // namespace

HitTestMap& GetViewportHitTestMap(Viewport& viewport)
{
    std::unique_ptr<HitTestMap>& map = Maps()[&viewport];
    if (!map)
    {
        map = std::make_unique<HitTestMap>();
        QObject::connect(&viewport, &QObject::destroyed, [key = &viewport] { Maps().erase(key); });
    }
    return *map;
}

void InvalidateHitTestMaps()
{
    for (auto& [viewport, map] : Maps())
        map->Invalidate();
}

void PreserveHitTestMaps(uint64_t revision)
{
    for (auto& [viewport, map] : Maps())
        map->Preserve(revision);
}

void ReleaseHitTestMaps()
{
    for (auto& [viewport, map] : Maps())
        map->Release();
}
