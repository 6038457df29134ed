/*
 * Builds a vertex layout by chained calls, packing each added attribute directly after the one
 * before.
 */
#include "platform/renderer/VertexLayout.h"

namespace bgfx
{
VertexLayout& VertexLayout::begin()
{
    *this = VertexLayout();
    return *this;
}

VertexLayout& VertexLayout::add(Attrib attrib, uint8_t count, AttribType type, bool normalized)
{
    const int i = int(attrib);
    m_Count[i] = count;
    m_Type[i] = type;
    m_Normalized[i] = normalized;
    m_Offset[i] = m_Stride;
    // Three floats advance the stride by 12, four Uint8 by 4, without padding.
    m_Stride += uint16_t(count * (type == AttribType::Float ? 4 : 1));
    return *this;
}

VertexLayout& VertexLayout::end()
{
    return *this;
}
} // namespace bgfx
