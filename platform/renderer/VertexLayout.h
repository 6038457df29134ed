#pragma once

// The attributes of one vertex stream, in order, with their byte offsets. Each
// attribute is read by the shaders at the location of its Attrib value.

#include <cstdint>

namespace bgfx
{
enum class Attrib : uint8_t
{
    Position = 0,
    Normal = 1,
    Color0 = 2,
    TexCoord0 = 3,
    TexCoord1 = 4,
    Count
};

enum class AttribType : uint8_t
{
    Uint8,
    Float,
};

class VertexLayout
{
public:
    VertexLayout& begin();
    // normalized: integer values read as 0..1.
    VertexLayout& add(Attrib attrib, uint8_t count, AttribType type, bool normalized = false);
    VertexLayout& end();

    bool has(Attrib attrib) const { return m_Count[int(attrib)] != 0; }
    uint8_t getCount(Attrib attrib) const { return m_Count[int(attrib)]; }
    AttribType getType(Attrib attrib) const { return m_Type[int(attrib)]; }
    bool isNormalized(Attrib attrib) const { return m_Normalized[int(attrib)]; }
    uint16_t getOffset(Attrib attrib) const { return m_Offset[int(attrib)]; }
    uint16_t getStride() const { return m_Stride; }

private:
    uint8_t m_Count[int(Attrib::Count)] = {};
    AttribType m_Type[int(Attrib::Count)] = {};
    bool m_Normalized[int(Attrib::Count)] = {};
    uint16_t m_Offset[int(Attrib::Count)] = {};
    uint16_t m_Stride = 0;
};
} // namespace bgfx
