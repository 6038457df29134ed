#include "objects/ObjectServices.h"

#include "objects/GeomObjectBase.h"
#include "script/List.h"

#include <limits>

namespace
{
constexpr uint32_t c_DefaultCurveColor = 0xFF000000;
constexpr uint32_t c_DefaultSurfaceColor = 0xFFC8C8C8;

uint32_t s_SelectionCounter = 0;
} // namespace

// Never destroyed: objects and documents still alive at exit call through it.
ObjectServices& GetObjectServices()
{
    static ObjectServices* services = new ObjectServices;
    return *services;
}

namespace ObjectService
{
namespace
{
const ObjectServices& S()
{
    return GetObjectServices();
}
} // namespace

void IncrementRevision()
{
    if (S().incrementRevision)
        S().incrementRevision();
}

GeomObjectBase* FindObject(const QUuid& id)
{
    return S().findObject ? S().findObject(id) : nullptr;
}

void SelectionChange()
{
    if (S().selectionChange)
        S().selectionChange();
}

uint32_t IncrementSelectionCounter()
{
    return S().incrementSelectionCounter ? S().incrementSelectionCounter() : s_SelectionCounter++;
}

uint32_t CommandStartSelectionCounter()
{
    return S().commandStartSelectionCounter ? S().commandStartSelectionCounter()
                                            : std::numeric_limits<uint32_t>::max();
}

void ObjectColorChanged(GeomObjectBase* object)
{
    if (S().objectColorChanged)
        S().objectColorChanged(object);
}

void ObjectHiddenChanged(GeomObjectBase* object)
{
    if (S().objectHiddenChanged)
        S().objectHiddenChanged(object);
}

void ObjectLockedChanged(GeomObjectBase* object)
{
    if (S().objectLockedChanged)
        S().objectLockedChanged(object);
}

void ObjectWireframeChanged(GeomObjectBase* object)
{
    if (S().objectWireframeChanged)
        S().objectWireframeChanged(object);
}

void ObjectDisplayMeshChanged(GeomObjectBase* object)
{
    if (S().objectDisplayMeshChanged)
        S().objectDisplayMeshChanged(object);
}

void DeferInvalidateViewports()
{
    if (S().deferInvalidateViewports)
        S().deferInvalidateViewports();
}

void InvalidateHitTestMap()
{
    if (S().invalidateHitTestMap)
        S().invalidateHitTestMap();
}

void ClearWaitingPointPickerSnaps()
{
    if (S().clearWaitingPointPickerSnaps)
        S().clearWaitingPointPickerSnaps();
}

void EnsureBRepMeshes(GeomObjectBase* brep)
{
    if (S().ensureBRepMeshes)
        S().ensureBRepMeshes(brep);
}

bool IsSolidBRep(const GeomObjectBase* brep)
{
    return S().isSolidBRep && S().isSolidBRep(brep);
}

bool IsLaminaEdgeCurve(const GeomObjectBase* curve)
{
    return S().isLaminaEdgeCurve && S().isLaminaEdgeCurve(curve);
}

bool IsSeamEdgeCurve(const GeomObjectBase* curve)
{
    return S().isSeamEdgeCurve && S().isSeamEdgeCurve(curve);
}

BRep* CreatePlanarEndCappedBRep(BRep* brep)
{
    return S().createPlanarEndCappedBRep ? S().createPlanarEndCappedBRep(brep) : nullptr;
}

uint32_t GetActiveStyle()
{
    return S().getActiveStyle ? S().getActiveStyle() : 0;
}

uint32_t ProcessStyleIndex(uint32_t index)
{
    if (S().processStyleIndex)
        return S().processStyleIndex(index);
    return index == c_NoStyle ? 0 : index;
}

uint32_t GetStyleCurveColor(uint32_t index)
{
    return S().getStyleCurveColor ? S().getStyleCurveColor(index) : c_DefaultCurveColor;
}

uint32_t GetStyleEdgeColor(uint32_t index)
{
    return S().getStyleEdgeColor ? S().getStyleEdgeColor(index) : c_DefaultCurveColor;
}

uint32_t GetStyleSurfaceColor(uint32_t index)
{
    return S().getStyleSurfaceColor ? S().getStyleSurfaceColor(index) : c_DefaultSurfaceColor;
}

bool SerializeVersionedObjectState(const GeomObjectBase* object, std::vector<unsigned char>& blob)
{
    return S().serializeVersionedObjectState && S().serializeVersionedObjectState(object, blob);
}

bool UnserializeVersionedObjectState(GeomObjectBase* object, const std::vector<unsigned char>& blob)
{
    return S().unserializeVersionedObjectState && S().unserializeVersionedObjectState(object, blob);
}

void GetFactoryInputIds(std::wistringstream& text, std::set<QUuid>& ids)
{
    if (S().getFactoryInputIds)
        S().getFactoryInputIds(text, ids);
}

void CreateHistoryChildrenMap(HistoryChildrenMap& map)
{
    if (S().createHistoryChildrenMap)
        S().createHistoryChildrenMap(map);
}

QorScriptable* CreateObjectList(const std::vector<GeomObjectBase*>& objects)
{
    if (S().createObjectList)
        return S().createObjectList(objects);
    QorList* list = CreateList();
    for (GeomObjectBase* object : objects)
        list->Items().emplace_back(static_cast<QorScriptable*>(object));
    return list;
}

bool IsAnnotationKind(const GeomObjectBase* annotation, int kind)
{
    return S().isAnnotationKind && S().isAnnotationKind(annotation, kind);
}
} // namespace ObjectService
