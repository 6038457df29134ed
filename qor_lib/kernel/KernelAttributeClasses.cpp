#include "kernel/KernelAttributeClasses.h"

#include "kernel/IwTopology.h"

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
