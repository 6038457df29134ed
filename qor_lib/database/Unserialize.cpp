#include "database/Serialize.h"

#include <algorithm>
#include <climits>

using namespace ObjectStream;

namespace
{
// Deflate never expands more than this many times, so a header that claims a larger raw size for its
// compressed part is false; it bounds what a reader may ever be asked to allocate.
constexpr uint64_t c_MaxInflateRatio = 1032;

template <class T> T Load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}
} // namespace

Unserializer::Unserializer(uint64_t pageSize) : m_PageSize(std::max<uint64_t>(pageSize, 16))
{
}

Unserializer::Unserializer(const uint8_t* data, uint64_t length, uint64_t pageSize) : Unserializer(pageSize)
{
    Init(data, length);
}

Unserializer::~Unserializer()
{
    if (m_Initialised)
        inflateEnd(&m_Inflate);
}

void Unserializer::Init(const uint8_t* data, uint64_t length)
{
    m_Position = 0;
    m_CompressedConsumed = 0;
    m_CompressedSize = 0;
    m_RawSize = 0;
    m_Filled = 0;
    m_ReadOffset = 0;
    m_StreamEnded = false;
    m_Input = nullptr;
    m_LargeChunks.clear();
    if (!data || length < c_SmallHeaderSize)
        throw serialize_error();
    uint64_t headerSize = c_SmallHeaderSize;
    const auto magic = Load<uint32_t>(data);
    if (magic == c_LargeMagic && length >= c_LargeHeaderSize)
    {
        m_CompressedSize = Load<uint64_t>(data + 8);
        m_RawSize = Load<uint64_t>(data + 16);
        const auto count = Load<uint64_t>(data + 24);
        if (count > (length - c_LargeHeaderSize) / c_LargeEntrySize)
            throw serialize_error();
        headerSize = c_LargeHeaderSize + c_LargeEntrySize * count;
        for (uint64_t i = 0; i < count; ++i)
        {
            const uint8_t* entry = data + c_LargeHeaderSize + c_LargeEntrySize * i;
            m_LargeChunks[Load<uint64_t>(entry)] = Load<uint64_t>(entry + 8);
        }
    }
    else if (magic == c_SmallMagic)
    {
        m_CompressedSize = Load<uint32_t>(data + 8);
        m_RawSize = Load<uint32_t>(data + 12);
    }
    else
    {
        throw serialize_error();
    }
    if (m_CompressedSize > length - headerSize ||
        m_RawSize / c_MaxInflateRatio > m_CompressedSize)
        throw serialize_error();
    m_Input = data + headerSize;
    if (!m_Initialised)
    {
        m_Page.reset(new uint8_t[m_PageSize]);
        if (inflateInit(&m_Inflate) != Z_OK)
            throw std::bad_alloc();
        m_Initialised = true;
    }
    else
    {
        inflateReset(&m_Inflate);
    }
}

void Unserializer::Decompress()
{
    m_Filled = 0;
    m_ReadOffset = 0;
    if (m_StreamEnded || !m_Input)
        return;
    m_Inflate.next_out = m_Page.get();
    m_Inflate.avail_out = static_cast<uInt>(m_PageSize);
    for (;;)
    {
        // Input goes in pieces that zlib's 32-bit counters can take.
        const uint64_t piece = std::min<uint64_t>(m_CompressedSize - m_CompressedConsumed, UINT_MAX);
        m_Inflate.next_in = const_cast<uint8_t*>(m_Input + m_CompressedConsumed);
        m_Inflate.avail_in = static_cast<uInt>(piece);
        const int result = inflate(&m_Inflate, Z_NO_FLUSH);
        m_CompressedConsumed += piece - m_Inflate.avail_in;
        if (result == Z_STREAM_END)
        {
            m_StreamEnded = true;
            break;
        }
        // No progress is possible: the compressed part ended before the zlib stream did.
        if (result == Z_BUF_ERROR)
            break;
        if (result != Z_OK)
            throw serialize_error();
        if (m_Inflate.avail_out == 0)
            break;
    }
    m_Filled = m_PageSize - m_Inflate.avail_out;
}

void Unserializer::ReadBytes(void* destination, uint64_t n)
{
    if (n > m_RawSize - m_Position)
        throw serialize_error();
    auto* out = static_cast<uint8_t*>(destination);
    while (n > 0)
    {
        if (m_ReadOffset == m_Filled)
        {
            Decompress();
            if (m_Filled == 0)
                throw serialize_error();
        }
        const uint64_t take = std::min(n, m_Filled - m_ReadOffset);
        if (out)
        {
            std::memcpy(out, m_Page.get() + m_ReadOffset, take);
            out += take;
        }
        m_ReadOffset += take;
        m_Position += take;
        n -= take;
    }
}

uint64_t Unserializer::CheckCount(uint64_t count, uint64_t itemSize, const ChunkHeader* chunk) const
{
    const uint64_t end = chunk ? std::min(chunk->end, m_RawSize) : m_RawSize;
    const uint64_t left = end > m_Position ? end - m_Position : 0;
    if (itemSize > 0 && count > left / itemSize)
        throw serialize_error();
    return count;
}

void Unserializer::Read(std::wstring& text)
{
    const uint64_t count = CheckCount(ReadValue<uint32_t>(), sizeof(uint16_t));
    std::vector<uint16_t> units(count);
    ReadBytes(units.data(), count * sizeof(uint16_t));
    text.clear();
    text.reserve(count);
    for (size_t i = 0; i < units.size(); ++i)
    {
        const uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            text.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        }
        else
        {
            text.push_back(static_cast<wchar_t>(unit));
        }
    }
}

void Unserializer::Read(std::vector<uint8_t>& bytes)
{
    bytes.resize(CheckCount(ReadValue<uint64_t>(), 1));
    ReadBytes(bytes.data(), bytes.size());
}

void Unserializer::Read(std::vector<BasePoint2D<double>>& points)
{
    points.resize(CheckCount(ReadValue<uint64_t>(), 2 * sizeof(double)));
    for (BasePoint2D<double>& point : points)
    {
        point.x = ReadValue<double>();
        point.y = ReadValue<double>();
    }
}

QUuid Unserializer::ReadId()
{
    QUuid id;
    ReadBytes(&id, 16);
    return id;
}

BasePoint3D<double> Unserializer::ReadPoint()
{
    BasePoint3D<double> point;
    point.x = ReadValue<double>();
    point.y = ReadValue<double>();
    point.z = ReadValue<double>();
    return point;
}

void Unserializer::ReadChunkHeader(ChunkHeader& header)
{
    const auto word = ReadValue<uint16_t>();
    const auto length = ReadValue<uint32_t>();
    if ((word & c_LargeChunkBit) == 0)
    {
        header.type = word;
        header.length = length;
    }
    else
    {
        const auto found = m_LargeChunks.find(m_Position);
        if (length != 0 || found == m_LargeChunks.end())
            throw serialize_error();
        header.type = static_cast<uint16_t>(word & ~c_LargeChunkBit);
        header.length = found->second;
    }
    if (header.length > m_RawSize - m_Position)
        throw serialize_error();
    header.end = m_Position + header.length;
}

bool Unserializer::IsChunkFinished(const ChunkHeader& header) const
{
    if (m_Position > header.end)
        throw serialize_error();
    return m_Position == header.end;
}

void Unserializer::FinishChunk(const ChunkHeader& header)
{
    if (m_Position > header.end)
        throw serialize_error();
    ReadBytes(nullptr, header.end - m_Position);
}

void Unserializer::SkipChunk(const ChunkHeader& header)
{
    if (m_Position != header.end - header.length)
        throw serialize_error();
    ReadBytes(nullptr, header.length);
}

Unserializer& GetSmallPageUnser()
{
    thread_local std::unique_ptr<Unserializer> s_TlsSmallPageUnser;
    if (!s_TlsSmallPageUnser)
        s_TlsSmallPageUnser = std::make_unique<Unserializer>(c_SmallPageSize);
    return *s_TlsSmallPageUnser;
}
