#include "database/SceneQueries.h"

#include "database/BRepDisplayMeshes.h"
#include "database/DisplayExtras.h"
#include "database/GeometryDatabase.h"
#include "database/SubObjectIterator.h"
#include "database/TransformProxies.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/MeshObject.h"
#include "objects/ObjectOwners.h"
#include "runtime/BoundingBox.h"
#include "runtime/Log.h"

#include <QTimer>

#include <algorithm>

namespace
{
// How long a remesh that ran out of memory waits before it tries again.
constexpr int c_RemeshRetryMilliseconds = 2000;
// Scratch points reserved for the objects' bounding points.
constexpr uint64_t c_BoundingPointScratch = 200;

uint64_t s_ZBiasRevision = 0;
double s_ZBias = 0;
std::vector<CRefPtr<GeomObjectBase>> s_PendingRemesh;

bool ShownAlongChain(const GeomObjectBase* object)
{
    return !ChainHasFlag(object, ObjectFlags::Hidden);
}

void UniteEditPoints(const GeomObjectBase* object, bool selectedOnly, BoundingBox& box)
{
    for (const EditPoint& point : object->GetEditPoints())
        if (!selectedOnly || (point.flags & EditPoint::Selected))
            box.Union(&point.point, 1);
}

void ShowMemoryWarning()
{
    if (GetSceneServices().showMemoryWarning)
        GetSceneServices().showMemoryWarning();
    else
        WriteLog("Memory warning: display meshes could not be built\n");
}

// Meshes the pending B-reps in order; on running out of memory keeps the rest for a later try.
void MeshPending()
{
    size_t done = 0;
    const BRepMeshServices& services = GetBRepMeshServices();
    for (; done < s_PendingRemesh.size(); ++done)
    {
        auto* brep = dynamic_cast<BRep*>(s_PendingRemesh[done].Get());
        if (!brep || brep->GetObjectDatabaseState() != ObjectDatabaseState_InDatabase || !services.updateMeshes)
            continue;
        if (!services.updateMeshes(brep))
            break;
    }
    s_PendingRemesh.erase(s_PendingRemesh.begin(), s_PendingRemesh.begin() + ptrdiff_t(done));
    if (s_PendingRemesh.empty())
        return;
    ShowMemoryWarning();
    QTimer::singleShot(c_RemeshRetryMilliseconds, &MeshPending);
}
} // namespace

SceneServices& GetSceneServices()
{
    static SceneServices services;
    return services;
}

bool GetVisibleBounds(BoundingBox& box, bool includePoints, bool selectedOnly)
{
    box = BoundingBox();
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
    {
        if (!ShownAlongChain(object) || (!includePoints && object->GetType() == GeomObject_PointObject) ||
            (selectedOnly && !object->IsSelected()))
            continue;
        BoundingBox objectBox;
        if (!object->GetBoundingBox(objectBox) || !objectBox.valid)
            continue;
        box.Union(objectBox);
        if (object->IsShowingPoints() && object->HasEditPoints())
            UniteEditPoints(object, selectedOnly, box);
    }
    if (GetSceneServices().uniteBackgroundImageBounds)
        GetSceneServices().uniteBackgroundImageBounds(box);
    for (const auto* proxies : {&GetBRepTransformProxies(), &GetCurveTransformProxies()})
        for (const TransformProxyObject& proxy : *proxies)
        {
            BoundingBox proxyBox;
            if (!proxy.object->GetBoundingBox(proxyBox) || !proxyBox.valid)
                continue;
            proxyBox.UpdateBoxPoints();
            proxyBox.Transform(proxy.matrix);
            box.Union(proxyBox);
        }
    if (const auto unite = GetDisplayExtrasServices().uniteScreenScaledLinePoints)
        for (const std::shared_ptr<ScreenScaledLines>& lines : GetScreenScaledLines())
            unite(*lines, box);
    if (!box.valid)
        return false;
    box.UpdateBoxPoints();
    return true;
}

void GetBoundingPoints(const ViewProjection& view, bool selectedOnly, IBoundingPointCallback* callback)
{
    Buffer<BasePoint3D<double>> scratch;
    scratch.reserve(c_BoundingPointScratch);
    for (GeomObjectBase* object : AllObjectsAndSubObjects())
    {
        if (!ShownAlongChain(object))
            continue;
        if (object->IsShowingPoints() && object->HasEditPoints())
            for (const EditPoint& point : object->GetEditPoints())
                if ((!selectedOnly || (point.flags & EditPoint::Selected)) && !callback->AddPoints(&point.point, 1))
                    return;
        const GeomObjectBase* owner = GetParentObject(object);
        if (selectedOnly ? (!object->IsSelected() || (owner && owner->IsSelected())) : owner != nullptr)
            continue;
        if (!object->GetTightBoundingPoints(callback, scratch))
            return;
    }
    if (!selectedOnly && GetSceneServices().addBackgroundImageCorners)
        GetSceneServices().addBackgroundImageCorners(view, callback);
}

double GetMaxEdgeCurveZBias()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    if (!database || (database->GetBReps().empty() && database->GetMeshObjects().empty()))
        return 0;
    if (s_ZBiasRevision == database->GetRevision())
        return s_ZBias;
    double bias = 0;
    for (GeomObjectBase* object : database->GetBReps())
        if (const auto* brep = dynamic_cast<const BRep*>(object))
            bias = std::max(bias, brep->CalculateZBias(nullptr));
    for (GeomObjectBase* object : database->GetMeshObjects())
        if (const MeshObject* mesh = CastToMeshObject(object))
            bias = std::max(bias, mesh->CalculateZBias(nullptr));
    s_ZBias = bias;
    s_ZBiasRevision = database->GetRevision();
    return bias;
}

void Remesh()
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    ClearDisplayMeshes();
    s_PendingRemesh.assign(database->GetBReps().begin(), database->GetBReps().end());
    MeshPending();
    database->IncrementRevision();
}

void ClearDisplayMeshes()
{
    const GeometryDatabase* database = GetGeometryDatabase();
    const BRepMeshServices& services = GetBRepMeshServices();
    if (!database || !services.clearMeshes)
        return;
    for (GeomObjectBase* object : database->GetBReps())
        if (auto* brep = dynamic_cast<BRep*>(object))
            services.clearMeshes(brep);
}

void ReleaseDisplayMeshes()
{
    GeometryDatabase* database = GetGeometryDatabase();
    if (!database)
        return;
    ClearDisplayMeshes();
    s_PendingRemesh.assign(database->GetBReps().begin(), database->GetBReps().end());
    QTimer::singleShot(0,
                       []
                       {
                           MeshPending();
                           if (GeometryDatabase* current = GetGeometryDatabase())
                               current->IncrementRevision();
                       });
}

void ClearTemporaryObjects(uint64_t revision)
{
    if (GeometryDatabase* database = GetGeometryDatabase())
    {
        const SceneServices& services = GetSceneServices();
        const QUuid active = services.getActiveConstructionLineId ? services.getActiveConstructionLineId() : QUuid();
        std::vector<CRefPtr<GeomObjectBase>> temporary;
        for (GeomObjectBase* object : database->GetConstructionLines())
            if (static_cast<ConstructionLine*>(object)->IsTemporary() &&
                (revision == 0 || object->GetAddedRevision() > revision))
                temporary.emplace_back(object);
        for (const CRefPtr<GeomObjectBase>& line : temporary)
        {
            if (!active.isNull() && line->GetId() == active && services.setActiveConstructionLineId)
                services.setActiveConstructionLineId(QUuid());
            database->RemoveObject(line);
        }
    }
    ClearTransformProxyObjects();
}

void PreserveCachedGeometryCalculations(uint64_t revision)
{
    if (GetSceneServices().preserveHitTestMap)
        GetSceneServices().preserveHitTestMap(revision);
}
