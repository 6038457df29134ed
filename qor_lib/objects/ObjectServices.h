#pragma once

// What document objects ask of the subsystems above them: the geometry database, the selection and its
// caches, the views, the picker, the styles, the object stream, the command framework and the annotations.
// Those subsystems install their functions here when the library loads; until one is installed its entry
// keeps the documented default, so that objects work on their own (outside any document).
// Main thread only, like the objects' state changes that call them.

#include "objects/ObjectTypes.h"

#include <map>
#include <sstream>
#include <vector>

class BRep;
class GeomObjectBase;
class QorScriptable;

using HistoryChildrenMap = std::map<GeomObjectBase*, std::set<GeomObjectBase*>>;

struct ObjectServices
{
    // Geometry database. Defaults: no revision, nothing found, no document to add objects to (false).
    void (*incrementRevision)() = nullptr;
    GeomObjectBase* (*findObject)(const QUuid& id) = nullptr;
    bool (*addObjectToDocument)(GeomObjectBase* object) = nullptr;

    // Selection. Defaults: no notice; a program-wide counter here; no command running, so nothing counts
    // as picked during one (the counter value at command start is UINT32_MAX).
    void (*selectionChange)() = nullptr;
    uint32_t (*incrementSelectionCounter)() = nullptr;
    uint32_t (*commandStartSelectionCounter)() = nullptr;

    // Visible-object caches. Default: nothing cached, nothing to refresh.
    void (*objectColorChanged)(GeomObjectBase* object) = nullptr;
    void (*objectHiddenChanged)(GeomObjectBase* object) = nullptr;
    void (*objectLockedChanged)(GeomObjectBase* object) = nullptr;
    void (*objectWireframeChanged)(GeomObjectBase* object) = nullptr;
    void (*objectDisplayMeshChanged)(GeomObjectBase* object) = nullptr;

    // Views and picking. Defaults: no viewports, no picker waiting.
    void (*deferInvalidateViewports)() = nullptr;
    void (*invalidateHitTestMap)() = nullptr;
    void (*clearWaitingPointPickerSnaps)() = nullptr;

    // B-reps: display meshes made when a B-rep is shown; whether a B-rep is a closed solid; whether an
    // edge curve's kernel edge borders one face only, or is a seam of its face. Defaults: no meshes, no
    // solid, no lamina or seam edge (a curve without a known kernel edge counts as joined).
    void (*ensureBRepMeshes)(GeomObjectBase* brep) = nullptr;
    bool (*isSolidBRep)(const GeomObjectBase* brep) = nullptr;
    bool (*isLaminaEdgeCurve)(const GeomObjectBase* curve) = nullptr;
    bool (*isSeamEdgeCurve)(const GeomObjectBase* curve) = nullptr;
    // Solid construction: a new B-rep of the given one with its open planar boundary loops capped by
    // planar faces, null when it makes none. Default: none made, so callers keep the given object.
    BRep* (*createPlanarEndCappedBRep)(BRep* brep) = nullptr;

    // Styles. Defaults: no style table, so only the unassigned index (0xFFFFFFFF) lies outside it and reads
    // as 0; the active style is 0; curves and edges black, surfaces light grey.
    uint32_t (*getActiveStyle)() = nullptr;
    uint32_t (*processStyleIndex)(uint32_t index) = nullptr;
    uint32_t (*getStyleCurveColor)(uint32_t index) = nullptr;
    uint32_t (*getStyleEdgeColor)(uint32_t index) = nullptr;
    uint32_t (*getStyleSurfaceColor)(uint32_t index) = nullptr;

    // The object stream's versioned object state (without sub-objects). Defaults: no blob is written and
    // none is applied, so only the show-points flag passes between objects.
    bool (*serializeVersionedObjectState)(const GeomObjectBase* object,
                                          std::vector<unsigned char>& blob) = nullptr;
    bool (*unserializeVersionedObjectState)(GeomObjectBase* object,
                                            const std::vector<unsigned char>& blob) = nullptr;

    // Command framework: the input ids named by a serialized factory, and which objects' histories name
    // which objects. Defaults: no ids, no children.
    void (*getFactoryInputIds)(std::wistringstream& text, std::set<QUuid>& ids) = nullptr;
    void (*createHistoryChildrenMap)(HistoryChildrenMap& map) = nullptr;

    // The script-visible object list. Default: a plain script list holding the objects.
    QorScriptable* (*createObjectList)(const std::vector<GeomObjectBase*>& objects) = nullptr;

    // Annotation kinds (1 linear dimension, 2 radial, 3 angular, 4 leader, 5 text). Default: none.
    bool (*isAnnotationKind)(const GeomObjectBase* annotation, int kind) = nullptr;
};

// The installed services; providers assign their own entries.
ObjectServices& GetObjectServices();

// Each call goes to the installed function or does what its default says.
namespace ObjectService
{
void IncrementRevision();
GeomObjectBase* FindObject(const QUuid& id);
void SelectionChange();
uint32_t IncrementSelectionCounter();
uint32_t CommandStartSelectionCounter();
void ObjectColorChanged(GeomObjectBase* object);
void ObjectHiddenChanged(GeomObjectBase* object);
void ObjectLockedChanged(GeomObjectBase* object);
void ObjectWireframeChanged(GeomObjectBase* object);
void ObjectDisplayMeshChanged(GeomObjectBase* object);
void DeferInvalidateViewports();
void InvalidateHitTestMap();
void ClearWaitingPointPickerSnaps();
void EnsureBRepMeshes(GeomObjectBase* brep);
bool IsSolidBRep(const GeomObjectBase* brep);
bool IsLaminaEdgeCurve(const GeomObjectBase* curve);
bool IsSeamEdgeCurve(const GeomObjectBase* curve);
BRep* CreatePlanarEndCappedBRep(BRep* brep);
uint32_t GetActiveStyle();
uint32_t ProcessStyleIndex(uint32_t index);
uint32_t GetStyleCurveColor(uint32_t index);
uint32_t GetStyleEdgeColor(uint32_t index);
uint32_t GetStyleSurfaceColor(uint32_t index);
bool SerializeVersionedObjectState(const GeomObjectBase* object, std::vector<unsigned char>& blob);
bool UnserializeVersionedObjectState(GeomObjectBase* object, const std::vector<unsigned char>& blob);
void GetFactoryInputIds(std::wistringstream& text, std::set<QUuid>& ids);
void CreateHistoryChildrenMap(HistoryChildrenMap& map);
// A new list (count 0) holding a reference to each object.
QorScriptable* CreateObjectList(const std::vector<GeomObjectBase*>& objects);
bool IsAnnotationKind(const GeomObjectBase* annotation, int kind);
} // namespace ObjectService
