/*
 * Keeps the system's own data on kernel objects as attributes looked up by id. Setters such as
 * SetUUID go through FindOrAdd, so an attribute already on the object is updated in place and a
 * missing one is first made in the object's context. Getters go through Find and answer null or
 * false when nothing is stored. Functions for a whole B-rep collect its elements first and then
 * apply the single-object function to each.
 */
#include "kernel/KernelAttributes.h"

#include "platform/kernel/IwBrep.h"
#include "platform/kernel/IwContext.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwSurface.h"

namespace
{
// The cast is unchecked: the id alone vouches for the class, so an id must be used with one
// attribute class only. A null object gives null, like a missing attribute.
template <class A>
A* Find(const IwAObject* object, std::uint64_t id)
{
    return object ? static_cast<A*>(object->FindAttribute(id)) : nullptr;
}

// The object's attribute of the id, made by `make` and attached when missing.
template <class A, class Make>
A* FindOrAdd(IwAObject* object, std::uint64_t id, Make make)
{
    if (A* found = Find<A>(object, id))
        return found;
    // Find accepts a null object, but from here on the object must exist. The attribute is made in
    // the object's own context, whichever thread calls.
    A* made = make(*object->GetContext());
    object->AddAttribute(made);
    return made;
}

// Calls `each` on a list gathered beforehand, so the callback may add or remove attributes while
// the loop runs. A null B-rep has no edges to visit.
template <class Each>
void ForEdges(IwBrep* brep, Each each)
{
    if (!brep)
        return;
    IwTArray<IwEdge*> edges;
    brep->GetEdges(edges);
    for (IwEdge* edge : edges)
        each(edge);
}

template <class Each>
void ForFaces(IwBrep* brep, Each each)
{
    if (!brep)
        return;
    IwTArray<IwFace*> faces;
    brep->GetFaces(faces);
    for (IwFace* face : faces)
        each(face);
}
}

void SetQorPointer(IwAObject* object, GeomObjectBase* documentObject)
{
    if (!object)
        return;
    if (!documentObject)
    {
        RemoveAttribute(object, QorPointerAttributeID);
        return;
    }
    // The attribute is made empty and the pointer is set afterwards, so a new and an existing
    // attribute take the same path.
    FindOrAdd<QorPointerAttribute>(object, QorPointerAttributeID, [](IwContext& context) {
        return new QorPointerAttribute(context, nullptr);
    })->m_object = documentObject;
}

// Null can mean no object, no attribute, or an attribute that holds null, as on a copy.
GeomObjectBase* GetQorPointer(const IwAObject* object)
{
    auto* attribute = Find<QorPointerAttribute>(object, QorPointerAttributeID);
    return attribute ? attribute->m_object : nullptr;
}

IwCurve* GetTrimmedCurveOfEdge(const IwEdge* edge)
{
    if (!edge)
        return nullptr;
    // The edge's own curve counts only while this edge is its owner; otherwise the attribute
    // decides.
    if (edge->GetCurve() && edge->GetCurve()->GetOwner() == edge)
        return edge->GetCurve();
    auto* attribute = Find<TrimmedCurveOfEdgeAttribute>(edge, TrimmedCurveOfEdgeAttributeID);
    return attribute ? attribute->m_curve : nullptr;
}

// Makes the edge the owner of the curve and records it in the attribute. GetTrimmedCurveOfEdge
// still prefers the edge's own curve if the edge owns that one. Both arguments must be non-null.
void SetTrimmedCurveOfEdge(IwEdge* edge, IwCurve* curve)
{
    curve->SetOwner(edge);
    FindOrAdd<TrimmedCurveOfEdgeAttribute>(edge, TrimmedCurveOfEdgeAttributeID, [](IwContext& context) {
        return new TrimmedCurveOfEdgeAttribute(context, nullptr);
    })->m_curve = curve;
}

// Makes the object its own ancestor, so that results which inherit the attribute name this object.
// Calling it again resets an inherited ancestor to the object itself.
void InitializeAncestorAttribute(IwAObject* object)
{
    FindOrAdd<AncestorAttribute>(object, AncestorAttributeID, [](IwContext& context) {
        return new AncestorAttribute(context, nullptr);
    })->m_ancestor = object;
}

// Needs a B-rep, unlike the face and edge forms, which do nothing for null.
void InitializeAncestorSurfaces(IwBrep* brep)
{
    IwTArray<IwSurface*> surfaces;
    brep->GetSurfaces(surfaces);
    for (IwSurface* surface : surfaces)
        InitializeAncestorAttribute(surface);
}

void InitializeAncestorFaces(IwBrep* brep)
{
    ForFaces(brep, [](IwFace* face) { InitializeAncestorAttribute(face); });
}

void InitializeAncestorEdges(IwBrep* brep)
{
    ForEdges(brep, [](IwEdge* edge) { InitializeAncestorAttribute(edge); });
}

void InitializeAncestorCurves(IwBrep* brep)
{
    IwTArray<IwCurve*> curves;
    brep->GetCurves(curves);
    for (IwCurve* curve : curves)
        InitializeAncestorAttribute(curve);
}

IwAObject* GetAncestorAttribute(const IwAObject* object)
{
    auto* attribute = Find<AncestorAttribute>(object, AncestorAttributeID);
    return attribute ? attribute->m_ancestor : nullptr;
}

void RemoveAncestorAttribute(IwAObject* object)
{
    RemoveAttribute(object, AncestorAttributeID);
}

// Gives each edge an attribute of its own with an empty list. It does not look for an existing
// attribute as FindOrAdd does, so it is meant for edges that carry none.
void InitializeSharedEdgeAttributes(IwBrep* brep)
{
    ForEdges(brep, [](IwEdge* edge) { edge->AddAttribute(new SharedEdgeAttribute(*edge->GetContext())); });
}

void RemoveSharedEdgeAttributes(IwBrep* brep)
{
    ForEdges(brep, [](IwEdge* edge) { RemoveAttribute(edge, SharedEdgeAttributeID); });
}

// The result points into the attribute: changes to the list are seen from every edge that carries
// the same attribute, and the pointer must not be kept after the attribute is gone.
IwTArray<IwEdge*>* GetSharedEdgeAttribute(const IwEdge* edge)
{
    auto* attribute = Find<SharedEdgeAttribute>(edge, SharedEdgeAttributeID);
    return attribute ? &attribute->m_edges : nullptr;
}

void SetUUID(IwAObject* object, const QUuid& id)
{
    FindOrAdd<UUIDAttribute>(object, UUIDAttributeID, [](IwContext& context) {
        return new UUIDAttribute(context, QUuid());
    })->m_id = id;
}

bool GetUUID(const IwAObject* object, QUuid& id)
{
    auto* attribute = Find<UUIDAttribute>(object, UUIDAttributeID);
    // The id is written in both cases, so a caller never keeps an old value; the return value
    // tells a stored null id from a missing one.
    id = attribute ? attribute->m_id : QUuid();
    return attribute != nullptr;
}

void RemoveUUID(IwAObject* object)
{
    RemoveAttribute(object, UUIDAttributeID);
}

void SetFlag(IwAObject* object, std::uint32_t bits, bool on)
{
    auto* attribute = FindOrAdd<FlagsAttribute>(object, FlagsAttributeID, [](IwContext& context) {
        return new FlagsAttribute(context, 0);
    });
    // Other bits stay as they are: flags 1 with bits 8 turned on give 9, and turning 1 off then
    // leaves 8. Clearing the last bit leaves an attribute with flags 0.
    attribute->m_flags = on ? attribute->m_flags | bits : attribute->m_flags & ~bits;
}

bool GetFlag(const IwAObject* object, std::uint32_t bits)
{
    auto* attribute = Find<FlagsAttribute>(object, FlagsAttributeID);
    return attribute && (attribute->m_flags & bits) != 0;
}

void RemoveFlags(IwAObject* object)
{
    RemoveAttribute(object, FlagsAttributeID);
}

void SetObjectState(IwAObject* object, std::vector<std::uint8_t>& bytes, bool topLevel)
{
    if (!object)
        return;
    // A fresh record is made instead of changing the one held, because copies of the attribute may
    // share that one and must keep their state.
    auto* data = new ObjectStateAttribute::ObjectStateData;
    data->m_bytes.swap(bytes);
    data->m_topLevel = topLevel;
    // Assigning releases the record held before; copies that share it keep it alive.
    FindOrAdd<ObjectStateAttribute>(object, ObjectStateAttributeID, [](IwContext& context) {
        return new ObjectStateAttribute(context, ObjectStateAttributeID, 0, nullptr);
    })->m_data = data;
}

// On failure `bytes` is null and `topLevel` is left untouched. On success `bytes` points into the
// shared record and is valid only while some attribute or reference holds that record.
bool GetObjectState(const IwAObject* object, const std::vector<std::uint8_t>*& bytes, bool* topLevel)
{
    bytes = nullptr;
    auto* attribute = Find<ObjectStateAttribute>(object, ObjectStateAttributeID);
    if (!attribute || !attribute->m_data)
        return false;
    bytes = &attribute->m_data->m_bytes;
    if (topLevel)
        *topLevel = attribute->m_data->m_topLevel;
    return true;
}

// Writes into the shared record, so the change shows on every object whose attribute shares it.
// Without a stored state nothing happens.
void SetObjectStateFromTopLevelObjectFlag(IwAObject* object, bool topLevel)
{
    auto* attribute = Find<ObjectStateAttribute>(object, ObjectStateAttributeID);
    if (attribute && attribute->m_data)
        attribute->m_data->m_topLevel = topLevel;
}

void CopyObjectState(const IwAObject* from, IwAObject* to)
{
    if (!from || !to)
        return;
    // Removed first so that `to` ends up without a state when `from` has none. The two must be
    // different objects.
    RemoveObjectState(to);
    if (auto* attribute = Find<ObjectStateAttribute>(from, ObjectStateAttributeID))
        to->AddAttribute(attribute->MakeCopy(*to->GetContext()));
}

void RemoveObjectState(IwAObject* object)
{
    RemoveAttribute(object, ObjectStateAttributeID);
}

void RemoveObjectState(const IwTArray<IwCurve*>& curves)
{
    for (IwCurve* curve : curves)
        RemoveObjectState(curve);
}

// False is stored as well, not treated as removal: GetReversedFlag then returns true with
// `reversed` false.
void SetReversedFlag(IwFace* face, bool reversed)
{
    if (!face)
        return;
    FindOrAdd<BoolAttribute>(face, BoolAttributeID, [](IwContext& context) {
        return new BoolAttribute(context, BoolAttributeID, false);
    })->m_value = reversed;
}

// The return value says whether a flag is stored, not what it is. Without one `reversed` keeps the
// caller's value.
bool GetReversedFlag(const IwFace* face, bool& reversed)
{
    auto* attribute = Find<BoolAttribute>(face, BoolAttributeID);
    if (!attribute)
        return false;
    reversed = attribute->m_value;
    return true;
}

void RemoveReversedFlag(IwFace* face)
{
    RemoveAttribute(face, BoolAttributeID);
}

void RemoveReversedFlags(IwBrep* brep)
{
    ForFaces(brep, [](IwFace* face) { RemoveReversedFlag(face); });
}

void RemoveAttribute(IwAObject* object, std::uint64_t id)
{
    if (!object)
        return;
    if (IwAttribute* attribute = object->FindAttribute(id))
        object->RemoveAttribute(attribute, 0);
}

void RemoveAttributeFromFaces(IwBrep* brep, std::uint64_t id)
{
    ForFaces(brep, [id](IwFace* face) { RemoveAttribute(face, id); });
}

void RemoveAttributeFromSurfaces(IwBrep* brep, std::uint64_t id)
{
    // Surfaces are reached through their faces, so one shared by two faces is visited twice; the
    // second visit finds nothing left to remove.
    ForFaces(brep, [id](IwFace* face) { RemoveAttribute(face->GetSurface(), id); });
}

void RemoveAttributeFromEdges(IwBrep* brep, std::uint64_t id)
{
    ForEdges(brep, [id](IwEdge* edge) { RemoveAttribute(edge, id); });
}

void RemoveAttributeFromCurves(IwBrep* brep, std::uint64_t id)
{
    // An edge without a curve passes null here, which RemoveAttribute accepts.
    ForEdges(brep, [id](IwEdge* edge) { RemoveAttribute(edge->GetCurve(), id); });
}

namespace
{
void RemoveAllAttributesBut(IwAObject* object, bool keepColor)
{
    if (!object)
        return;
    IwTArray<IwAttribute*> attributes;
    // The attributes are copied into a list first, because removing them while walking the
    // object's own collection would disturb the walk.
    object->GetAttributes(attributes);
    for (IwAttribute* attribute : attributes)
    {
        // With keepColor, id 100 stays and an id such as 10005 goes; without it every id goes,
        // including attributes this system did not attach.
        if (!keepColor || attribute->GetAttributeID() != ColorAttributeID)
            object->RemoveAttribute(attribute, 0);
    }
}
}

void RemoveAllAttributes(IwAObject* object)
{
    RemoveAllAttributesBut(object, false);
}

void RemoveAllAttributesExceptColor(IwAObject* object)
{
    RemoveAllAttributesBut(object, true);
}
