#include "kernel/KernelAttributeClasses.h"

#include "platform/kernel/IwTopology.h"

IwAttribute* QorPointerAttribute::MakeCopy(IwContext& context) const
{
    return new QorPointerAttribute(context, nullptr);
}

IwAttribute* AncestorAttribute::MakeCopy(IwContext& context) const
{
    return new AncestorAttribute(context, m_ancestor);
}

IwAttribute* TrimmedCurveOfEdgeAttribute::MakeCopy(IwContext& context) const
{
    return new TrimmedCurveOfEdgeAttribute(context, nullptr);
}

IwAttribute* SharedEdgeAttribute::MakeCopy(IwContext& context) const
{
    return new SharedEdgeAttribute(context);
}

void SharedEdgeAttribute::Copy(IwAObject&, IwAObject& to)
{
    if (!to.IsKindOf(IW_TYPE_EDGE))
        return;
    m_edges.Add(static_cast<IwEdge*>(&to));
    to.AddAttribute(this);
}

void SharedEdgeAttribute::Destruction(IwAObject& owner)
{
    std::size_t index = 0;
    if (owner.IsKindOf(IW_TYPE_EDGE) && m_edges.FindElement(static_cast<IwEdge*>(&owner), index))
        m_edges.RemoveAt(index);
}

IwAttribute* UUIDAttribute::MakeCopy(IwContext& context) const
{
    return new UUIDAttribute(context, m_id);
}

IwAttribute* FlagsAttribute::MakeCopy(IwContext& context) const
{
    return new FlagsAttribute(context, m_flags);
}

IwAttribute* ObjectStateAttribute::MakeCopy(IwContext& context) const
{
    return new ObjectStateAttribute(context, GetAttributeID(), GetBehaviour(), m_data.Get());
}

IwAttribute* BoolAttribute::MakeCopy(IwContext& context) const
{
    return new BoolAttribute(context, GetAttributeID(), m_value);
}

void UUIDAttribute::GetElements(IwAttributeElements& elements) const
{
    const QByteArray bytes = m_id.toRfc4122();
    elements.characters.assign(bytes.begin(), bytes.end());
}

void FlagsAttribute::GetElements(IwAttributeElements& elements) const
{
    elements.longs = {m_flags};
}

void ObjectStateAttribute::GetElements(IwAttributeElements& elements) const
{
    if (!m_data)
        return;
    elements.longs = {m_data->m_topLevel ? 1 : 0};
    elements.characters.assign(m_data->m_bytes.begin(), m_data->m_bytes.end());
}

void BoolAttribute::GetElements(IwAttributeElements& elements) const
{
    elements.longs = {m_value ? 1 : 0};
}

namespace
{
// The stored attributes come back through these when the kernel reads a B-rep or curve.
const bool s_factoriesRegistered = [] {
    IwRegisterAttributeFactory(UUIDAttributeID, [](IwContext& context, long, const IwAttributeElements& e) -> IwAttribute* {
        if (e.characters.size() != 16)
            return nullptr;
        return new UUIDAttribute(context, QUuid::fromRfc4122(QByteArray(e.characters.data(), 16)));
    });
    IwRegisterAttributeFactory(FlagsAttributeID, [](IwContext& context, long, const IwAttributeElements& e) -> IwAttribute* {
        return e.longs.size() == 1 ? new FlagsAttribute(context, static_cast<std::uint32_t>(e.longs[0])) : nullptr;
    });
    IwRegisterAttributeFactory(ObjectStateAttributeID, [](IwContext& context, long behaviour,
                                                          const IwAttributeElements& e) -> IwAttribute* {
        auto* data = new ObjectStateAttribute::ObjectStateData;
        data->m_topLevel = !e.longs.empty() && e.longs[0] != 0;
        data->m_bytes.assign(e.characters.begin(), e.characters.end());
        return new ObjectStateAttribute(context, ObjectStateAttributeID, behaviour, data);
    });
    IwRegisterAttributeFactory(BoolAttributeID, [](IwContext& context, long, const IwAttributeElements& e) -> IwAttribute* {
        return e.longs.size() == 1 ? new BoolAttribute(context, BoolAttributeID, e.longs[0] != 0) : nullptr;
    });
    return true;
}();
}
