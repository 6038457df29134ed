#include "objects/GeomObjectBase.h"

#include "objects/ObjectIdHash.h"
#include "objects/ObjectIdTable.h"
#include "objects/ObjectOwners.h"
#include "objects/ObjectServices.h"
#include "runtime/BoundingBox.h"
#include "runtime/Log.h"

#include <QRandomGenerator>

#include <array>
#include <cassert>
#include <climits>
#include <mutex>

namespace
{
// Every live object under its id.  Objects are made and destroyed on worker threads too, so each use holds
// the mutex of the id's part of the table; the table is split by id so that threads making many objects at
// once (a transform, a load) seldom wait for each other.  Never destroyed: objects still held at exit (by
// statics) leave it in their destructors.
struct IdObjMap
{
    // A standard mutex, whose hand-overs the thread checker sees.
    std::mutex mutex;
    ObjectIdTable objects;
};

// A new random (version 4) id.  QUuid::createUuid draws every id from the processor's random source, which
// takes microseconds an id and lets one thread at a time draw, so a transform of many objects on many threads
// would mostly wait for ids; each thread draws from a generator of its own, seeded once from the system's.
QUuid NewRandomId()
{
    thread_local QRandomGenerator64 generator = []
    {
        std::array<quint32, 8> seed;
        QRandomGenerator::system()->fillRange(seed.data(), seed.size());
        return QRandomGenerator64(seed.data(), seed.size());
    }();
    // Both halves in one draw: each draw costs a call into Qt.
    quint64 halves[2];
    generator.fillRange(halves);
    const quint64 high = halves[0];
    const quint64 low = halves[1];
    // The version (4) and the variant (DCE) take their bits, as RFC 4122 says.
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0FFF) | 0x4000), uchar(((low >> 56) & 0x3F) | 0x80),
                 uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24), uchar(low >> 16),
                 uchar(low >> 8), uchar(low));
}

IdObjMap& GetIdObjMap(const QUuid& id)
{
    constexpr unsigned c_PartBits = 5;
    static auto* parts = new std::array<IdObjMap, 1u << c_PartBits>;
    // The top bits: the tables inside place ids by the low ones.
    return (*parts)[ObjectIdHash()(id) >> (sizeof(size_t) * CHAR_BIT - c_PartBits)];
}
} // namespace

GeomObjectBase::GeomObjectBase(GeomObject_Type type, const QUuid& id) : m_Type(type)
{
    QUuid workingId = id.isNull() ? NewRandomId() : id;
    for (;;)
    {
        IdObjMap& map = GetIdObjMap(workingId);
        std::lock_guard<std::mutex> lock(map.mutex);
        if (map.objects.Insert(workingId, this))
            break;
        workingId = NewRandomId();
    }
    m_Id = workingId;
    // A replaced id breaks references by id (history, relations) unless the reader remaps them; say so.
    if (!id.isNull() && workingId != id)
        QOR_LOG("object id " << id.toString().toStdString() << " is in use; the new object has id "
                             << workingId.toString().toStdString());
}

GeomObjectBase::~GeomObjectBase()
{
    // Every kernel object that named this one must have been let go of by now (KernelBackPointer).
    assert(m_KernelBackPointers == 0);
    IdObjMap& map = GetIdObjMap(m_Id);
    std::lock_guard<std::mutex> lock(map.mutex);
    map.objects.Remove(m_Id, this);
}

GeomObjectBase* GeomObjectFromId(const QUuid& id)
{
    if (id.isNull())
        return nullptr;
    IdObjMap& map = GetIdObjMap(id);
    std::lock_guard<std::mutex> lock(map.mutex);
    return map.objects.Find(id);
}

const QUuid& GetId(const GeomObjectBase* object)
{
    return object->GetId();
}

void GeomObjectBase::OnAddedToDatabase() {}

void GeomObjectBase::OnDeletedFromDatabase() {}

void GeomObjectBase::SetObjectDatabaseState(ObjectDatabaseState_Type state)
{
    m_DatabaseState = state;
    if (state == ObjectDatabaseState_InDatabase)
        OnAddedToDatabase();
    else if (state == ObjectDatabaseState_Removed)
        OnDeletedFromDatabase();
}

void GeomObjectBase::SetSelectionLock(bool lock)
{
    SetFlagBits(ObjectFlags::SelectionLock, lock);
}

GeomObjectBase* GeomObjectBase::GetFirstSubObject() const
{
    return nullptr;
}

GeomObjectBase* GeomObjectBase::GetNextSubObject(GeomObjectBase*) const
{
    return nullptr;
}

bool GeomObjectBase::GetBoundingBox(BoundingBox&) const
{
    return false;
}

bool GeomObjectBase::GetTightBoundingPoints(IBoundingPointCallback*, Buffer<BasePoint3D<double>>&) const
{
    return true;
}

bool GeomObjectBase::GetAccurateTightBoundingBox(BoundingBox&, const BaseParamPlane<double>&) const
{
    return false;
}

bool GeomObjectBase::HasEditPoints() const
{
    return false;
}

const std::vector<EditPoint>& GeomObjectBase::GetEditPoints() const
{
    static const std::vector<EditPoint> s_None;
    return s_None;
}

std::vector<EditPoint>* GeomObjectBase::GetSelectableEditPoints()
{
    return nullptr;
}

void GeomObjectBase::UpdateEditPoints(const std::vector<BasePoint3D<double>>&, CRefPtr<GeomObjectBase>&,
                                      const BaseMatrix<double>*) const
{
}

void GeomObjectBase::Clone(CRefPtr<GeomObjectBase>&) const {}

void GeomObjectBase::Transform(const BaseMatrix<double>&, const BaseMatrix<double>&, TransformMode_t,
                               CRefPtr<GeomObjectBase>&) const
{
}

void GeomObjectBase::Mirror(const BasePoint3D<double>& point, const BasePoint3D<double>& normal,
                            CRefPtr<GeomObjectBase>& result) const
{
    BaseMatrix<double> mirror;
    mirror.Mirror(point, normal);
    Transform(mirror, mirror, 1, result);
}

void GeomObjectBase::PrepareGeometryFactoryInput() const {}

QorVariant GeomObjectBase::GetDatabaseState()
{
    return QorVariant(static_cast<int32_t>(m_DatabaseState));
}

void GeomObjectBase::SetHitTest(bool hitTest)
{
    SetFlagBits(ObjectFlags::NotHitTestable, !hitTest);
}

void GeomObjectBase::SetFlagBits(uint16_t bits, bool on)
{
    m_Flags = on ? uint16_t(m_Flags | bits) : uint16_t(m_Flags & ~bits);
}

bool GeomObjectBase::IsInDatabase() const
{
    const GeomObjectBase* top = GetTopLevelParent(this);
    return (top ? top : this)->m_DatabaseState == ObjectDatabaseState_InDatabase;
}

uint64_t GeomObjectBase::GetDatabaseAddedRevision() const
{
    const GeomObjectBase* top = GetTopLevelParent(this);
    return (top ? top : this)->m_AddedRevision;
}

void GeomObjectBase::SetSelected(bool selected)
{
    if (selected == IsSelected() || IsHidden() || OwnerChainHasFlag(this, ObjectFlags::Hidden))
        return;
    if (IsLocked() || OwnerChainHasFlag(this, ObjectFlags::Locked))
        return;
    m_PickKind = 0;
    m_SelectionOrder = ObjectService::IncrementSelectionCounter();
    SetFlagBits(ObjectFlags::Selected, selected);
    if (!IsInDatabase())
        return;
    ObjectService::DeferInvalidateViewports();
    ObjectService::SelectionChange();
    // Selection changes how the parts of B-reps are drawn into the pick map.
    if (m_Type == GeomObject_BRep || IsBRepSubObject(this))
        ObjectService::InvalidateHitTestMap();
    ObjectService::ObjectColorChanged(this);
}

void GeomObjectBase::DeselectWithSubObjects()
{
    if (IsSelected())
    {
        SetFlagBits(ObjectFlags::Selected, false);
        ObjectService::SelectionChange();
    }
    for (GeomObjectBase* sub = GetFirstSubObject(); sub; sub = GetNextSubObject(sub))
    {
        if (sub->IsSelected())
        {
            sub->SetFlagBits(ObjectFlags::Selected, false);
            ObjectService::SelectionChange();
        }
    }
}

void GeomObjectBase::SetHidden(bool hidden)
{
    if (hidden == IsHidden())
        return;
    SetFlagBits(ObjectFlags::Hidden, hidden);
    ObjectService::ObjectHiddenChanged(this);
    if (!HasFlag(ObjectFlags::NotHitTestable))
        ObjectService::ClearWaitingPointPickerSnaps();
    if (hidden)
        DeselectWithSubObjects();
    else if (m_Type == GeomObject_BRep)
        ObjectService::EnsureBRepMeshes(this);
    IncrementRevisionIfInDatabase();
}

void GeomObjectBase::SetLocked(bool locked)
{
    if (locked == IsLocked())
        return;
    const bool hitTestable = !HasFlag(ObjectFlags::NotHitTestable);
    SetFlagBits(ObjectFlags::Locked, locked);
    if (hitTestable)
        ObjectService::ClearWaitingPointPickerSnaps();
    ObjectService::ObjectLockedChanged(this);
    if (locked)
        DeselectWithSubObjects();
    IncrementRevisionIfInDatabase();
}

void GeomObjectBase::SetShowPoints(bool show)
{
    if (show == IsShowingPoints())
        return;
    SetFlagBits(ObjectFlags::ShowPoints, show);
    IncrementRevisionIfInDatabase();
}

void GeomObjectBase::SetDisplayMode(DisplayMode_Type mode)
{
    if (mode == m_DisplayMode)
        return;
    m_DisplayMode = mode;
    ObjectService::ObjectWireframeChanged(this);
    IncrementRevisionIfInDatabase();
    if (IsInDatabase())
        ObjectService::ClearWaitingPointPickerSnaps();
}

void GeomObjectBase::IncrementRevisionIfInDatabase() const
{
    if (IsInDatabase())
        ObjectService::IncrementRevision();
}

void GeomObjectBase::SelectionChangeIfSelected() const
{
    if (IsSelected() && IsInDatabase())
        ObjectService::SelectionChange();
}

const std::wstring& GeomObjectBase::GetName() const
{
    static const std::wstring s_Empty;
    return m_Name ? *m_Name : s_Empty;
}

void GeomObjectBase::SetName(const std::wstring& name)
{
    if (name.empty())
        m_Name.reset();
    else if (m_Name)
        *m_Name = name;
    else
        m_Name = std::make_unique<std::wstring>(name);
}

uint32_t GeomObjectBase::GetStyleIndex() const
{
    return ObjectService::ProcessStyleIndex(m_StyleIndex);
}

bool GeomObjectBase::SetStyleIndex(uint32_t index, bool includeSubObjects)
{
    bool changed = false;
    if (index != m_StyleIndex)
    {
        m_StyleIndex = index;
        ObjectService::ObjectColorChanged(this);
        changed = true;
    }
    if (includeSubObjects && m_Type == GeomObject_BRep)
    {
        // Faces first, then edge curves, as the B-rep lists its sub-objects.
        for (GeomObject_Type kind : {GeomObject_Face, GeomObject_Curve})
        {
            for (GeomObjectBase* sub = GetFirstSubObject(); sub; sub = GetNextSubObject(sub))
            {
                if (sub->m_Type != kind || sub->m_StyleIndex == index)
                    continue;
                sub->m_StyleIndex = index;
                ObjectService::ObjectColorChanged(this);
                changed = true;
            }
        }
    }
    if (changed)
        SetPropertiesChanged();
    return changed;
}

void GeomObjectBase::CopyPropertiesTo(GeomObjectProperties& properties) const
{
    properties.showPoints = IsShowingPoints();
    properties.state.clear();
    ObjectService::SerializeVersionedObjectState(this, properties.state);
}

void GeomObjectBase::CopyPropertiesFrom(const GeomObjectProperties& properties)
{
    if (properties.showPoints != IsShowingPoints() && (!properties.showPoints || HasEditPoints()))
        SetFlagBits(ObjectFlags::ShowPoints, properties.showPoints);
    if (!properties.state.empty())
        ObjectService::UnserializeVersionedObjectState(this, properties.state);
    SetPropertiesChanged();
}

void GeomObjectBase::CopyPropertiesTo(GeomObjectBase* other) const
{
    if (!other)
        return;
    GeomObjectProperties properties;
    CopyPropertiesTo(properties);
    other->CopyPropertiesFrom(properties);
}

void GeomObjectBase::CopyPropertiesFrom(const GeomObjectBase* other)
{
    if (other)
        other->CopyPropertiesTo(this);
}

void GeomObjectBase::SetPropertiesChanged()
{
    SetFlagBits(ObjectFlags::PropertiesChanged, true);
    if (m_Type == GeomObject_CurveSegment || IsBRepSubObject(this))
    {
        if (GeomObjectBase* top = GetTopLevelParent(this))
            top->SetFlagBits(ObjectFlags::PropertiesChanged, true);
    }
}

void GeomObjectBase::ClearPropertiesChanged()
{
    SetFlagBits(ObjectFlags::PropertiesChanged, false);
    for (GeomObjectBase* sub = GetFirstSubObject(); sub; sub = GetNextSubObject(sub))
        sub->SetFlagBits(ObjectFlags::PropertiesChanged, false);
}

void GeomObjectBase::CollectSubObjects(std::vector<GeomObjectBase*>& out) const
{
    for (GeomObjectBase* sub = GetFirstSubObject(); sub; sub = GetNextSubObject(sub))
        out.push_back(sub);
}

QorScriptable* GeomObjectBase::GetSubObjects() const
{
    std::vector<GeomObjectBase*> subObjects;
    CollectSubObjects(subObjects);
    return ObjectService::CreateObjectList(subObjects);
}

bool IBoundingPointCallback::AddPoints(const BasePoint3D<double>*, uint64_t)
{
    return true;
}

bool IBoundingPointCallback::AddPolyline(const BasePoint3D<double>* points, uint64_t count)
{
    return AddPoints(points, count);
}

bool IBoundingPointCallback::AddMesh(const DisplayMeshVertices& mesh)
{
    for (uint32_t i = 0; i < mesh.count; ++i)
    {
        const DisplayMeshVertex& vertex = mesh.vertices[i];
        const BasePoint3D<double> point{vertex.x, vertex.y, vertex.z};
        if (!AddPoints(&point, 1))
            return false;
    }
    return true;
}
