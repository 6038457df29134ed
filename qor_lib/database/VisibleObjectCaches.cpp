#include "database/VisibleObjectCaches.h"

#include "database/GeometryDatabase.h"
#include "database/SelectionServices.h"
#include "objects/BRep.h"
#include "objects/ConstructionLine.h"
#include "objects/Curve.h"
#include "objects/Face.h"
#include "objects/MeshObject.h"
#include "objects/ObjectColors.h"
#include "objects/ObjectServices.h"
#include "objects/PointObject.h"
#include "runtime/Startup.h"

namespace
{
VisibleObjectCache s_StaticCache;
VisibleObjectCache s_DynamicCache;
uint64_t s_StaticObjectDatabaseRevision = 0;

VisibleObjectCache& CacheOf(const GeomObjectBase* object)
{
    return IsStaticObject(object) ? s_StaticCache : s_DynamicCache;
}

void AddBRep(VisibleObjectCache& cache, GeomObjectBase* object)
{
    auto* brep = dynamic_cast<BRep*>(object);
    if (!brep)
        return;
    cache.breps.push_back(brep);
    for (const CRefPtr<Face>& face : brep->GetFaces())
        if (!face->IsHidden())
            cache.faces.push_back(face.Get());
    for (const CRefPtr<Curve>& edge : brep->GetEdgeCurves())
        if (!edge->IsHidden())
            cache.edges.push_back(edge.Get());
    cache.anyBRepPointsOn = cache.anyBRepPointsOn || brep->IsShowingPoints();
}

void Add(VisibleObjectCache& cache, GeomObjectBase* object)
{
    cache.anyWireframe = cache.anyWireframe || object->GetDisplayMode() == DisplayMode_Wireframe;
    cache.anyPointsOn = cache.anyPointsOn || (object->IsShowingPoints() && object->HasEditPoints());
    cache.objects.push_back(object);
    switch (object->GetType())
    {
    case GeomObject_Curve:
        if (auto* curve = CastToCurve(object))
            cache.curves.push_back(curve);
        cache.anyCurvePointsOn = cache.anyCurvePointsOn || object->IsShowingPoints();
        break;
    case GeomObject_ConstructionLine:
        cache.constructionLines.push_back(static_cast<ConstructionLine*>(object));
        break;
    case GeomObject_PointObject:
        if (auto* point = CastToPointObject(object))
            cache.pointObjects.push_back(point);
        break;
    case GeomObject_MeshObject:
        if (auto* mesh = CastToMeshObject(object))
            cache.meshObjects.push_back(mesh);
        break;
    case GeomObject_BRep:
        AddBRep(cache, object);
        break;
    case GeomObject_Annotation:
        cache.annotations.push_back(object);
        cache.anyAnnotationPointsOn = cache.anyAnnotationPointsOn || object->IsShowingPoints();
        break;
    default:
        break;
    }
}

const bool s_Installed = []
{
    ObjectServices& services = GetObjectServices();
    services.objectColorChanged = &ObjectColorChanged;
    services.objectHiddenChanged = &ObjectHiddenChanged;
    services.objectLockedChanged = &ObjectLockedChanged;
    services.objectWireframeChanged = &ObjectWireframeChanged;
    services.objectDisplayMeshChanged = &ObjectDisplayMeshChanged;
    return true;
}();
} // namespace

void VisibleObjectCache::Update(bool staticLayer)
{
    if (valid)
        return;
    *this = VisibleObjectCache{revision};
    if (const GeometryDatabase* database = GetGeometryDatabase())
        for (const CRefPtr<GeomObjectBase>& object : database->GetObjects())
            if (!object->IsHidden() && IsStaticObject(object.Get()) == staticLayer)
                Add(*this, object.Get());
    valid = true;
}

VisibleObjectCache& GetStaticObjectCache()
{
    return s_StaticCache;
}

VisibleObjectCache& GetDynamicObjectCache()
{
    return s_DynamicCache;
}

const VisibleObjectCache& GetStaticVisibleCache()
{
    s_StaticCache.Update(true);
    return s_StaticCache;
}

const VisibleObjectCache& GetDynamicVisibleCache()
{
    s_DynamicCache.Update(false);
    return s_DynamicCache;
}

uint64_t GetStaticObjectRevision()
{
    return s_StaticObjectDatabaseRevision;
}

void SetStaticObjectRevisionValue(uint64_t revision)
{
    s_StaticObjectDatabaseRevision = revision;
}

bool IsStaticObject(const GeomObjectBase* object)
{
    return object->IsInDatabase() && object->GetDatabaseAddedRevision() <= s_StaticObjectDatabaseRevision;
}

void InvalidateStaticVisibleCache()
{
    s_StaticCache.Invalidate();
}

void InvalidateDynamicVisibleCache()
{
    s_DynamicCache.Invalidate();
}

uint64_t GetStaticVisibleRevision()
{
    return s_StaticCache.revision;
}

uint64_t GetDynamicVisibleRevision()
{
    return s_DynamicCache.revision;
}

void VisibleObjectAdded(GeomObjectBase*)
{
    s_DynamicCache.Invalidate();
}

void VisibleObjectRemoved(GeomObjectBase* object)
{
    CacheOf(object).Invalidate();
}

void HandleObjectChanged(GeomObjectBase* object)
{
    if (object && object->IsInDatabase())
        CacheOf(object).Invalidate();
}

void ObjectHiddenChanged(GeomObjectBase* object)
{
    HandleObjectChanged(object);
}

void ObjectColorChanged(GeomObjectBase* object)
{
    if (!object || ((object->GetType() == GeomObject_BRep || object->GetType() == GeomObject_Face) &&
                    IsStaticObject(object)))
        SelectionService::InvalidateStaticFaceColors();
}

void ObjectLockedChanged(GeomObjectBase* object)
{
    if (g_AttachedToCommandProcessor || !GetObjectColorSettings().lockedObjectsUseAlternateColor)
        return;
    ObjectColorChanged(object);
}

void ObjectWireframeChanged(GeomObjectBase* object)
{
    HandleObjectChanged(object);
    ObjectColorChanged(object);
}

void ObjectDisplayMeshChanged(GeomObjectBase* object)
{
    if (object && !object->IsHidden() && IsStaticObject(object))
        s_StaticCache.Invalidate();
}
