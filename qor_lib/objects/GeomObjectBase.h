#pragma once

// The base of every object a document holds: curve segments, curves, B-reps and their faces, construction
// lines, point objects, mesh objects and annotations.  It gives each object a kind, an id unique among live
// objects and found program-wide, a database state, the flag word, the data of the pick that selected it, a
// display mode, a name, a style, a construction history and a saved selection, and the rules by which
// selection, hiding and locking pass between an object and its owners (face and B-rep, edge curve and
// B-rep, segment and curve).  Objects live on the heap and are owned through counted references.
// Main thread only, except construction and destruction of objects no other thread sees yet.

#include "objects/ObjectTypes.h"
#include "runtime/Buffer.h"
#include "runtime/Matrix.h"
#include "runtime/ParamPlane.h"
#include "script/Scriptable.h"
#include "script/Variant.h"

#include <list>
#include <map>
#include <memory>

class BoundingBox;

class GeomObjectBase : public QorScriptableBase
{
    QOR_SCRIPTABLE_CLASS(GeomObjectBase)
public:
    // Where the geometry database keeps the object, so that taking it out takes constant time.
    struct StoreLinks
    {
        std::list<CRefPtr<GeomObjectBase>>::iterator objectsPosition;
        std::list<GeomObjectBase*>::iterator kindPosition;
        bool inKindList = false;
    };

    // A null id asks for a fresh one; an id already naming a live object is replaced by a fresh one.
    GeomObjectBase(GeomObject_Type type, const QUuid& id);
    ~GeomObjectBase() override;

    virtual void OnAddedToDatabase();
    virtual void OnDeletedFromDatabase();
    // Stores the state, then runs OnAddedToDatabase for state 2 and OnDeletedFromDatabase for state 3.
    virtual void SetObjectDatabaseState(ObjectDatabaseState_Type state);
    virtual void SetSelectionLock(bool lock);
    virtual GeomObjectBase* GetFirstSubObject() const;
    virtual GeomObjectBase* GetNextSubObject(GeomObjectBase* current) const;
    // False when the object has no box.
    virtual bool GetBoundingBox(BoundingBox& box) const;
    // Hands the points that bound the object to the callback; false when the callback stopped it.
    virtual bool GetTightBoundingPoints(IBoundingPointCallback* callback,
                                        Buffer<BasePoint3D<double>>& scratch) const;
    // The object's tight box measured in the frame's coordinates.
    virtual bool GetAccurateTightBoundingBox(BoundingBox& box, const BaseParamPlane<double>& frame) const;
    virtual bool HasEditPoints() const;
    virtual const std::vector<EditPoint>& GetEditPoints() const;
    virtual void UpdateEditPoints(const std::vector<BasePoint3D<double>>& points,
                                  CRefPtr<GeomObjectBase>& result, const BaseMatrix<double>* transform) const;
    // Leaves result untouched when the kind cannot be cloned.
    virtual void Clone(CRefPtr<GeomObjectBase>& result) const;
    virtual void Transform(const BaseMatrix<double>& m, const BaseMatrix<double>& m2, TransformMode_t mode,
                           CRefPtr<GeomObjectBase>& result) const;
    // The mirror across the plane through the point with the normal, through Transform with mode 1.
    virtual void Mirror(const BasePoint3D<double>& point, const BasePoint3D<double>& normal,
                        CRefPtr<GeomObjectBase>& result) const;
    virtual void PrepareGeometryFactoryInput() const;
    virtual QorVariant GetDatabaseState();
    virtual void SetHitTest(bool hitTest);

    GeomObject_Type GetType() const { return m_Type; }
    const QUuid& GetId() const { return m_Id; }
    ObjectDatabaseState_Type GetObjectDatabaseState() const { return m_DatabaseState; }
    uint16_t GetFlags() const { return m_Flags; }
    bool HasFlag(uint16_t bits) const { return (m_Flags & bits) != 0; }
    // Writes bits without any rule or notice (readers of stored objects, the selection code).
    void SetFlagBits(uint16_t bits, bool on);
    bool IsSelected() const { return HasFlag(ObjectFlags::Selected); }
    bool IsHidden() const { return HasFlag(ObjectFlags::Hidden); }
    bool IsLocked() const { return HasFlag(ObjectFlags::Locked); }
    bool IsShowingPoints() const { return HasFlag(ObjectFlags::ShowPoints); }

    // The owner that faces (their B-rep), curves (the B-rep they are an edge of) and segments (their curve)
    // keep; null for every other object.
    GeomObjectBase* GetOwner() const { return m_Owner; }

    StoreLinks& GetStoreLinks() { return m_StoreLinks; }
    uint64_t GetAddedRevision() const { return m_AddedRevision; }
    void SetAddedRevision(uint64_t revision) { m_AddedRevision = revision; }

    int32_t GetPickKind() const { return m_PickKind; }
    // The pick ray of the click that selected the object.
    const BasePoint3D<double>& GetPickRayOrigin() const { return m_PickRayOrigin; }
    const BasePoint3D<double>& GetPickRayDirection() const { return m_PickRayDirection; }
    uint32_t GetSelectionOrder() const { return m_SelectionOrder; }
    DisplayMode_Type GetDisplayMode() const { return m_DisplayMode; }

    bool IsInDatabase() const;
    uint64_t GetDatabaseAddedRevision() const;

    // State changes with their rules and notices.
    void SetSelected(bool selected);
    void SetHidden(bool hidden);
    void SetLocked(bool locked);
    void SetShowPoints(bool show);
    void SetDisplayMode(DisplayMode_Type mode);
    void IncrementRevisionIfInDatabase() const;
    void SelectionChangeIfSelected() const;

    const std::wstring& GetName() const;
    // An empty text removes the name.  No notice.
    void SetName(const std::wstring& name);
    void RemoveName() { SetName(std::wstring()); }

    // The style index, 0 when it lies outside the style table.
    uint32_t GetStyleIndex() const;
    // The stored index as it is, 0xFFFFFFFF while unassigned.
    uint32_t GetRawStyleIndex() const { return m_StyleIndex; }
    // With includeSubObjects a B-rep passes the index to its faces and edge curves.  Marks the properties
    // changed; no revision and no selection notice.  True when anything changed.
    bool SetStyleIndex(uint32_t index, bool includeSubObjects);

    // 0xAARRGGBB as the views draw the object.
    uint32_t GetWireColor() const;
    uint32_t GetSurfaceColor() const;

    void CopyPropertiesTo(GeomObjectProperties& properties) const;
    void CopyPropertiesFrom(const GeomObjectProperties& properties);
    void CopyPropertiesTo(GeomObjectBase* other) const;
    void CopyPropertiesFrom(const GeomObjectBase* other);
    // Also marks the top-level owner of a segment, a B-rep's face or an edge curve.
    void SetPropertiesChanged();
    // Also clears the sub-objects' bits.
    void ClearPropertiesChanged();

    void CopySelectionTo(SavedSelection& saved) const;
    void CopySelectionFrom(const SavedSelection& saved);
    void CopySelectionFrom(const GeomObjectBase* other);
    void CopySelectionInfoFrom(const SelectionInfo& info);
    void SetPickData(int32_t pickKind, const BasePoint3D<double>& rayOrigin,
                     const BasePoint3D<double>& rayDirection);
    void SetPickKind(int32_t pickKind) { m_PickKind = pickKind; }
    void SetSelectionOrder(uint32_t order) { m_SelectionOrder = order; }

    // The edit points whose selection and highlight bits the selection code writes; null when none.
    std::vector<EditPoint>* GetEditPointsForSelection() { return GetSelectableEditPoints(); }

    bool HasSelectionUndo() const { return m_SavedSelection != nullptr; }
    void ClearSelectionUndo() { m_SavedSelection.reset(); }
    void SaveSelectionUndo();
    // True when a hidden or locked bit changed.  A selected object is never hidden or locked again.
    bool RestoreSelectionUndo();

    void CollectSubObjects(std::vector<GeomObjectBase*>& out) const;
    // A new object list (count 0) of the sub-objects.
    QorScriptable* GetSubObjects() const;

    void SetHistory(const std::wstring& text);
    bool HasHistory() const;
    const std::wstring& GetHistory() const;
    void DeleteHistory() { m_History.reset(); }
    // The ids of the objects the history's factory takes as inputs, parsed once.
    const std::set<QUuid>& GetHistoryInputs();
    void GetHistoryParents(std::vector<CRefPtr<GeomObjectBase>>& out);
    QorScriptable* GetHistoryParents();
    void GetHistoryChildren(std::vector<CRefPtr<GeomObjectBase>>& out);
    QorScriptable* GetHistoryChildren();
    // Rewrites the ids of objects that were given fresh ids while being read (their old ids collided with
    // live objects), so that the history still names the same inputs.
    void RemapHistoryIds(const std::map<QUuid, QUuid>& remap);

    // Kernel objects whose back pointer names this object; must be 0 when the object is destroyed.
    uint32_t GetKernelBackPointerCount() const { return m_KernelBackPointers; }

    // Script members.
    QorVariant get_id();
    QorVariant get_type();
    QorVariant get_databaseState();
    QorVariant get_databaseRevision();
    QorVariant get_selected();
    void put_selected(QorVariant& value);
    QorVariant get_hidden();
    void put_hidden(QorVariant& value);
    QorVariant get_locked();
    void put_locked(QorVariant& value);
    QorVariant get_showPoints();
    void put_showPoints(QorVariant& value);
    QorVariant get_updateWithHistory();
    void put_updateWithHistory(QorVariant& value);
    QorVariant get_displayMode();
    void put_displayMode(QorVariant& value);
    QorVariant get_name();
    void put_name(QorVariant& value);
    QorVariant get_styleIndex();
    void put_styleIndex(QorVariant& value);
    QorVariant get_isBRepSubObject();
    QorVariant get_isCurve();
    QorVariant get_isEdgeCurve();
    QorVariant get_isLaminaEdgeCurve();
    QorVariant get_isJoinedEdgeCurve();
    QorVariant get_isSeamEdgeCurve();
    QorVariant get_isStandaloneCurve();
    QorVariant get_isCurveSegment();
    QorVariant get_isEdgeCurveSegment();
    QorVariant get_isBRep();
    QorVariant get_isSolidBRep();
    QorVariant get_isOpenBRep();
    QorVariant get_isSingleFaceBRep();
    QorVariant get_isFace();
    QorVariant get_isConstructionLine();
    QorVariant get_isPointObject();
    QorVariant get_isMeshObject();
    QorVariant get_isAnnotation();
    QorVariant get_isLinearDimension();
    QorVariant get_isRadialDimension();
    QorVariant get_isAngularDimension();
    QorVariant get_isLeader();
    QorVariant get_isAnnotationText();
    QorVariant get_isTopLevelObject();
    QorVariant setHitTest(MethodArgs& args);
    QorVariant getSubObjects(MethodArgs& args);
    QorVariant getHistoryChildren(MethodArgs& args);
    QorVariant getHistoryParents(MethodArgs& args);
    QorVariant getHistoryData(MethodArgs& args);
    QorVariant deleteHistoryData(MethodArgs& args);
    QorVariant clone(MethodArgs& args);
    QorVariant getBoundingBox(MethodArgs& args);
    QorVariant copyPropertiesFrom(MethodArgs& args);
    QorVariant copyPropertiesTo(MethodArgs& args);
    QorVariant getParentBRep(MethodArgs& args);
    QorVariant getTopLevelParent(MethodArgs& args);
    QorVariant getParentObject(MethodArgs& args);

protected:
    // Faces, curves and segments record their owner here.
    void SetOwner(GeomObjectBase* owner) { m_Owner = owner; }
    // Edit points whose selected bits selection copies and restores write; null when none.
    virtual std::vector<EditPoint>* GetSelectableEditPoints();

private:
    friend class KernelBackPointer;

    // Deselects the object and each selected sub-object without the owner rules (hiding and locking).
    void DeselectWithSubObjects();
    bool RestoreHiddenAndLocked();

    StoreLinks m_StoreLinks;
    GeomObjectBase* m_Owner = nullptr;
    const GeomObject_Type m_Type;
    QUuid m_Id;
    ObjectDatabaseState_Type m_DatabaseState = ObjectDatabaseState_New;
    uint64_t m_AddedRevision = 0;
    uint16_t m_Flags = ObjectFlags::Initial;
    int32_t m_PickKind = 0;
    BasePoint3D<double> m_PickRayOrigin;
    BasePoint3D<double> m_PickRayDirection;
    uint32_t m_SelectionOrder = 0;
    DisplayMode_Type m_DisplayMode = DisplayMode_Normal;
    std::unique_ptr<std::wstring> m_Name;
    uint32_t m_StyleIndex = c_NoStyle;
    std::unique_ptr<HistoryInfo> m_History;
    std::unique_ptr<SavedSelection> m_SavedSelection;
    uint32_t m_KernelBackPointers = 0;
};

// Null for a null id or one no live object has.  No reference is added.  Any thread.
GeomObjectBase* GeomObjectFromId(const QUuid& id);
const QUuid& GetId(const GeomObjectBase* object);
