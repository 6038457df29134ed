#pragma once

#include "platform/kernel/IwAttribute.h"
#include "script/RefCounted.h"

#include <QUuid>

#include <cstdint>
#include <vector>

class GeomObjectBase;
class IwCurve;
class IwEdge;

// The system's attributes on kernel objects, by id. The id, flag, state and
// boolean attributes are kept when the kernel stores a B-rep or curve; the
// pointers are not (they mean nothing once read back). The kernel's own colour
// attribute has id 100; ids 10006 and 10009 belong to the boolean and offset
// operations.
constexpr std::uint64_t QorPointerAttributeID = 10000;
constexpr std::uint64_t AncestorAttributeID = 10001;
constexpr std::uint64_t TrimmedCurveOfEdgeAttributeID = 10002;
constexpr std::uint64_t SharedEdgeAttributeID = 10003;
constexpr std::uint64_t UUIDAttributeID = 10004;
constexpr std::uint64_t FlagsAttributeID = 10005;
constexpr std::uint64_t ObjectStateAttributeID = 10007;
constexpr std::uint64_t BoolAttributeID = 10008;
constexpr std::uint64_t ColorAttributeID = 100;

// The document object that shows a kernel object (not owned). A copy of a
// kernel object belongs to no document object, so copies carry null.
class QorPointerAttribute : public IwAttribute
{
public:
    QorPointerAttribute(IwContext& context, GeomObjectBase* object)
        : IwAttribute(context, QorPointerAttributeID), m_object(object)
    {
    }
    IwAttribute* MakeCopy(IwContext& context) const override;

    GeomObjectBase* m_object;
};

// The kernel object that an object made by a modelling operation came from (not owned).
class AncestorAttribute : public IwAttribute
{
public:
    AncestorAttribute(IwContext& context, IwAObject* ancestor)
        : IwAttribute(context, AncestorAttributeID), m_ancestor(ancestor)
    {
    }
    IwAttribute* MakeCopy(IwContext& context) const override;

    IwAObject* m_ancestor;
};

// The 3D curve that represents an edge when the edge's own curve is not it (not owned).
class TrimmedCurveOfEdgeAttribute : public IwAttribute
{
public:
    TrimmedCurveOfEdgeAttribute(IwContext& context, IwCurve* curve)
        : IwAttribute(context, TrimmedCurveOfEdgeAttributeID), m_curve(curve)
    {
    }
    IwAttribute* MakeCopy(IwContext& context) const override;

    IwCurve* m_curve;
};

// The group of edges made from one edge. It is not copied: the one attribute
// is attached to every edge made from its source edge, and lists those edges.
class SharedEdgeAttribute : public IwAttribute
{
public:
    explicit SharedEdgeAttribute(IwContext& context) : IwAttribute(context, SharedEdgeAttributeID, 1) {}
    IwAttribute* MakeCopy(IwContext& context) const override;
    void Copy(IwAObject& from, IwAObject& to) override;
    void Destruction(IwAObject& owner) override;

    IwTArray<IwEdge*> m_edges;
};

// The document id.
class UUIDAttribute : public IwAttribute
{
public:
    UUIDAttribute(IwContext& context, const QUuid& id) : IwAttribute(context, UUIDAttributeID), m_id(id) {}
    IwAttribute* MakeCopy(IwContext& context) const override;
    void GetElements(IwAttributeElements& elements) const override;

    QUuid m_id;
};

// Flag bits of a sub-object read from a file.
class FlagsAttribute : public IwAttribute
{
public:
    static constexpr std::uint32_t Selected = 1;
    static constexpr std::uint32_t Hidden = 2;
    static constexpr std::uint32_t Locked = 8;

    FlagsAttribute(IwContext& context, std::uint32_t flags) : IwAttribute(context, FlagsAttributeID), m_flags(flags)
    {
    }
    IwAttribute* MakeCopy(IwContext& context) const override;
    void GetElements(IwAttributeElements& elements) const override;

    std::uint32_t m_flags;
};

// The serialized state of the document object that shows a kernel object,
// shared by every copy of the attribute.
class ObjectStateAttribute : public IwAttribute
{
public:
    class ObjectStateData : public QorRefCounted
    {
    public:
        std::vector<std::uint8_t> m_bytes;
        // True on the kernel object of a whole document object, false on those of its sub-objects.
        bool m_topLevel = false;
    };

    ObjectStateAttribute(IwContext& context, std::uint64_t id, long behaviour, ObjectStateData* data)
        : IwAttribute(context, id, behaviour), m_data(data)
    {
    }
    IwAttribute* MakeCopy(IwContext& context) const override;
    void GetElements(IwAttributeElements& elements) const override;

    CRefPtr<ObjectStateData> m_data;
};

// One boolean; on faces: the orientation is reversed.
class BoolAttribute : public IwAttribute
{
public:
    BoolAttribute(IwContext& context, std::uint64_t id, bool value) : IwAttribute(context, id), m_value(value) {}
    IwAttribute* MakeCopy(IwContext& context) const override;
    void GetElements(IwAttributeElements& elements) const override;

    bool m_value;
};
