/*
 * Stores one kernel curve in a file and loads it back, with two small in-memory streams standing
 * between the kernel's database calls and the disk. Writing fills a byte buffer first and opens
 * the file only once the kernel has accepted the curve, so a refused curve leaves an existing file
 * untouched. Reading goes the other way: the whole file is loaded, then ReadCurveFromBytes lets
 * the kernel parse it and insists that every byte is used up.
 */
#include "kernel/CurveFiles.h"

#include "kernel/KernelContext.h"
#include "runtime/FileUtils.h"
#include "runtime/Log.h"

#include "platform/kernel/IwBrepData.h"
#include "platform/kernel/IwCurve.h"
#include "platform/kernel/IwDatabaseIO.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// The database stream over a byte buffer: longs as four little-endian bytes, characters as they are.
class BufferWriterIO : public IwDatabaseIO
{
public:
    IwStatus WriteLongs(const std::uint32_t* values, std::size_t count) override
    {
        // Shifting makes the byte order independent of the machine: 0x01020304 is stored as 04 03
        // 02 01.
        for (std::size_t i = 0; i < count; ++i)
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back(static_cast<std::uint8_t>(values[i] >> shift));
        return IW_SUCCESS;
    }
    IwStatus WriteCharacters(const char* values, std::size_t count) override
    {
        bytes.insert(bytes.end(), values, values + count);
        return IW_SUCCESS;
    }

    std::vector<std::uint8_t> bytes;
};

// Bounded counterpart of the writer. It borrows the buffer, which must outlive it, and fails
// instead of reading past the end.
class BufferReaderIO : public IwDatabaseIO
{
public:
    BufferReaderIO(const std::uint8_t* data, std::size_t size) : m_Data(data), m_Size(size) {}

    IwStatus ReadLongs(std::uint32_t* values, std::size_t count) override
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            // m_Offset never passes m_Size, so the subtraction cannot wrap. With 6 bytes left and
            // two longs wanted, the first is read and the second fails.
            if (m_Size - m_Offset < 4)
                return IW_ERR_GENERAL;
            values[i] = 0;
            for (int k = 0; k < 4; ++k)
                values[i] |= std::uint32_t(m_Data[m_Offset++]) << (8 * k);
        }
        return IW_SUCCESS;
    }
    IwStatus ReadCharacters(char* values, std::size_t count) override
    {
        // Comparing with the remaining bytes, not adding count to the offset, keeps a huge count
        // from overflowing.
        if (m_Size - m_Offset < count)
            return IW_ERR_GENERAL;
        std::memcpy(values, m_Data + m_Offset, count);
        m_Offset += count;
        return IW_SUCCESS;
    }

    bool AtEnd() const { return m_Offset == m_Size; }

private:
    const std::uint8_t* m_Data;
    std::size_t m_Size;
    std::size_t m_Offset = 0;
};
} // namespace

bool WriteCurveToFile(const IwCurve* curve, const std::wstring& fileName)
{
    if (!curve)
        return false;
    BufferWriterIO io;
    if (IwBrepData::WriteCurveToDB(*curve, IW_DB_FORMAT, io) != IW_SUCCESS)
    {
        QOR_LOG("Curve dump: the curve cannot be stored; nothing written");
        return false;
    }
    std::ofstream file(FileNameW2A(fileName), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(io.bytes.data()), static_cast<std::streamsize>(io.bytes.size()));
    // Closing flushes the last buffered bytes, so the stream is tested only afterwards; a full
    // disk may show up only here.
    file.close();
    if (!file)
    {
        QOR_LOG("Curve dump: cannot write " << FileNameW2A(fileName));
        return false;
    }
    return true;
}

IwCurve* ReadCurveFromBytes(const std::uint8_t* data, std::size_t size)
{
    BufferReaderIO io(data, size);
    IwCurve* curve = nullptr;
    if (IwBrepData::ReadCurveFromDB(*GetIwContext(), IW_DB_FORMAT, curve, io) != IW_SUCCESS || !io.AtEnd())
    {
        // Bytes after the curve mean the file is not what was written.
        delete curve;
        return nullptr;
    }
    return curve;
}

IwCurve* ReadCurveFromFile(const std::wstring& fileName)
{
    std::ifstream file(FileNameW2A(fileName), std::ios::binary);
    if (!file)
    {
        QOR_LOG("Curve dump: cannot open " << FileNameW2A(fileName));
        return nullptr;
    }
    // Stream buffer iterators take the bytes raw, whereas formatted extraction would skip
    // whitespace values.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    if (file.bad())
    {
        QOR_LOG("Curve dump: cannot read " << FileNameW2A(fileName));
        return nullptr;
    }
    IwCurve* curve = ReadCurveFromBytes(bytes.data(), bytes.size());
    if (!curve)
        QOR_LOG("Curve dump: " << FileNameW2A(fileName) << " does not hold a well-formed curve");
    return curve;
}
