#include "views/ViewRenderSetup.h"

#include "database/GeometryDatabase.h"
#include "database/SceneQueries.h"
#include "runtime/BoundingBox.h"
#include "views/BoundingBoxProviders.h"
#include "views/ViewDependentBounds.h"
#include "views/Viewport.h"

namespace
{
BoundingBox s_CachedBox;
// The geometry-database revision the cached box was built at; 0 for none.
uint64_t s_CachedBoxRevisionNumber = 0;

// The scene box, rebuilt when the database moved on; false for an empty scene.
bool GetRenderBounds(BoundingBox& box)
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const uint64_t revision = database ? database->GetRevision() : 0;
    if (s_CachedBoxRevisionNumber != 0 && s_CachedBoxRevisionNumber == revision && s_CachedBox.valid)
    {
        box = s_CachedBox;
        return true;
    }
    box = BoundingBox();
    GetVisibleBounds(box, false, false);
    UnionBoundingBoxProvider3DBounds(box);
    if (box.valid)
        box.UpdateBoxPoints();
    s_CachedBox = box;
    s_CachedBoxRevisionNumber = revision;
    return box.valid;
}
} // namespace

ViewRenderSetup::ViewRenderSetup(Viewport& viewport, BoundingBox& box)
    : m_View(viewport.GetView()), m_SavedCamera(viewport.GetView().Camera)
{
    if (const auto prep = GetViewDependentBoundsLinks().prepVisibleAnnotationsText)
        prep();
    if (!GetRenderBounds(box))
    {
        m_View.SetDefaultClipPlanes();
        return;
    }
    BoundingBox extra;
    if (GetViewDependentBounds(viewport, extra, nullptr))
    {
        box.Union(extra);
        box.UpdateBoxPoints();
    }
    m_View.SetClipPlanes(box, GetMaxEdgeCurveZBias(), &m_CameraMoved);
}

void ViewRenderSetup::Cleanup()
{
    if (!m_CameraMoved)
        return;
    m_View.SetCamera(m_SavedCamera, true);
    m_CameraMoved = false;
}
