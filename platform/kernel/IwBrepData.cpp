#include "kernel/IwBrepData.h"

#include "kernel/IwBrepIO.h"

IwStatus IwBrepData::FromBrep(const IwBrep& brep)
{
    m_stored = IwWriteBrep(brep);
    return IW_SUCCESS;
}

IwBrep* IwBrepData::MakeBrep(IwContext& context) const
{
    return IsEmpty() ? nullptr : IwReadBrep(context, m_stored.data(), m_stored.size());
}
