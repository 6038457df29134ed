#include "platform/kernel/IwBrepData.h"

#include "platform/kernel/IwBrepIO.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwDatabaseIO.h"

#include <algorithm>
#include <limits>

namespace
{
// Stored forms are read in pieces of this size, so that a count taken from a
// damaged stream costs no more memory than the stream really delivers.
constexpr std::size_t c_ReadPiece = 64 * 1024;

IwStatus WriteStored(const std::vector<std::uint8_t>& stored, long format, IwDatabaseIO& io)
{
    if (format != IW_DB_FORMAT || stored.empty() || stored.size() > std::numeric_limits<std::uint32_t>::max())
        return IW_ERR_GENERAL;
    const auto count = static_cast<std::uint32_t>(stored.size());
    IwStatus status = io.WriteLongs(&count, 1);
    if (status == IW_SUCCESS)
        status = io.WriteCharacters(reinterpret_cast<const char*>(stored.data()), stored.size());
    return status;
}

IwStatus ReadStored(long format, IwDatabaseIO& io, std::vector<std::uint8_t>& stored)
{
    if (format != IW_DB_FORMAT)
        return IW_ERR_GENERAL;
    std::uint32_t count = 0;
    IwStatus status = io.ReadLongs(&count, 1);
    stored.clear();
    while (status == IW_SUCCESS && stored.size() < count)
    {
        const std::size_t piece = std::min<std::size_t>(c_ReadPiece, count - stored.size());
        const std::size_t old = stored.size();
        stored.resize(old + piece);
        status = io.ReadCharacters(reinterpret_cast<char*>(stored.data() + old), piece);
    }
    return status == IW_SUCCESS && count == 0 ? IW_ERR_GENERAL : status;
}
} // namespace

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

IwStatus IwBrepData::WriteToDB(long format, IwDatabaseIO& io) const
{
    return WriteStored(m_stored, format, io);
}

IwStatus IwBrepData::ReadFromDB(IwContext& context, long format, IwBrepData*& data, IwDatabaseIO& io)
{
    data = nullptr;
    std::vector<std::uint8_t> stored;
    const IwStatus status = ReadStored(format, io, stored);
    if (status != IW_SUCCESS)
        return status;
    data = new IwBrepData(context);
    data->m_stored = std::move(stored);
    return IW_SUCCESS;
}

IwStatus IwBrepData::WriteCurveToDB(const IwCurve& curve, long format, IwDatabaseIO& io)
{
    return WriteStored(IwWriteCurve(curve), format, io);
}

IwStatus IwBrepData::ReadCurveFromDB(IwContext& context, long format, IwCurve*& curve, IwDatabaseIO& io)
{
    curve = nullptr;
    std::vector<std::uint8_t> stored;
    const IwStatus status = ReadStored(format, io, stored);
    if (status != IW_SUCCESS)
        return status;
    curve = IwReadCurve(context, stored.data(), stored.size());
    return curve ? IW_SUCCESS : IW_ERR_GENERAL;
}
