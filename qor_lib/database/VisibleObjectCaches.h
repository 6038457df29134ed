#pragma once

// The two program-wide caches of visible objects that tell the renderer which objects belong to the static
// layer (prebuilt display buffers) and which to the dynamic layer (rebuilt freely), the static object
// revision that splits the document's objects between them, and the notices through which object changes
// invalidate them.  An object in the database whose added revision (that of its top-level owner for a
// sub-object) is not above the static object revision is static, any other dynamic.  The lists hold plain
// pointers, valid until the next invalidation: readers use them at once.  Main thread only.

#include <cstdint>
#include <vector>

class BRep;
class ConstructionLine;
class Curve;
class Face;
class GeomObjectBase;
class MeshObject;
class PointObject;

struct VisibleObjectCache
{
    // Raised on every invalidation; renderers compare it with the revision their buffers were built from.
    uint64_t revision = 1;
    bool valid = false;
    std::vector<GeomObjectBase*> objects;
    std::vector<Curve*> curves;
    std::vector<ConstructionLine*> constructionLines;
    std::vector<PointObject*> pointObjects;
    std::vector<BRep*> breps;
    std::vector<Face*> faces;
    std::vector<Curve*> edges;
    std::vector<MeshObject*> meshObjects;
    std::vector<GeomObjectBase*> annotations;
    bool anyWireframe = false;
    bool anyPointsOn = false;
    bool anyBRepPointsOn = false;
    bool anyCurvePointsOn = false;
    bool anyAnnotationPointsOn = false;

    void Invalidate()
    {
        ++revision;
        valid = false;
    }
    // Rebuilds the lists from the document's visible top-level objects of the layer, when not valid.
    void Update(bool staticLayer);
};

VisibleObjectCache& GetStaticObjectCache();
VisibleObjectCache& GetDynamicObjectCache();
// The caches brought up to date.
const VisibleObjectCache& GetStaticVisibleCache();
const VisibleObjectCache& GetDynamicVisibleCache();

uint64_t GetStaticObjectRevision();
void SetStaticObjectRevisionValue(uint64_t revision);

bool IsStaticObject(const GeomObjectBase* object);

// Notices.
void InvalidateStaticVisibleCache();
void InvalidateDynamicVisibleCache();
uint64_t GetStaticVisibleRevision();
uint64_t GetDynamicVisibleRevision();
// A new object is always dynamic.
void VisibleObjectAdded(GeomObjectBase* object);
// Invalidates the cache of the object's layer.
void VisibleObjectRemoved(GeomObjectBase* object);
// For an object in the database: invalidates the cache of its layer.
void HandleObjectChanged(GeomObjectBase* object);
void ObjectHiddenChanged(GeomObjectBase* object);
// A null object, or a static B-rep or face: the static face colours are stale.  Lists are not rebuilt.
void ObjectColorChanged(GeomObjectBase* object);
// A colour change only while locked objects are drawn in their own colour, never in the command processor.
void ObjectLockedChanged(GeomObjectBase* object);
void ObjectWireframeChanged(GeomObjectBase* object);
// For a shown static object: invalidates the static cache.
void ObjectDisplayMeshChanged(GeomObjectBase* object);
