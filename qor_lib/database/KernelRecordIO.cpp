#include "database/KernelRecordIO.h"

IwStatus WriterIO::WriteLongs(const std::uint32_t* values, std::size_t count)
{
    m_Serializer.WriteBytes(values, count * sizeof(std::uint32_t));
    return IW_SUCCESS;
}

IwStatus WriterIO::WriteDoubles(const double* values, std::size_t count)
{
    m_Serializer.WriteBytes(values, count * sizeof(double));
    return IW_SUCCESS;
}

IwStatus WriterIO::WriteFloats(const float* values, std::size_t count)
{
    m_Serializer.WriteBytes(values, count * sizeof(float));
    return IW_SUCCESS;
}

IwStatus WriterIO::WriteCharacters(const char* values, std::size_t count)
{
    m_Serializer.WriteBytes(values, count);
    return IW_SUCCESS;
}

IwStatus WriterIO::WriteLong(std::int32_t value)
{
    m_Serializer.WriteValue(value);
    return IW_SUCCESS;
}

IwStatus WriterIO::WriteBoolean(int value)
{
    m_Serializer.WriteValue(static_cast<std::int32_t>(value));
    return IW_SUCCESS;
}

IwStatus WriterIO::WriteDouble(double value)
{
    m_Serializer.WriteValue(value);
    return IW_SUCCESS;
}

IwStatus WriterIO::WriteShort(std::int16_t value)
{
    m_Serializer.WriteValue(value);
    return IW_SUCCESS;
}

IwStatus ByteReaderIO::ReadLongs(std::uint32_t* values, std::size_t count)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(values), count * sizeof(std::uint32_t));
}

IwStatus ByteReaderIO::ReadDoubles(double* values, std::size_t count)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(values), count * sizeof(double));
}

IwStatus ByteReaderIO::ReadFloats(float* values, std::size_t count)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(values), count * sizeof(float));
}

IwStatus ByteReaderIO::ReadCharacters(char* values, std::size_t count)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(values), count);
}

IwStatus ByteReaderIO::ReadLong(std::int32_t& value)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(&value), sizeof(value));
}

IwStatus ByteReaderIO::ReadLong(std::uint32_t& value)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(&value), sizeof(value));
}

IwStatus ByteReaderIO::ReadBoolean(int& value)
{
    std::int32_t stored = 0;
    const IwStatus status = ReadBytes(reinterpret_cast<std::uint8_t*>(&stored), sizeof(stored));
    value = stored;
    return status;
}

IwStatus ByteReaderIO::ReadDouble(double& value)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(&value), sizeof(value));
}

IwStatus ByteReaderIO::ReadShort(std::int16_t& value)
{
    return ReadBytes(reinterpret_cast<std::uint8_t*>(&value), sizeof(value));
}

IwStatus ReaderIO::ReadBytes(std::uint8_t* destination, std::uint64_t n)
{
    m_Unserializer.ReadBytes(destination, n);
    return IW_SUCCESS;
}

IwStatus ValidatorIO::ReadBytes(std::uint8_t* destination, std::uint64_t n)
{
    const std::vector<SerializationPage>& pages = m_Serializer.GetRawPages();
    while (n > 0)
    {
        if (m_Page < pages.size() && m_Offset == m_Serializer.GetPageSize())
        {
            ++m_Page;
            m_Offset = 0;
        }
        if (m_Page >= pages.size() || m_Offset >= pages[m_Page].used)
            return IW_ERR_GENERAL;
        const SerializationPage& page = pages[m_Page];
        const std::uint64_t take = std::min(n, page.used - m_Offset);
        std::memcpy(destination, page.data.get() + m_Offset, take);
        destination += take;
        m_Offset += take;
        n -= take;
    }
    return IW_SUCCESS;
}
