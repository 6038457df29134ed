#include "platform/kernel/IwBrepData.h"

#include "platform/kernel/IwBrepIO.h"

IwStatus IwBrepData::FromBrep(const IwBrep& brep)
{
    std::vector<std::uint8_t> stored = IwWriteBrep(brep);
    if (stored.empty())
        return IW_ERR_GENERAL;
    m_stored = std::move(stored);
    return IW_SUCCESS;
}

IwBrep* IwBrepData::MakeBrep(IwContext& context) const
{
    return IsEmpty() ? nullptr : IwReadBrep(context, m_stored.data(), m_stored.size());
}
