#include "fileio/IFFChunk.h"

#include "runtime/StringUtils.h"

#include <bit>
#include <cstring>

namespace
{
constexpr size_t c_BlockSize = 1 << 20;
}

void IFFOutput::Reserve()
{
    if (m_Buffer.size() >= c_BlockSize)
        Flush();
}

void IFFOutput::Byte(uint8_t value)
{
    Reserve();
    m_Buffer.push_back(value);
}

void IFFOutput::U2(uint16_t value)
{
    Reserve();
    m_Buffer.push_back(uint8_t(value >> 8));
    m_Buffer.push_back(uint8_t(value));
}

void IFFOutput::U4(uint32_t value)
{
    Reserve();
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    m_Buffer.insert(m_Buffer.end(), bytes, bytes + 4);
}

void IFFOutput::F4(float value)
{
    U4(std::bit_cast<uint32_t>(value));
}

void IFFOutput::Patch(uint64_t position, const uint8_t* bytes, size_t count)
{
    if (position >= m_Flushed)
    {
        std::memcpy(m_Buffer.data() + (position - m_Flushed), bytes, count);
        return;
    }
    Flush();
    m_Good = m_Good && std::fseek(m_File, long(position), SEEK_SET) == 0 &&
             std::fwrite(bytes, 1, count, m_File) == count && std::fseek(m_File, 0, SEEK_END) == 0;
}

bool IFFOutput::Flush()
{
    m_Good = m_Good && std::fwrite(m_Buffer.data(), 1, m_Buffer.size(), m_File) == m_Buffer.size();
    m_Flushed += m_Buffer.size();
    m_Buffer.clear();
    return m_Good;
}

void IFFChunk::WriteID(const char (&id)[5])
{
    for (int i = 0; i < 4; ++i)
        m_Out.Byte(uint8_t(id[i]));
}

void IFFChunk::Begin(const char (&id)[5])
{
    m_Start = m_Out.Position();
    WriteID(id);
    if (m_ShortSize)
        m_Out.U2(0);
    else
        m_Out.U4(0);
}

void IFFChunk::End()
{
    const uint64_t width = m_ShortSize ? 2 : 4;
    const uint64_t size = m_Out.Position() - m_Start - 4 - width;
    if (size % 2 != 0)
        m_Out.Byte(0);
    const uint8_t bytes[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
    if (m_ShortSize)
        m_Out.Patch(m_Start + 4, bytes + 2, 2);
    else
        m_Out.Patch(m_Start + 4, bytes, 4);
}

void IFFChunk::Write(const std::string& text)
{
    for (const char c : text)
        m_Out.Byte(uint8_t(c));
    m_Out.Byte(0);
    if (text.size() % 2 == 0)
        m_Out.Byte(0);
}

void IFFChunk::Write(const std::wstring& text)
{
    const QorCW2A narrow(text.c_str(), QorCP_Environment);
    Write(std::string(narrow.Get() ? narrow.Get() : ""));
}

void IFFChunk::Write(const BasePoint3D<double>& point, double scale)
{
    m_Out.F4(float(point.x * scale));
    m_Out.F4(float(point.z * scale));
    m_Out.F4(float(point.y * scale));
}

void IFFChunk::WriteIndex(uint32_t index)
{
    if (index <= 0xFEFF)
        m_Out.U2(uint16_t(index));
    else
        m_Out.U4(index | 0xFF000000u);
}

void IFFChunk::WriteVertexNormal(const BasePoint3D<double>& n, int style)
{
    const float x = float(n.x), y = float(n.y), z = float(n.z);
    switch (style)
    {
    case 0: // modo
        m_Out.F4(x), m_Out.F4(z), m_Out.F4(-y);
        break;
    case 1: // LightWave 9.6
        m_Out.F4(-x), m_Out.F4(-z), m_Out.F4(-y);
        break;
    default: // LightWave 10
        m_Out.F4(x), m_Out.F4(z), m_Out.F4(y);
        break;
    }
}

void IFFChunk::WriteColor(float red, float green, float blue)
{
    m_Out.F4(red), m_Out.F4(green), m_Out.F4(blue);
}
