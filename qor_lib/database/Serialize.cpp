#include "database/Serialize.h"

#include "runtime/ClipboardFormats.h"

#include <algorithm>
#include <climits>

using namespace ObjectStream;

namespace
{
SerializationPage MakePage(uint64_t size)
{
    SerializationPage page;
    page.data.reset(new uint8_t[size]);
    page.size = size;
    return page;
}

// Appends the UTF-16 form of the wide string's code points.
void ToUtf16(const std::wstring& text, std::vector<uint16_t>& out)
{
    out.clear();
    out.reserve(text.size());
    for (wchar_t c : text)
    {
        const auto code = static_cast<uint32_t>(c);
        if (code > 0xFFFF && code <= 0x10FFFF)
        {
            out.push_back(static_cast<uint16_t>(0xD800 + ((code - 0x10000) >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
        {
            out.push_back(static_cast<uint16_t>(code));
        }
    }
}
} // namespace

Serializer::Serializer(uint64_t pageSize, int windowBits, int memLevel) : m_PageSize(std::max<uint64_t>(pageSize, 16))
{
    m_RawPages.push_back(MakePage(m_PageSize));
    if (deflateInit2(&m_Deflate, 9, Z_DEFLATED, windowBits, memLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::bad_alloc();
}

Serializer::~Serializer()
{
    deflateEnd(&m_Deflate);
}

void Serializer::Init()
{
    deflateReset(&m_Deflate);
    ResetPages();
    ResetCompressedPages();
    m_RawTotal = 0;
    m_CompressedTotal = 0;
    m_Finished = false;
    m_CompressionLock = 0;
    m_LargeChunks.clear();
}

void Serializer::NextPage()
{
    ++m_Current;
    if (m_Current == m_RawPages.size())
        m_RawPages.push_back(MakePage(m_PageSize));
}

void Serializer::ResetPages()
{
    for (SerializationPage& page : m_RawPages)
        page.used = 0;
    m_Current = 0;
}

void Serializer::AddCompressedPage()
{
    m_CompressedPages.push_back(MakePage(m_PageSize));
}

void Serializer::ResetCompressedPages()
{
    if (m_CompressedPages.size() > 1)
        m_CompressedPages.resize(1);
    for (SerializationPage& page : m_CompressedPages)
        page.used = 0;
}

void Serializer::WriteBytes(const void* data, uint64_t n)
{
    if (m_Finished)
        throw serialize_error();
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (n > 0)
    {
        if (m_RawPages[m_Current].used == m_PageSize)
            NextPage();
        SerializationPage& page = m_RawPages[m_Current];
        const uint64_t take = std::min(n, m_PageSize - page.used);
        std::memcpy(page.data.get() + page.used, bytes, take);
        page.used += take;
        m_RawTotal += take;
        bytes += take;
        n -= take;
        if (page.used == m_PageSize)
            Compress();
    }
}

void Serializer::Write(const std::wstring& text)
{
    std::vector<uint16_t> units;
    ToUtf16(text, units);
    if (units.size() > UINT32_MAX)
        throw serialize_error();
    WriteValue(static_cast<uint32_t>(units.size()));
    WriteBytes(units.data(), units.size() * sizeof(uint16_t));
}

void Serializer::Write(const std::vector<uint8_t>& bytes)
{
    WriteValue(static_cast<uint64_t>(bytes.size()));
    WriteBytes(bytes.data(), bytes.size());
}

void Serializer::Write(const std::vector<BasePoint2D<double>>& points)
{
    WriteValue(static_cast<uint64_t>(points.size()));
    for (const BasePoint2D<double>& point : points)
    {
        WriteValue(point.x);
        WriteValue(point.y);
    }
}

void Serializer::WriteId(const QUuid& id)
{
    static_assert(sizeof(QUuid) == 16);
    WriteBytes(&id, 16);
}

void Serializer::WritePoint(const BasePoint3D<double>& point)
{
    WriteValue(point.x);
    WriteValue(point.y);
    WriteValue(point.z);
}

void Serializer::Deflate(const uint8_t* data, uint64_t size, int flush)
{
    m_Deflate.next_in = const_cast<uint8_t*>(data);
    for (;;)
    {
        // Input goes in pieces that zlib's 32-bit counters can take.
        const uint64_t piece = std::min<uint64_t>(size, UINT_MAX);
        m_Deflate.avail_in = static_cast<uInt>(piece);
        if (m_CompressedPages.empty() || m_CompressedPages.back().used == m_PageSize)
            AddCompressedPage();
        SerializationPage& out = m_CompressedPages.back();
        m_Deflate.next_out = out.data.get() + out.used;
        m_Deflate.avail_out = static_cast<uInt>(m_PageSize - out.used);
        const int pieceFlush = piece == size ? flush : Z_NO_FLUSH;
        const int result = deflate(&m_Deflate, pieceFlush);
        const uint64_t produced = (m_PageSize - out.used) - m_Deflate.avail_out;
        out.used += produced;
        m_CompressedTotal += produced;
        size -= piece - m_Deflate.avail_in;
        if (result == Z_STREAM_END)
            return;
        if (result != Z_OK && result != Z_BUF_ERROR)
            throw serialize_error();
        if (flush == Z_NO_FLUSH && size == 0 && m_Deflate.avail_in == 0 && m_Deflate.avail_out != 0)
            return;
    }
}

void Serializer::Compress()
{
    if (m_CompressionLock > 0)
        return;
    for (SerializationPage& page : m_RawPages)
    {
        if (page.used == 0)
            break;
        Deflate(page.data.get(), page.used, Z_NO_FLUSH);
    }
    ResetPages();
}

Serializer::ChunkData Serializer::BeginChunk(uint16_t type)
{
    LockCompression();
    ChunkData chunk;
    chunk.type = type;
    chunk.page = m_Current;
    chunk.offset = m_RawPages[m_Current].used;
    WriteValue(type);
    WriteValue(uint32_t(0));
    chunk.bodyStart = m_RawTotal;
    return chunk;
}

void Serializer::Patch(size_t page, uint64_t offset, const void* bytes, uint64_t n)
{
    const auto* source = static_cast<const uint8_t*>(bytes);
    while (n > 0)
    {
        // The header may run on into the following raw page.
        while (offset >= m_PageSize)
        {
            ++page;
            offset -= m_PageSize;
        }
        if (page >= m_RawPages.size())
            throw serialize_error();
        const uint64_t take = std::min(n, m_PageSize - offset);
        std::memcpy(m_RawPages[page].data.get() + offset, source, take);
        offset += take;
        source += take;
        n -= take;
    }
}

void Serializer::EndChunk(ChunkData& chunk)
{
    if (m_CompressionLock == 0 || m_Finished)
        throw serialize_error();
    const uint64_t length = m_RawTotal - chunk.bodyStart;
    if (length < m_LargeChunkThreshold)
    {
        const auto length32 = static_cast<uint32_t>(length);
        Patch(chunk.page, chunk.offset + sizeof(uint16_t), &length32, sizeof(length32));
    }
    else
    {
        const auto type = static_cast<uint16_t>(chunk.type | c_LargeChunkBit);
        Patch(chunk.page, chunk.offset, &type, sizeof(type));
        m_LargeChunks[chunk.bodyStart] = length;
    }
    UnlockCompression();
}

void Serializer::LockCompression()
{
    ++m_CompressionLock;
}

void Serializer::UnlockCompression()
{
    if (m_CompressionLock == 0)
        throw serialize_error();
    if (--m_CompressionLock > 0)
        return;
    // Short chunks collect in the first page and are compressed together.
    if (m_Current == 0 && m_RawPages[0].used <= m_PageSize * 4 / 5)
        return;
    Compress();
}

void Serializer::FinishWriting()
{
    m_Finished = true;
    if (m_CompressionLock > 0)
        throw serialize_error();
    Compress();
    Deflate(nullptr, 0, Z_FINISH);
    if (m_CompressedPages.size() > 1 && m_CompressedPages.back().used == 0)
        m_CompressedPages.pop_back();
}

void Serializer::SetScramble(bool on, uint8_t value)
{
    m_Scramble = on;
    m_ScrambleByte = value;
}

namespace
{
bool NeedsLargeHeader(uint64_t compressed, uint64_t raw, size_t largeChunks)
{
    // A large chunk implies a raw size past the limit; the table is kept whenever it has entries.
    return compressed > c_SmallSizeLimit || raw > c_SmallSizeLimit || largeChunks > 0;
}
} // namespace

uint64_t Serializer::GetHeaderSize() const
{
    if (!NeedsLargeHeader(m_CompressedTotal, m_RawTotal, m_LargeChunks.size()))
        return c_SmallHeaderSize;
    return c_LargeHeaderSize + c_LargeEntrySize * m_LargeChunks.size();
}

void Serializer::FillHeader(void* buffer) const
{
    auto* out = static_cast<uint8_t*>(buffer);
    const auto put = [&out](const auto value)
    {
        std::memcpy(out, &value, sizeof(value));
        out += sizeof(value);
    };
    if (!NeedsLargeHeader(m_CompressedTotal, m_RawTotal, m_LargeChunks.size()))
    {
        put(c_SmallMagic);
        put(c_Version);
        put(static_cast<uint32_t>(m_CompressedTotal));
        put(static_cast<uint32_t>(m_RawTotal));
        return;
    }
    put(c_LargeMagic);
    put(c_Version);
    put(m_CompressedTotal);
    put(m_RawTotal);
    put(static_cast<uint64_t>(m_LargeChunks.size()));
    for (const auto& [offset, length] : m_LargeChunks)
    {
        put(offset);
        put(length);
    }
}

uint64_t Serializer::GetCompressedDataBufferSize() const
{
    return GetHeaderSize() + m_CompressedTotal;
}

void Serializer::GetCompressedData(uint8_t* buffer) const
{
    FillHeader(buffer);
    uint8_t* out = buffer + GetHeaderSize();
    for (const SerializationPage& page : m_CompressedPages)
    {
        std::memcpy(out, page.data.get(), page.used);
        out += page.used;
    }
    if (m_Scramble)
        for (uint8_t* p = buffer; p != out; ++p)
            *p ^= m_ScrambleByte;
}

void Serializer::GetCompressedData(boost::scoped_array<uint8_t>& out, uint64_t& size)
{
    if (!m_Finished)
        FinishWriting();
    if (m_CompressedTotal == 0)
    {
        out.reset();
        size = 0;
        return;
    }
    size = GetCompressedDataBufferSize();
    out.reset(new uint8_t[size]);
    GetCompressedData(out.get());
}

void Serializer::GetCompressedData(std::vector<uint8_t>& out)
{
    if (!m_Finished)
        FinishWriting();
    if (m_CompressedTotal == 0)
    {
        out.clear();
        return;
    }
    out.resize(GetCompressedDataBufferSize());
    GetCompressedData(out.data());
}

void Serializer::GetCompressedData(std::unique_ptr<QByteArray>& out)
{
    if (!m_Finished)
        FinishWriting();
    out.reset();
    if (m_CompressedTotal == 0)
        return;
    out = AllocPlatformClipboardData(GetCompressedDataBufferSize());
    uint8_t* bytes = nullptr;
    size_t length = 0;
    if (BeginAccessPlatformClipboardData(out.get(), bytes, length) && length >= GetCompressedDataBufferSize())
        GetCompressedData(bytes);
}

Serializer& GetSmallPageSer()
{
    thread_local std::unique_ptr<Serializer> s_TlsSmallPageSer;
    if (!s_TlsSmallPageSer)
        s_TlsSmallPageSer = std::make_unique<Serializer>(c_SmallPageSize, 12, 3);
    return *s_TlsSmallPageSer;
}
